#include "ui/rules/WndImportVentilations.h"

#include "OutilsRegles.h"
#include "support/AnnoncesFocus.h"
#include "support/BaseTenueAilleurs.h"
#include "support/Molette.h"
#include "support/RelacheSurLaBoucle.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;
using Bouton = Dialogues::Bouton;

namespace {

class WndImportVentilationsTest : public ::testing::Test
{
protected:
    std::unique_ptr<WndImportVentilations> Ouvrir()
    {
        auto fenetre = std::make_unique<WndImportVentilations>();
        fenetre->show();
        Attendre(*fenetre);
        return fenetre;
    }

    // The source's rules are read, and the copy made, on the window's worker.
    static void Attendre(const WndImportVentilations &f)
    {
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.TravailEnCours(); }, 60000));
    }

    void ChoisirSource(WndImportVentilations &f, int ligne)
    {
        Choix(f, "ChoixSource")->setCurrentIndex(ligne);
        Attendre(f);
    }

    void Copier(WndImportVentilations &f)
    {
        BoutonDe(f, "BoutonCopier")->click();
        Attendre(f);
    }

    QString Compteur(const QWidget &f) { return Controle<QLabel>(f, "Compteur")->text(); }
    QColor CouleurCompteur(const QWidget &f)
    {
        return Controle<QLabel>(f, "Compteur")->palette().color(QPalette::WindowText);
    }
    QPushButton *BoutonDe(const QWidget &f, const char *nom) { return Controle<QPushButton>(f, nom); }
    QComboBox *Choix(const QWidget &f, const char *nom) { return Controle<QComboBox>(f, nom); }

    void DoubleCliquer(const QWidget &f, int ligne)
    {
        auto *liste = Controle<QTreeView>(f, "Liste");
        const QRect place = liste->visualRect(liste->model()->index(ligne, 1));
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, place.center());
    }

    QString Coches(const QWidget &f)
    {
        QString coches;
        for (const QString &ligne : Lignes(f))
            coches += ligne.startsWith(u'X') ? u'X' : u'.';
        return coches;
    }

    TestSupport::EnvironnementFenetres mEnv;
};

TEST_F(WndImportVentilationsTest, OuvertureSourcePremiereCibleSecondeToutCoche)
{
    const qint64 beta = NouveauDossier(mEnv, u"beta"_s);
    NouveauDossier(mEnv, u"Gamma"_s, u"471000"_s, false);
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"Électricité"_s, u"606"_s, 4);
    NouvelleRegle(mEnv, alpha, u"loyer"_s, u"613"_s, 9);
    NouvelleRegle(mEnv, beta, u"autre"_s, u"1"_s, 1);

    auto f = Ouvrir();
    EXPECT_EQ(f->windowTitle(), u"Copier des règles vers un autre dossier"_s);
    EXPECT_EQ(Choix(*f, "ChoixSource")->itemText(2), u"Gamma"_s);
    EXPECT_EQ(Choix(*f, "ChoixSource")->currentText(), u"Alpha"_s);
    EXPECT_EQ(Choix(*f, "ChoixCible")->currentText(), u"beta"_s);
    EXPECT_EQ(Choix(*f, "ChoixPolitique")->currentIndex(), 0);
    EXPECT_EQ(Choix(*f, "ChoixPolitique")->itemText(2), u"Remplacer la règle existante"_s);
    EXPECT_EQ(Lignes(*f), (QStringList {u"X|1|Électricité|606"_s, u"X|2|loyer|613"_s}));
    EXPECT_EQ(Compteur(*f), u"2 règle(s) sélectionnée(s)"_s);
    EXPECT_TRUE(BoutonDe(*f, "BoutonCopier")->isEnabled());

    // The source's own client file as target.
    Choix(*f, "ChoixCible")->setCurrentIndex(0);
    EXPECT_EQ(Compteur(*f), u"Le dossier de destination doit être différent de la source."_s);
    EXPECT_EQ(CouleurCompteur(*f), Theme::CouleurErreur());
    EXPECT_FALSE(BoutonDe(*f, "BoutonCopier")->isEnabled());
    Choix(*f, "ChoixCible")->setCurrentIndex(2);
    EXPECT_EQ(Compteur(*f), u"2 règle(s) sélectionnée(s)"_s);
    EXPECT_EQ(CouleurCompteur(*f), Theme::CouleurTexteSecondaire());

    // A source without rules, said where the focus is with its name.
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    Choix(*f, "ChoixSource")->setFocus(Qt::TabFocusReason);
    ChoisirSource(*f, 2);
    EXPECT_TRUE(Lignes(*f).isEmpty());
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Gamma : Ce dossier ne contient aucune règle."_s);
    EXPECT_EQ(Compteur(*f), u"Le dossier de destination doit être différent de la source."_s);
    Choix(*f, "ChoixCible")->setCurrentIndex(0);
    EXPECT_EQ(Compteur(*f), u"Ce dossier ne contient aucune règle."_s);
    EXPECT_FALSE(BoutonDe(*f, "BoutonCopier")->isEnabled());
}

