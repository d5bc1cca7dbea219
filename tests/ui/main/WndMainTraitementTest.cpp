// The processing run of the main window: the worker, its polling, the on-screen log, the preview and the totals.
#include "FenetrePrincipaleTest.h"
#include "import/Montants.h"
#include "outputs/ExportEcritures.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/Requete.h"
#include "support/AnnoncesFocus.h"
#include "support/BaseTenueAilleurs.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"
#include "ui/main/ExecutionTraitement.h"
#include "ui/main/ModeleApercu.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <limits>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class WndMainTraitementTest : public FenetrePrincipaleTest
{
protected:
    void SetUp() override
    {
        FenetrePrincipaleTest::SetUp();
        mDossier = AjouterDossier(u"SARL Martin"_s);
        AjouterJournal(mDossier.Id, u"Banque Populaire"_s, u"BP"_s);
        mReleve = Releve(u"qif_simple.qif"_s);
    }

    // Opens the window, chooses the client file, journal and statement, and starts the run from page 1.
    void Lancer()
    {
        if (!mFenetre)
            Ouvrir();
        Choisir(1, 1, mReleve);
        AllerAuxOptions();
        ASSERT_EQ(Page(), 1);
        C<QPushButton>(u"BoutonSuivant"_s)->click();
        ASSERT_EQ(Page(), 2);
    }
    bool AttendreEtape(const QString &etape)
    {
        return QTest::qWaitFor([&] { return C<QLabel>(u"EtapeTexte"_s)->text() == etape; }, 5000);
    }
    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }
    QStringList Journal()
    {
        QStringList lignes;
        const QStringList symboles = Lignes(u"JournalTraitement"_s, 0);
        const QStringList textes = Lignes(u"JournalTraitement"_s, 1);
        for (qsizetype i = 0; i < textes.size(); ++i)
            lignes << (symboles[i] + u"|"_s + textes[i]);
        return lignes;
    }
    void VerifierSorties(bool actives)
    {
        for (const QString &nom :
            {u"BoutonCopier"_s, u"BoutonExcel"_s, u"BoutonApercuPdf"_s, u"BoutonAideImport"_s}) {
            EXPECT_EQ(C<QPushButton>(nom)->isEnabled(), actives) << nom.toStdString();
            EXPECT_EQ(C<QPushButton>(nom)->toolTip(),
                actives ? QString() : u"Disponible une fois le traitement terminé avec succès."_s)
                << nom.toStdString();
        }
    }
    void VerifierEtatInterrompu()
    {
        EXPECT_EQ(C<QLabel>(u"EtapeTexte"_s)->text(), u"Traitement interrompu"_s);
        EXPECT_EQ(CouleurTexte(u"EtapeTexte"_s), Theme::CouleurErreur().name());
        EXPECT_EQ(C<QProgressBar>(u"Progression"_s)->value(), 0);
        VerifierSorties(false);
        EXPECT_TRUE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
        EXPECT_TRUE(C<QPushButton>(u"BoutonQuitter"_s)->isEnabled());
    }

    Dossier mDossier;
    QString mReleve;
};

TEST_F(WndMainTraitementTest, UnTraitementReussiMontreChaqueEtapeUneFoisPuisLeResultat)
{
    auto pilote = InstallerServiceFactice();
    pilote->Script = {{u"Lecture du relevé"_s, 15}, {u"Ventilation"_s, 45}};
    pilote->Avertissements = {u"ligne 7 : date invalide : 31/13/2024"_s};
    pilote->Ecritures = LignesEquilibrees(3, 150000);
    LotTraitement lot;
    lot.Reference = u"20240131-0001"_s;
    pilote->Lot = lot;
    pilote->NbVentilees = 2;
    pilote->NbEnAttente = 1;
    QGuiApplication::clipboard()->setText(u"autre chose"_s);

    Lancer();
    EXPECT_FALSE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
    EXPECT_FALSE(C<QPushButton>(u"BoutonQuitter"_s)->isEnabled());
    VerifierSorties(false);
    ASSERT_TRUE(AttendreEtape(u"Lecture du relevé"_s));
    // The bar counts thousandths: 15 % is 150 of 1,000.
    EXPECT_EQ(C<QProgressBar>(u"Progression"_s)->maximum(), 1000);
    EXPECT_EQ(C<QProgressBar>(u"Progression"_s)->value(), 150);
    QTest::qWait(250); // several ticks see the same step
    pilote->Avancer();
    ASSERT_TRUE(AttendreEtape(u"Ventilation"_s));
    pilote->Avancer();
    ASSERT_TRUE(AttendreFinTraitement());

    QStringList journal = Journal();
    journal.removeAll(u"•|Terminé"_s); // seen or not, depending on the tick
    EXPECT_EQ(journal,
        (QStringList {u"•|Fichier : qif_simple.qif"_s, u"•|Dossier : SARL Martin"_s, u"•|Journal : BP"_s,
            u"•|Lecture du relevé"_s, u"•|Ventilation"_s, u"▲|ligne 7 : date invalide : 31/13/2024"_s,
            u"•|2 opération(s) ventilée(s), 1 en compte d'attente."_s, u"✔|Lot 20240131-0001 enregistré."_s,
            u"✔|Les écritures sont dans le presse-papiers, prêtes pour Coala."_s}));
    EXPECT_EQ(pilote->FichierRecu, mReleve);
    EXPECT_EQ(C<QLabel>(u"EtapeTexte"_s)->text(), u"Traitement terminé"_s);
    EXPECT_EQ(CouleurTexte(u"EtapeTexte"_s), Theme::CouleurSucces().name());
    EXPECT_EQ(C<QProgressBar>(u"Progression"_s)->value(), 1000);
    VerifierSorties(true);
    EXPECT_TRUE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
    EXPECT_TRUE(C<QPushButton>(u"BoutonQuitter"_s)->isEnabled());

    EXPECT_EQ(Lignes(u"Apercu"_s, 0).size(), 6);
    EXPECT_EQ(Lignes(u"Apercu"_s, 0).value(0), u"05/03/2024"_s);
    EXPECT_EQ(Lignes(u"Apercu"_s, 5).value(0), u"1500,00"_s);
    EXPECT_EQ(Lignes(u"Apercu"_s, 6).value(0), u"0,00"_s);
    EXPECT_EQ(Lignes(u"Apercu"_s, 7).value(0), u"E"_s);
    EXPECT_FALSE(C<QLabel>(u"ApercuVide"_s)->isVisible());
    EXPECT_EQ(C<QLabel>(u"Totaux"_s)->text(), u"6 ligne(s)     Débit 4500,00     Crédit 4500,00"_s);
    EXPECT_EQ(C<QLabel>(u"Equilibre"_s)->text(), u"Lot équilibré"_s);
    EXPECT_EQ(CouleurTexte(u"Equilibre"_s), Theme::CouleurSucces().name());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ExportEcritures::TexteEcritures(pilote->Ecritures));
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return mEnv.LignesJournal().join(u'\n').contains(u"Presse-papiers rempli : 6 lignes."_s);
    }));
    // What the page paints of the outcome is said to a screen reader while the log keeps the focus: as the
    // window's notification.
    EXPECT_EQ(Accessibilite::AnnonceEnCours(),
        u"Traitement terminé. Lot équilibré. Lot 20240131-0001 enregistré. 6 ligne(s) Débit 4500,00 Crédit "
        u"4500,00. "
        u"Les écritures sont dans le presse-papiers."_s);

    // "Nouveau traitement": page 0 with the same choices and no statement file.
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(C<QComboBox>(u"ChoixDossier"_s)->currentIndex(), 1);
    EXPECT_EQ(C<QComboBox>(u"ChoixJournal"_s)->currentIndex(), 1);
    EXPECT_TRUE(C<QLineEdit>(u"ChampFichier"_s)->text().isEmpty());
    EXPECT_EQ(CouleurTexte(u"EtapeTexte"_s), Theme::CouleurAccent().name());
    EXPECT_EQ(C<QLabel>(u"MessageManquant"_s)->text(),
        u"Pour continuer, choisissez encore un fichier de relevé."_s);
    // The help from the menu has nothing of the forgotten run.
    std::optional<LignesLot> recues;
    mEnv.Fabrique().QuandOuvrirAideImportCoala = [&](QWidget *, const LignesLot &l) { recues = l; };
    mFenetre->findChild<QAction *>(u"MenuAideImport"_s)->trigger();
    ASSERT_TRUE(recues.has_value());
    EXPECT_TRUE(recues->isEmpty());
}

