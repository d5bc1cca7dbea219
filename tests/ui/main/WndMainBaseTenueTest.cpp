// The main window while the database's write lock is held elsewhere, as during a commit behind a busy disk (the
// start-up's purge, a run's save, another workstation): its reads never hold up its thread.
#include "FenetrePrincipaleTest.h"
#include "support/AnnoncesFocus.h"
#include "support/BaseTenueAilleurs.h"
#include "support/ClavierFenetres.h"
#include "support/RelacheSurLaBoucle.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/main/RecapitulatifOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// True once a timer set now has fired: the event loop turns.
QString Focus()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : u"(aucun)"_s;
}

} // namespace

class WndMainBaseTenueTest : public FenetrePrincipaleTest
{
protected:
    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }
};

// Each read returns while the lock is held, the window showing what it showed; once the lock is let go the window
// shows what was written meanwhile, with one focus change at most, on the control that has the focus.
TEST_F(WndMainBaseTenueTest, LesLecturesDeLaFenetreNAttendentPasLaBaseEtMontrentLaReponse)
{
    const DeuxDossiers donnees = PreparerDeuxDossiers();
    qint64 dupontId = 0;
    {
        auto q = mEnv.Base().Base()->Selectionner(
            "SELECT id FROM dossier WHERE raison_sociale = ?", u"Cabinet Dupont"_s);
        ASSERT_TRUE(q.Suivante());
        dupontId = q.Entier("id");
    }
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    auto *choixDossier = C<QComboBox>(u"ChoixDossier"_s);
    auto *choixJournal = C<QComboBox>(u"ChoixJournal"_s);

    // Page 0's choice of client file: its journals come once the lock is let go.
    ASSERT_TRUE(TestSupport::DonnerFocus(choixDossier));
    ailleurs.Tenir();
    ailleurs.Base().Executer(
        "INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
        "VALUES (?, 'Banque Neuve', 'BN', '512100')",
        dupontId);
    {
        TestSupport::AnnoncesFocus annonces;
        choixDossier->setCurrentIndex(choixDossier->findText(u"Cabinet Dupont"_s));
        EXPECT_TRUE(TestSupport::BoucleTourne());
        EXPECT_FALSE(ElementsCombo(u"ChoixJournal"_s).contains(u"Banque Neuve  (BN)"_s));
        // Until they come, no journal counts as chosen.
        EXPECT_FALSE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
        ailleurs.Relacher();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ElementsCombo(u"ChoixJournal"_s).contains(u"Banque Neuve  (BN)"_s); }));
        EXPECT_EQ(Focus(), u"ChoixDossier"_s);
        EXPECT_EQ(annonces.Annonces(mFenetre.get()), QStringList());
    }

    // A window's close: the lists read again keep the choices, and show the client file added meanwhile.
    Choisir(choixDossier->findText(u"SARL Martin"_s), 1, donnees.Releve);
    ASSERT_EQ(choixJournal->currentText(), u"Banque Populaire  (BP)"_s);
    mEnv.Fabrique().QuandOuvrirDossiers = [&](QWidget *) {
        ailleurs.Tenir();
        ailleurs.Base().Executer(
            "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Cabinet Neuf', '471000')");
    };
    ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(u"BoutonParcourir"_s)));
    {
        TestSupport::AnnoncesFocus annonces;
        mFenetre->findChild<QAction *>(u"MenuDossiers"_s)->trigger();
        ASSERT_TRUE(ailleurs.Tenue());
        EXPECT_TRUE(TestSupport::BoucleTourne());
        EXPECT_FALSE(ElementsCombo(u"ChoixDossier"_s).contains(u"Cabinet Neuf"_s));
        EXPECT_EQ(choixDossier->currentText(), u"SARL Martin"_s);
        ailleurs.Relacher();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return ElementsCombo(u"ChoixDossier"_s).contains(u"Cabinet Neuf"_s); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return C<QPushButton>(u"BoutonSuivant"_s)->isEnabled(); }));
        EXPECT_EQ(choixDossier->currentText(), u"SARL Martin"_s);
        EXPECT_EQ(choixJournal->currentText(), u"Banque Populaire  (BP)"_s);
        EXPECT_EQ(Focus(), u"BoutonSuivant"_s);
        EXPECT_EQ(annonces.Annonces(mFenetre.get()), QStringList {u"BoutonSuivant"_s});
    }

    // Page 1's preparation: the rules are counted once the lock is let go, the rule added meanwhile included.
    ailleurs.Tenir();
    ailleurs.Base().Executer(
        "INSERT INTO ventilation_auto (dossier_id, declencheur, compte_affectation, ordre) "
        "VALUES (?, 'GDF', '606100', 2)",
        donnees.Martin.Id);
    {
        TestSupport::AnnoncesFocus annonces;
        C<QPushButton>(u"BoutonSuivant"_s)->click();
        EXPECT_EQ(Page(), 1);
        EXPECT_TRUE(TestSupport::BoucleTourne());
        EXPECT_FALSE(C<QLabel>(u"Recapitulatif"_s)->text().contains(u"Nb ventilations  : 2"_s));
        ailleurs.Relacher();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return C<QLabel>(u"Recapitulatif"_s)->text().contains(u"Nb ventilations  : 2"_s); }));
        ASSERT_TRUE(AttendreDecompte());
        EXPECT_EQ(Focus(), u"CaseVentiler"_s);
        EXPECT_EQ(annonces.Annonces(mFenetre.get()), QStringList {u"CaseVentiler"_s});
    }

    // The run: its settings are read once the lock is let go, then it runs.
    ailleurs.Tenir();
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    EXPECT_EQ(Page(), 2);
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_EQ(mPilote->Executions, 0);
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mPilote->Executions == 1; }));
    mPilote->Avancer();
    EXPECT_TRUE(AttendreFinTraitement());
    EXPECT_EQ(C<QLabel>(u"EtapeTexte"_s)->text(), u"Traitement terminé"_s);
}