// Client files that cannot be read: the counter says why, whole within its box (the sentence is three lines long
// at the window's width), and the window fills itself once the database answers.
TEST_F(WndImportVentilationsTest, DossiersIllisiblesDitEnEntierPuisRelus)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    mEnv.Base().Base()->Fermer();
    // The window keeps reading again while the database does not answer.
    auto f = std::make_unique<WndImportVentilations>();
    f->show();
    auto *compteur = Controle<QLabel>(*f, "Compteur");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Compteur(*f).startsWith(u"Lecture des dossiers impossible : "_s);
    })) << Compteur(*f).toStdString();
    EXPECT_TRUE(compteur->wordWrap());
    EXPECT_LE(compteur->heightForWidth(compteur->width()), compteur->height());
    EXPECT_LE(compteur->geometry().bottom(), Controle<QTreeView>(*f, "Liste")->geometry().top());
    EXPECT_FALSE(BoutonDe(*f, "BoutonCopier")->isEnabled());

    mEnv.Base().Base()->Rouvrir(mEnv.Base().Chemin());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Compteur(*f) == u"1 règle(s) sélectionnée(s)"_s; }, 10000))
        << Compteur(*f).toStdString();
}

// The wheel that scrolls the list of rules changes no menu it passes over; a menu given the focus still turns.
TEST_F(WndImportVentilationsTest, LaMoletteNeChangeUnMenuQueSIlALeFocus)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouveauDossier(mEnv, u"Beta"_s);
    NouveauDossier(mEnv, u"Gamma"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    NouvelleRegle(mEnv, alpha, u"loyer"_s, u"613"_s, 2);
    auto f = Ouvrir();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    DoubleCliquer(*f, 0); // unchecks the first rule
    ASSERT_EQ(Coches(*f), u".X"_s);
    auto *liste = Controle<QTreeView>(*f, "Liste");
    liste->setFocus(Qt::TabFocusReason);
    for (const char *nom : {"ChoixSource", "ChoixCible", "ChoixPolitique"}) {
        SCOPED_TRACE(nom);
        const int avant = Choix(*f, nom)->currentIndex();
        TestSupport::TournerMolette(Choix(*f, nom));
        Attendre(*f);
        EXPECT_EQ(Choix(*f, nom)->currentIndex(), avant);
        EXPECT_EQ(QApplication::focusWidget(), liste);
    }
    EXPECT_EQ(Coches(*f), u".X"_s);

    Choix(*f, "ChoixCible")->setFocus(Qt::TabFocusReason);
    TestSupport::TournerMolette(Choix(*f, "ChoixCible"));
    EXPECT_EQ(Choix(*f, "ChoixCible")->currentText(), u"Gamma"_s);
}

