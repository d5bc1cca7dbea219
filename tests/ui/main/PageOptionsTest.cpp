// The options page alone: what it shows of the client file's rules and of the statement's count, and where the
// focus goes in it.
#include "ui/main/PageOptions.h"

#include "import/CompteReleve.h"
#include "import/FormatReleve.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct PageOptionsTest : ::testing::Test
{
    PageOptionsTest()
    {
        dossier.RaisonSociale = u"SARL Martin"_s;
        dossier.CompteAttente = u"471000"_s;
        journal.CodeJournal = u"BP"_s;
        journal.CompteBanque = u"512200"_s;
    }

    template <typename T> T *C(const char *nom)
    {
        T *controle = page.findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(controle, nullptr) << nom;
        return controle;
    }

    PageOptions page;
    Dossier dossier;
    JournalBanque journal;
};

TEST_F(PageOptionsTest, LesReglesDuDossierDecidentDeLaVentilationEtDuPremierControle)
{
    auto *ventiler = C<QCheckBox>("CaseVentiler");
    page.AfficherRecapitulatif(dossier, journal, false, FormatReleve::Formats::Qif, 2);
    EXPECT_TRUE(ventiler->isEnabled());
    EXPECT_TRUE(page.Ventiler());
    EXPECT_EQ(page.PremierControle(), ventiler);
    EXPECT_TRUE(C<QLabel>("Recapitulatif")->text().endsWith(u"Nb ventilations  : 2"_s))
        << C<QLabel>("Recapitulatif")->text().toStdString();
    EXPECT_EQ(C<QLabel>("AideVentilation")->text(),
        u"Les opérations qu'aucune règle ne reconnaît iront au compte d'attente 471000."_s);

    // The user's choice stays while the rules stay; without rules the option goes, and the focus starts after it.
    ventiler->setChecked(false);
    page.AfficherRecapitulatif(dossier, journal, true, FormatReleve::Formats::Qif, 3);
    EXPECT_FALSE(page.Ventiler());
    page.AfficherRecapitulatif(dossier, journal, true, FormatReleve::Formats::Qif, 0);
    EXPECT_FALSE(ventiler->isEnabled());
    EXPECT_EQ(page.PremierControle(), C<QCheckBox>("CaseExcel"));
    EXPECT_TRUE(C<QLabel>("Recapitulatif")->text().endsWith(u"Nb ventilations  : Aucune"_s));
    // Rules that appear again are applied.
    page.AfficherRecapitulatif(dossier, journal, true, FormatReleve::Formats::Qif, 1);
    EXPECT_TRUE(page.Ventiler());
}

TEST_F(PageOptionsTest, LeDecompteDitSiLeTraitementPeutPartir)
{
    const struct
    {
        QString Erreur;
        qsizetype N;
        qsizetype K;
        bool Possible;
        QString Texte;
    } cas[] = {
        {{}, 12, 0, true, u"12 opération(s) détectée(s) dans le fichier."_s},
        {{}, 3, 2, true, u"3 opération(s) détectée(s) dans le fichier.  (2 ligne(s) écartée(s))"_s},
        {{}, 0, 1, false, u"Aucune opération exploitable dans ce fichier."_s},
        {u"en-tête absent"_s, 0, 0, false, u"Ce fichier n'a pas pu être lu : en-tête absent"_s},
        {u"Le fichier n'a pas pu être lu (accès refusé)."_s, 0, 0, false,
            u"Le fichier n'a pas pu être lu (accès refusé)."_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Texte.toStdString());
        page.MontrerLectureFichier();
        EXPECT_EQ(page.TexteDecompte(), u"Lecture du fichier…"_s);
        EXPECT_EQ(page.AfficherDecompte(c.Erreur, c.N, c.K), c.Possible);
        EXPECT_EQ(C<QLabel>("NbOperations")->text(), c.Texte);
    }
    // Warnings about operations read all the same are not lines set aside.
    EXPECT_TRUE(page.AfficherDecompte({}, 12, 0, 1));
    EXPECT_EQ(page.TexteDecompte(), u"12 opération(s) détectée(s) dans le fichier.  (1 avertissement(s))"_s);
    EXPECT_TRUE(page.AfficherDecompte({}, 12, 2, 3));
    EXPECT_EQ(page.TexteDecompte(),
        u"12 opération(s) détectée(s) dans le fichier.  (2 ligne(s) écartée(s))  (3 avertissement(s))"_s);
}

