#include "ui/rules/WndVentilations.h"

#include "OutilsRegles.h"
#include "storage/Transaction.h"
#include "support/AnnoncesFocus.h"
#include "support/BaseTenueAilleurs.h"
#include "support/ClavierFenetres.h"
#include "support/Molette.h"
#include "support/PolicesPdf.h"
#include "support/RelacheSurLaBoucle.h"
#include "ui/common/apparence/Theme.h"
#include "ui/rules/FenetresRegles.h"
#include "ui/rules/TextesVentilations.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;
using Bouton = Dialogues::Bouton;

namespace {

class WndVentilationsTest : public ::testing::Test
{
protected:
    std::unique_ptr<WndVentilations> Ouvrir()
    {
        auto fenetre = std::make_unique<WndVentilations>();
        fenetre->show();
        return fenetre;
    }

    QString Texte(const QWidget &f, const char *nom) { return Controle<QLabel>(f, nom)->text(); }
    QLineEdit *Champ(const QWidget &f, const char *nom) { return Controle<QLineEdit>(f, nom); }
    QPushButton *BoutonDe(const QWidget &f, const char *nom) { return Controle<QPushButton>(f, nom); }
    // Presses the button, then turns the event loop until the work it started on the window's worker (the overlap
    // report, the printed list) has ended and its outcome is shown.
    void Cliquer(const QWidget &f, const char *nom)
    {
        BoutonDe(f, nom)->click();
        if (const auto *fenetre = dynamic_cast<const WndVentilations *>(&f)) {
            EXPECT_TRUE(QTest::qWaitFor([fenetre] { return !fenetre->TravailEnCours(); }, 60000));
        }
    }

    // Many rules in one transaction, their keywords long enough to be cut on paper.
    void BeaucoupDeRegles(qint64 dossier, int nombre)
    {
        Transaction t(*mEnv.Base().Base());
        for (int i = 1; i <= nombre; ++i)
            mEnv.Base().Base()->Executer(
                "INSERT INTO ventilation_auto (dossier_id, declencheur, "
                "declencheur_normalise, compte_affectation, ordre) VALUES (?, ?, ?, ?, ?)",
                dossier, u"PRELEVEMENT SEPA FOURNISSEUR NUMERO %1 "_s.arg(i).repeated(3),
                u"prelevement sepa fournisseur numero %1 "_s.arg(i).repeated(3), u"6%1"_s.arg(10000 + i), i);
        t.Valider();
    }

    // The seven buttons that follow the list, as "1" (enabled) or "0", in the order Modifier, Supprimer, Purger,
    // Imprimer, Conflits, Monter, Descendre.
    std::string Boutons(const QWidget &f)
    {
        std::string etats;
        for (const char *nom : {"BoutonModifier", "BoutonSupprimer", "BoutonPurger", "BoutonImprimer",
                 "BoutonConflits", "BoutonMonter", "BoutonDescendre"})
            etats += BoutonDe(f, nom)->isEnabled() ? '1' : '0';
        return etats;
    }

    void Saisir(const QWidget &f, const QString &motCle, const QString &compte)
    {
        Champ(f, "ChampMotCle")->setText(motCle);
        Champ(f, "ChampCompte")->setText(compte);
        Cliquer(f, "BoutonValider");
    }

    TestSupport::EnvironnementFenetres mEnv;
};

TEST_F(WndVentilationsTest, OuvertureSansAucunDossier)
{
    auto f = Ouvrir();
    EXPECT_EQ(f->windowTitle(), u"Règles de ventilation"_s);
    EXPECT_EQ(Controle<QComboBox>(*f, "ChoixDossier")->count(), 0);
    EXPECT_TRUE(Lignes(*f).isEmpty());
    EXPECT_TRUE(Controle<QLabel>(*f, "MessageVide")->isVisible());
    EXPECT_EQ(
        Texte(*f, "MessageVide"), u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s);
    EXPECT_EQ(Texte(*f, "Compteur"), u"aucune règle"_s);
    EXPECT_EQ(Boutons(*f), "0000000");
    // No choice of client file ran, so the cancel button keeps the visibility of its creation.
    EXPECT_TRUE(BoutonDe(*f, "BoutonAnnulerEdition")->isVisible());

    Saisir(*f, u"edf"_s, u"606"_s);
    EXPECT_EQ(Texte(*f, "MessageErreur"), u"Choisissez d'abord un dossier."_s);
    Champ(*f, "ChampTest")->setText(u"PRLV EDF"_s);
    EXPECT_EQ(Texte(*f, "ResultatTest"), u"Aucune règle ne se déclenche."_s);
}

TEST_F(WndVentilationsTest, OuvertureSurLePremierDossierParNomAvecSesReglesDansLOrdre)
{
    const qint64 beta = NouveauDossier(mEnv, u"beta"_s);
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s, u"471000"_s, false);
    NouveauDossier(mEnv, u"Gamma"_s);
    NouvelleRegle(mEnv, alpha, u"loyer"_s, u"613200"_s, 7);
    NouvelleRegle(mEnv, alpha, u"EDF"_s, u"606100"_s, 1);
    NouvelleRegle(mEnv, alpha, u"<img src=x>"_s, u"625100"_s, 3);
    NouvelleRegle(mEnv, beta, u"autre"_s, u"1"_s, 1);

    auto f = Ouvrir();
    auto *choix = Controle<QComboBox>(*f, "ChoixDossier");
    ASSERT_EQ(choix->count(), 3);
    EXPECT_EQ(choix->itemText(0), u"Alpha"_s);
    EXPECT_EQ(choix->itemText(1), u"beta"_s);
    EXPECT_EQ(choix->currentIndex(), 0);
    // Stored orders 1, 3 and 7 are ranks 1, 2 and 3; the keyword is shown as typed, never as markup.
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|EDF|606100"_s, u"2|<img src=x>|625100"_s, u"3|loyer|613200"_s}));
    EXPECT_FALSE(Controle<QLabel>(*f, "MessageVide")->isVisible());
    EXPECT_EQ(Texte(*f, "Compteur"), u"3 règles"_s);
    EXPECT_EQ(Boutons(*f), "0011100");
    EXPECT_TRUE(LignesSelectionnees(*f).isEmpty());
    EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Ajouter"_s);
    EXPECT_FALSE(BoutonDe(*f, "BoutonAnnulerEdition")->isVisible());

    Champ(*f, "ChampTest")->setText(u"facture <IMG SRC=X> mars"_s);
    EXPECT_EQ(Controle<QLabel>(*f, "ResultatTest")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Texte(*f, "ResultatTest"), u"Compte 625100  (règle « <img src=x> », rang 2)"_s);

    // Another client file's rules are read on a worker, the window taking input meanwhile.
    choix->setCurrentIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Lignes(*f).isEmpty(); }));
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|autre|1"_s}));
    EXPECT_EQ(Texte(*f, "Compteur"), u"1 règle"_s);
    EXPECT_EQ(Boutons(*f), "0011000");
    // The label test shows what it found when its text last changed.
    EXPECT_EQ(Texte(*f, "ResultatTest"), u"Compte 625100  (règle « <img src=x> », rang 2)"_s);
}

// A client-file name or a keyword holding a bidirectional override shows as it was typed, never reversed.
TEST_F(WndVentilationsTest, LesControlesDesTextesSontNeutralisesALAffichage)
{
    const qint64 dossier = NouveauDossier(mEnv, u"\u202Eexe.pdf7"_s);
    NouvelleRegle(mEnv, dossier, u"edf\u202Eexe.pdf7"_s, u"606100"_s, 1);
    auto f = Ouvrir();
    EXPECT_EQ(Controle<QComboBox>(*f, "ChoixDossier")->itemText(0), u" exe.pdf7"_s);
    EXPECT_EQ(Lignes(*f), QStringList {u"1|edf exe.pdf7|606100"_s});
    EXPECT_EQ(ReglesStockees(mEnv, dossier), QStringList {u"edf\u202Eexe.pdf7|606100|1"_s});
}