TEST_F(WndMainTraitementTest, UnTraitementRefuseAvantDeCommencer)
{
    auto pilote = InstallerServiceFactice();
    Ouvrir();
    // No choice at all: reached directly.
    mFenetre->AllerA(2);
    EXPECT_EQ(Journal(), QStringList {u"✖|La sélection est incomplète : traitement impossible."_s});
    VerifierEtatInterrompu();

    // The settings row cannot be read.
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    ASSERT_EQ(Page(), 0);
    mEnv.Base().Base()->Executer("DELETE FROM parametre");
    Lancer();
    EXPECT_EQ(Journal(), QStringList {u"✖|Le paramétrage de l'application n'a pas pu être lu."_s});
    VerifierEtatInterrompu();
    EXPECT_FALSE(C<QLabel>(u"ApercuVide"_s)->isVisible());
    EXPECT_EQ(pilote->Executions, 0);
}

TEST_F(WndMainTraitementTest, UneErreurLeveeSurLeFilInterromptSansAvertissement)
{
    auto pilote = InstallerServiceFactice();
    pilote->Lever = true;
    pilote->Avertissements = {u"ligne 3 : ignorée"_s};
    Lancer();
    pilote->Avancer();
    ASSERT_TRUE(AttendreFinTraitement());
    const QStringList journal = Journal();
    EXPECT_EQ(journal.last(), u"✖|Le traitement s'est interrompu : disque plein"_s);
    EXPECT_FALSE(journal.join(u'\n').contains(u"▲"_s));
    VerifierEtatInterrompu();

    // The disabled outputs are skipped by Tab; Escape does nothing on this page.
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    C<QWidget>(u"Apercu"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"BoutonSuivant"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(Page(), 2);
    EXPECT_TRUE(mFenetre->isVisible());
}

// A run stopped by a lock held elsewhere past the busy wait says so in its title and its step line, and its log
// line tells that nothing was saved and to try again.
TEST_F(WndMainTraitementTest, UnTraitementArreteParLeVerrouDUnAutrePosteLeDit)
{
    auto pilote = InstallerServiceFactice();
    pilote->Reussi = false;
    pilote->Erreur = u"Les règles de ventilation n'ont pas pu être lues : Lecture des règles de ventilation "
                     u"impossible : la base de données est occupée par un autre poste (enregistrement ou "
                     u"déplacement en cours)"_s;
    Lancer();
    pilote->Avancer();
    ASSERT_TRUE(AttendreFinTraitement());
    EXPECT_EQ(C<QLabel>(u"TitrePage"_s)->text(), u"Traitement interrompu"_s);
    EXPECT_EQ(C<QLabel>(u"EtapeTexte"_s)->text(),
        u"Traitement interrompu : la base de données est occupée par un autre poste"_s);
    EXPECT_EQ(Journal().last(),
        u"✖|"_s + pilote->Erreur + u". Rien n'a été enregistré. Réessayez dans un instant."_s);
}

// A run that stored nothing (its save refused by a lock held elsewhere, or a bad statement) puts nothing on the
// clipboard, which keeps what an earlier run left there, and its page no longer says that its entries are on it:
// pasted, they would be booked twice.
TEST_F(WndMainTraitementTest, UnTraitementInterrompuNeDitPasSesEcrituresCopiees)
{
    const QString occupee
        = u"la base de données est occupée par un autre poste (enregistrement ou déplacement "
          u"en cours) ; rien n'a été enregistré. Réessayez dans un instant"_s;
    const struct
    {
        QString Erreur;
        QString Ligne;
    } cas[] = {
        {u"Le lot n'a pas pu être enregistré : "_s + occupee,
            u"✖|Le lot n'a pas pu être enregistré : "_s + occupee + u"."_s},
        {u"Le relevé est illisible."_s, u"✖|Le relevé est illisible."_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Erreur.toStdString());
        QGuiApplication::clipboard()->setText(u"lot précédent"_s);
        auto pilote = InstallerServiceFactice();
        pilote->Reussi = false;
        pilote->Erreur = c.Erreur;
        pilote->Ecritures = LignesEquilibrees(2, 100);
        Lancer();
        EXPECT_EQ(C<QLabel>(u"SousTitre"_s)->text(),
            u"Les écritures produites sont copiées dans le presse-papiers."_s);
        pilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        EXPECT_EQ(C<QLabel>(u"TitrePage"_s)->text(), u"Traitement interrompu"_s);
        EXPECT_EQ(C<QLabel>(u"SousTitre"_s)->text(),
            u"Aucune nouvelle écriture n'a été copiée dans le presse-papiers."_s);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"lot précédent"_s);
        TestSupport::Capturer(mFenetre.get(), u"traitement-interrompu-rien-copie"_s);
        EXPECT_EQ(Journal().last(), c.Ligne);
        EXPECT_TRUE(Accessibilite::AnnonceEnCours().endsWith(
            u"Aucune nouvelle écriture n'a été copiée dans le presse-papiers."_s));
        C<QPushButton>(u"BoutonSuivant"_s)->click();
    }
}