TEST_F(WndImportVentilationsTest, UnSeulDossierOuAucun)
{
    {
        auto f = Ouvrir();
        EXPECT_EQ(Choix(*f, "ChoixSource")->count(), 0);
        EXPECT_TRUE(Compteur(*f).isEmpty());
        EXPECT_TRUE(BoutonDe(*f, "BoutonCopier")->isEnabled());
        Copier(*f);
        EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    }
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    auto f = Ouvrir();
    EXPECT_EQ(Choix(*f, "ChoixCible")->currentIndex(), 0);
    EXPECT_EQ(Lignes(*f), QStringList {u"X|1|edf|606"_s});
    EXPECT_EQ(Compteur(*f), u"Le dossier de destination doit être différent de la source."_s);
    EXPECT_FALSE(BoutonDe(*f, "BoutonCopier")->isEnabled());
}

TEST_F(WndImportVentilationsTest, CochesEtCompteur)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouveauDossier(mEnv, u"Beta"_s);
    for (int i = 1; i <= 5; ++i)
        NouvelleRegle(mEnv, alpha, u"mot%1"_s.arg(i), u"60%1"_s.arg(i), 10 * i);
    auto f = Ouvrir();

    DoubleCliquer(*f, 1);
    DoubleCliquer(*f, 3);
    EXPECT_EQ(Coches(*f), u"X.X.X"_s);
    EXPECT_EQ(Compteur(*f), u"3 sur 5 sélectionnée(s)"_s);
    DoubleCliquer(*f, 3);
    EXPECT_EQ(Coches(*f), u"X.XXX"_s);
    EXPECT_EQ(Compteur(*f), u"4 sur 5 sélectionnée(s)"_s);

    BoutonDe(*f, "BoutonToutDecocher")->click();
    EXPECT_EQ(Coches(*f), u"....."_s);
    EXPECT_EQ(Compteur(*f), u"0 sur 5 sélectionnée(s)"_s);
    EXPECT_FALSE(BoutonDe(*f, "BoutonCopier")->isEnabled());
    EXPECT_TRUE(LignesSelectionnees(*f).isEmpty());

    // Another target keeps the checks; another source checks everything again.
    DoubleCliquer(*f, 0);
    Choix(*f, "ChoixCible")->setCurrentIndex(0);
    Choix(*f, "ChoixCible")->setCurrentIndex(1);
    EXPECT_EQ(Coches(*f), u"X...."_s);
    ChoisirSource(*f, 1);
    ChoisirSource(*f, 0);
    EXPECT_EQ(Coches(*f), u"XXXXX"_s);
    BoutonDe(*f, "BoutonToutDecocher")->click();
    BoutonDe(*f, "BoutonToutCocher")->click();
    EXPECT_EQ(Compteur(*f), u"5 règle(s) sélectionnée(s)"_s);
}

// The source holds Loyer, Assurance, EDF, loyer (checked: all but EDF); the target holds "LOYER " and telephone.
struct CasPolitique
{
    int Politique;
    QStringList CibleAttendue;
    QString Resultat;
    qint64 Copiees;
};

class CopieSelonPolitique : public WndImportVentilationsTest,
                            public ::testing::WithParamInterface<CasPolitique>
{
};