TEST_F(WndVentilationsTest, DossierSansRegle)
{
    NouveauDossier(mEnv, u"Alpha"_s, u"471000"_s);
    auto f = Ouvrir();
    EXPECT_EQ(Texte(*f, "MessageVide"),
        u"Aucune règle pour ce dossier.\nSaisissez un mot-clé et un compte ci-dessus."_s);
    EXPECT_TRUE(Controle<QLabel>(*f, "MessageVide")->isVisible());
    EXPECT_EQ(Texte(*f, "Compteur"), u"aucune règle"_s);
    EXPECT_EQ(Boutons(*f), "0000000");
    Champ(*f, "ChampTest")->setText(u"PRLV EDF"_s);
    EXPECT_EQ(Texte(*f, "ResultatTest"), u"Aucune règle — compte d'attente 471000"_s);
    TestSupport::Capturer(f.get(), u"regles-sans-regle"_s);
}

// Client files that cannot be read are never said not to exist: the window says why, and once the database answers
// it shows them, and the rules of the first, by itself.
TEST_F(WndVentilationsTest, DossiersIllisiblesRelusDEuxMemes)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    mEnv.Base().Base()->Fermer();
    auto f = Ouvrir();
    EXPECT_TRUE(Texte(*f, "MessageVide").startsWith(u"Lecture des dossiers impossible : "_s))
        << Texte(*f, "MessageVide").toStdString();
    EXPECT_EQ(Controle<QComboBox>(*f, "ChoixDossier")->count(), 0);
    mEnv.Base().Base()->Rouvrir(mEnv.Base().Chemin());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Lignes(*f).isEmpty(); }, 10000));
    EXPECT_EQ(Controle<QComboBox>(*f, "ChoixDossier")->currentText(), u"Alpha"_s);
    EXPECT_EQ(Lignes(*f), QStringList {u"1|edf|606"_s});
}

TEST_F(WndVentilationsTest, ReglesIllisibles)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    auto f = Ouvrir();
    Controle<QComboBox>(*f, "ChoixDossier")->setCurrentIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Texte(*f, "MessageVide").startsWith(u"Aucune règle"_s); }));
    mEnv.Base().Base()->Fermer();
    // Never shown as a client file without rules: the window says why it has none to show, and reads again by
    // itself until it can.
    Controle<QComboBox>(*f, "ChoixDossier")->setCurrentIndex(0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Texte(*f, "MessageVide").startsWith(u"Lecture des règles de ventilation impossible : "_s);
    })) << Texte(*f, "MessageVide").toStdString();
    EXPECT_TRUE(Controle<QLabel>(*f, "MessageVide")->isVisible());
    EXPECT_TRUE(Lignes(*f).isEmpty());
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
    mEnv.Base().Base()->Rouvrir(mEnv.Base().Chemin());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Lignes(*f).isEmpty(); }, 10000));
    EXPECT_EQ(Lignes(*f), QStringList {u"1|edf|606"_s});
    EXPECT_FALSE(Controle<QLabel>(*f, "MessageVide")->isVisible());
    EXPECT_EQ(Texte(*f, "Compteur"), u"1 règle"_s);
}

TEST_F(WndVentilationsTest, FiltreSurLeMotCleEtLeCompteSansAccentsNiCasse)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"Électricité"_s, u"606100"_s, 1);
    NouvelleRegle(mEnv, alpha, u"carte bleue"_s, u"625100"_s, 2);
    NouvelleRegle(mEnv, alpha, u"PRLV SEPA"_s, u"627000"_s, 3);
    NouvelleRegle(mEnv, alpha, u"loyer"_s, u"613200"_s, 4);
    NouvelleRegle(mEnv, alpha, u"Crédit"_s, u"512CB"_s, 5);
    auto f = Ouvrir();

    struct Cas
    {
        QString Filtre;
        QStringList Rangs;
        QString Compteur;
    };
    const QList<Cas> cas = {
        {QString(), {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, u"5 règles"_s},
        {u"   "_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, u"5 règles"_s},
        {u"ÉLEC"_s, {u"1"_s}, u"1 sur 5 règles"_s},
        {u"electricite"_s, {u"1"_s}, u"1 sur 5 règles"_s},
        {u" CRÉD "_s, {u"5"_s}, u"1 sur 5 règles"_s},
        {u"6251"_s, {u"2"_s}, u"1 sur 5 règles"_s},
        {u"512cb"_s, {u"5"_s}, u"1 sur 5 règles"_s},
        {u"e"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, u"5 règles"_s},
        {u"r"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, u"5 règles"_s},
        {u"car"_s, {u"2"_s}, u"1 sur 5 règles"_s},
        {u"ar"_s, {u"2"_s}, u"1 sur 5 règles"_s},
        {u"pr"_s, {u"3"_s}, u"1 sur 5 règles"_s},
        {u"6"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, u"4 sur 5 règles"_s},
        {u"zzz"_s, {}, u"0 sur 5 règles"_s},
    };
    for (const Cas &c : cas) {
        Champ(*f, "ChampRecherche")->setText(c.Filtre);
        QStringList rangs;
        for (const QString &ligne : Lignes(*f))
            rangs.append(ligne.section(u'|', 0, 0));
        EXPECT_EQ(rangs, c.Rangs) << c.Filtre.toStdString();
        EXPECT_EQ(Texte(*f, "Compteur"), c.Compteur) << c.Filtre.toStdString();
    }
    // Nothing matches: the filter's own message; printing off, purge and the overlap report still on.
    EXPECT_EQ(Texte(*f, "MessageVide"), u"Aucune règle ne correspond à ce filtre."_s);
    EXPECT_TRUE(Controle<QLabel>(*f, "MessageVide")->isVisible());
    EXPECT_EQ(Boutons(*f), "0010100");
}

TEST_F(WndVentilationsTest, BoutonsSelonLaLigneChoisieEtLeFiltre)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"a"_s, u"1"_s, 1);
    NouvelleRegle(mEnv, alpha, u"b"_s, u"2"_s, 2);
    NouvelleRegle(mEnv, alpha, u"c"_s, u"3"_s, 3);
    auto f = Ouvrir();

    SelectionnerLigne(*f, 0);
    EXPECT_EQ(Boutons(*f), "1111101");
    SelectionnerLigne(*f, 2);
    EXPECT_EQ(Boutons(*f), "1111110");
    // Under a filter up and down follow the rank among all the rules.
    Champ(*f, "ChampRecherche")->setText(u"b"_s);
    EXPECT_EQ(Boutons(*f), "0011100");
    SelectionnerLigne(*f, 0);
    EXPECT_EQ(Boutons(*f), "1111111");
    // A keystroke rebuilds the list without a selection.
    Champ(*f, "ChampRecherche")->setText(u"b "_s);
    EXPECT_TRUE(LignesSelectionnees(*f).isEmpty());
    EXPECT_EQ(Boutons(*f), "0011100");
}

TEST_F(WndVentilationsTest, AjoutEnFinDeListeAvecJournal)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606100"_s, 4);
    auto f = Ouvrir();

    Saisir(*f, u"  Loyer  "_s, u" 613200 "_s);
    EXPECT_EQ(Texte(*f, "MessageErreur"), QString());
    EXPECT_EQ(ReglesStockees(mEnv, alpha), (QStringList {u"edf|606100|4"_s, u"Loyer|613200|5"_s}));
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|edf|606100"_s, u"2|Loyer|613200"_s}));
    EXPECT_TRUE(Champ(*f, "ChampMotCle")->text().isEmpty());
    EXPECT_TRUE(Champ(*f, "ChampCompte")->text().isEmpty());
    EXPECT_EQ(Texte(*f, "Compteur"), u"2 règles"_s);
    ASSERT_FALSE(mEnv.LignesJournal().isEmpty());
    EXPECT_TRUE(mEnv.LignesJournal().last().endsWith(u"Règle de ventilation enregistrée, identifiant 2."_s))
        << mEnv.LignesJournal().last().toStdString();
}