TEST_F(WndMainTraitementTest, UnEchecSurPlusieursLignesDonneUneRangeeParLigne)
{
    auto pilote = InstallerServiceFactice();
    pilote->Reussi = false;
    pilote->Avertissements = {u"ligne 4 : montant illisible"_s};
    pilote->Erreur = u"Le lot n'est pas équilibré.\r\nÉcart : 12,50\nVérifiez le relevé.\r\n"_s;
    pilote->Ecritures = LignesEquilibrees(1, 100);
    Lancer();
    pilote->Avancer();
    ASSERT_TRUE(AttendreFinTraitement());
    QStringList journal = Journal();
    journal.removeAll(u"•|Interrompu"_s);
    journal.removeAll(u"•|Lecture du relevé"_s);
    EXPECT_EQ(journal.mid(3),
        (QStringList {u"▲|ligne 4 : montant illisible"_s, u"✖|Le lot n'est pas équilibré."_s,
            u"|Écart : 12,50"_s, u"|Vérifiez le relevé."_s, u"|"_s}));
    EXPECT_EQ(C<QAbstractItemView>(u"JournalTraitement"_s)->currentIndex().row(), Journal().size() - 1);
    VerifierEtatInterrompu();
    EXPECT_EQ(Accessibilite::AnnonceEnCours(),
        u"Traitement interrompu. Le lot n'est pas équilibré. Écart : 12,50 Vérifiez le relevé. Aucune "
        u"nouvelle "
        u"écriture n'a été copiée dans le presse-papiers."_s);
    EXPECT_TRUE(Lignes(u"Apercu"_s, 0).isEmpty());
    EXPECT_FALSE(C<QLabel>(u"ApercuVide"_s)->isVisible());
    EXPECT_TRUE(C<QLabel>(u"Totaux"_s)->text().isEmpty());

    // The menu's help gets the lines the failed run produced.
    std::optional<LignesLot> recues;
    mEnv.Fabrique().QuandOuvrirAideImportCoala = [&](QWidget *, const LignesLot &l) { recues = l; };
    mFenetre->findChild<QAction *>(u"MenuAideImport"_s)->trigger();
    ASSERT_TRUE(recues.has_value());
    EXPECT_EQ(recues->size(), 2);
}

TEST_F(WndMainTraitementTest, UnSeulTraitementALaFois)
{
    auto pilote = InstallerServiceFactice();
    Lancer();
    ASSERT_TRUE(AttendreEtape(u"Lecture du relevé"_s));

    // The help opened during the run gets no lines.
    std::optional<LignesLot> recues;
    mEnv.Fabrique().QuandOuvrirAideImportCoala = [&](QWidget *, const LignesLot &l) { recues = l; };
    mFenetre->findChild<QAction *>(u"MenuAideImport"_s)->trigger();
    ASSERT_TRUE(recues.has_value());
    EXPECT_TRUE(recues->isEmpty());

    // The file menu leads back to page 0 during the run, where a statement is chosen again; a second run is
    // refused on the options page.
    mEnv.Dialogues().RepondreFichier(mReleve);
    mFenetre->findChild<QAction *>(u"MenuOuvrir"_s)->trigger();
    EXPECT_EQ(Page(), 0);
    Choisir(1, 1, QString());
    AllerAuxOptions();
    ASSERT_EQ(Page(), 1);
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {
            u"Un traitement est déjà en cours.\n\nAttendez qu'il soit terminé pour en lancer un autre."_s});
    // Even page 2 shown by code starts nothing while the worker runs.
    mFenetre->AllerA(2);
    EXPECT_FALSE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
    EXPECT_FALSE(C<QPushButton>(u"BoutonQuitter"_s)->isEnabled());

    pilote->Avancer();
    ASSERT_TRUE(AttendreFinTraitement());
    EXPECT_EQ(pilote->Executions, 1);
    EXPECT_TRUE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
}