TEST_P(CopieSelonPolitique, ReglesEtOrdresDeLaCible)
{
    const CasPolitique &cas = GetParam();
    const qint64 source = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 cible = NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, source, u"Loyer"_s, u"613"_s, 1);
    NouvelleRegle(mEnv, source, u"Assurance"_s, u"616"_s, 2);
    NouvelleRegle(mEnv, source, u"EDF"_s, u"606"_s, 3);
    NouvelleRegle(mEnv, source, u"loyer"_s, u"614"_s, 4);
    NouvelleRegle(mEnv, cible, u"LOYER "_s, u"600"_s, 1);
    NouvelleRegle(mEnv, cible, u"telephone"_s, u"626"_s, 2);
    const QStringList sourceAvant = ReglesStockees(mEnv, source);

    auto f = Ouvrir();
    DoubleCliquer(*f, 2);
    Choix(*f, "ChoixPolitique")->setCurrentIndex(cas.Politique);
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Copier(*f);

    const auto affichages = mEnv.Dialogues().Affichages();
    ASSERT_EQ(affichages.size(), 2);
    EXPECT_EQ(affichages[0].Texte, u"Copier ces règles ?"_s);
    EXPECT_EQ(affichages[0].Explication,
        u"3 règle(s) seront copiées\nde : Alpha\nvers : Beta\n\nLe dossier de destination contient déjà 2 "
        u"règle(s).\nLes règles copiées seront placées À LA SUITE, et l'emporteront donc sur les règles "
        u"existantes qu'elles recouvrent."_s);
    EXPECT_EQ(affichages[0].Dialogue.TexteAction, u"Copier"_s);
    EXPECT_EQ(affichages[0].Dialogue.ParDefaut, Bouton::Annuler);
    EXPECT_EQ(affichages[1].Texte, cas.Resultat);
    EXPECT_EQ(ReglesStockees(mEnv, cible), cas.CibleAttendue);
    EXPECT_EQ(ReglesStockees(mEnv, source), sourceAvant);
    EXPECT_TRUE(mEnv.LignesJournal().last().endsWith(u"Copie de règles : "_s % QString::number(cas.Copiees)
        % u" créées, du dossier "_s % QString::number(source) % u" vers "_s % QString::number(cible)
        % u"."_s));
    // The window stays as it was.
    EXPECT_EQ(Coches(*f), u"XX.X"_s);
    EXPECT_EQ(Compteur(*f), u"3 sur 4 sélectionnée(s)"_s);
    EXPECT_TRUE(BoutonDe(*f, "BoutonCopier")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Politiques, CopieSelonPolitique,
    ::testing::Values(
        CasPolitique {0, {u"LOYER|600|1"_s, u"telephone|626|2"_s, u"Assurance|616|3"_s},
            u"1 règle(s) copiée(s).\n2 règle(s) ignorée(s) car leur mot-clé existait déjà."_s, 1},
        CasPolitique {1,
            {u"LOYER|600|1"_s, u"telephone|626|2"_s, u"Loyer|613|3"_s, u"Assurance|616|4"_s,
                u"loyer|614|5"_s},
            u"3 règle(s) copiée(s)."_s, 3},
        CasPolitique {2, {u"telephone|626|2"_s, u"Assurance|616|4"_s, u"loyer|614|5"_s},
            u"3 règle(s) copiée(s)."_s, 3}));

TEST_F(WndImportVentilationsTest, CopieAnnuleeRefuseeOuEnEchec)
{
    const qint64 source = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 cible = NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, source, u"a"_s, u"1"_s, 1);
    NouvelleRegle(mEnv, source, u"b"_s, u"2"_s, 2);
    NouvelleRegle(mEnv, source, u"c"_s, u"3"_s, 3);
    auto f = Ouvrir();

    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    Copier(*f);
    EXPECT_EQ(mEnv.Dialogues().Affichages().size(), 1);
    EXPECT_EQ(
        mEnv.Dialogues().Dernier().Explication, u"3 règle(s) seront copiées\nde : Alpha\nvers : Beta"_s);
    EXPECT_EQ(mEnv.Base().NombreLignes(u"ventilation_auto"_s), 3);

    // The second insert fails: the whole copy is undone, the repository's text shown and logged once.
    const qsizetype lignesJournal = mEnv.LignesJournal().size();
    mEnv.Base().FaireEchouer(u"ventilation_auto"_s, u"INSERT"_s, u"NEW.declencheur = 'b'"_s);
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Copier(*f);
    EXPECT_EQ(mEnv.Dialogues().Messages().last(),
        u"La copie a échoué.\n\nLa copie a échoué et a été intégralement annulée : échec provoqué"_s);
    EXPECT_TRUE(ReglesStockees(mEnv, cible).isEmpty());
    ASSERT_EQ(mEnv.LignesJournal().size(), lignesJournal + 1);
    EXPECT_TRUE(mEnv.LignesJournal().last().endsWith(
        u"La copie a échoué et a été intégralement annulée : échec provoqué"_s));
}