// A file holding several accounts' statements: the run waits for an account chosen in the list, which the keyboard
// reaches first and a screen reader hears by its label's name.
TEST_F(PageOptionsTest, UnFichierDePlusieursComptesAttendLeCompteChoisi)
{
    CompteReleve banque {
        u"BANQUE:00012345678"_s, u"00012345678"_s, false, 2, u"2024-02-28"_s, u"2024-02-29"_s};
    CompteReleve carte {
        u"CARTE:4970123412345678"_s, u"4970123412345678"_s, true, 3, u"2024-02-03"_s, u"2024-02-25"_s};
    page.AfficherRecapitulatif(dossier, journal, false, FormatReleve::Formats::Ofx, 2);
    page.show();
    auto *liste = C<QListWidget>("ListeComptes");
    EXPECT_TRUE(liste->isHidden());
    EXPECT_EQ(page.PremierControle(), C<QCheckBox>("CaseVentiler"));

    EXPECT_FALSE(page.AfficherDecompte(u"plusieurs"_s, 0, 0, 0, {banque, carte}));
    EXPECT_EQ(page.TexteDecompte(),
        u"Ce fichier contient les relevés de 2 comptes : choisissez dans la liste le compte à lire."_s);
    ASSERT_FALSE(liste->isHidden());
    EXPECT_EQ(liste->count(), 2);
    EXPECT_EQ(liste->item(1)->text(), u"Carte …5678 : 3 opération(s) du 03/02/2024 au 25/02/2024"_s);
    EXPECT_EQ(liste->accessibleName(), u"Compte à lire"_s);
    EXPECT_EQ(C<QLabel>("LibelleComptes")->buddy(), liste);
    EXPECT_EQ(page.PremierControle(), liste);
    EXPECT_EQ(page.OrdreTabulation().constFirst(), liste);
    EXPECT_EQ(page.Compte(), QString());

    QSignalSpy choix(&page, &PageOptions::CompteChange);
    liste->setFocus();
    QTest::keyClick(liste, Qt::Key_Down);
    QTest::keyClick(liste, Qt::Key_Down);
    EXPECT_GE(choix.count(), 1);
    EXPECT_EQ(page.Compte(), carte.Cle);
    EXPECT_EQ(page.TexteDecompte(), u"3 opération(s) détectée(s) pour le compte choisi."_s);

    // The next file's read forgets the list.
    page.MontrerLectureFichier();
    EXPECT_TRUE(liste->isHidden());
    EXPECT_EQ(page.Compte(), QString());
    EXPECT_TRUE(page.AfficherDecompte({}, 5, 0, 0, {carte}));
    EXPECT_TRUE(liste->isHidden());
}

// While the rules are read, the help line says so; a run waiting for them is to be said once per state of the wait.
TEST_F(PageOptionsTest, LaLectureDesReglesNEstADireQueSiLeTraitementLAttend)
{
    EXPECT_EQ(page.MontrerLectureRegles(QString(), false), QString());
    EXPECT_EQ(C<QLabel>("AideVentilation")->text(), u"Lecture des règles de ventilation du dossier…"_s);
    const QString attente
        = u"Lecture des règles de ventilation du dossier… Le traitement démarrera dès qu'elles seront lues."_s;
    EXPECT_EQ(page.MontrerLectureRegles(QString(), true), attente);
    EXPECT_EQ(page.MontrerLectureRegles(QString(), true), QString());
}

} // namespace

// Texts longer than the usual ones (a refusal that names two dates and their lines, a wait for a database held
// elsewhere) are shown whole at the window's width: their label grows and what follows moves down.
TEST_F(PageOptionsTest, UnLongMessageSAfficheEnEntier)
{
    page.AppliquerTheme();
    page.resize(1010, 540);
    page.show();
    const QString refus
        = u"Les dates de ce fichier ne suivent pas un même ordre : « 28/11/2008 » (ligne 2) place "_s
        + u"le jour en premier, « 11/29/2008 » (ligne 10) le mois.\nVérifiez le format de date choisi à l'export "_s
        + u"du relevé."_s;
    EXPECT_FALSE(page.AfficherDecompte(refus, 0, 0, 0, {}));
    page.MontrerLectureRegles(
        u"Décompte des règles impossible : la base de données est occupée par un autre "_s
            + u"poste (enregistrement ou déplacement en cours) depuis plus de trente secondes, sur le partage "_s
            + u"réseau du cabinet"_s,
        true);
    QTest::qWait(50);
    auto *decompte = C<QLabel>("NbOperations");
    auto *aide = C<QLabel>("AideVentilation");
    for (QLabel *libelle : {decompte, aide})
        EXPECT_GE(libelle->height(), libelle->heightForWidth(libelle->width()))
            << libelle->text().toStdString();
    EXPECT_LE(decompte->geometry().bottom(), aide->geometry().top());
}