// A close asked during a run (the close box, Ctrl+Q's item) is done once the run has stored its batch, as every
// window's save does: meanwhile the window stays and the run goes on; after a failure the window stays on the run's
// page, which says why.
TEST_F(WndMainTraitementTest, FermerPendantUnTraitementAttendSonIssue)
{
    for (const bool reussi : {true, false}) {
        SCOPED_TRACE(reussi);
        auto pilote = InstallerServiceFactice();
        pilote->Reussi = reussi;
        pilote->Erreur
            = u"Le lot n'a pas pu être enregistré : la base de données est occupée par un autre poste "
              u"(enregistrement ou déplacement en cours) ; rien n'a été enregistré. Réessayez dans un "
              u"instant."_s;
        Lancer();
        ASSERT_TRUE(AttendreEtape(u"Lecture du relevé"_s));
        if (reussi)
            mFenetre->close();
        else
            mFenetre->findChild<QAction *>(u"MenuQuitter"_s)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(mFenetre->isVisible());
        EXPECT_TRUE(mFenetre->TraitementEnCours());
        pilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        if (reussi) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !mFenetre->isVisible(); }));
        } else {
            QTest::qWait(0);
            QCoreApplication::processEvents();
            EXPECT_TRUE(mFenetre->isVisible());
            EXPECT_EQ(Page(), 2);
            EXPECT_EQ(C<QLabel>(u"TitrePage"_s)->text(), u"Traitement interrompu"_s);
            EXPECT_EQ(Journal().last(), u"✖|"_s + pilote->Erreur);
            // Closed again once the run is over, it closes at once.
            mFenetre->close();
            EXPECT_FALSE(mFenetre->isVisible());
        }
        mFenetre.reset();
    }
}

// A close asked while the run reads its settings ("Préparation…"), another workstation holding the database, is the
// run's: once the lock goes within the busy wait, the run starts, stores its batch and the window closes; held past
// it, the failure is shown and logged and the window stays, then closes at once when asked again.
TEST_F(WndMainTraitementTest, FermerPendantLaPreparationAttendLIssueDuTraitement)
{
    for (const bool relache : {true, false}) {
        SCOPED_TRACE(relache);
        auto pilote = InstallerServiceFactice();
        Ouvrir();
        Choisir(1, 1, mReleve);
        AllerAuxOptions();
        ASSERT_EQ(Page(), 1);
        TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
        ailleurs.Tenir();
        C<QPushButton>(u"BoutonSuivant"_s)->click();
        ASSERT_EQ(Page(), 2);
        mFenetre->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(mFenetre->isVisible());
        EXPECT_EQ(pilote->Executions, 0);
        if (relache) {
            ailleurs.Relacher();
            ASSERT_TRUE(QTest::qWaitFor([&pilote] { return pilote->Executions == 1; }));
            EXPECT_TRUE(mFenetre->isVisible());
            pilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
            EXPECT_TRUE(QTest::qWaitFor([this] { return !mFenetre->isVisible(); }));
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [this] { return C<QLabel>(u"TitrePage"_s)->text() == u"Traitement interrompu"_s; }, 30000));
            QTest::qWait(0);
            QCoreApplication::processEvents();
            EXPECT_TRUE(mFenetre->isVisible());
            EXPECT_EQ(pilote->Executions, 0);
            // The log's line is written off the window's thread.
            EXPECT_TRUE(QTest::qWaitFor([this] {
                return mEnv.LignesJournal().join(u'\n').contains(u"occupée par un autre poste"_s);
            })) << mEnv.LignesJournal().join(u'\n').toStdString();
            mFenetre->close();
            EXPECT_FALSE(mFenetre->isVisible());
        }
        mFenetre.reset();
    }
}

TEST_F(WndMainTraitementTest, LeVraiServiceSurUnReleveQif)
{
    AjouterRegle(mDossier.Id, u"EDF"_s, u"606100"_s);
    Lancer();
    ASSERT_TRUE(AttendreFinTraitement());
    ASSERT_EQ(C<QLabel>(u"EtapeTexte"_s)->text(), u"Traitement terminé"_s)
        << Journal().join(u'\n').toStdString();
    EXPECT_EQ(C<QLabel>(u"Equilibre"_s)->text(), u"Lot équilibré"_s);

    // The preview's rows are exactly the clipboard's lines, and the totals add them up.
    QStringList attendues;
    qint64 debit = 0;
    qint64 credit = 0;
    const int n = static_cast<int>(Lignes(u"Apercu"_s, 0).size());
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        QStringList champs;
        for (int colonne = 0; colonne < 8; ++colonne)
            champs << Lignes(u"Apercu"_s, colonne)[i];
        attendues << champs.join(u'\t');
        debit += qRound64(champs[5].replace(u',', u'.').toDouble() * 100);
        credit += qRound64(champs[6].replace(u',', u'.').toDouble() * 100);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), attendues.join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_EQ(debit, credit);
    EXPECT_TRUE(C<QLabel>(u"Totaux"_s)->text().startsWith(QString::number(n) + u" ligne(s)     Débit "_s));
    EXPECT_TRUE(Lignes(u"Apercu"_s, 2).contains(u"606100"_s));
    EXPECT_TRUE(Journal().contains(u"✔|Les écritures sont dans le presse-papiers, prêtes pour Coala."_s));
    EXPECT_EQ(mEnv.Base().NombreLignes(u"lot_traitement"_s), 1);
}