TEST_F(WndVentilationsTest, SaisieRefusee)
{
    NouveauDossier(mEnv, u"Alpha"_s);
    auto f = Ouvrir();
    f->activateWindow();
    struct Cas
    {
        QString MotCle;
        QString Compte;
        QString Message;
        const char *Focus;
    };
    const QList<Cas> cas = {
        {QString(), QString(), u"Saisissez le mot-clé recherché dans le libellé."_s, "ChampMotCle"},
        {u"   "_s, u"606"_s, u"Saisissez le mot-clé recherché dans le libellé."_s, "ChampMotCle"},
        {u"edf"_s, u"  "_s, u"Saisissez le compte d'affectation."_s, "ChampCompte"},
    };
    for (const Cas &c : cas) {
        Saisir(*f, c.MotCle, c.Compte);
        EXPECT_EQ(Texte(*f, "MessageErreur"), c.Message);
        EXPECT_EQ(f->focusWidget(), Champ(*f, c.Focus)) << c.Focus;
        // Said to a screen reader through the field the focus is in.
        EXPECT_EQ(Champ(*f, c.Focus)->accessibleDescription(), c.Message);
        EXPECT_EQ(mEnv.Base().NombreLignes(u"ventilation_auto"_s), 0);
    }
    // Once the field changes, the request no longer stands, for the reader either.
    Champ(*f, "ChampCompte")->setText(u"6"_s);
    EXPECT_TRUE(Champ(*f, "ChampCompte")->accessibleDescription().isEmpty());

    // A refused insert shows the repository's text and keeps what was typed.
    mEnv.Base().FaireEchouer(u"ventilation_auto"_s);
    Saisir(*f, u"edf"_s, u"606"_s);
    EXPECT_EQ(Texte(*f, "MessageErreur"), u"Enregistrement de la règle impossible : échec provoqué."_s);
    EXPECT_EQ(Champ(*f, "ChampMotCle")->text(), u"edf"_s);

    // The next order number cannot be read: nothing is saved as if it came first; the reason is shown.
    mEnv.Base().Retablir();
    mEnv.Base().Base()->Fermer();
    Saisir(*f, u"edf"_s, u"606"_s);
    EXPECT_TRUE(Texte(*f, "MessageErreur").startsWith(u"Calcul de l'ordre impossible : "_s))
        << Texte(*f, "MessageErreur").toStdString();
    EXPECT_EQ(Champ(*f, "ChampMotCle")->text(), u"edf"_s);
}

TEST_F(WndVentilationsTest, LaDemandeDUnChampSEffaceQuandCeChampChange)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    auto f = Ouvrir();
    const struct
    {
        QString MotCle;
        QString Compte;
        const char *Champ; // the field typed into after the refusal or the warning
        QString Reste;     // MessageErreur after that typing
    } cas[] = {
        {u"loyer"_s, QString(), "ChampCompte", QString()},
        {QString(), u"613"_s, "ChampMotCle", QString()},
        // Typing into the other field leaves the request standing.
        {u"loyer"_s, QString(), "ChampMotCle", u"Saisissez le compte d'affectation."_s},
        {QString(), QString(), "ChampCompte", u"Saisissez le mot-clé recherché dans le libellé."_s},
        // The duplicate warning speaks of the saved rule, not of a field: it stays.
        {u"EDF"_s, u"607"_s, "ChampMotCle",
            u"Enregistré. Attention : 1 autre(s) règle(s) de ce dossier utilisent déjà ce mot-clé. C'est la "
            u"DERNIÈRE de la liste qui s'appliquera."_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE("« " + c.MotCle.toStdString() + " » « " + c.Compte.toStdString() + " » " + c.Champ);
        Saisir(*f, c.MotCle, c.Compte);
        ASSERT_FALSE(Texte(*f, "MessageErreur").isEmpty());
        QTest::keyClicks(Champ(*f, c.Champ), u"4"_s);
        EXPECT_EQ(Texte(*f, "MessageErreur"), c.Reste);
    }
}

TEST_F(WndVentilationsTest, AvertissementDeMotCleDejaUtilise)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"carrefour"_s, u"1"_s, 1);
    NouvelleRegle(mEnv, alpha, u"Carrefour"_s, u"2"_s, 2);
    NouvelleRegle(mEnv, alpha, u"credit"_s, u"3"_s, 3);
    auto f = Ouvrir();
    const auto avertissement = [](int n) -> QString {
        return u"Enregistré. Attention : "_s % QString::number(n)
            % u" autre(s) règle(s) de ce dossier utilisent déjà ce mot-clé. C'est la DERNIÈRE de la liste "
              u"qui "
              u"s'appliquera."_s;
    };
    struct Cas
    {
        QString MotCle;
        QString Message;
    };
    const QList<Cas> cas = {
        {u"CARREFOUR"_s, avertissement(2)},
        {u"CARREFOUR MARKET"_s, QString()},
        {u"Crédit"_s, avertissement(1)},
    };
    for (const Cas &c : cas) {
        Saisir(*f, c.MotCle, u"9"_s);
        EXPECT_EQ(Texte(*f, "MessageErreur"), c.Message) << c.MotCle.toStdString();
    }
    EXPECT_EQ(Lignes(*f).last(), u"6|Crédit|9"_s);

    // Modifying a rule alone with its keyword: its own row does not count.
    SelectionnerLigne(*f, 4);
    Cliquer(*f, "BoutonModifier");
    Champ(*f, "ChampCompte")->setText(u"10"_s);
    Cliquer(*f, "BoutonValider");
    EXPECT_EQ(Texte(*f, "MessageErreur"), QString());
    EXPECT_EQ(Lignes(*f)[4], u"5|CARREFOUR MARKET|10"_s);
}

TEST_F(WndVentilationsTest, AvertissementEtResultatDuTestMontresEntiers)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    for (int i = 1; i <= 12; ++i)
        NouvelleRegle(mEnv, alpha, u"edf"_s, u"606100"_s, i);
    const QString motCleLong
        = u"PRELEVEMENT SEPA ELECTRICITE DE FRANCE ABONNEMENT MENSUEL RESIDENCE PRINCIPALE"_s;
    NouvelleRegle(mEnv, alpha, motCleLong, u"606200"_s, 13);
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        auto f = Ouvrir();
        // The warning about a keyword used twelve times takes a second line rather than losing its end.
        Saisir(*f, u"EDF"_s, u"606300"_s);
        auto *message = Controle<QLabel>(*f, "MessageErreur");
        EXPECT_TRUE(message->text().endsWith(u"C'est la DERNIÈRE de la liste qui s'appliquera."_s));
        EXPECT_LE(message->heightForWidth(message->width()), message->height());
        EXPECT_EQ(message->geometry().bottom() < Champ(*f, "ChampRecherche")->geometry().top(), true);

        // A long keyword is cut inside the result, whose account and rank stay in sight.
        Champ(*f, "ChampTest")->setText(u"PRLV "_s + motCleLong + u" 0042"_s);
        auto *resultat = Controle<QLabel>(*f, "ResultatTest");
        // How much of the keyword shows depends on the interface font (DejaVu Sans is wider than Noto Sans).
        EXPECT_TRUE(resultat->text().startsWith(u"Compte 606200  (règle « PRELEVEMENT S"_s))
            << resultat->text().toStdString();
        EXPECT_TRUE(resultat->text().endsWith(u"… », rang 13)"_s)) << resultat->text().toStdString();
        EXPECT_LE(resultat->sizeHint().width(), resultat->width());
        EXPECT_EQ(resultat->toolTip(), u"Compte 606200  (règle « "_s + motCleLong + u" », rang 13)"_s);
        TestSupport::Capturer(
            f.get(), sombre ? u"regles-textes-longs-sombre"_s : u"regles-textes-longs-clair"_s);

        // A short keyword is shown whole, without tooltip (the rule added last decides).
        Champ(*f, "ChampTest")->setText(u"PRLV EDF"_s);
        EXPECT_EQ(
            resultat->text(), u"Compte 606300  (règle « EDF », rang "_s + (sombre ? u"15)"_s : u"14)"_s));
        EXPECT_TRUE(resultat->toolTip().isEmpty());
    }
}