// Each insert of a rule (or only that of the keyword `seul`) takes a while (a join of three copies of a small table
// of `lignes` rows, run by a trigger), so that a copy of a few rules is still under way when the test acts. A single
// slow insert takes 500 rows (about 2 s on a quiet machine), to outlast the delay before the bar shows.
void RalentirLesInsertions(
    TestSupport::EnvironnementFenetres &env, const QString &seul = QString(), int lignes = 200)
{
    const std::shared_ptr<Connexion> base = env.Base().Base();
    base->Executer("CREATE TABLE lent (x INTEGER)");
    base->Executer(
        "INSERT INTO lent WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
        "SELECT x FROM c",
        lignes);
    const QString quand = seul.isEmpty() ? QString() : u"WHEN NEW.declencheur = '"_s % seul % u"' "_s;
    base->Executer(u"CREATE TRIGGER ventilation_lente BEFORE INSERT ON ventilation_auto "_s % quand
        % u"BEGIN SELECT count(*) FROM lent a, lent b, lent c; END"_s);
}

// Waits until the copy's worker is inserting rule `rang` (its progress bar shows it); for the last rule, whose
// insert the commit follows, until the bar says the rules are being saved.
void AttendreInsertion(const QWidget &f, int rang, bool derniere = false)
{
    auto *barre = Controle<QProgressBar>(f, "Progression");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return barre->isVisible()
                && (derniere ? barre->text() == u"Enregistrement des règles…"_s : barre->value() == rang);
        },
        60000));
}

// A copy under way shows its progress in place of the help line, the bar following the rules copied; the result is
// the one of a copy made at once.
TEST_F(WndImportVentilationsTest, LaCopieSurLeFilMontreSonAvancement)
{
    const qint64 source = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 cible = NouveauDossier(mEnv, u"Beta"_s);
    for (int i = 1; i <= 12; ++i)
        NouvelleRegle(mEnv, source, u"mot%1"_s.arg(i), u"60%1"_s.arg(i), i);
    RalentirLesInsertions(mEnv);
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        auto f = Ouvrir();
        auto *barre = Controle<QProgressBar>(*f, "Progression");
        auto *aide = Controle<QLabel>(*f, "AideListe");
        EXPECT_FALSE(barre->isVisible());
        QSet<int> valeurs;
        int maximum = 0;
        QObject::connect(barre, &QProgressBar::valueChanged, [&](int valeur) {
            valeurs.insert(valeur);
            maximum = std::max(maximum, barre->maximum());
        });

        Choix(*f, "ChoixPolitique")->setCurrentIndex(1);
        mEnv.Dialogues().RepondreDemande(Bouton::Action);
        BoutonDe(*f, "BoutonCopier")->click();
        ASSERT_TRUE(f->TravailEnCours());
        ASSERT_TRUE(QTest::qWaitFor([&] { return barre->isVisible() || !f->TravailEnCours(); }, 60000));
        EXPECT_TRUE(barre->isVisible());
        EXPECT_FALSE(aide->isVisible());
        QElapsedTimer affichee;
        affichee.start();
        TestSupport::Capturer(f.get(), sombre ? u"copie-progression-sombre"_s : u"copie-progression-clair"_s);
        Attendre(*f);
        // Shown long enough for several readings of the count (every 100 ms), the bar moved.
        if (affichee.elapsed() >= 500) {
            EXPECT_GE(valeurs.size(), 2) << "the bar never moved";
        }

        EXPECT_FALSE(barre->isVisible());
        EXPECT_TRUE(aide->isVisible());
        EXPECT_EQ(maximum, 12);
        EXPECT_EQ(mEnv.Dialogues().Messages().last(), u"12 règle(s) copiée(s)."_s);
        const QStringList copiees = ReglesStockees(mEnv, cible);
        EXPECT_EQ(copiees.size(), sombre ? 24 : 12);
        EXPECT_EQ(copiees.value(sombre ? 12 : 0), sombre ? u"mot1|601|13"_s : u"mot1|601|1"_s);
    }
    TestSupport::EnvironnementFenetres::ModeSombre(false);
}