TEST_F(WndMainTraitementTest, LaLigneDesTotauxMontreSesMontantsEntiersSansChevaucherLeBilan)
{
    // The totals line is in the fixed-width font: the largest sums a run can produce (64-bit amounts, 20
    // characters each) do not fit beside the balance label's 244 pixels. Every text shows whole, nothing overlaps,
    // at the default and at the minimum size (the captures are for the eye).
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    const struct
    {
        const char *Cas;
        int Paires;
        qint64 MontantCts;
        QString Debut;
    } cas[] = {
        {"montants usuels", 3, 150000, u"6 ligne(s)     Débit 4500,00     Crédit 4500,00"_s},
        {"sommes au plafond", 1, Max,
            u"2 ligne(s)     Débit 92233720368547758,07     Crédit 92233720368547758,07"_s},
        {"10000 lignes près du plafond", 5000, Max / 5000,
            u"10000 ligne(s)     Débit 92233720368547750,00"_s},
    };
    for (const auto &c : cas) {
        for (const bool minimale : {false, true}) {
            const QString nom
                = u"principale-totaux-%1-%2"_s.arg(c.Paires).arg(minimale ? u"min"_s : u"defaut"_s);
            SCOPED_TRACE(nom.toStdString());
            auto pilote = InstallerServiceFactice();
            pilote->Ecritures = LignesEquilibrees(c.Paires, c.MontantCts);
            pilote->Lot = LotTraitement();
            Ouvrir();
            const QSize taille = minimale ? mFenetre->centralWidget()->minimumSize() : QSize(1010, 672);
            Lancer();
            // Sized once the menu bar has taken its height, before the run ends: the end places the totals.
            TaillerContenu(taille.width(), taille.height());
            pilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
            ASSERT_TRUE(C<QLabel>(u"Totaux"_s)->text().startsWith(c.Debut));
            ASSERT_EQ(C<QLabel>(u"Equilibre"_s)->text(), u"Lot équilibré"_s);

            const QRect totaux = Rect(u"Totaux"_s);
            const QRect equilibre = Rect(u"Equilibre"_s);
            for (const QString &libelle : {u"Totaux"_s, u"Equilibre"_s}) {
                auto *l = C<QLabel>(libelle);
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << libelle.toStdString();
            }
            EXPECT_FALSE(totaux.intersects(equilibre));
            const QRect apercu = Rect(u"Apercu"_s);
            const int boutons = Rect(u"BoutonCopier"_s).top();
            for (const QRect &r : {totaux, equilibre}) {
                EXPECT_GT(r.top(), apercu.bottom());
                EXPECT_LT(r.bottom(), boutons);
                EXPECT_GE(r.left(), apercu.left());
                EXPECT_LE(r.right(), apercu.right());
            }
            // Usual amounts keep the layout's row.
            if (c.Paires == 3 && !minimale) {
                EXPECT_EQ(totaux, QRect(28, 536, 698, 24));
                EXPECT_EQ(equilibre, QRect(738, 536, 244, 24));
            }
            TestSupport::Capturer(mFenetre.get(), nom);
            mFenetre.reset();
        }
    }
}

namespace {

// A fake run that notes on which thread it is freed.
struct Liberation
{
    std::atomic<bool> Faite = false;
    std::thread::id Fil;
};

class ServiceQuiNoteSaLiberation : public ServiceFactice
{
public:
    ServiceQuiNoteSaLiberation(std::shared_ptr<PiloteService> pilote, std::shared_ptr<Liberation> liberation)
        : ServiceFactice(std::move(pilote))
        , mLiberation(std::move(liberation))
    {
    }
    ~ServiceQuiNoteSaLiberation() override
    {
        mLiberation->Fil = std::this_thread::get_id();
        mLiberation->Faite.store(true, std::memory_order_release);
    }

private:
    std::shared_ptr<Liberation> mLiberation;
};

} // namespace

// The results of a big run (a million operations and their lines) take long to free: "Nouveau traitement" lets
// them go on another thread, never on the window's; the preview, which shares their lines, is emptied first.
TEST_F(WndMainTraitementTest, LesResultatsDUnTraitementSontLiberesHorsDuFilDeLaFenetre)
{
    auto pilote = InstallerServiceFactice();
    pilote->Script = {};
    pilote->Ecritures = LignesEquilibrees(3, 150000);
    pilote->Lot = LotTraitement();
    QList<std::shared_ptr<Liberation>> liberations;
    ExecutionTraitement::RemplacerFabriqueService([pilote, &liberations] {
        liberations.append(std::make_shared<Liberation>());
        return std::make_unique<ServiceQuiNoteSaLiberation>(pilote, liberations.last());
    });
    const auto liberee = [&](int i) {
        return QTest::qWaitFor(
            [&] { return liberations.size() > i && liberations[i]->Faite.load(std::memory_order_acquire); },
            5000);
    };

    Lancer();
    ASSERT_TRUE(AttendreFinTraitement());
    ASSERT_EQ(Lignes(u"Apercu"_s, 0).size(), 6);
    C<QPushButton>(u"BoutonSuivant"_s)->click(); // "Nouveau traitement"
    EXPECT_EQ(Page(), 0);
    ASSERT_TRUE(liberee(0));
    EXPECT_NE(liberations[0]->Fil, std::this_thread::get_id());
    EXPECT_EQ(Lignes(u"Apercu"_s, 0).size(), 0);
}

namespace {

// Notes the scheduling priority of the thread its run executes on.
class ServiceQuiNoteSaPriorite : public ServiceFactice
{
public:
    ServiceQuiNoteSaPriorite(std::shared_ptr<PiloteService> pilote, std::atomic<int> &priorite)
        : ServiceFactice(std::move(pilote))
        , mPriorite(priorite)
    {
    }
    bool Executer(const QString &fichier, const Dossier *dossier, const JournalBanque *journal,
        const Parametre *parametres, bool appliquerRegles, bool sansCentralisation) override
    {
        mPriorite = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        return ServiceFactice::Executer(
            fichier, dossier, journal, parametres, appliquerRegles, sansCentralisation);
    }

private:
    std::atomic<int> &mPriorite;
};

} // namespace