// Opened while the database is held, as the start-up's purge may hold it: until the client files are read, page 0
// never says that none exists; once they come it guides as usual, the focus staying where the opening put it.
TEST_F(WndMainBaseTenueTest, ALOuvertureLaPageNeDitPasQuAucunDossierNExisteAvantLaReponse)
{
    PreparerDeuxDossiers();
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    TestSupport::AnnoncesFocus annonces;
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    auto *message = C<QLabel>(u"MessageManquant"_s);
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_EQ(Page(), 0);
    EXPECT_FALSE(ElementsCombo(u"ChoixDossier"_s).contains(u"SARL Martin"_s));
    EXPECT_EQ(message->text(), u"Lecture des dossiers…"_s);
    EXPECT_FALSE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
    EXPECT_EQ(Focus(), u"ChoixDossier"_s);

    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ElementsCombo(u"ChoixDossier"_s).contains(u"SARL Martin"_s); }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return message->text().startsWith(u"Pour continuer, choisissez encore"_s);
    })) << message->text().toStdString();
    EXPECT_EQ(Focus(), u"ChoixDossier"_s);
    EXPECT_EQ(annonces.Annonces(mFenetre.get()), QStringList {u"ChoixDossier"_s});
}

// An empty database opened while held: the absence of client files is said only once the read has told it.
TEST_F(WndMainBaseTenueTest, ALOuvertureUneBaseVideNEstDiteVideQuApresLaReponse)
{
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    Ouvrir();
    auto *message = C<QLabel>(u"MessageManquant"_s);
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_EQ(message->text(), u"Lecture des dossiers…"_s);
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return message->text() == u"Aucun dossier n'existe encore. Créez-en un pour commencer."_s;
    })) << message->text().toStdString();
}