// Closing never waits for a read: it is dropped. A close asked while the copy is written waits for its outcome:
// once stored, the result is said and the window closes; after a failure the window stays, says why and keeps the
// choices, the target unchanged. Meanwhile the copy says what it does where the user's focus is.
TEST_F(WndImportVentilationsTest, FermerPendantLaLectureOuLaCopie)
{
    const qint64 source = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 cible = NouveauDossier(mEnv, u"Beta"_s);
    for (int i = 1; i <= 5; ++i)
        NouvelleRegle(mEnv, source, u"mot%1"_s.arg(i), u"60%1"_s.arg(i), i);
    {
        auto f = std::make_unique<WndImportVentilations>();
        f->show();
        f->close();
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(f->TravailEnCours());
    }

    RalentirLesInsertions(mEnv, u"mot2"_s, 500);
    for (const bool reussie : {false, true}) {
        SCOPED_TRACE(reussie ? "copy stored" : "copy failed");
        mEnv.Base().Base()->Executer("DELETE FROM ventilation_auto WHERE dossier_id = ?", cible);
        mEnv.Base().Retablir();
        if (!reussie)
            mEnv.Base().FaireEchouer(u"ventilation_auto"_s, u"INSERT"_s, u"NEW.declencheur = 'mot4'"_s);
        mEnv.Dialogues().Effacer();
        auto f = Ouvrir();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        Choix(*f, "ChoixPolitique")->setCurrentIndex(2);
        const qsizetype lignesJournal = mEnv.LignesJournal().size();
        mEnv.Dialogues().RepondreDemande(Bouton::Action);
        BoutonDe(*f, "BoutonCopier")->click();
        AttendreInsertion(*f, 2);
        EXPECT_TRUE(
            QTest::qWaitFor([] { return Accessibilite::AnnonceEnCours() == u"Copie des règles…"_s; }, 60000));
        EXPECT_EQ(QToolTip::text(), u"Copie des règles…"_s);
        f->close();
        EXPECT_TRUE(f->isVisible());
        Attendre(*f);
        EXPECT_EQ(f->isVisible(), !reussie);
        EXPECT_EQ(mEnv.Dialogues().Messages().size(), 1);
        EXPECT_EQ(mEnv.LignesJournal().size(), lignesJournal + 1);
        if (reussie) {
            EXPECT_EQ(mEnv.Dialogues().Messages().value(0), u"5 règle(s) copiée(s)."_s);
            EXPECT_EQ(ReglesStockees(mEnv, cible).size(), 5);
        } else {
            EXPECT_TRUE(mEnv.Dialogues().Messages().value(0).startsWith(u"La copie a échoué.\n\n"_s));
            EXPECT_TRUE(ReglesStockees(mEnv, cible).isEmpty());
            EXPECT_EQ(Choix(*f, "ChoixPolitique")->currentIndex(), 2);
            EXPECT_EQ(Choix(*f, "ChoixSource")->currentText(), u"Alpha"_s);
            EXPECT_EQ(Choix(*f, "ChoixCible")->currentText(), u"Beta"_s);
            EXPECT_EQ(Coches(*f), u"XXXXX"_s);
            // The close was dropped with the failure: a later close is done at once.
            f->close();
            EXPECT_FALSE(f->isVisible());
        }
        EXPECT_FALSE(WndImportVentilations::TravauxLaissesEnCours());
    }
}