// The run's save holds the database's write lock until its commit: its worker runs at the window's priority, never
// lowered (a starved writer would hold the lock the longer).
TEST_F(WndMainTraitementTest, LeFilDuTraitementGardeLaPrioriteDeLaFenetre)
{
    auto pilote = InstallerServiceFactice();
    pilote->Script = {};
    std::atomic<int> priorite = 100;
    ExecutionTraitement::RemplacerFabriqueService(
        [pilote, &priorite] { return std::make_unique<ServiceQuiNoteSaPriorite>(pilote, priorite); });
    Lancer();
    ASSERT_TRUE(AttendreFinTraitement());
    EXPECT_EQ(priorite.load(), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
}

namespace {

// `n` entry lines, each with its own label and amount, so that a line out of its place shows.
QList<LigneEcriture> LignesNumerotees(qsizetype n)
{
    QList<LigneEcriture> lignes;
    lignes.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        LigneEcriture ligne;
        ligne.Ligne = i + 1;
        ligne.DateEcriture = u"2024-03-05"_s;
        ligne.CodeJournal = u"BQ"_s;
        ligne.Compte = i % 2 ? u"512000"_s : u"606100"_s;
        ligne.Libelle = u"Prélèvement\tn°"_s + QString::number(i);
        ligne.DebitCts = i % 2 ? 0 : i;
        ligne.CreditCts = i % 2 ? i : 0;
        lignes.append(ligne);
    }
    return lignes;
}

// Every row of the window holds the fields of its line, the lines in their order from the window's start.
void VerifierFenetre(const ModeleApercu &modele, const QList<LigneEcriture> &lignes)
{
    for (int rangee = 0; rangee < modele.rowCount(); ++rangee) {
        const QStringList champs = ExportEcritures::ChampsLigne(lignes[modele.Debut() + rangee]);
        for (int colonne = 0; colonne < modele.columnCount(); ++colonne)
            ASSERT_EQ(modele.data(modele.index(rangee, colonne)).toString(),
                NormalisationTexte::TexteAffichable(champs[colonne]))
                << modele.Debut() << " + " << rangee << ", " << colonne;
    }
}

} // namespace

// A reader is told the run's lines, not the screen of them the model holds: at a far line the table counts every
// line, and the current cell, the cells of the rows shown and the cell at a line give that line.
TEST(ListeApercu, LeLecteurDEcranCompteLesLignesDuLot)
{
    const qsizetype n = 300000;
    const QList<LigneEcriture> lignes = LignesNumerotees(n);
    ModeleApercu modele;
    modele.DefinirTitres(ExportEcritures::EntetesColonnes());
    ListeApercu vue;
    vue.DefinirModele(&modele);
    vue.DefinirHauteurLigne(28);
    vue.resize(954, 150);
    vue.show();
    modele.Remplacer(lignes);
    vue.activateWindow();
    vue.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&vue));
    QTest::keyClick(&vue, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&vue, Qt::Key_PageUp);
    const qsizetype ligne = vue.LigneCourante();
    ASSERT_GT(ligne, 200000);
    ASSERT_GT(modele.Debut(), 0);

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&vue);
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface *tableau = table->tableInterface();
    ASSERT_NE(tableau, nullptr);
    EXPECT_EQ(tableau->rowCount(), n);
    EXPECT_EQ(tableau->columnCount(), 8);
    EXPECT_EQ(tableau->selectedRows(), QList<int> {static_cast<int>(ligne)});

    QAccessibleInterface *courante = table->focusChild();
    ASSERT_NE(courante, nullptr);
    ASSERT_NE(courante->tableCellInterface(), nullptr);
    EXPECT_EQ(courante->tableCellInterface()->rowIndex(), ligne);
    EXPECT_EQ(courante->tableCellInterface()->table(), table);
    EXPECT_EQ(courante->text(QAccessible::Name),
        modele.Texte(ligne, courante->tableCellInterface()->columnIndex()));
    EXPECT_TRUE(courante->state().focused);

    // The toolkit tells a cell by its index among the rows shown: that child is the cell of its line.
    const int index = table->indexOfChild(courante);
    ASSERT_GE(index, 0);
    EXPECT_EQ(table->child(index), courante);
    EXPECT_EQ(table->child(10)->tableCellInterface()->rowIndex(), modele.Debut());
    EXPECT_EQ(table->childCount(), (modele.rowCount() + 1) * 9);

    QAccessibleInterface *derniere = tableau->cellAt(static_cast<int>(n - 1), 3);
    ASSERT_NE(derniere, nullptr);
    EXPECT_EQ(derniere->text(QAccessible::Name), modele.Texte(n - 1, 3));
    EXPECT_EQ(tableau->cellAt(static_cast<int>(n), 0), nullptr);
}

// Each move of the current row, anywhere in the lines, is told by a focus event that names the cell of the new
// line (its row the line, its column the current one), whatever the window's place: Down and Up, PageDown and
// PageUp, Ctrl+End and Ctrl+Home, at a small and a large size.
TEST(ListeApercu, ChaqueDeplacementNommeLaCelluleDeSaLigne)
{
    TestSupport::AnnoncesFocus annonces;
    for (const qsizetype n : {qsizetype(60), qsizetype(600024)}) {
        ModeleApercu modele;
        modele.DefinirTitres(ExportEcritures::EntetesColonnes());
        ListeApercu vue;
        vue.DefinirModele(&modele);
        vue.DefinirHauteurLigne(28);
        vue.resize(954, 150);
        vue.show();
        modele.Remplacer(LignesNumerotees(n));
        vue.activateWindow();
        vue.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&vue));
        QTest::keyClick(&vue, Qt::Key_Down);
        const struct
        {
            Qt::Key Touche;
            Qt::KeyboardModifiers Modificateurs;
        } gestes[] = {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}},
            {Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_PageDown, {}},
            {Qt::Key_PageDown, {}}, {Qt::Key_Up, {}}, {Qt::Key_PageUp, {}},
            {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Up, {}}, {Qt::Key_Up, {}}, {Qt::Key_PageUp, {}},
            {Qt::Key_Down, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Home, Qt::ControlModifier},
            {Qt::Key_PageDown, {}}};
        for (const auto &geste : gestes) {
            annonces.Effacer();
            const qsizetype avant = vue.LigneCourante();
            QTest::keyClick(&vue, geste.Touche, geste.Modificateurs);
            const qsizetype ligne = vue.LigneCourante();
            ASSERT_NE(ligne, avant) << n << " lignes, touche " << geste.Touche;
            EXPECT_EQ(annonces.Annonces(),
                QStringList {
                    u"ListeApercu ligne %1, colonne %2"_s.arg(ligne).arg(vue.currentIndex().column())})
                << n << " lignes, touche " << geste.Touche << " vers la ligne " << ligne;
        }
        EXPECT_EQ(vue.LigneCourante(), vue.verticalScrollBar()->pageStep());
        // "Where am I": the table's focused child is the current line's cell, found again by its index.
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&vue);
        QAccessibleInterface *courante = table->focusChild();
        ASSERT_NE(courante, nullptr);
        EXPECT_EQ(courante->tableCellInterface()->rowIndex(), vue.LigneCourante());
        EXPECT_EQ(table->child(table->indexOfChild(courante)), courante);
    }
}