TEST_F(WndVentilationsTest, ModificationAnnulationEtRegleDisparue)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    const qint64 gdf = NouvelleRegle(mEnv, alpha, u"gdf"_s, u"607"_s, 2);
    NouvelleRegle(mEnv, alpha, u"eau"_s, u"608"_s, 3);
    auto f = Ouvrir();

    // Under a filter the rule is on the first row; the notice gives its rank among all the rules.
    Champ(*f, "ChampRecherche")->setText(u"gdf"_s);
    SelectionnerLigne(*f, 0);
    Cliquer(*f, "BoutonModifier");
    EXPECT_EQ(Champ(*f, "ChampMotCle")->text(), u"gdf"_s);
    EXPECT_EQ(Champ(*f, "ChampCompte")->text(), u"607"_s);
    EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Enregistrer"_s);
    EXPECT_TRUE(BoutonDe(*f, "BoutonAnnulerEdition")->isVisible());
    EXPECT_EQ(Texte(*f, "Compteur"), u"modification du rang 2"_s);

    Cliquer(*f, "BoutonAnnulerEdition");
    EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Ajouter"_s);
    EXPECT_FALSE(BoutonDe(*f, "BoutonAnnulerEdition")->isVisible());
    EXPECT_TRUE(Champ(*f, "ChampMotCle")->text().isEmpty());
    EXPECT_EQ(Texte(*f, "Compteur"), u"1 sur 3 règles"_s);

    // The rule entered first is saved, whatever row is selected when "Enregistrer" is pressed.
    Champ(*f, "ChampRecherche")->clear();
    SelectionnerLigne(*f, 1);
    Cliquer(*f, "BoutonModifier");
    SelectionnerLigne(*f, 2);
    Champ(*f, "ChampMotCle")->setText(u"GDF SUEZ "_s);
    Cliquer(*f, "BoutonValider");
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|edf|606"_s, u"2|GDF SUEZ|607"_s, u"3|eau|608"_s}));
    EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Ajouter"_s);
    EXPECT_TRUE(LignesSelectionnees(*f).isEmpty());
    EXPECT_EQ(Texte(*f, "Compteur"), u"3 règles"_s);

    // Deleted meanwhile: back to add mode, texts kept.
    SelectionnerLigne(*f, 1);
    Cliquer(*f, "BoutonModifier");
    mEnv.Base().Base()->Executer("DELETE FROM ventilation_auto WHERE id = ?", gdf);
    Champ(*f, "ChampCompte")->setText(u"700"_s);
    Cliquer(*f, "BoutonValider");
    EXPECT_EQ(Texte(*f, "MessageErreur"), u"La règle en cours de modification est introuvable."_s);
    EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Ajouter"_s);
    EXPECT_EQ(Champ(*f, "ChampCompte")->text(), u"700"_s);
    EXPECT_EQ(Lignes(*f).size(), 2);
}

TEST_F(WndVentilationsTest, ChangerDeDossierQuitteLaModificationEtGardeLeFiltre)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 beta = NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    NouvelleRegle(mEnv, beta, u"edf beta"_s, u"606"_s, 1);
    NouvelleRegle(mEnv, beta, u"gdf"_s, u"607"_s, 2);
    auto f = Ouvrir();
    Champ(*f, "ChampRecherche")->setText(u"edf"_s);
    SelectionnerLigne(*f, 0);
    Cliquer(*f, "BoutonModifier");
    Controle<QLabel>(*f, "MessageErreur")->setText(u"ancien message"_s);

    Controle<QComboBox>(*f, "ChoixDossier")->setCurrentIndex(1);
    EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Ajouter"_s);
    EXPECT_TRUE(Champ(*f, "ChampMotCle")->text().isEmpty());
    EXPECT_TRUE(Champ(*f, "ChampCompte")->text().isEmpty());
    EXPECT_TRUE(Texte(*f, "MessageErreur").isEmpty());
    EXPECT_EQ(Champ(*f, "ChampRecherche")->text(), u"edf"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Lignes(*f).isEmpty(); }));
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|edf beta|606"_s}));
}

// A wheel turned over the client-file menu while a rule is being typed changes nothing: not the client file, not
// the focus, not what was typed. The menu that has the focus still goes through the client files with the wheel.
TEST_F(WndVentilationsTest, LaMoletteNeChangeLeDossierQueSiLeMenuALeFocus)
{
    NouveauDossier(mEnv, u"Alpha"_s);
    NouveauDossier(mEnv, u"Beta"_s);
    auto f = Ouvrir();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto *choix = Controle<QComboBox>(*f, "ChoixDossier");
    ASSERT_EQ(QApplication::focusWidget(), choix);
    QTest::keyClick(choix, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), u"edf"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), u"606"_s);
    auto *compte = Champ(*f, "ChampCompte");
    ASSERT_EQ(QApplication::focusWidget(), compte);

    TestSupport::TournerMolette(choix);
    EXPECT_EQ(choix->currentText(), u"Alpha"_s);
    EXPECT_EQ(QApplication::focusWidget(), compte);
    EXPECT_EQ(Champ(*f, "ChampMotCle")->text(), u"edf"_s);
    EXPECT_EQ(compte->text(), u"606"_s);

    // Given the focus by the user, the menu turns with the wheel as before.
    choix->setFocus(Qt::TabFocusReason);
    TestSupport::TournerMolette(choix);
    EXPECT_EQ(choix->currentText(), u"Beta"_s);
    EXPECT_EQ(QApplication::focusWidget(), choix);
}

TEST_F(WndVentilationsTest, SuppressionDeLaRegleEnModification)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    const qint64 gdf = NouvelleRegle(mEnv, alpha, u"gdf"_s, u"607"_s, 2);
    auto f = Ouvrir();
    SelectionnerLigne(*f, 1);
    Cliquer(*f, "BoutonModifier");

    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    Cliquer(*f, "BoutonSupprimer");
    EXPECT_EQ(mEnv.Base().NombreLignes(u"ventilation_auto"_s), 2);
    const auto question = mEnv.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"Supprimer cette règle ?"_s);
    EXPECT_EQ(question.Explication,
        u"Mot-clé : gdf\nCompte : 607\n\nLes opérations que cette règle reconnaissait partiront désormais en "
        u"compte d'attente, sauf si une autre règle les capte."_s);
    EXPECT_EQ(question.Dialogue.Symbole, Dialogues::Icone::Attention);
    EXPECT_EQ(question.Dialogue.TexteAction, u"Supprimer"_s);
    EXPECT_EQ(question.Dialogue.TexteAnnuler, u"Annuler"_s);
    EXPECT_EQ(question.Dialogue.ParDefaut, Bouton::Annuler);

    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Cliquer(*f, "BoutonSupprimer");
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|edf|606"_s}));
    EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Ajouter"_s);
    EXPECT_FALSE(BoutonDe(*f, "BoutonAnnulerEdition")->isVisible());
    EXPECT_TRUE(Champ(*f, "ChampMotCle")->text().isEmpty());
    EXPECT_TRUE(mEnv.LignesJournal().last().endsWith(
        u"Règle supprimée, identifiant "_s % QString::number(gdf) % u"."_s));
    EXPECT_EQ(Boutons(*f), "0011000");

    mEnv.Base().FaireEchouer(u"ventilation_auto"_s, u"DELETE"_s);
    SelectionnerLigne(*f, 0);
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Cliquer(*f, "BoutonSupprimer");
    EXPECT_EQ(mEnv.Dialogues().Messages().last(),
        u"La suppression a échoué.\n\nSuppression de la règle impossible : échec provoqué"_s);
    EXPECT_EQ(Lignes(*f).size(), 1);
}