// "Lancer le traitement" pressed while the client file's rules are still counted: the run never starts on what the
// page shows by default ("Ventiler les écritures" unchecked); the page says that it waits, and the run starts with
// the count, on the rules.
TEST_F(WndMainBaseTenueTest, LeTraitementDemandePendantLeDecompteDesReglesAttendSaReponse)
{
    const DeuxDossiers donnees = PreparerDeuxDossiers();
    Ouvrir();
    Choisir(C<QComboBox>(u"ChoixDossier"_s)->findText(u"SARL Martin"_s), 1, donnees.Releve);
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    AllerAuxOptions();
    ASSERT_EQ(Page(), 1);
    EXPECT_FALSE(C<QCheckBox>(u"CaseVentiler"_s)->isChecked());
    C<QPushButton>(u"BoutonSuivant"_s)->click();
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(mPilote->Executions, 0);
    EXPECT_TRUE(C<QLabel>(u"AideVentilation"_s)
                    ->text()
                    .endsWith(u"Le traitement démarrera dès qu'elles seront lues."_s))
        << C<QLabel>(u"AideVentilation"_s)->text().toStdString();
    TestSupport::Capturer(mFenetre.get(), u"options-traitement-attend-les-regles"_s);

    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mPilote->Executions == 1; }));
    EXPECT_EQ(Page(), 2);
    EXPECT_TRUE(mPilote->VentilationRecue);
    mPilote->Avancer();
    EXPECT_TRUE(AttendreFinTraitement());
}

// "Options" pressed while the opening's reads wait for the database: each read has its own reader, so the opening
// still checks the first run and reads the lists, and the settings window opens with its own answer.
TEST_F(WndMainBaseTenueTest, OptionsPendantLaLectureDOuvertureNeLaRemplacePas)
{
    PreparerDeuxDossiers();
    AssistantTermine(false);
    int assistants = 0;
    int parametres = 0;
    mEnv.Fabrique().QuandOuvrirPremierLancement = [&](QWidget *) { ++assistants; };
    mEnv.Fabrique().QuandOuvrirParametres = [&](QWidget *) { ++parametres; };
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    Ouvrir();
    EXPECT_TRUE(TestSupport::BoucleTourne());
    C<QPushButton>(u"BoutonOptions"_s)->click();
    EXPECT_TRUE(TestSupport::BoucleTourne());
    // Past half a second of waiting, the page says what it waits for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return C<QLabel>(u"MessageManquant"_s)->text() == u"Lecture du paramétrage…"_s; }));
    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return parametres == 1; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ElementsCombo(u"ChoixDossier"_s).contains(u"SARL Martin"_s); }));
    EXPECT_EQ(assistants, 1);
}

// A read of page 0 that fails is never shown as "no client file": the page keeps its menus, says why, and reads
// again by itself; once the database answers, the menus show it with the user's choice kept, and the focus stays
// where the user moved it meanwhile (the repeat answers long after the window went on).
TEST_F(WndMainBaseTenueTest, UneLectureEchoueeDeLaPage0NeDitPasQuAucunDossierNExiste)
{
    const DeuxDossiers donnees = PreparerDeuxDossiers();
    Ouvrir();
    auto *choixDossier = C<QComboBox>(u"ChoixDossier"_s);
    Choisir(choixDossier->findText(u"SARL Martin"_s), 1, donnees.Releve);
    mEnv.Fabrique().QuandOuvrirJournaux = [&](QWidget *) { mEnv.Base().Base()->Fermer(); };
    mFenetre->findChild<QAction *>(u"MenuJournaux"_s)->trigger();
    auto *message = C<QLabel>(u"MessageManquant"_s);
    EXPECT_TRUE(message->text().startsWith(u"Lecture des dossiers impossible : "_s))
        << message->text().toStdString();
    EXPECT_EQ(choixDossier->currentText(), u"SARL Martin"_s);
    ASSERT_TRUE(TestSupport::DonnerFocus(choixDossier));

    TestSupport::AnnoncesFocus annonces;
    mEnv.Base().Base()->Rouvrir(mEnv.Base().Chemin());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return message->text() == u"Tout est prêt. Cliquez sur « Étape suivante »."_s; }, 10000))
        << message->text().toStdString();
    EXPECT_EQ(choixDossier->currentText(), u"SARL Martin"_s);
    EXPECT_EQ(C<QComboBox>(u"ChoixJournal"_s)->currentText(), u"Banque Populaire  (BP)"_s);
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_EQ(Focus(), u"ChoixDossier"_s);
    EXPECT_EQ(annonces.Annonces(mFenetre.get()), QStringList());
}