// The preview's model holds one screen of rows whatever the number of lines; the scroll bar and the keys move
// through every line, in order, and the line the user chose stays chosen as the window moves. A small and a large
// batch alike.
TEST(ListeApercu, LaFenetreParcourtChaqueLigneDansSonOrdre)
{
    for (const qsizetype n : {qsizetype(7), qsizetype(300000)}) {
        SCOPED_TRACE(n);
        const QList<LigneEcriture> lignes = LignesNumerotees(n);
        ModeleApercu modele;
        modele.DefinirTitres(ExportEcritures::EntetesColonnes());
        ListeApercu vue;
        vue.DefinirModele(&modele);
        vue.DefinirHauteurLigne(28);
        vue.resize(954, 150);
        vue.show();
        modele.Remplacer(lignes);
        QApplication::processEvents();
        const int entieres = vue.viewport()->height() / 28;
        ASSERT_GE(entieres, 3);
        EXPECT_EQ(modele.NbLignes(), n);
        EXPECT_EQ(modele.rowCount(), std::min<qsizetype>(n, entieres + 1));
        EXPECT_EQ(modele.columnCount(), 8);
        EXPECT_EQ(vue.verticalScrollBar()->maximum(), n - entieres);
        EXPECT_TRUE(vue.verticalScrollBar()->isVisible());
        VerifierFenetre(modele, lignes);

        // Chosen rows, by the keys: the window follows the line chosen.
        const auto choisie = [&](qsizetype ligne) {
            EXPECT_EQ(vue.LigneCourante(), ligne);
            const QModelIndexList rangees = vue.selectionModel()->selectedRows();
            const qsizetype rangee = ligne - modele.Debut();
            if (rangee >= 0 && rangee < modele.rowCount()) {
                ASSERT_EQ(rangees.size(), 1);
                EXPECT_EQ(rangees[0].row(), rangee);
                EXPECT_EQ(vue.currentIndex().row(), rangee);
            } else {
                EXPECT_TRUE(rangees.isEmpty());
            }
            VerifierFenetre(modele, lignes);
        };
        QTest::keyClick(&vue, Qt::Key_End, Qt::ControlModifier);
        choisie(n - 1);
        EXPECT_EQ(modele.Debut(), n - entieres);
        EXPECT_EQ(vue.verticalScrollBar()->value(), n - entieres);
        QTest::keyClick(&vue, Qt::Key_PageUp);
        choisie(n - 1 - entieres);
        EXPECT_EQ(modele.Debut(), n - 1 - entieres);
        QTest::keyClick(&vue, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&vue, Qt::Key_Up);
        choisie(n - 2);
        vue.verticalScrollBar()->setValue(0);
        EXPECT_EQ(modele.Debut(), 0);
        choisie(n - 2);
        QTest::keyClick(&vue, Qt::Key_Down);
        choisie(n - 1);
        EXPECT_EQ(modele.Debut(), n - entieres);
        QTest::keyClick(&vue, Qt::Key_Home, Qt::ControlModifier);
        choisie(0);
        EXPECT_EQ(modele.Debut(), 0);
        // The wheel moves the window by lines.
        const QPointF milieu = QRectF(vue.viewport()->rect()).center();
        QWheelEvent molette(milieu, vue.viewport()->mapToGlobal(milieu), {}, {0, -120}, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vue.viewport(), &molette);
        EXPECT_EQ(modele.Debut(), std::min<qsizetype>(n - entieres, QApplication::wheelScrollLines()));
        VerifierFenetre(modele, lignes);
        // A click chooses the line of its row.
        vue.verticalScrollBar()->setValue(1);
        QTest::mouseClick(vue.viewport(), Qt::LeftButton, {}, vue.visualRect(modele.index(2, 0)).center());
        choisie(3);
        QTest::keyClick(&vue, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&vue, Qt::Key_PageDown);
        choisie(std::min<qsizetype>(n - 1, entieres));
        // The row cut by the bottom edge, asked into view, comes whole.
        const qsizetype avant = modele.Debut();
        const int coupee = modele.rowCount() - 1;
        vue.scrollTo(modele.index(coupee, 0));
        EXPECT_EQ(modele.Debut(), std::min<qsizetype>(n - entieres, avant + coupee - entieres + 1));

        // Emptied: nothing of the lines stays, neither a row nor a chosen line nor the scroll bar's range.
        modele.Remplacer({});
        QApplication::processEvents();
        EXPECT_EQ(modele.rowCount(), 0);
        EXPECT_EQ(modele.NbLignes(), 0);
        EXPECT_EQ(vue.LigneCourante(), -1);
        EXPECT_EQ(vue.verticalScrollBar()->maximum(), 0);
    }
}