TEST_F(WndVentilationsTest, PurgeDeToutesLesReglesMemeMasquees)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s, u"471000"_s);
    const qint64 beta = NouveauDossier(mEnv, u"Beta"_s);
    for (int i = 1; i <= 5; ++i)
        NouvelleRegle(mEnv, alpha, u"mot%1"_s.arg(i), u"60%1"_s.arg(i), i);
    NouvelleRegle(mEnv, beta, u"autre"_s, u"1"_s, 1);
    auto f = Ouvrir();
    Champ(*f, "ChampRecherche")->setText(u"601"_s);

    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    Cliquer(*f, "BoutonPurger");
    EXPECT_EQ(mEnv.Base().NombreLignes(u"ventilation_auto"_s), 6);
    const auto question = mEnv.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"Supprimer les 5 règles de ce dossier ?"_s);
    EXPECT_EQ(question.Explication,
        u"Dossier : Alpha\n\n5 règles de ventilation seront définitivement supprimées.\n\nToutes les "
        u"opérations "
        u"de ce dossier partiront désormais en compte d'attente 471000.\n\nCette suppression est irréversible."_s);
    EXPECT_EQ(question.Dialogue.TexteAction, u"Tout supprimer"_s);
    EXPECT_EQ(question.Dialogue.ParDefaut, Bouton::Annuler);

    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Cliquer(*f, "BoutonPurger");
    EXPECT_EQ(ReglesStockees(mEnv, alpha), QStringList());
    EXPECT_EQ(ReglesStockees(mEnv, beta).size(), 1);
    EXPECT_EQ(mEnv.Dialogues().Messages().last(), u"5 règle(s) supprimée(s)."_s);
    EXPECT_TRUE(mEnv.LignesJournal().last().endsWith(
        u"Purge des règles du dossier "_s % QString::number(alpha) % u" : 5 règles supprimées."_s));
    EXPECT_EQ(Champ(*f, "ChampRecherche")->text(), u"601"_s);
    EXPECT_EQ(Texte(*f, "MessageVide"),
        u"Aucune règle pour ce dossier.\nSaisissez un mot-clé et un compte ci-dessus."_s);
    EXPECT_EQ(Boutons(*f), "0000000");
}

TEST_F(WndVentilationsTest, DeplacementsEtOrdreStocke)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"a"_s, u"1"_s, 1);
    NouvelleRegle(mEnv, alpha, u"b"_s, u"2"_s, 1);
    const qint64 c = NouvelleRegle(mEnv, alpha, u"c"_s, u"3"_s, 5);
    auto f = Ouvrir();

    // Rank 3 up: every stored order renumbered in the new list order, the rule stays selected.
    SelectionnerLigne(*f, 2);
    Cliquer(*f, "BoutonMonter");
    EXPECT_EQ(ReglesStockees(mEnv, alpha), (QStringList {u"a|1|1"_s, u"c|3|2"_s, u"b|2|3"_s}));
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|a|1"_s, u"2|c|3"_s, u"3|b|2"_s}));
    EXPECT_EQ(LignesSelectionnees(*f), QList<int> {1});
    EXPECT_TRUE(mEnv.LignesJournal().last().endsWith(
        u"Ordre des règles modifié, règle "_s % QString::number(c) % u"."_s));

    Cliquer(*f, "BoutonDescendre");
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|a|1"_s, u"2|b|2"_s, u"3|c|3"_s}));
    EXPECT_EQ(LignesSelectionnees(*f), QList<int> {2});
    EXPECT_FALSE(BoutonDe(*f, "BoutonDescendre")->isEnabled());
    EXPECT_TRUE(BoutonDe(*f, "BoutonMonter")->isEnabled());

    // Under a filter (spaces alone are no filter) the move is refused and nothing changes.
    Champ(*f, "ChampRecherche")->setText(u"c"_s);
    SelectionnerLigne(*f, 0);
    Cliquer(*f, "BoutonMonter");
    EXPECT_EQ(mEnv.Dialogues().Messages().last(),
        u"Videz le filtre avant de réordonner les règles.\n\nDéplacer une règle alors que ses voisines sont "
        u"masquées produirait un ordre différent de celui que vous voyez."_s);
    EXPECT_EQ(LignesSelectionnees(*f), QList<int> {0});
    EXPECT_EQ(ReglesStockees(mEnv, alpha), (QStringList {u"a|1|1"_s, u"b|2|2"_s, u"c|3|3"_s}));

    // A refused write: the table and the list stay as stored, nothing selected, its failure logged once.
    Champ(*f, "ChampRecherche")->setText(u"  "_s);
    const qsizetype lignesJournal = mEnv.LignesJournal().size();
    mEnv.Base().FaireEchouer(u"ventilation_auto"_s, u"UPDATE"_s);
    SelectionnerLigne(*f, 1);
    Cliquer(*f, "BoutonMonter");
    EXPECT_EQ(mEnv.Dialogues().Messages().last(),
        u"Le réordonnancement a échoué.\n\nLe réordonnancement a échoué et a été annulé : échec provoqué"_s);
    EXPECT_EQ(ReglesStockees(mEnv, alpha), (QStringList {u"a|1|1"_s, u"b|2|2"_s, u"c|3|3"_s}));
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|a|1"_s, u"2|b|2"_s, u"3|c|3"_s}));
    EXPECT_TRUE(LignesSelectionnees(*f).isEmpty());
    ASSERT_EQ(mEnv.LignesJournal().size(), lignesJournal + 1);
    EXPECT_TRUE(mEnv.LignesJournal().last().endsWith(
        u"Le réordonnancement a échoué et a été annulé : échec provoqué"_s))
        << mEnv.LignesJournal().last().toStdString();
}

TEST_F(WndVentilationsTest, RapportDesConflits)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"bleue"_s, u"626"_s, 1);
    NouvelleRegle(mEnv, alpha, u"carte"_s, u"625"_s, 2);
    auto f = Ouvrir();
    Cliquer(*f, "BoutonConflits");
    EXPECT_EQ(mEnv.Dialogues().Messages().last(),
        u"Aucun conflit détecté.\n\nAucun mot-clé de ce dossier n'en contient un autre."_s);

    NouvelleRegle(mEnv, alpha, u"PRLV"_s, u"627"_s, 3);
    NouvelleRegle(mEnv, alpha, u"PRLV SEPA EDF"_s, u"606"_s, 4);
    Cliquer(*f, "BoutonCopierVers"); // the rules window reads its rules again afterwards
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Cliquer(*f, "BoutonConflits");
    const auto rapport = mEnv.Dialogues().Dernier();
    EXPECT_EQ(rapport.Texte, u"1 recouvrement(s) de mots-clés détecté(s)"_s);
    EXPECT_EQ(rapport.Explication,
        u"Ces règles se recouvrent : un même libellé peut satisfaire les deux, et c'est alors la DERNIÈRE "
        u"dans "
        u"l'ordre qui décide.\n\nCe n'est pas nécessairement une erreur, mais le résultat dépend de "
        u"l'ordre.\n"
        u"\n  rang 3 « PRLV  627 »\n  est contenu dans\n  rang 4 « PRLV SEPA EDF  606 »\n"
        u"  -> les libellés contenant « PRLV SEPA EDF » iront au compte 606\n"_s);
    EXPECT_EQ(rapport.Dialogue.Symbole, Dialogues::Icone::Note);
    EXPECT_EQ(rapport.Dialogue.TexteAction, u"Fermer"_s);
    EXPECT_TRUE(rapport.Dialogue.TexteAnnuler.isEmpty());
}