// A close that comes once the last rule is inserted (the commit to come), or once the copy is over but before the
// window heard of it, stops nothing: the target gets every rule, the log its line, the result is said once, then
// the window closes.
TEST_F(WndImportVentilationsTest, FermerApresLaDerniereRegle)
{
    const qint64 source = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 cible = NouveauDossier(mEnv, u"Beta"_s);
    for (int i = 1; i <= 5; ++i)
        NouvelleRegle(mEnv, source, u"mot%1"_s.arg(i), u"60%1"_s.arg(i), i);
    RalentirLesInsertions(mEnv, u"mot5"_s, 500);
    const QString ligneCopie = u"Copie de règles : 5 créées, du dossier "_s % QString::number(source)
        % u" vers "_s % QString::number(cible) % u"."_s;
    const auto copiesJournal = [&] { return mEnv.LignesJournal().filter(ligneCopie).size(); };

    for (const bool copieFinie : {false, true}) {
        SCOPED_TRACE(copieFinie ? "copy over, its end not yet run" : "last rule being inserted");
        mEnv.Base().Base()->Executer("DELETE FROM ventilation_auto WHERE dossier_id = ?", cible);
        mEnv.Dialogues().Effacer();
        const qsizetype lignesAvant = copiesJournal();
        auto f = Ouvrir();
        mEnv.Dialogues().RepondreDemande(Bouton::Action);
        BoutonDe(*f, "BoutonCopier")->click();
        AttendreInsertion(*f, 5, true);
        if (!copieFinie) {
            // The commit to come tells nothing until it is done: the bar's busy display moves by itself.
            auto *barre = Controle<QProgressBar>(*f, "Progression");
            EXPECT_EQ(barre->maximum(), 0);
            TestSupport::Capturer(f.get(), u"copie-enregistrement"_s);
            const QImage avant = barre->grab().toImage();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !f->TravailEnCours() || barre->grab().toImage() != avant; }, 60000));
        }
        if (copieFinie) {
            // The copy's worker ends while the window's thread does not turn its loop.
            QElapsedTimer attente;
            attente.start();
            while (copiesJournal() == lignesAvant && attente.elapsed() < 60000)
                QThread::msleep(10);
        }
        BoutonDe(*f, "BoutonFermer")->click();
        Attendre(*f);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(mEnv.Dialogues().Messages(), QStringList {u"5 règle(s) copiée(s)."_s});
        EXPECT_EQ(ReglesStockees(mEnv, cible).size(), 5);
        EXPECT_EQ(copiesJournal(), lignesAvant + 1);
        EXPECT_FALSE(WndImportVentilations::TravauxLaissesEnCours());
    }
}

// A source chosen while a copy runs is read once the copy is over; choosing another source while the rules are
// read lists the last one chosen.
TEST_F(WndImportVentilationsTest, SourceChoisiePendantLeTravail)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    const qint64 beta = NouveauDossier(mEnv, u"Beta"_s);
    NouveauDossier(mEnv, u"Gamma"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    NouvelleRegle(mEnv, alpha, u"gaz"_s, u"607"_s, 2);
    NouvelleRegle(mEnv, beta, u"loyer"_s, u"613"_s, 1);
    auto f = Ouvrir();
    Choix(*f, "ChoixSource")->setCurrentIndex(1);
    Choix(*f, "ChoixSource")->setCurrentIndex(2);
    Choix(*f, "ChoixSource")->setCurrentIndex(1);
    Attendre(*f);
    EXPECT_EQ(Lignes(*f), QStringList {u"X|1|loyer|613"_s});

    Choix(*f, "ChoixSource")->setCurrentIndex(0);
    Attendre(*f);
    Choix(*f, "ChoixCible")->setCurrentIndex(2);
    RalentirLesInsertions(mEnv);
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    BoutonDe(*f, "BoutonCopier")->click();
    ASSERT_TRUE(f->TravailEnCours());
    Choix(*f, "ChoixSource")->setCurrentIndex(1);
    EXPECT_TRUE(Lignes(*f).isEmpty());
    EXPECT_TRUE(Compteur(*f).isEmpty());
    Attendre(*f);
    EXPECT_EQ(mEnv.Dialogues().Messages().last(), u"2 règle(s) copiée(s)."_s);
    EXPECT_EQ(Lignes(*f), QStringList {u"X|1|loyer|613"_s});
    EXPECT_EQ(Compteur(*f), u"1 règle(s) sélectionnée(s)"_s);
}