// "Retour à l'accueil" while the database is held: past half a second the page's read says what it waits for where
// the focus is, on screen and to a screen reader; what it said goes with the answer. The lock is let go once the
// read has said it: driven by what is said, not by a time.
TEST_F(WndMainBaseTenueTest, LeRetourALAccueilDitCeQuIlAttend)
{
    PreparerDeuxDossiers();
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    C<QPushButton>(u"BoutonBases"_s)->click();
    ASSERT_EQ(Page(), 3);
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    ailleurs.Base().Executer(
        "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('Cabinet Neuf', '471000')");
    const QString attendu = u"Lecture des dossiers…"_s;
    bool dit = false;
    QTimer guet;
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if (QToolTip::text() == attendu && Accessibilite::AnnonceEnCours() == attendu) {
            dit = true;
            guet.stop();
            ailleurs.Relacher();
        }
    });
    guet.start(20);
    ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(u"BoutonQuitter"_s)));
    C<QPushButton>(u"BoutonQuitter"_s)->click();
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ElementsCombo(u"ChoixDossier"_s).contains(u"Cabinet Neuf"_s); }, 30000));
    EXPECT_TRUE(dit);
    if (ailleurs.Tenue())
        ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

// "Lancer le traitement" pressed by Return while the rules are still counted: the wait is said where the focus is,
// at once, and stays said past the half second after which the read says its own wait (which would replace it as a
// reader reads it), said again while the wait lasts; once the read answers, the run starts and the focus goes to
// its log, the notice gone and said no more.
TEST_F(WndMainBaseTenueTest, LeTraitementQuiAttendLesReglesLeDitJusquALaReponse)
{
    const DeuxDossiers donnees = PreparerDeuxDossiers();
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    Choisir(C<QComboBox>(u"ChoixDossier"_s)->findText(u"SARL Martin"_s), 1, donnees.Releve);
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    AllerAuxOptions();
    ASSERT_EQ(Focus(), u"CaseVentiler"_s);
    // The read's own timers, the window's direct children: the one of its half-second wait is then over.
    const auto attenteDite = [&] {
        const QList<QTimer *> minuteries = mFenetre->findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
        return std::none_of(minuteries.begin(), minuteries.end(),
            [](const QTimer *m) { return m->isActive() && m->interval() == 500; });
    };
    const QString attente
        = u"Lecture des règles de ventilation du dossier… Le traitement démarrera dès qu'elles seront lues."_s;
    TestSupport::AnnoncesFocus annonces;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), attente);
    EXPECT_TRUE(QTest::qWaitFor(attenteDite));
    EXPECT_TRUE(TestSupport::BoucleTourne());
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), attente);
    // Told as the reader's focus, which a reader far behind keeps.
    EXPECT_EQ(annonces.Annonces().count(u"AnnonceLecteur"_s), 1)
        << annonces.Annonces().join(u" | "_s).toStdString();
    EXPECT_EQ(mPilote->Executions, 0);

    // Said again while the wait lasts (its interval shortened here).
    QTimer *rappel = nullptr;
    for (QTimer *minuterie : mFenetre->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        if (minuterie->isActive() && minuterie->interval() == RecapitulatifOptions::RappelAttenteMs)
            rappel = minuterie;
    ASSERT_NE(rappel, nullptr);
    rappel->setInterval(50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return annonces.Annonces().count(u"AnnonceLecteur"_s) >= 3; }));
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), attente);
    EXPECT_EQ(mPilote->Executions, 0);

    ailleurs.Relacher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return mPilote->Executions == 1; }));
    EXPECT_EQ(Focus(), u"JournalTraitement"_s);
    EXPECT_TRUE(QTest::qWaitFor([] { return Accessibilite::AnnonceEnCours().isEmpty(); }));
    // Nothing more of the wait once the read has answered.
    const qsizetype dites = annonces.Annonces().count(u"AnnonceLecteur"_s);
    QTest::qWait(200);
    EXPECT_FALSE(rappel->isActive());
    EXPECT_EQ(annonces.Annonces().count(u"AnnonceLecteur"_s), dites);
    mPilote->Avancer();
    EXPECT_TRUE(AttendreFinTraitement());
}