TEST_F(WndVentilationsTest, LaFenetreDeCopieOuverteParLaFabriqueEtLesCopiesAffichees)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    auto f = Ouvrir();
    qint64 dossierTransmis = -1;
    mEnv.Fabrique().QuandOuvrirCopieVentilations = [&](QWidget *parent, qint64 dossierId) {
        EXPECT_EQ(parent, f.get());
        dossierTransmis = dossierId;
        NouvelleRegle(mEnv, alpha, u"copiée"_s, u"607"_s, 2);
    };
    Cliquer(*f, "BoutonCopierVers");
    EXPECT_EQ(mEnv.Fabrique().Appels, QStringList {u"OuvrirCopieVentilations"_s});
    EXPECT_EQ(dossierTransmis, alpha);
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|edf|606"_s, u"2|copiée|607"_s}));
}

// A rule added, a rule removed and a client file's rules removed while a commit holds the database elsewhere:
// each write waits off the window's thread, which turns meanwhile, then completes and is shown.
TEST_F(WndVentilationsTest, LesEcrituresDesReglesLaissentTournerLaFenetre)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    auto f = Ouvrir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    struct Cas
    {
        const char *Action;
        std::function<void()> Faire;
        QStringList Lignes;
    };
    const Cas cas[] = {
        {"ajout", [&] { Saisir(*f, u"gdf"_s, u"607"_s); }, {u"1|edf|606"_s, u"2|gdf|607"_s}},
        {"suppression",
            [&] {
                SelectionnerLigne(*f, 0);
                mEnv.Dialogues().RepondreDemande(Bouton::Action);
                Cliquer(*f, "BoutonSupprimer");
            },
            {u"1|gdf|607"_s}},
        {"purge",
            [&] {
                mEnv.Dialogues().RepondreDemande(Bouton::Action);
                Cliquer(*f, "BoutonPurger");
            },
            {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Action);
        ailleurs.Tenir();
        const TestSupport::RelacheSurLaBoucle relache(ailleurs);
        c.Faire();
        EXPECT_FALSE(ailleurs.Tenue());
        EXPECT_GE(relache.Tics(), 3);
        EXPECT_EQ(Lignes(*f), c.Lignes);
    }
    EXPECT_EQ(mEnv.Base().NombreLignes(u"ventilation_auto"_s), 0);
}

// Closed while the database's write lock is held elsewhere (a stopped copy's rollback, a commit behind a busy
// disk), the copy window leaves the rules window turning: it keeps its list until the lock is let go, then shows
// the rules as they are, its focus left where it was.
TEST_F(WndVentilationsTest, ApresLaCopieLaRelectureNAttendPasLaBase)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    auto f = Ouvrir();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    mEnv.Fabrique().QuandOuvrirCopieVentilations = [&](QWidget *, qint64) {
        ailleurs.Tenir();
        ailleurs.Base().Executer("INSERT INTO ventilation_auto (dossier_id, declencheur, "
                                 "declencheur_normalise, compte_affectation, "
                                 "ordre) VALUES (?, 'copiée', 'COPIEE', '607', 2)",
            alpha);
    };
    ASSERT_TRUE(TestSupport::DonnerFocus(BoutonDe(*f, "BoutonCopierVers")));
    TestSupport::AnnoncesFocus annonces;
    BoutonDe(*f, "BoutonCopierVers")->click();
    ASSERT_TRUE(ailleurs.Tenue());
    auto tourne = std::make_shared<bool>(false);
    QTimer::singleShot(0, [tourne] { *tourne = true; });
    EXPECT_TRUE(QTest::qWaitFor([tourne] { return *tourne; }));
    EXPECT_EQ(Lignes(*f), QStringList {u"1|edf|606"_s});
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lignes(*f).size() == 2; }));
    EXPECT_EQ(Lignes(*f), (QStringList {u"1|edf|606"_s, u"2|copiée|607"_s}));
    EXPECT_EQ(QApplication::focusWidget(), BoutonDe(*f, "BoutonCopierVers"));
    EXPECT_EQ(annonces.Annonces(f.get()), QStringList());
}

// Opened while a commit holds the database: the client files are read on a worker, the window turns meanwhile and
// never says that none exists; a keyword typed meanwhile waits in its field; once they come, the client file asked
// for is shown with its rules and the focus is where the opening places it, placed once.
TEST_F(WndVentilationsTest, ALOuvertureLaLectureDesDossiersNAttendPasLaBase)
{
    NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 beta = NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, beta, u"edf"_s, u"606"_s, 1);
    struct Cas
    {
        qint64 Dossier;
        const char *Focus;
        QString Choix;
    };
    for (const Cas &cas : {Cas {beta, "ChampMotCle", u"Beta"_s}, Cas {0, "ChoixDossier", u"Alpha"_s}}) {
        SCOPED_TRACE(cas.Focus);
        TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
        ailleurs.Tenir();
        TestSupport::AnnoncesFocus annonces;
        auto f = std::make_unique<WndVentilations>(nullptr, cas.Dossier);
        f->show();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        auto tourne = std::make_shared<bool>(false);
        QTimer::singleShot(0, [tourne] { *tourne = true; });
        EXPECT_TRUE(QTest::qWaitFor([tourne] { return *tourne; }));
        const QLabel *vide = Controle<QLabel>(*f, "MessageVide");
        EXPECT_TRUE(vide->isVisible());
        EXPECT_EQ(vide->text(), u"Lecture des dossiers…"_s);
        ASSERT_EQ(QApplication::focusWidget(), Controle<QWidget>(*f, cas.Focus));
        if (cas.Dossier > 0)
            QTest::keyClicks(QApplication::focusWidget(), u"loyer"_s);
        ailleurs.Relacher();
        const QStringList regles = cas.Dossier > 0 ? QStringList {u"1|edf|606"_s} : QStringList();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Controle<QComboBox>(*f, "ChoixDossier")->count() == 2 && Lignes(*f) == regles; }));
        EXPECT_EQ(Controle<QComboBox>(*f, "ChoixDossier")->currentText(), cas.Choix);
        EXPECT_TRUE(!vide->isVisible() || vide->text().startsWith(u"Aucune règle pour ce dossier."_s));
        EXPECT_EQ(Champ(*f, "ChampMotCle")->text(), cas.Dossier > 0 ? u"loyer"_s : QString());
        EXPECT_EQ(QApplication::focusWidget(), Controle<QWidget>(*f, cas.Focus));
        EXPECT_EQ(annonces.Annonces(f.get()), QStringList {QString::fromLatin1(cas.Focus)});
    }
}