// Opened while a commit holds the database elsewhere: the client files are read on a worker, the window turning
// meanwhile with empty menus that say so and "Copier" doing nothing; the policy chosen meanwhile stays, and once
// they come the first two client files are chosen, the source's rules listed, the focus left where the opening put
// it, placed once.
TEST_F(WndImportVentilationsTest, ALOuvertureLaLectureDesDossiersNAttendPasLaBase)
{
    const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
    NouveauDossier(mEnv, u"Beta"_s);
    NouvelleRegle(mEnv, alpha, u"edf"_s, u"606"_s, 1);
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
        ailleurs.Tenir();
        TestSupport::AnnoncesFocus annonces;
        auto f = std::make_unique<WndImportVentilations>();
        f->show();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        EXPECT_TRUE(TestSupport::BoucleTourne());
        EXPECT_TRUE(f->TravailEnCours());
        EXPECT_EQ(Choix(*f, "ChoixSource")->count(), 0);
        EXPECT_EQ(Compteur(*f), u"Lecture des dossiers…"_s);
        EXPECT_FALSE(BoutonDe(*f, "BoutonCopier")->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), Choix(*f, "ChoixCible"));
        Choix(*f, "ChoixPolitique")->setCurrentIndex(2);
        TestSupport::Capturer(f.get(), sombre ? u"copie-lecture-sombre"_s : u"copie-lecture-clair"_s);

        ailleurs.Relacher();
        Attendre(*f);
        EXPECT_EQ(Choix(*f, "ChoixSource")->currentText(), u"Alpha"_s);
        EXPECT_EQ(Choix(*f, "ChoixCible")->currentText(), u"Beta"_s);
        EXPECT_EQ(Lignes(*f), QStringList {u"X|1|edf|606"_s});
        EXPECT_EQ(Compteur(*f), u"1 règle(s) sélectionnée(s)"_s);
        EXPECT_TRUE(BoutonDe(*f, "BoutonCopier")->isEnabled());
        EXPECT_EQ(Choix(*f, "ChoixPolitique")->currentIndex(), 2);
        EXPECT_EQ(QApplication::focusWidget(), Choix(*f, "ChoixCible"));
        EXPECT_EQ(annonces.Annonces(f.get()), QStringList {u"ChoixCible"_s});
    }
}

TEST_F(WndImportVentilationsTest, Rendu)
{
    const qint64 source = NouveauDossier(mEnv, u"Boulangerie Martin & Fils"_s);
    const QString cible = u"Cabinet Dupré, Lefèvre et associés, experts-comptables de la vallée"_s;
    NouveauDossier(mEnv, cible);
    const QStringList motsCles = {u"PRLV SEPA EDF"_s, u"CB CARREFOUR"_s, u"Loyer bureau"_s, u"URSSAF"_s,
        u"Orange Télécom"_s, u"Frais bancaires"_s};
    for (int i = 0; i < motsCles.size(); ++i)
        NouvelleRegle(mEnv, source, motsCles[i], u"6%1"_s.arg(i * 100 + 6011), i + 1);
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        auto f = Ouvrir();
        DoubleCliquer(*f, 2);
        Choix(*f, "ChoixPolitique")->setCurrentIndex(2);
        // The long target name is cut with "…" in the closed menu and whole in its tooltip.
        EXPECT_EQ(Choix(*f, "ChoixCible")->toolTip(), cible);
        // The hint names both ways of checking a row, whole on its one line.
        auto *aide = Controle<QLabel>(*f, "AideListe");
        EXPECT_EQ(aide->text(), u"Double-clic ou Espace sur une ligne : la cocher ou la décocher."_s);
        EXPECT_LE(aide->fontMetrics().horizontalAdvance(aide->text()), aide->contentsRect().width());
        TestSupport::Capturer(f.get(), sombre ? u"copie-sombre"_s : u"copie-clair"_s);
    }
}

} // namespace