// A run's preview and totals, for a small and a large batch: every line under its columns in the run's order, the
// totals of all the lines; Ctrl+End shows the last line; "Nouveau traitement" leaves nothing of the result.
TEST_F(WndMainTraitementTest, LApercuMontreChaqueLigneDuResultatDansSonOrdre)
{
    for (const qsizetype n : {qsizetype(6), qsizetype(60000)}) {
        SCOPED_TRACE(n);
        auto pilote = InstallerServiceFactice();
        pilote->Script = {};
        pilote->Ecritures = LignesNumerotees(n);
        pilote->Lot = LotTraitement();
        qint64 debit = 0;
        qint64 credit = 0;
        for (const LigneEcriture &ligne : pilote->Ecritures) {
            debit += ligne.DebitCts;
            credit += ligne.CreditCts;
        }
        Lancer();
        // The run's end of a large batch takes long under the sanitizers: the wait ends with it, its bound only
        // stops a run that never ends.
        ASSERT_TRUE(AttendreFinTraitement(n > 1000 ? 180000 : 10000));
        EXPECT_EQ(C<QLabel>(u"Totaux"_s)->text(),
            QString::number(n) + u" ligne(s)     Débit "_s + Montants::FormaterMontant(debit)
                + u"     Crédit "_s + Montants::FormaterMontant(credit));
        for (int colonne = 0; colonne < 8; ++colonne) {
            QStringList attendus;
            for (const LigneEcriture &ligne : pilote->Ecritures)
                attendus << NormalisationTexte::TexteAffichable(ExportEcritures::ChampsLigne(ligne)[colonne]);
            ASSERT_EQ(Lignes(u"Apercu"_s, colonne), attendus) << colonne;
        }
        auto *vue = C<ListeApercu>(u"Apercu"_s);
        const auto *modele = qobject_cast<const ModeleApercu *>(vue->model());
        ASSERT_NE(modele, nullptr);
        EXPECT_LE(modele->rowCount(), vue->viewport()->height() / 28 + 1);
        vue->setFocus();
        QTest::keyClick(vue, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(vue->LigneCourante(), n - 1);
        EXPECT_EQ(modele->data(vue->currentIndex().siblingAtColumn(4)).toString(),
            NormalisationTexte::TexteAffichable(pilote->Ecritures.at(n - 1).Libelle));

        C<QPushButton>(u"BoutonSuivant"_s)->click(); // "Nouveau traitement"
        EXPECT_EQ(Page(), 0);
        EXPECT_EQ(modele->NbLignes(), 0);
        EXPECT_EQ(modele->rowCount(), 0);
        EXPECT_EQ(vue->LigneCourante(), -1);
        EXPECT_EQ(vue->verticalScrollBar()->maximum(), 0);
        // The service's lines are the only ones left: the window shares none.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pilote->Ecritures.isDetached(); }, 10000));
    }
}

namespace {

// Counts the paintings of a widget.
class CompteurPeintures : public QObject
{
public:
    explicit CompteurPeintures(QWidget *cible) { cible->installEventFilter(this); }
    int Nombre = 0;

protected:
    bool eventFilter(QObject *, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::Paint)
            ++Nombre;
        return false;
    }
};

} // namespace

// The save's commit waits for another connection's read lock, as it waits for a busy disk: meanwhile the step line
// says the batch is being saved and the bar shows its busy display, which paints by itself with nothing else
// changing; once the commit is through, the bar counts again and the run ends as usual, the saving text never
// logged.
TEST_F(WndMainTraitementTest, LaBarreMontreLEnregistrementEnCoursPendantUneValidationLongue)
{
    // Once in each mode, the window opened in it (it takes its colours at its opening).
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        mFenetre.reset();
        Ouvrir();
        // Another connection reads, and holds its read lock, from before the run: the run reads and writes its lines
        // beside it, and only its commit waits (up to the connection's five seconds, so the test lets it go sooner).
        const std::shared_ptr<Connexion> autre = Connexion::Ouvrir(mEnv.Base().Chemin(), false);
        autre->Executer("BEGIN");
        std::optional<Requete> lecture;
        lecture.emplace(autre->Selectionner("SELECT COUNT(*) AS n FROM dossier"));
        ASSERT_TRUE(lecture->Suivante());
        Lancer();
        auto *barre = C<QProgressBar>(u"Progression"_s);
        auto *etape = C<QLabel>(u"EtapeTexte"_s);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return barre->maximum() == 0 || !mFenetre->TraitementEnCours(); }, 4000));
        EXPECT_EQ(barre->maximum(), 0);
        EXPECT_EQ(etape->text(), u"Enregistrement du lot…"_s);
        TestSupport::Capturer(mFenetre.get(),
            sombre ? u"traitement-enregistrement-sombre"_s : u"traitement-enregistrement-clair"_s);
        CompteurPeintures peintures(barre);
        const QImage avant = barre->grab().toImage();
        const bool anime = QTest::qWaitFor(
            [&] { return peintures.Nombre >= 3 && barre->grab().toImage() != avant; }, 2500);
        const bool toujoursOccupee = barre->maximum() == 0;
        lecture.reset();
        autre->Executer("COMMIT");
        EXPECT_TRUE(anime) << "the busy bar did not move by itself";
        EXPECT_TRUE(toujoursOccupee);

        ASSERT_TRUE(AttendreFinTraitement());
        EXPECT_EQ(etape->text(), u"Traitement terminé"_s) << Journal().join(u'\n').toStdString();
        EXPECT_EQ(barre->maximum(), 1000);
        EXPECT_EQ(barre->value(), 1000);
        EXPECT_FALSE(Journal().join(u'\n').contains(u"Enregistrement du lot…"_s));
        EXPECT_TRUE(Journal().contains(u"•|Enregistrement"_s));
    }
    TestSupport::EnvironnementFenetres::ModeSombre(false);
}