TEST_F(WndVentilationsTest, ImpressionDesReglesAffichees)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha SARL"_s, u"471000"_s);
    for (int i = 1; i <= 10; ++i)
        NouvelleRegle(mEnv, alpha, (i == 2 || i == 5 || i == 9) ? u"EDF %1"_s.arg(i) : u"mot %1"_s.arg(i),
            u"60%1"_s.arg(i), i);
    auto f = Ouvrir();
    Champ(*f, "ChampRecherche")->setText(u"edf"_s);

    mEnv.Dialogues().RepondreFichier(QString());
    Cliquer(*f, "BoutonImprimer");
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
    EXPECT_EQ(mEnv.Dialogues().Dernier().Titre, u"Enregistrer les règles de ventilation"_s);
    EXPECT_EQ(mEnv.Dialogues().Dernier().NomPropose, u"regles_ventilation.pdf"_s);

    mEnv.Dialogues().RepondreFichier(mEnv.Base().Dossier().Chemin() + u"/absent/regles.pdf"_s);
    Cliquer(*f, "BoutonImprimer");
    EXPECT_TRUE(mEnv.Dialogues().Messages().last().startsWith(
        u"L'enregistrement a échoué.\n\nL'enregistrement du document a échoué : "_s));

    const QString fichier = mEnv.Base().Dossier().Fichier(u"regles.pdf"_s);
    mEnv.Dialogues().RepondreFichier(fichier);
    Cliquer(*f, "BoutonImprimer");
    EXPECT_EQ(mEnv.Dialogues().Messages().last(),
        u"Le document a été enregistré.\n\n"_s % QDir::toNativeSeparators(fichier));
    EXPECT_EQ(mEnv.Dialogues().SousCurseurAttente(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, fichier, u"-"_s});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString texte = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(TestSupport::ToutEnLiberationSans(fichier))
        << TestSupport::PolicesPdf(fichier).join(u' ').toStdString();
    EXPECT_TRUE(texte.contains(u"Règles de ventilation"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Alpha SARL - compte d'attente 471000"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"Mot-clé recherché"_s));
    QStringList rangs;
    for (QString ligne : texte.split(u'\n')) {
        ligne = ligne.simplified();
        if (ligne.contains(u"EDF"_s))
            rangs.append(ligne.section(u' ', 0, 0));
    }
    EXPECT_EQ(rangs, (QStringList {u"2"_s, u"5"_s, u"9"_s}));
    EXPECT_TRUE(texte.contains(u"Nombre de règles : 3"_s)) << texte.toStdString();
    EXPECT_FALSE(texte.contains(u"mot 1"_s));
}

// The overlap analysis and the printed list run on the window's worker: meanwhile the window shows the wait
// cursor and neither button can start work again; closing it waits for the worker, drops a list still being
// built (no dialog, no file) and lets a save under way finish its file, showing nothing more.
TEST_F(WndVentilationsTest, TravailEnFondEtFermeturePendantLeTravail)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    BeaucoupDeRegles(alpha, 3000);
    auto f = Ouvrir();
    BoutonDe(*f, "BoutonConflits")->click();
    ASSERT_TRUE(f->TravailEnCours());
    EXPECT_FALSE(BoutonDe(*f, "BoutonConflits")->isEnabled());
    EXPECT_FALSE(BoutonDe(*f, "BoutonImprimer")->isEnabled());
    EXPECT_EQ(f->cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f->TravailEnCours(); }, 60000));
    EXPECT_EQ(mEnv.Dialogues().Messages().value(0),
        u"Aucun conflit détecté.\n\nAucun mot-clé de ce dossier n'en contient un autre."_s);
    EXPECT_TRUE(BoutonDe(*f, "BoutonConflits")->isEnabled());
    EXPECT_TRUE(BoutonDe(*f, "BoutonImprimer")->isEnabled());
    EXPECT_NE(f->cursor().shape(), Qt::WaitCursor);

    // Closed while the list is built: nothing is asked, nothing written.
    const qsizetype affichages = mEnv.Dialogues().Affichages().size();
    BoutonDe(*f, "BoutonImprimer")->click();
    ASSERT_TRUE(f->TravailEnCours());
    f->close();
    EXPECT_FALSE(f->TravailEnCours());
    QTest::qWait(20);
    EXPECT_EQ(mEnv.Dialogues().Affichages().size(), affichages);

    // Closed while the list is saved: the file is complete and nothing more is shown.
    f = Ouvrir();
    const QString fichier = mEnv.Base().Dossier().Fichier(u"regles.pdf"_s);
    mEnv.Dialogues().RepondreFichier(fichier);
    BoutonDe(*f, "BoutonImprimer")->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return mEnv.Dialogues().Affichages().size() == affichages + 1; }, 60000));
    ASSERT_TRUE(f->TravailEnCours());
    f->close();
    QTest::qWait(20);
    EXPECT_EQ(mEnv.Dialogues().Messages().size(), 1);
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {fichier, u"-"_s});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(u"Nombre de règles : 3000"_s));
    EXPECT_EQ(QDir(mEnv.Base().Dossier().Chemin()).entryList({u"regles*"_s}, QDir::Files | QDir::Hidden),
        QStringList {u"regles.pdf"_s});
}

TEST_F(WndVentilationsTest, DoubleClicEtToucheEntreeOuEchap)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    NouvelleRegle(mEnv, alpha, u"gdf"_s, u"607"_s, 2);
    for (const Qt::Key touche : {Qt::Key_Return, Qt::Key_Escape}) {
        auto f = Ouvrir();
        auto *liste = Controle<QTreeView>(*f, "Liste");
        const QPoint centre = liste->visualRect(liste->model()->index(1, 1)).center();
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Enregistrer"_s);
        EXPECT_EQ(Champ(*f, "ChampMotCle")->text(), u"gdf"_s);
        // Return in an entry field saves the rule being modified and keeps the window open; Escape closes it
        // without saving.
        Champ(*f, "ChampMotCle")->setText(u"autre"_s);
        QTest::keyClick(Champ(*f, "ChampMotCle"), touche);
        EXPECT_EQ(f->isVisible(), touche == Qt::Key_Return);
        EXPECT_EQ(ReglesStockees(mEnv, alpha),
            (QStringList {u"edf|606|1"_s, touche == Qt::Key_Return ? u"autre|607|2"_s : u"gdf|607|2"_s}));
        if (touche == Qt::Key_Return) {
            EXPECT_EQ(BoutonDe(*f, "BoutonValider")->text(), u"Ajouter"_s);
            mEnv.Base().Base()->Executer("UPDATE ventilation_auto SET declencheur = ?, declencheur_normalise "
                                         "= ? WHERE declencheur = ?",
                u"gdf"_s, u"gdf"_s, u"autre"_s);
        }
    }
}

TEST_F(WndVentilationsTest, OuverturesModalesDesDeuxFenetres)
{
    NouveauDossier(mEnv, u"Alpha"_s);
    QStringList titres;
    // The rules window reads its rules while it is being shown, its event loop turning: the window is closed once
    // it is the active modal window.
    const auto fermerALOuverture = [&titres] {
        auto *attente = new QTimer;
        attente->setInterval(5);
        QObject::connect(attente, &QTimer::timeout, [&titres, attente] {
            QWidget *fenetre = QApplication::activeModalWidget();
            if (!fenetre)
                return;
            attente->stop();
            attente->deleteLater();
            titres.append(fenetre->windowTitle());
            fenetre->findChild<QPushButton *>(u"BoutonFermer"_s)->click();
        });
        attente->start();
    };
    fermerALOuverture();
    FenetresRegles::OuvrirVentilations(nullptr, 0);
    fermerALOuverture();
    FenetresRegles::OuvrirCopieVentilations(nullptr, 0);
    EXPECT_EQ(
        titres, (QStringList {u"Règles de ventilation"_s, u"Copier des règles vers un autre dossier"_s}));
}

TEST_F(WndVentilationsTest, CouleursDuThemePriseALOuverture)
{
    struct Cas
    {
        bool Sombre;
        QColor Secondaire;
        QColor Erreur;
        QColor Fond;
    };
    for (const Cas &c :
        {Cas {false, QColor(0x5A, 0x5A, 0x5A), QColor(0xB3, 0x26, 0x1E), QColor(0xF7, 0xF7, 0xF7)},
            Cas {true, QColor(0xB4, 0xB4, 0xB4), QColor(0xF2, 0x83, 0x7C), QColor(0x1E, 0x1E, 0x1E)}}) {
        TestSupport::EnvironnementFenetres::ModeSombre(c.Sombre);
        auto f = Ouvrir();
        for (const char *nom : {"LibelleDossier", "LibelleMotCle", "LibelleCompte", "LibelleTest", "Compteur",
                 "AideOrdre", "MessageVide", "ResultatTest"})
            EXPECT_EQ(Controle<QLabel>(*f, nom)->palette().color(QPalette::WindowText), c.Secondaire) << nom;
        EXPECT_EQ(Controle<QLabel>(*f, "MessageErreur")->palette().color(QPalette::WindowText), c.Erreur);
        EXPECT_EQ(f->palette().color(QPalette::Window), c.Fond);
        for (const char *nom : {"ChampMotCle", "ChampCompte", "ChampRecherche", "ChampTest"}) {
            EXPECT_EQ(Champ(*f, nom)->palette().color(QPalette::Text), QColor(Qt::black)) << nom;
            EXPECT_EQ(Champ(*f, nom)->palette().color(QPalette::Base), QColor(Qt::white)) << nom;
        }
        EXPECT_EQ(Champ(*f, "ChampCompte")->font().family(), Theme::FonteChasseFixe(14).family());
        EXPECT_EQ(Controle<QLabel>(*f, "LibelleDossier")->font().pointSizeF(), 12);
        EXPECT_EQ(BoutonDe(*f, "BoutonFermer")->font().pointSizeF(), 14);
        EXPECT_TRUE(BoutonDe(*f, "BoutonFermer")->isDefault());
    }
}

TEST_F(WndVentilationsTest, RenduClairEtSombre)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Boulangerie Martin & Fils"_s, u"471000"_s);
    NouveauDossier(mEnv, u"Cabinet Dupré"_s);
    const QStringList motsCles = {u"PRLV SEPA EDF"_s, u"CB CARREFOUR"_s, u"Loyer bureau"_s, u"URSSAF"_s,
        u"Orange Télécom"_s, u"Frais bancaires"_s, u"VIR SALAIRE"_s, u"Assurance AXA"_s, u"Total Énergies"_s,
        u"<img src=x>"_s};
    for (int i = 0; i < motsCles.size(); ++i)
        NouvelleRegle(mEnv, alpha, motsCles[i], u"6%1"_s.arg(i * 100 + 6011), i + 1);
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        auto f = Ouvrir();
        SelectionnerLigne(*f, 3);
        Champ(*f, "ChampTest")->setText(u"PRLV SEPA EDF FACTURE 0042"_s);
        Controle<QLabel>(*f, "MessageErreur")->setText(u"Saisissez le compte d'affectation."_s);
        TestSupport::Capturer(f.get(), sombre ? u"regles-sombre"_s : u"regles-clair"_s);
        Cliquer(*f, "BoutonModifier");
        TestSupport::Capturer(f.get(), sombre ? u"regles-modif-sombre"_s : u"regles-modif-clair"_s);
        Champ(*f, "ChampRecherche")->setText(u"zzz"_s);
        TestSupport::Capturer(f.get(), sombre ? u"regles-vide-sombre"_s : u"regles-vide-clair"_s);
    }
}

} // namespace

// Behind another workstation's lock held past the busy wait, the client files' read and then the rules' read give
// up: the window says why in full (the longest reason, every line of it in the message) and counts no rule it has
// not read; once the lock goes it shows and counts them by itself.
TEST_F(WndVentilationsTest, SousVerrouLeMotifSeLitEnEntierEtAucuneRegleNEstComptee)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 beta = NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    NouvelleRegle(mEnv, beta, u"gdf"_s, u"607"_s, 1);
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    auto f = Ouvrir();
    auto *message = Controle<QLabel>(*f, "MessageVide");
    const auto echoue = [&](const QString &debut) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return message->text().contains(u"occupée par un autre poste"_s); }, 15000))
            << message->text().toStdString();
        EXPECT_TRUE(message->text().startsWith(debut)) << message->text().toStdString();
        EXPECT_TRUE(message->isVisible());
        EXPECT_LE(message->heightForWidth(message->width()), message->height())
            << message->text().toStdString();
        EXPECT_EQ(Texte(*f, "Compteur"), QString());
    };
    echoue(u"Lecture des dossiers impossible : "_s);
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lignes(*f) == QStringList {u"1|edf|606"_s}; }, 10000));
    EXPECT_EQ(Texte(*f, "Compteur"), u"1 règle"_s);

    ailleurs.Tenir();
    Controle<QComboBox>(*f, "ChoixDossier")->setCurrentIndex(1);
    echoue(u"Lecture des règles de ventilation impossible : "_s);
    TestSupport::Capturer(f.get(), u"regles-echec-sous-verrou"_s);
    EXPECT_TRUE(Lignes(*f).isEmpty());
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lignes(*f) == QStringList {u"1|gdf|607"_s}; }, 10000));
    EXPECT_EQ(Texte(*f, "Compteur"), u"1 règle"_s);
}

// A client file of thousands of rules chosen: they are read on a worker, the window going on meanwhile (a keyword
// typed stays in its field, the list says that it reads), then shown; a client file of a few rules shows them at once.
TEST_F(WndVentilationsTest, DesMilliersDeReglesSontLuesSansRetenirLaFenetre)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 beta = NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    BeaucoupDeRegles(beta, 1500);
    auto f = Ouvrir();
    ASSERT_EQ(Lignes(*f), QStringList {u"1|edf|606"_s});
    auto *choix = Controle<QComboBox>(*f, "ChoixDossier");
    choix->setCurrentIndex(1);
    EXPECT_TRUE(Lignes(*f).isEmpty());
    EXPECT_EQ(Texte(*f, "MessageVide"), u"Lecture des règles…"_s);
    QTest::keyClicks(Champ(*f, "ChampMotCle"), u"gdf"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Lignes(*f).size() == 1500; }));
    EXPECT_EQ(Champ(*f, "ChampMotCle")->text(), u"gdf"_s);
    EXPECT_EQ(Texte(*f, "Compteur"), u"1500 règles"_s);
    choix->setCurrentIndex(0);
    EXPECT_EQ(Lignes(*f), QStringList {u"1|edf|606"_s});
}

// Opened for a client file while a commit holds the database: a rule typed and asked for before the client files
// are read waits for them rather than being refused for an empty menu, and is stored once, for that client file,
// as soon as they are read. Meanwhile the window says so as a notice, not as an error, in either mode.
TEST_F(WndVentilationsTest, UneRegleSaisiePendantLaLectureDesDossiersEstEnregistreeUneFois)
{
    NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 beta = NouveauDossier(mEnv, u"Beta"_s);
    QStringList stockees;
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        const QString motCle = sombre ? u"citron"_s : u"orange"_s;
        TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
        ailleurs.Tenir();
        auto f = std::make_unique<WndVentilations>(nullptr, beta);
        f->show();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        ASSERT_TRUE(TestSupport::BoucleTourne());
        ASSERT_EQ(Controle<QComboBox>(*f, "ChoixDossier")->currentIndex(), -1);
        Champ(*f, "ChampMotCle")->setText(motCle);
        Champ(*f, "ChampCompte")->setText(u"626100"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(Champ(*f, "ChampCompte")));
        TestSupport::Taper(TestSupport::Retour);
        auto *message = Controle<QLabel>(*f, "MessageErreur");
        EXPECT_EQ(message->text(), u"La règle sera enregistrée dès que les dossiers seront lus."_s);
        EXPECT_EQ(message->palette().color(QPalette::WindowText), Theme::CouleurTexte());
        EXPECT_EQ(QApplication::focusWidget(), Champ(*f, "ChampCompte"));
        TestSupport::Capturer(f.get(),
            sombre ? u"regles-saisie-en-attente-des-dossiers-sombre"_s
                   : u"regles-saisie-en-attente-des-dossiers"_s);
        // Asked again meanwhile: still one rule.
        TestSupport::Taper(TestSupport::Retour);
        ailleurs.Relacher();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Champ(*f, "ChampMotCle")->text().isEmpty(); }, 30000));
        EXPECT_EQ(Controle<QComboBox>(*f, "ChoixDossier")->currentText(), u"Beta"_s);
        stockees.append(motCle + u"|626100|"_s + QString::number(stockees.size() + 1));
        EXPECT_EQ(ReglesStockees(mEnv, beta), stockees);
        EXPECT_TRUE(message->text().isEmpty()) << message->text().toStdString();
        // A refusal afterwards is in the error's colour again.
        Champ(*f, "ChampMotCle")->setText(u"pomme"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(Champ(*f, "ChampMotCle")));
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_EQ(message->text(), TextesVentilations::CompteManquant);
        EXPECT_EQ(message->palette().color(QPalette::WindowText), Theme::CouleurErreur());
    }
    TestSupport::EnvironnementFenetres::ModeSombre(false);
}
