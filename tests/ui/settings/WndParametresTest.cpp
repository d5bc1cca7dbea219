/*
 * Tests the settings window and its separate pages. The fixture points the global configuration at
 * an ini file in a temporary folder, hands Relanceur a lambda that counts relaunch requests, and
 * opens a fresh WndParametres on demand. Tests act by setting fields and clicking, or with real
 * keys. They read the outcome from label text and colour, from the row reloaded through
 * ParametreRepository, from the ini file on disk, from the log lines, and from the dialogs
 * recorded by the environment, whose answers are queued before each click. Some tests hold the
 * database from a second connection to show that reads, key derivation and saves wait off the
 * window's thread. Others inject an errno at one step of the database move through
 * DeplacementBase's probe.
 */
#include "ui/settings/WndParametres.h"

#include "placement/DeplacementBase.h"
#include "placement/MarqueDeplacement.h"
#include "platform/OutilsDonnees.h"
#include "platform/Relanceur.h"
#include "security/MotDePasse.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/MigrationRunner.h"
#include "storage/ParametreRepository.h"
#include "support/AnnoncesFocus.h"
#include "support/BaseTenueAilleurs.h"
#include "support/ClavierFenetres.h"
#include "support/ContrasteCases.h"
#include "support/EnvironnementFenetres.h"
#include "support/RelacheSurLaBoucle.h"
#include "support/Remplacements.h"
#include "support/TempsProcesseur.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/settings/GroupeDonnees.h"
#include "ui/settings/PageMotDePasse.h"
#include "ui/settings/PageTraitement.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;

namespace {

// Reads the text colour set through a label's palette, which the tests compare with the Theme
// colours.
QColor Couleur(QLabel *libelle)
{
    return libelle->palette().color(QPalette::WindowText);
}

// Gives the system's text for an errno in the local encoding, as the window appends it to its
// messages.
QString ErreurSysteme(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

class WndParametresTest : public ::testing::Test
{
protected:
    WndParametresTest()
    {
        // Each test gets its own ini file, installed as the global configuration before any window
        // is built, so data-path writes never reach a shared file.
        mIni = mDossierIni.Fichier(u"quillmare.ini"_s);
        Environnement::Configuration = std::make_shared<IniFile>(mIni);
        // Every relaunch request is counted in mRelances. An empty mRaisonRelance reports success;
        // a non-empty one reports failure, with that text as the reason.
        Relanceur::Remplacer([this](QString &raison) {
            ++mRelances;
            raison = mRaisonRelance;
            return mRaisonRelance.isEmpty();
        });
    }
    ~WndParametresTest() override
    {
        // The relaunch, the move probe and the configuration are global. Resetting them here keeps
        // one test's replacements out of the next.
        Relanceur::Remplacer(nullptr);
        DeplacementBase::RemplacerSonde(nullptr);
        Environnement::Configuration.reset();
    }

    void Ouvrir()
    {
        // The new window is built before the old one is destroyed by the assignment, so each call
        // gives a freshly loaded window.
        mFenetre = std::make_unique<WndParametres>();
        mFenetre->show();
    }

    // Reads the row straight from the database, apart from the window, so tests can tell what was
    // really stored from what is only displayed.
    std::optional<Parametre> Stocke() { return ParametreRepository(Environnement::Base).Charger(); }

    void StockerMotDePasse(const QString &mdp)
    {
        // A fresh salt and hash are written through the repository, so a test can start with a
        // password defined without going through the window.
        const QString sel = MotDePasse::GenererSel();
        ASSERT_TRUE(ParametreRepository(Environnement::Base)
                        .EnregistrerMotDePasse(MotDePasse::HacherMotDePasse(mdp, sel), sel));
    }

    QString Ini()
    {
        // A separate IniFile on mIni reads what is on disk. It keeps reading mIni even after a
        // test points Configuration at an unwritable path, which is how tests show that nothing
        // reached the file.
        IniFile ini(mIni);
        return ini.Lire(u"CHEMINS"_s, u"DONNEES"_s);
    }

    // Path of the database file in the data folder in use; tests check that it is gone after a
    // move and still there after a failed one.
    QString Source() const { return Connexion::CheminBase(Environnement::RepertoireDonnees); }

    void Choisir(const QString &dossier)
    {
        // The folder answer must be queued before the click because the choice dialog consumes it.
        // An empty string acts as a cancelled choice.
        mEnv.Dialogues().RepondreFichier(dossier);
        mFenetre->findChild<QPushButton *>(u"BoutonChoisirDonnees"_s)->click();
    }

    TestSupport::EnvironnementFenetres mEnv;
    TestSupport::DossierTemporaire mDossierIni;
    // mAutre is the second folder, used as the target of moves and data-folder changes. It starts
    // empty.
    TestSupport::DossierTemporaire mAutre;
    QString mIni;
    // Number of relaunch requests seen by the lambda installed in the constructor.
    int mRelances = 0;
    QString mRaisonRelance;
    std::unique_ptr<WndParametres> mFenetre;
};

} // namespace

TEST_F(WndParametresTest, AvantOuverture)
{
    // The window is built but never shown, so these are its defaults before any row is loaded. The
    // equal minimum and maximum sizes make it fixed at 1000 by 660.
    WndParametres fenetre;
    EXPECT_EQ(fenetre.minimumSize(), QSize(1000, 660));
    EXPECT_EQ(fenetre.maximumSize(), QSize(1000, 660));
    // The 32 controls, beside the pages that hold them.
    QList<QWidget *> controles = fenetre.findChildren<QWidget *>();
    // Page containers are removed by their "Page" name prefix, so the count of 32 covers the
    // controls alone.
    controles.removeIf([](QWidget *w) { return w->objectName().startsWith(u"Page"_s); });
    EXPECT_EQ(controles.size(), 32);
    // The move button starts disabled; only a folder without a database enables it, as the
    // Diagnostics cases show.
    EXPECT_FALSE(fenetre.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
    EXPECT_FALSE(fenetre.CaseIgnorerNuls()->isEnabled());
    EXPECT_FALSE(fenetre.CaseIgnorerAccents()->isChecked());
    EXPECT_FALSE(fenetre.CaseIgnorerNuls()->isChecked());
    EXPECT_TRUE(fenetre.ChampRaisonSociale()->text().isEmpty());
    EXPECT_TRUE(fenetre.EtatMotDePasse()->text().isEmpty());
    EXPECT_TRUE(fenetre.BoutonEnregistrer()->isDefault());
    EXPECT_TRUE(fenetre.findChild<QLineEdit *>(u"ChampRepertoireDonnees"_s)->isReadOnly());
    EXPECT_EQ(fenetre.ChampNouveauMdp()->echoMode(), QLineEdit::Password);
    // The export button's rectangle in window coordinates, pinned to the pixel to catch layout
    // drift.
    EXPECT_EQ(QRect(fenetre.BoutonChoisirExport()->mapTo(&fenetre, QPoint(0, 0)),
                  fenetre.BoutonChoisirExport()->size()),
        QRect(874, 280, 110, 34));
}

TEST_F(WndParametresTest, OuvertureChargeEtDiagnostique)
{
    // The test starts from the row already in the database and changes four fields before saving.
    Parametre p = *Stocke();
    p.RaisonSociale = u"Cabinet Dupré"_s;
    // 600 months is the largest retention accepted; the Retention cases refuse 601.
    p.RetentionEcrituresMois = 600;
    // False is stored, yet the box appears ticked below. The box is also disabled from the start,
    // and its tooltip must explain it.
    p.IgnorerMontantsNuls = false;
    p.IgnorerAccents = true;
    ASSERT_TRUE(ParametreRepository(Environnement::Base).Enregistrer(&p));
    // A hash without its salt is no password.
    ASSERT_TRUE(ParametreRepository(Environnement::Base).EnregistrerMotDePasse(u"ab"_s, u"  "_s) == false);

    Ouvrir();
    EXPECT_EQ(mFenetre->windowTitle(), u"Paramètres"_s);
    EXPECT_EQ(mFenetre->ChampRaisonSociale()->text(), u"Cabinet Dupré"_s);
    EXPECT_EQ(mFenetre->ChampRetention()->text(), u"600"_s);
    EXPECT_TRUE(mFenetre->CaseIgnorerAccents()->isChecked());
    EXPECT_TRUE(mFenetre->CaseIgnorerNuls()->isChecked());
    EXPECT_FALSE(mFenetre->CaseIgnorerNuls()->toolTip().isEmpty());
    EXPECT_EQ(
        mFenetre->EtatMotDePasse()->text(), u"Aucun mot de passe : ces paramètres sont libres d'accès."_s);
    EXPECT_FALSE(mFenetre->BoutonSupprimerMdp()->isEnabled());
    EXPECT_EQ(mFenetre->BoutonSupprimerMdp()->toolTip(), u"Il n'y a pas de mot de passe à supprimer."_s);
    EXPECT_EQ(mFenetre->findChild<QLineEdit *>(u"ChampRepertoireDonnees"_s)->text(),
        Environnement::RepertoireDonnees);
    // The current data folder already holds a database, so the diagnosis is a success, in the
    // success colour, and moving stays disabled.
    EXPECT_EQ(mFenetre->findChild<QLabel *>(u"Diagnostic"_s)->text(),
        u"Une base Quillmare existe déjà ici. Elle sera utilisée telle quelle au prochain démarrage."_s);
    EXPECT_EQ(Couleur(mFenetre->findChild<QLabel *>(u"Diagnostic"_s)), Theme::CouleurSucces());
    EXPECT_FALSE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
    // The password help has exactly two lines, the first starting with the minimum length.
    EXPECT_EQ(mFenetre->AideMdp()->text().count(u'\n'), 1);
    EXPECT_TRUE(mFenetre->AideMdp()->text().startsWith(u"8 caractères minimum."_s));
}

TEST_F(WndParametresTest, LigneDeParametrageAbsente)
{
    // Deleting the only row makes the window's load fail, and the footer then quotes the
    // repository's reason.
    Environnement::Base->Executer("DELETE FROM parametre");
    Ouvrir();
    EXPECT_EQ(mFenetre->MessagePied()->text(),
        u"Le paramétrage n'a pas pu être lu : La ligne de paramétrage est absente de la base."_s);
    EXPECT_EQ(Couleur(mFenetre->MessagePied()), Theme::CouleurErreur());
    // With no row loaded, Enregistrer stays disabled, the fields stay empty and the password state
    // line says nothing.
    EXPECT_FALSE(mFenetre->BoutonEnregistrer()->isEnabled());
    EXPECT_TRUE(mFenetre->ChampRaisonSociale()->text().isEmpty());
    EXPECT_TRUE(mFenetre->EtatMotDePasse()->text().isEmpty());
    mFenetre->BoutonSupprimerMdp()->click(); // no dialog: the fake would fail the test
    // Applying a password without the row is refused before anything is stored.
    mFenetre->ChampNouveauMdp()->setText(u"Secret-2024"_s);
    mFenetre->ChampConfirmationMdp()->setText(u"Secret-2024"_s);
    // The typed password is cleared even though it is refused, and no log line is written because
    // nothing was stored.
    mFenetre->BoutonAppliquerMdp()->click();
    EXPECT_EQ(Couleur(mFenetre->ErreurMdp()), Theme::CouleurErreur());
    EXPECT_TRUE(mFenetre->ChampNouveauMdp()->text().isEmpty());
    EXPECT_TRUE(mEnv.LignesJournal().isEmpty());
}

TEST_F(WndParametresTest, MotDePasseRefuse)
{
    Ouvrir();
    const struct
    {
        QString Nouveau;
        QString Confirmation;
        QString Message;
    } cas[] = {
        {QString(), QString(), u"Le mot de passe est obligatoire."_s},
        {u"abcdefg"_s, u"abcdefg"_s, u"Le mot de passe doit compter au moins 8 caractères."_s},
        {u"        "_s, u"        "_s, u"Le mot de passe ne peut pas être fait d'espaces."_s},
        {u"Secret-2024"_s, u"Secret-2025"_s, u"Les deux saisies ne correspondent pas."_s},
        // Compared exactly: a confirmation typed with Caps Lock is refused.
        {u"Secret-2024"_s, u"SECRET-2024"_s, u"Les deux saisies ne correspondent pas."_s},
    };
    for (const auto &c : cas) {
        mFenetre->ChampNouveauMdp()->setText(c.Nouveau);
        mFenetre->ChampConfirmationMdp()->setText(c.Confirmation);
        mFenetre->BoutonAppliquerMdp()->click();
        EXPECT_EQ(mFenetre->ErreurMdp()->text(), c.Message);
        EXPECT_EQ(Couleur(mFenetre->ErreurMdp()), Theme::CouleurErreur());
        // Both fields are emptied after every refusal, so each case starts from fields set only by
        // the case itself.
        EXPECT_TRUE(mFenetre->ChampNouveauMdp()->text().isEmpty());
        EXPECT_TRUE(mFenetre->ChampConfirmationMdp()->text().isEmpty());
    }
    // None of the cases stored a password or logged anything.
    EXPECT_FALSE(Stocke()->MotDePasseDefini());
    EXPECT_TRUE(mEnv.LignesJournal().isEmpty());
}

// Each outcome of the password group, only painted under its fields, is said where a reader speaks it: two
// different entries (both fields emptied) with the focus back in the first field, told before anything of its
// text; the password stored where the focus stayed.
TEST_F(WndParametresTest, LesIssuesDuMotDePasseSontDites)
{
    TestSupport::AnnoncesFocus annonces;
    Accessibilite::FiltrerEvenements();
    Ouvrir();
    mFenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    // Its activation told, at the event loop's next turn.
    QCoreApplication::processEvents();
    // The lambda types each field with real keys and clears the recorded announcements just before
    // Return, so only what that Return triggers is checked.
    QLineEdit *nouveau = mFenetre->ChampNouveauMdp();
    QLineEdit *confirmation = mFenetre->ChampConfirmationMdp();
    const auto saisir = [&](const QString &premier, const QString &second) {
        nouveau->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(nouveau, premier);
        confirmation->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(confirmation, second);
        annonces.Effacer();
        QTest::keyClick(confirmation, Qt::Key_Return);
    };

    saisir(u"Secret-2024"_s, u"Secret-2025"_s);
    EXPECT_EQ(QApplication::focusWidget(), nouveau);
    EXPECT_TRUE(nouveau->text().isEmpty());
    // Exactly one announcement, of the first field, which carries the refusal in its accessible
    // description rather than in a separate message.
    EXPECT_EQ(annonces.Annonces(), QStringList {nouveau->objectName()});
    EXPECT_EQ(nouveau->accessibleDescription(), u"Les deux saisies ne correspondent pas."_s);
    // None of the recorded changes may be a text change or removal on the first field. Its
    // emptying must not be spoken ahead of the refusal.
    for (const QString &changement : annonces.Changements())
        EXPECT_FALSE(changement.startsWith(nouveau->objectName() + u" texte"_s)
            || changement.startsWith(nouveau->objectName() + u" retrait"_s))
            << changement.toStdString();

    // On success the focus stays in the confirmation field, and the success text is the
    // announcement in progress.
    saisir(u"Secret-2024"_s, u"Secret-2024"_s);
    EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe enregistré."_s);
    EXPECT_EQ(Accessibilite::AnnonceEnCours(), u"Mot de passe enregistré."_s);
    EXPECT_EQ(QApplication::focusWidget(), confirmation);
}

TEST_F(WndParametresTest, MotDePasseAppliqueRemplaceSupprime)
{
    Ouvrir();
    QString selPrecedent;
    for (int i = 0; i < 2; ++i) {
        // The inner and trailing spaces are kept as typed: the stored hash verifies "Secret 2024 "
        // but not its trimmed form.
        mFenetre->ChampNouveauMdp()->setText(u"Secret 2024 "_s);
        mFenetre->ChampConfirmationMdp()->setText(u"Secret 2024 "_s);
        mFenetre->BoutonAppliquerMdp()->click();
        EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe enregistré."_s);
        EXPECT_EQ(Couleur(mFenetre->ErreurMdp()), Theme::CouleurSucces());
        const Parametre p = *Stocke();
        EXPECT_TRUE(MotDePasse::VerifierMotDePasse(u"Secret 2024 "_s, p.MotDePasseHash, p.MotDePasseSel));
        EXPECT_FALSE(MotDePasse::VerifierMotDePasse(u"Secret 2024"_s, p.MotDePasseHash, p.MotDePasseSel));
        // Each application draws a fresh salt, so the second salt differs from the first, which
        // also differs from the empty starting value.
        EXPECT_NE(p.MotDePasseSel, selPrecedent);
        selPrecedent = p.MotDePasseSel;
    }
    EXPECT_EQ(mFenetre->EtatMotDePasse()->text(), u"Un mot de passe est défini."_s);
    EXPECT_TRUE(mFenetre->BoutonSupprimerMdp()->isEnabled());

    // Saving the other settings leaves the password alone.
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(Stocke()->MotDePasseSel, selPrecedent);

    // Annuler answers the confirmation, whose cancel button reads "Conserver", and the password
    // stays stored.
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    mFenetre->BoutonSupprimerMdp()->click();
    EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"Supprimer le mot de passe ?"_s);
    EXPECT_EQ(mEnv.Dialogues().Dernier().Dialogue.TexteAnnuler, u"Conserver"_s);
    EXPECT_TRUE(Stocke()->MotDePasseDefini());

    // Action confirms the removal. The line then shows the warning colour and the remove button is
    // disabled, since nothing is left to remove.
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    mFenetre->BoutonSupprimerMdp()->click();
    EXPECT_FALSE(Stocke()->MotDePasseDefini());
    EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe supprimé."_s);
    EXPECT_EQ(Couleur(mFenetre->ErreurMdp()), Theme::CouleurAvertissement());
    EXPECT_FALSE(mFenetre->BoutonSupprimerMdp()->isEnabled());

    const QStringList journal = mEnv.LignesJournal();
    // Two modifications and one removal are logged. The removal line says that the settings are
    // now open to anyone.
    EXPECT_EQ(journal.filter(u"Mot de passe d'administration modifié."_s).size(), 2);
    EXPECT_EQ(journal
                  .filter(u"Mot de passe d'administration supprimé : les paramètres sont désormais libres "
                          u"d'accès."_s)
                  .size(),
        1);
}

// Opened while a commit holds the database elsewhere (a run's save, the start-up's purge, another workstation): the
// settings row is read on a worker, the window turning meanwhile with its fields waiting and saying so, and nothing
// to save; once it comes the fields are filled, the focus left where it was, placed once. Then the password and the
// settings saved under the lock: each waits off the window's thread, which turns, and completes.
TEST_F(WndParametresTest, SousUnVerrouAilleursLaFenetreTourneEtSeRemplit)
{
    // A company name is stored first so the end of the blocked read can be seen: the field fills
    // with it.
    Parametre p = *Stocke();
    p.RaisonSociale = u"Cabinet Dupré"_s;
    ASSERT_TRUE(ParametreRepository(Environnement::Base).Enregistrer(&p));
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        // The second connection holds the database before the window opens, so the first load has
        // to wait on a worker.
        TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
        ailleurs.Tenir();
        TestSupport::AnnoncesFocus annonces;
        Ouvrir();
        QApplication::setActiveWindow(mFenetre.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
        // While the read waits, the loop still turns, the name field is empty and read-only, both
        // status lines say that reading is in progress, and every button that could write is
        // disabled.
        EXPECT_TRUE(TestSupport::BoucleTourne());
        EXPECT_TRUE(mFenetre->ChampRaisonSociale()->text().isEmpty());
        EXPECT_TRUE(mFenetre->ChampRaisonSociale()->isReadOnly());
        EXPECT_EQ(mFenetre->MessagePied()->text(), u"Lecture du paramétrage…"_s);
        EXPECT_EQ(mFenetre->EtatMotDePasse()->text(), u"Lecture du paramétrage…"_s);
        for (QPushButton *bouton : {mFenetre->BoutonEnregistrer(), mFenetre->BoutonAppliquerMdp(),
                 mFenetre->BoutonSupprimerMdp(), mFenetre->BoutonChoisirExport()})
            EXPECT_FALSE(bouton->isEnabled()) << bouton->objectName().toStdString();
        // The focus at opening is recorded so the test can check that filling the fields later
        // neither moves it nor announces it again.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        TestSupport::Capturer(
            mFenetre.get(), sombre ? u"parametres-lecture-sombre"_s : u"parametres-lecture-clair"_s);

        // Once the lock is released, qWaitFor turns the event loop until the name appears, with
        // its default time limit.
        ailleurs.Relacher();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return mFenetre->ChampRaisonSociale()->text() == u"Cabinet Dupré"_s; }));
        EXPECT_FALSE(mFenetre->ChampRaisonSociale()->isReadOnly());
        EXPECT_TRUE(mFenetre->BoutonEnregistrer()->isEnabled());
        EXPECT_TRUE(mFenetre->MessagePied()->text().isEmpty());
        EXPECT_EQ(mFenetre->EtatMotDePasse()->text(),
            u"Aucun mot de passe : ces paramètres sont libres d'accès."_s);
        EXPECT_EQ(QApplication::focusWidget(), focus);
        // Only one announcement is made in this window, the focused widget's: the arrival of the
        // row does not move or re-announce the focus.
        EXPECT_EQ(annonces.Annonces(mFenetre.get()), QStringList {focus->objectName()});
    }

    // One holder is reused by the three blocks below. Each block takes the lock, then lets
    // RelacheSurLaBoucle give it back from the window's event loop while the click waits.
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    {
        mFenetre->ChampNouveauMdp()->setText(u"Secret-2024"_s);
        mFenetre->ChampConfirmationMdp()->setText(u"Secret-2024"_s);
        ailleurs.Tenir();
        const TestSupport::RelacheSurLaBoucle relache(ailleurs);
        mFenetre->BoutonAppliquerMdp()->click();
        // When the click returns the lock is gone, and at least three of RelacheSurLaBoucle's tics
        // passed, so the window's loop kept turning while the password was stored.
        EXPECT_FALSE(ailleurs.Tenue());
        EXPECT_GE(relache.Tics(), 3);
        EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe enregistré."_s);
        EXPECT_TRUE(Stocke()->MotDePasseDefini());
    }
    {
        mFenetre->ChampRaisonSociale()->setText(u"Cabinet Lefèvre"_s);
        ailleurs.Tenir();
        const TestSupport::RelacheSurLaBoucle relache(ailleurs);
        mFenetre->BoutonEnregistrer()->click();
        EXPECT_FALSE(ailleurs.Tenue());
        EXPECT_EQ(mFenetre->MessagePied()->text(), u"Paramètres enregistrés."_s);
        EXPECT_EQ(Stocke()->RaisonSociale, u"Cabinet Lefèvre"_s);
    }
    {
        mEnv.Dialogues().RepondreDemande(Bouton::Action);
        ailleurs.Tenir();
        const TestSupport::RelacheSurLaBoucle relache(ailleurs);
        mFenetre->BoutonSupprimerMdp()->click();
        EXPECT_FALSE(ailleurs.Tenue());
        EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe supprimé."_s);
        EXPECT_FALSE(Stocke()->MotDePasseDefini());
    }
}

// Another workstation holds the database past the busy wait: the password is not stored, the window says why in
// the password group, and what was typed stays for another Return, which stores it once the lock has gone.
TEST_F(WndParametresTest, MotDePasseSousUnVerrouQuiDurePlusQueLAttente)
{
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    // Not held yet: the fields are typed first, while the database is free.
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    for (QLineEdit *champ : {mFenetre->ChampNouveauMdp(), mFenetre->ChampConfirmationMdp()}) {
        ASSERT_TRUE(TestSupport::DonnerFocus(champ));
        QTest::keyClicks(champ, u"Secret-2024"_s);
    }
    // A writer's lock: the window still reads, but cannot write.
    ailleurs.Base().Executer("BEGIN IMMEDIATE");
    // Return in the confirmation field applies the password. The writer lock outlasts the busy
    // wait, so the store fails.
    TestSupport::Taper(TestSupport::Retour);
    EXPECT_TRUE(mFenetre->ErreurMdp()->text().startsWith(
        u"Enregistrement du mot de passe impossible : la base de données est occupée par un autre poste"_s))
        << mFenetre->ErreurMdp()->text().toStdString();
    EXPECT_EQ(Couleur(mFenetre->ErreurMdp()), Theme::CouleurErreur());
    // Longer than the line's two lines: cut there with "…" after its last whole word that fits, never clipped,
    // and shown whole in a message box.
    QLabel *erreur = mFenetre->ErreurMdp();
    // The error line is cut to two lines and ends with "…". Its height for its width fits its
    // height, so it is never clipped.
    EXPECT_TRUE(erreur->text().endsWith(u"…"_s)) << erreur->text().toStdString();
    EXPECT_LE(erreur->heightForWidth(erreur->width()), erreur->height());
    ASSERT_EQ(mEnv.Dialogues().Messages().size(), 1);
    const QString entier = mEnv.Dialogues().Messages().first();
    // chopped(1) drops the "…", so the shortened line must be the start of the full message, which
    // is shown once in a message box.
    EXPECT_TRUE(entier.startsWith(erreur->text().chopped(1))) << entier.toStdString();
    EXPECT_TRUE(entier.endsWith(u"Réessayez dans un instant."_s)) << entier.toStdString();
    // Both fields keep what was typed and the focus stays in the confirmation field, so one more
    // Return retries without retyping.
    EXPECT_EQ(mFenetre->ChampNouveauMdp()->text(), u"Secret-2024"_s);
    EXPECT_EQ(mFenetre->ChampConfirmationMdp()->text(), u"Secret-2024"_s);
    EXPECT_EQ(QApplication::focusWidget(), mFenetre->ChampConfirmationMdp());
    EXPECT_EQ(
        mFenetre->EtatMotDePasse()->text(), u"Aucun mot de passe : ces paramètres sont libres d'accès."_s);
    EXPECT_FALSE(mFenetre->BoutonSupprimerMdp()->isEnabled());
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"Mot de passe d'administration modifié."_s).isEmpty());
    TestSupport::Capturer(mFenetre.get(), u"parametres-mot-de-passe-base-occupee"_s);

    // "Enregistrer" meanwhile says that the typed password is not stored rather than reporting a success.
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_TRUE(mFenetre->MessagePied()->text().startsWith(
        u"Rien n'a été enregistré : le mot de passe saisi n'a pas été appliqué."_s));
    // Committing releases the writer lock. The refused save stored no password in the meantime.
    ailleurs.Base().Executer("COMMIT");
    EXPECT_FALSE(Stocke()->MotDePasseDefini());

    // With the lock gone, the same Return stores the password and empties the fields.
    ASSERT_TRUE(TestSupport::DonnerFocus(mFenetre->ChampConfirmationMdp()));
    TestSupport::Taper(TestSupport::Retour);
    EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe enregistré."_s);
    const Parametre p = *Stocke();
    EXPECT_TRUE(MotDePasse::VerifierMotDePasse(u"Secret-2024"_s, p.MotDePasseHash, p.MotDePasseSel));
    EXPECT_TRUE(mFenetre->ChampNouveauMdp()->text().isEmpty());
}

// The key derivation of a new password takes a fifth of a second of processor: the window's thread does not spend
// it, so the window keeps answering meanwhile.
TEST_F(WndParametresTest, LeMotDePasseEstDeriveHorsDuFilDeLaFenetre)
{
    Ouvrir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mFenetre.get()));
    mFenetre->ChampNouveauMdp()->setText(u"Secret-2024"_s);
    mFenetre->ChampConfirmationMdp()->setText(u"Secret-2024"_s);
    // Pending events are handled before the measurement so that window setup is not counted in the
    // click's processor time.
    QApplication::processEvents();
    // Baseline: one derivation with a fresh salt on the calling thread. The click must cost under
    // half of it, yet return with the password already stored.
    const auto derivation = TestSupport::TempsProcesseurDe(
        [] { MotDePasse::HacherMotDePasse(u"Secret-2024"_s, MotDePasse::GenererSel()); });
    const auto fenetre = TestSupport::TempsProcesseurDe([this] { mFenetre->BoutonAppliquerMdp()->click(); });
    EXPECT_LT(fenetre, derivation / 2);
    EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe enregistré."_s);
    EXPECT_TRUE(Stocke()->MotDePasseDefini());
}

TEST_F(WndParametresTest, MotDePasseSurBaseFermee)
{
    StockerMotDePasse(u"Secret-2024"_s);
    Ouvrir();
    // The shared connection is closed after the row was loaded, so every later write fails while
    // the window still shows a password defined.
    Environnement::Base->Fermer();
    mFenetre->ChampNouveauMdp()->setText(u"Nouveau-2025"_s);
    mFenetre->ChampConfirmationMdp()->setText(u"Nouveau-2025"_s);
    mFenetre->BoutonAppliquerMdp()->click();
    EXPECT_TRUE(mFenetre->ErreurMdp()->text().startsWith(u"Enregistrement du mot de passe impossible : "_s));
    // A failed application leaves the state line as it was: the earlier password is still the one
    // stored.
    EXPECT_EQ(mFenetre->EtatMotDePasse()->text(), u"Un mot de passe est défini."_s);

    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    // "garde" is typed to show that a failed removal leaves the typed fields alone. The remove
    // button stays enabled since the password is still there.
    mFenetre->ChampNouveauMdp()->setText(u"garde"_s);
    mFenetre->BoutonSupprimerMdp()->click();
    EXPECT_TRUE(mFenetre->ErreurMdp()->text().startsWith(u"Suppression du mot de passe impossible : "_s));
    EXPECT_EQ(mFenetre->ChampNouveauMdp()->text(), u"garde"_s);
    EXPECT_TRUE(mFenetre->BoutonSupprimerMdp()->isEnabled());
}

TEST_F(WndParametresTest, Diagnostics)
{
    TestSupport::DossierTemporaire vide;
    TestSupport::DossierTemporaire avecBase;
    QDir(avecBase.Chemin()).mkdir(u"quillmare.sqlite"_s); // a folder of that name counts as a database
    // A path to a regular file is reported as a folder that does not exist.
    const QString fichier = vide.Ecrire(u"fichier.txt"_s, "x");
    const QString avecDeplacement
        = u"Répertoire accessible, sans base Quillmare. Le bouton ci-dessous y déplace "
          u"la base actuelle avec tout son contenu ; sans cela, une base vide y sera "
          u"créée."_s;
    // Each case lists the folder chosen, the start of the diagnosis, its colour, and whether
    // moving becomes possible. Only a writable folder without a database offers the move.
    const struct
    {
        QString Dossier;
        QString Debut;
        QColor Couleur;
        bool Deplacer;
    } cas[] = {
        {vide.Chemin() + u"/absent"_s, u"Ce répertoire n'existe pas."_s, Theme::CouleurErreur(), false},
        {fichier, u"Ce répertoire n'existe pas."_s, Theme::CouleurErreur(), false},
        {u"/proc"_s, u"Ce répertoire n'autorise pas l'écriture."_s, Theme::CouleurErreur(), false},
        {avecBase.Chemin(), u"Une base Quillmare existe déjà ici."_s, Theme::CouleurSucces(), false},
        {Environnement::RepertoireDonnees, u"Une base Quillmare existe déjà ici."_s, Theme::CouleurSucces(),
            false},
        {vide.Chemin(), avecDeplacement, Theme::CouleurAvertissement(), true},
    };
    Ouvrir();
    for (const auto &c : cas) {
        Choisir(c.Dossier);
        EXPECT_TRUE(mFenetre->findChild<QLabel *>(u"Diagnostic"_s)->text().startsWith(c.Debut))
            << c.Dossier.toStdString();
        EXPECT_EQ(Couleur(mFenetre->findChild<QLabel *>(u"Diagnostic"_s)), c.Couleur)
            << c.Dossier.toStdString();
        EXPECT_EQ(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled(), c.Deplacer)
            << c.Dossier.toStdString();
        EXPECT_EQ(mFenetre->findChild<QLineEdit *>(u"ChampRepertoireDonnees"_s)->text(), c.Dossier);
        // No file named after OutilsDonnees::NomTemoin is left in any folder the diagnosis checks.
        EXPECT_FALSE(QFile::exists(QDir(c.Dossier).filePath(OutilsDonnees::NomTemoin())));
    }
    // A cancelled choice changes nothing.
    Choisir(QString());
    EXPECT_EQ(mFenetre->findChild<QLineEdit *>(u"ChampRepertoireDonnees"_s)->text(), vide.Chemin());
    EXPECT_TRUE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
    // The export choice touches its field only.
    mEnv.Dialogues().RepondreFichier(u"/tmp/exports"_s);
    mFenetre->BoutonChoisirExport()->click();
    EXPECT_EQ(mFenetre->ChampRepertoireExport()->text(), u"/tmp/exports"_s);
    EXPECT_TRUE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
}

TEST_F(WndParametresTest, DiagnosticSansRepertoireDeDonnees)
{
    // With the global data folder cleared before opening, the field stays empty and the diagnosis
    // says no folder was chosen, in the secondary text colour.
    Environnement::RepertoireDonnees.clear();
    Ouvrir();
    EXPECT_TRUE(mFenetre->findChild<QLineEdit *>(u"ChampRepertoireDonnees"_s)->text().isEmpty());
    EXPECT_EQ(mFenetre->findChild<QLabel *>(u"Diagnostic"_s)->text(), u"Aucun répertoire choisi."_s);
    EXPECT_EQ(Couleur(mFenetre->findChild<QLabel *>(u"Diagnostic"_s)), Theme::CouleurTexteSecondaire());
}

TEST_F(WndParametresTest, DeplacementPuisRedemarrage)
{
    DossierRepository(Environnement::Base).ListerTous();
    Dossier d;
    d.RaisonSociale = u"Boulangerie Martin"_s;
    d.CompteAttente = u"471000"_s;
    // One client folder is saved so that finding it again after the move shows that the data went
    // with the file.
    ASSERT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&d));
    const QString source = Source();
    Ouvrir();
    Choisir(mAutre.Chemin());
    ASSERT_TRUE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());

    // Cancelled: the connection stays open.
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
    EXPECT_TRUE(Environnement::Base->EstOuverte());
    EXPECT_TRUE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());

    // The answers are consumed in order: the first confirms the move, the second puts off the
    // restart it offers.
    mEnv.Dialogues().RepondreDemande(Bouton::Action);  // move
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler); // restart later
    mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
    const QString cible = mAutre.Fichier(u"quillmare.sqlite"_s);
    // After the move the source file is gone and the target exists. The ini names the new folder,
    // with no NOUVELLE_BASE key because a database is already there. A move mark in the old folder
    // points to the new one.
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_TRUE(QFile::exists(cible));
    EXPECT_EQ(Ini(), mAutre.Chemin());
    EXPECT_EQ(IniFile(mIni).Lire(u"CHEMINS"_s, u"NOUVELLE_BASE"_s), QString());
    EXPECT_EQ(MarqueDeplacement::Lire(QFileInfo(source).absolutePath())->Vers, mAutre.Chemin());
    EXPECT_EQ(mEnv.LignesJournal().filter(u"Base déplacée vers "_s + cible).size(), 1);
    EXPECT_FALSE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
    EXPECT_EQ(Couleur(mFenetre->findChild<QLabel *>(u"Diagnostic"_s)), Theme::CouleurSucces());
    EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"Le répertoire des données a changé."_s);
    // The restart was put off, so no relaunch was requested.
    EXPECT_EQ(mRelances, 0);

    // Until the relaunch the program works on the moved file: a save goes there.
    EXPECT_EQ(Environnement::Base->Chemin(), cible);
    mFenetre->ChampRaisonSociale()->setText(u"Cabinet Après"_s);
    // The save offers the restart again because the folder in use still differs from the
    // configured one at start-up; putting it off keeps the ini as it is.
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler); // restart later
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(Stocke()->RaisonSociale, u"Cabinet Après"_s);
    EXPECT_EQ(Ini(), mAutre.Chemin());

    // The start-up's opening of the database finds everything in the new folder.
    auto base = Connexion::OuvrirBase(mAutre.Chemin());
    EXPECT_TRUE(MigrationRunner(base).Appliquer());
    const QList<Dossier> dossiers = DossierRepository(base).ListerTous();
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_EQ(dossiers[0].RaisonSociale, u"Boulangerie Martin"_s);
    EXPECT_EQ(ParametreRepository(base).Charger()->RaisonSociale, u"Cabinet Après"_s);
}

TEST_F(WndParametresTest, DeplacementRefuseOuEchoue)
{
    const QString source = Source();
    // The client count before any attempt, which every failed move must leave unchanged.
    const qsizetype clients = DossierRepository(Environnement::Base).ListerTous().size();
    const QString cible = mAutre.Fichier(u"quillmare.sqlite"_s);

    Ouvrir();
    Choisir(mAutre.Chemin());
    // A database appeared in the folder since the diagnosis.
    mAutre.Ecrire(u"quillmare.sqlite"_s, "autre");
    // The folder is diagnosed again when the move is asked for. A database found there stops it
    // before anything is copied or closed.
    mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
    EXPECT_TRUE(mEnv.Dialogues().Dernier().Texte.startsWith(
        u"Une base existe déjà dans ce répertoire. Le déplacement l'écraserait."_s));
    EXPECT_TRUE(Environnement::Base->EstOuverte());
    // The stray file is removed so that each failure case below starts with an empty target
    // folder.
    QFile::remove(cible);

    // A failure at each step before the rename leaves the source whole and named, no target, and the program on
    // the source; the message says what happened, that nothing was removed, and ends with the system's reason.
    const struct
    {
        DeplacementBase::Etape Etape;
        int Erreur;
        QString Message;
    } cas[] = {
        {DeplacementBase::Etape::Copie, ENOSPC,
            u"La copie a échoué. Rien n'a été supprimé.\n\nLe répertoire de destination est plein : "_s
                + QString::fromLocal8Bit(strerror(ENOSPC))},
        {DeplacementBase::Etape::Verification, EIO,
            u"La copie n'a pas abouti. Rien n'a été supprimé.\n\nRelecture de la copie impossible : "_s
                + QString::fromLocal8Bit(strerror(EIO))},
        {DeplacementBase::Etape::Renommage, EIO,
            u"Le déplacement n'a pas pu aboutir : la copie a été retirée et l'original est resté en place. "
            u"Rien "
            u"n'a été supprimé.\n\nLa copie vérifiée n'a pas pu prendre le nom quillmare.sqlite : "_s
                + QString::fromLocal8Bit(strerror(EIO))},
    };
    // For each case the probe returns the case's errno at its step and 0 at every other step. The
    // message must end with the system's text for that errno.
    for (const auto &c : cas) {
        DeplacementBase::RemplacerSonde(
            [&c](DeplacementBase::Etape e) { return e == c.Etape ? c.Erreur : 0; });
        mEnv.Dialogues().RepondreDemande(Bouton::Action);
        mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
        EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, c.Message);
        EXPECT_FALSE(QFile::exists(cible));
        // The source keeps its data (a move writes only its own identifier into it before copying).
        EXPECT_TRUE(QFile::exists(source));
        EXPECT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), clients);
        EXPECT_TRUE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
        // The ini is either untouched or still names the folder in use, so the next start opens
        // the source.
        EXPECT_TRUE(Ini().isEmpty() || QDir(Ini()) == QDir(Environnement::RepertoireDonnees))
            << Ini().toStdString();
        EXPECT_EQ(Environnement::Base->Chemin(), source);
        EXPECT_TRUE(Stocke().has_value());
    }
    DeplacementBase::RemplacerSonde(nullptr);

    // A configuration that cannot be written takes the copy back.
    Environnement::Configuration = std::make_shared<IniFile>(u"/proc/quillmare-absent/quillmare.ini"_s);
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
    EXPECT_TRUE(mEnv.Dialogues().Dernier().Texte.startsWith(
        u"La base a été copiée, mais quillmare.ini n'a pas pu être écrit"_s));
    EXPECT_TRUE(mEnv.Dialogues().Dernier().Texte.endsWith(QString::fromLocal8Bit(strerror(ENOENT))))
        << mEnv.Dialogues().Dernier().Texte.toStdString();
    EXPECT_FALSE(QFile::exists(cible));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(Environnement::Base->EstOuverte());

    // quillmare.ini names a folder saved earlier and cannot be given back to the folder holding the data while the
    // move runs: the move is refused before a byte is copied.
    Environnement::Configuration->Ecrire(
        ConfigurationDonnees::Section(), ConfigurationDonnees::CleDonnees(), mAutre.Chemin());
    // This move is refused before any copy, so no file of the database appears in the target
    // folder.
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
    EXPECT_TRUE(mEnv.Dialogues().Dernier().Texte.startsWith(
        u"quillmare.ini n'a pas pu être écrit : rien n'a été copié ni supprimé.\n\n"_s))
        << mEnv.Dialogues().Dernier().Texte.toStdString();
    // Nothing of the database there (the move lock file an earlier attempt's acts made in the folder stays).
    EXPECT_TRUE(QDir(mAutre.Chemin())
                    .entryList({u"quillmare.sqlite*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System)
                    .isEmpty());
    EXPECT_TRUE(QFile::exists(source));
}

TEST_F(WndParametresTest, Retention)
{
    const struct
    {
        QString Texte;
        qint64 Valeur; // -1: refused
    } cas[] = {
        {u" 12 "_s, 12},
        {u"0"_s, 0},
        {u"600"_s, 600},
        {u"0600"_s, 600},
        {u"601"_s, -1},
        {u"-1"_s, -1},
        {u"12,5"_s, -1},
        {u"12 mois"_s, -1},
        {QString(), -1},
        {u"١٢"_s, -1},
        {u"99999999999999999999999"_s, -1},
    };
    for (const auto &c : cas) {
        // 77 is a sentinel: a refused text must return false and leave the output unchanged.
        qint64 valeur = 77;
        // Surrounding spaces are trimmed, and 0 and a leading zero are accepted. Values above 600,
        // a sign, a decimal comma, a unit, an empty text, digits outside ASCII, and a number
        // beyond qint64 are refused.
        EXPECT_EQ(PageTraitement::EntierDepuisTexte(c.Texte, valeur), c.Valeur >= 0) << c.Texte.toStdString();
        EXPECT_EQ(valeur, c.Valeur >= 0 ? c.Valeur : 77) << c.Texte.toStdString();
    }

    Ouvrir();
    mFenetre->ChampRetention()->setText(u"12 mois"_s);
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(mFenetre->MessagePied()->text(),
        u"Le délai de conservation doit être un nombre entier de mois. Indiquez 0 pour conserver sans limite."_s);
    // A retention refused at save time stops everything, so the ini is not written either.
    EXPECT_TRUE(Ini().isEmpty());
}

TEST_F(WndParametresTest, EnregistrementEtConfiguration)
{
    Ouvrir();
    // A name made only of spaces counts as empty, so nothing is stored and the ini is not written.
    mFenetre->ChampRaisonSociale()->setText(u"   "_s);
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(mFenetre->MessagePied()->text(), u"La raison sociale du cabinet est obligatoire."_s);
    EXPECT_TRUE(Ini().isEmpty());

    // The name and retention are stored trimmed. An empty centralisation label is stored as its
    // default text.
    mFenetre->ChampRaisonSociale()->setText(u" Cabinet Dupré "_s);
    mFenetre->ChampRetention()->setText(u" 24 "_s);
    mFenetre->ChampLibelleCentralisation()->setText(QString());
    mFenetre->CaseIgnorerAccents()->setChecked(false);
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(mFenetre->MessagePied()->text(), u"Paramètres enregistrés."_s);
    EXPECT_EQ(Couleur(mFenetre->MessagePied()), Theme::CouleurSucces());
    const Parametre p = *Stocke();
    EXPECT_EQ(p.RaisonSociale, u"Cabinet Dupré"_s);
    EXPECT_EQ(p.RetentionEcrituresMois, 24);
    EXPECT_EQ(p.LibelleCentralisation, u"Centralisation Banque"_s);
    EXPECT_FALSE(p.IgnorerAccents);
    // A successful save writes the data folder in use to the ini even when it did not change.
    EXPECT_EQ(Ini(), Environnement::RepertoireDonnees);
    EXPECT_EQ(mEnv.LignesJournal().filter(u"Paramètres enregistrés."_s).size(), 1);

    // A read-only configuration: the row is stored, the user is warned, no restart is offered.
    Environnement::Configuration = std::make_shared<IniFile>(u"/proc/quillmare-absent/quillmare.ini"_s);
    // Another folder is chosen, so a failed ini write now means losing the new path at the next
    // start. The row is still stored, and no restart is offered since the path was not kept.
    Choisir(mAutre.Chemin());
    mFenetre->ChampRaisonSociale()->setText(u"Cabinet Durand"_s);
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(mFenetre->MessagePied()->text(),
        u"Paramètres enregistrés, mais quillmare.ini n'a pas pu être écrit : le chemin des données sera "
        u"perdu au prochain démarrage. Écriture du fichier de configuration impossible : "_s
            + ErreurSysteme(ENOENT) + u"."_s);
    EXPECT_EQ(Couleur(mFenetre->MessagePied()), Theme::CouleurAvertissement());
    EXPECT_EQ(Stocke()->RaisonSociale, u"Cabinet Durand"_s);
    EXPECT_EQ(mRelances, 0);

    // The same failure with the directory unchanged loses nothing: the file still names the one in use.
    Choisir(Environnement::RepertoireDonnees);
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(mFenetre->MessagePied()->text(),
        u"Paramètres enregistrés, mais quillmare.ini n'a pas pu être réécrit ; le répertoire des données "
        u"reste "
        u"celui en usage. Écriture du fichier de configuration impossible : "_s
            + ErreurSysteme(ENOENT) + u"."_s);
    EXPECT_EQ(mRelances, 0);
}

TEST_F(WndParametresTest, DossierChangeRefuse)
{
    TestSupport::DossierTemporaire blanc;
    // A folder name ending in a space is a path the ini file cannot hold, so the save refuses it.
    const QString espace = blanc.Chemin() + u"/fin "_s;
    QDir().mkpath(espace);
    const struct
    {
        QString Dossier;
        QString Debut;
    } cas[] = {
        {mAutre.Chemin() + u"/absent"_s, u"Ce répertoire n'existe pas."_s},
        {u"/proc"_s, u"Ce répertoire n'autorise pas l'écriture."_s},
        {espace, u"Ce chemin ne peut pas être inscrit dans quillmare.ini"_s},
    };
    Ouvrir();
    for (const auto &c : cas) {
        Choisir(c.Dossier);
        mFenetre->ChampRaisonSociale()->setText(u"Refusé"_s);
        mFenetre->BoutonEnregistrer()->click();
        EXPECT_TRUE(mFenetre->MessagePied()->text().startsWith(c.Debut)) << c.Dossier.toStdString();
        EXPECT_EQ(Couleur(mFenetre->MessagePied()), Theme::CouleurErreur());
        // Each refusal keeps both the ini and the row as they were.
        EXPECT_TRUE(Ini().isEmpty());
        EXPECT_NE(Stocke()->RaisonSociale, u"Refusé"_s);
    }
}

TEST_F(WndParametresTest, Redemarrage)
{
    Ouvrir();
    Choisir(mAutre.Chemin());
    // Later: the footer says so; a second save offers again.
    for (int i = 0; i < 2; ++i) {
        mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
        mFenetre->BoutonEnregistrer()->click();
        // Putting the restart off twice: each save offers it again, and the footer says when the
        // new folder takes effect.
        EXPECT_EQ(mEnv.Dialogues().Dernier().Dialogue.TexteAction, u"Redémarrer maintenant"_s);
        EXPECT_EQ(mFenetre->MessagePied()->text(),
            u"Paramètres enregistrés. Le nouveau répertoire prendra effet au prochain démarrage."_s);
    }
    EXPECT_EQ(Ini(), mAutre.Chemin());
    // That folder holds no database: the next start creates one there without asking, as the diagnosis said.
    EXPECT_EQ(IniFile(mIni).Lire(u"CHEMINS"_s, u"NOUVELLE_BASE"_s), mAutre.Chemin());
    EXPECT_EQ(mRelances, 0);

    // A failed launch: the message, the window open, the connection closed.
    mRaisonRelance = u"refusé"_s;
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    mFenetre->BoutonEnregistrer()->click();
    EXPECT_EQ(mRelances, 1);
    EXPECT_EQ(mEnv.Dialogues().Messages().last(),
        u"Le redémarrage automatique a échoué.\n\nFermez puis rouvrez Quillmare."_s);
    EXPECT_TRUE(mFenetre->isVisible());
    EXPECT_FALSE(Environnement::Base->EstOuverte());
    EXPECT_EQ(
        mEnv.LignesJournal().filter(u"Redémarrage demandé après changement de répertoire."_s).size(), 1);
}

TEST_F(WndParametresTest, RedemarrageAccepte)
{
    Ouvrir();
    Choisir(mAutre.Chemin());
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    mFenetre->BoutonEnregistrer()->click();
    // Accepting the restart requests one relaunch, which succeeds, closes the connection and hides
    // the window.
    EXPECT_EQ(mRelances, 1);
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_FALSE(Environnement::Base->EstOuverte());
}

TEST_F(WndParametresTest, ClavierEtFermeture)
{
    Ouvrir();
    mFenetre->ChampRaisonSociale()->setFocus();
    mFenetre->ChampRaisonSociale()->setText(u"Cabinet Clavier"_s);
    // Return in a line edit triggers the default button, Enregistrer, so the name is stored.
    QTest::keyClick(mFenetre->ChampRaisonSociale(), Qt::Key_Return);
    EXPECT_EQ(Stocke()->RaisonSociale, u"Cabinet Clavier"_s);
    mFenetre->ChampRaisonSociale()->setText(u"Perdu"_s);
    // Escape closes the window without saving the name typed after the last save.
    QTest::keyClick(mFenetre.get(), Qt::Key_Escape);
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_EQ(Stocke()->RaisonSociale, u"Cabinet Clavier"_s);
}

TEST_F(WndParametresTest, Captures)
{
    for (const bool sombre : {false, true}) {
        // Light with a password set, dark without one: both state lines are seen.
        if (!sombre)
            StockerMotDePasse(u"Secret-2024"_s);
        else
            ParametreRepository(Environnement::Base).SupprimerMotDePasse();
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        Choisir(mAutre.Chemin());
        // The configuration is made unwritable after the choice, so the save shows its warning
        // footer in the capture.
        Environnement::Configuration = std::make_shared<IniFile>(u"/proc/quillmare-absent/quillmare.ini"_s);
        mFenetre->BoutonEnregistrer()->click();
        // After the save, which clears the password line: both lines are seen.
        mFenetre->ChampNouveauMdp()->setText(u"abc"_s);
        mFenetre->BoutonAppliquerMdp()->click();
        TestSupport::Capturer(mFenetre.get(), sombre ? u"parametres-sombre"_s : u"parametres-clair"_s);
    }
}

TEST_F(WndParametresTest, OrdreDeTabulation)
{
    Ouvrir();
    Choisir(mAutre.Chemin()); // the move button enabled
    QStringList ordre;
    QWidget *w = mFenetre->ChampRaisonSociale();
    // The loop goes once around the focus chain from the name field and keeps only widgets that
    // take Tab focus and are enabled and visible. The read-only data-folder field is still among
    // them.
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible())
            ordre << w->objectName();
        w = w->nextInFocusChain();
    } while (w != mFenetre->ChampRaisonSociale());
    EXPECT_EQ(ordre,
        QStringList({u"ChampRaisonSociale"_s, u"ChampNouveauMdp"_s, u"ChampConfirmationMdp"_s,
            u"BoutonAppliquerMdp"_s, u"ChampRepertoireDonnees"_s, u"BoutonChoisirDonnees"_s,
            u"BoutonDeplacerBase"_s, u"ChampRepertoireExport"_s, u"BoutonChoisirExport"_s,
            u"ChampRetention"_s, u"CaseIgnorerAccents"_s, u"ChampLibelleCentralisation"_s,
            u"BoutonEnregistrer"_s, u"BoutonFermer"_s}));
}

// The progress of a move, caught after its first megabyte, in light and dark mode; "Annuler" then stops the move
// before the rename and leaves everything as it was. The pointer is the wait cursor however long the copy has run:
// it is read past the half second after which a window's wait shows a cursor of its own.
TEST_F(WndParametresTest, ProgressionDuDeplacement)
{
    // A blob of 3,000,000 bytes makes the database file about 3 MB, so the copy reports progress
    // in whole megabytes.
    Environnement::Base->Executer("CREATE TABLE lest (b BLOB)");
    Environnement::Base->Executer("INSERT INTO lest VALUES (zeroblob(3000000))");
    const QString source = Source();
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        Choisir(mAutre.Chemin());
        std::atomic<bool> libere = false;
        // The probe holds the copy step on the move's worker until libere is set, keeping the
        // progress dialog on screen with some progress shown.
        DeplacementBase::RemplacerSonde([&libere](DeplacementBase::Etape e) {
            while (e == DeplacementBase::Etape::Copie && !libere)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        });
        QString vue;
        bool curseurAttente = false;
        bool fenetreBloquee = false;
        QTimer pilote;
        pilote.setInterval(20);
        QElapsedTimer depuisLeClic;
        // The timer checks the active modal widget every 20 ms and acts only on the move's
        // progress dialog once its value is above 0 and 700 ms have passed since the click.
        QObject::connect(&pilote, &QTimer::timeout, [&] {
            auto *progression = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!progression || progression->objectName() != u"ProgressionDeplacement"_s
                || progression->value() <= 0 || depuisLeClic.elapsed() < 700)
                return;
            pilote.stop();
            vue = progression->labelText();
            curseurAttente
                = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            fenetreBloquee = progression->windowModality() == Qt::ApplicationModal;
            TestSupport::Capturer(progression, sombre ? u"deplacement-sombre"_s : u"deplacement-clair"_s);
            // It clicks the dialog's push button, which cancels, then sets libere so the held copy
            // can go on and see the cancellation.
            progression->findChild<QPushButton *>()->click();
            libere = true;
        });
        pilote.start();
        mEnv.Dialogues().RepondreDemande(Bouton::Action);
        depuisLeClic.start();
        mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
        // The label is read at 1 MB of 3, written with a decimal comma. The wait cursor was set,
        // the dialog was application modal, and afterwards the cursor is restored.
        EXPECT_EQ(vue, u"Copie de la base de données : 1,0 Mo sur 3,0 Mo"_s);
        EXPECT_TRUE(curseurAttente);
        EXPECT_TRUE(fenetreBloquee);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(mFenetre->MessagePied()->text(), u"Déplacement annulé : rien n'a été copié ni supprimé."_s);
        // A cancelled move leaves the target folder empty, hidden files included, with the source
        // in place and the button still enabled.
        EXPECT_TRUE(QDir(mAutre.Chemin()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QFile::exists(source));
        EXPECT_TRUE(mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
        DeplacementBase::RemplacerSonde(nullptr);
    }
}

// Once copied, the copy is read back and checked, which tells nothing until it is done: the bar shows its busy
// display meanwhile, and the move ends as usual.
TEST_F(WndParametresTest, LaVerificationDuDeplacementMontreUneBarreOccupee)
{
    const QString source = Source();
    Ouvrir();
    Choisir(mAutre.Chemin());
    std::atomic<bool> libere = false;
    // Held until the dialog has been seen (a minute at most, should it never show).
    DeplacementBase::RemplacerSonde([&libere](DeplacementBase::Etape e) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (
            e == DeplacementBase::Etape::Verification && !libere && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    bool occupee = false;
    QString texte;
    QTimer pilote;
    pilote.setInterval(20);
    QObject::connect(&pilote, &QTimer::timeout, [&] {
        auto *progression = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // It acts only once the label starts with "Copie terminée", that is, when the copy is over
        // and the check is under way.
        if (!progression || progression->objectName() != u"ProgressionDeplacement"_s
            || !progression->labelText().startsWith(u"Copie terminée"_s))
            return;
        pilote.stop();
        // A range of 0 to 0 is how a QProgressDialog shows a busy bar with no measured progress.
        occupee = progression->minimum() == 0 && progression->maximum() == 0;
        texte = progression->labelText();
        libere = true;
    });
    pilote.start();
    mEnv.Dialogues().RepondreDemande(Bouton::Action);  // move
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler); // restart later
    mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
    // The probe is removed once the click returns. The move then ends as usual: source gone, copy
    // in the new folder.
    DeplacementBase::RemplacerSonde(nullptr);
    EXPECT_TRUE(occupee);
    EXPECT_TRUE(texte.endsWith(u" : vérification en cours…"_s)) << texte.toStdString();
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_TRUE(QFile::exists(mAutre.Fichier(u"quillmare.sqlite"_s)));
}

TEST_F(WndParametresTest, UnMotDePasseSaisiEstAppliqueOuRefuseEnToutesLettres)
{
    // The footer's full refusal when settings are saved while a typed password has not been
    // applied.
    const QString refus
        = u"Rien n'a été enregistré : le mot de passe saisi n'a pas été appliqué. Appuyez sur "
          u"« Appliquer le mot de passe » (ou sur Entrée dans l'un des deux champs), ou videz "
          u"les deux champs, puis enregistrez de nouveau."_s;
    const struct
    {
        const char *Nom;
        QString Nouveau;
        QString Confirmation;
        const char *Champ; // the field that has the focus when the key is pressed; nullptr: "Enregistrer"
        const TestSupport::Touche *Touche;
        bool Defini;       // a password is stored afterwards
        QString ErreurMdp; // the password line afterwards
        QString Pied;      // the footer afterwards
    } cas[] = {
        {"Entrée dans le nouveau", u"Secret-2024"_s, u"Secret-2024"_s, "ChampNouveauMdp",
            &TestSupport::Retour, true, u"Mot de passe enregistré."_s, QString()},
        {"Entrée dans la confirmation", u"Secret-2024"_s, u"Secret-2024"_s, "ChampConfirmationMdp",
            &TestSupport::Retour, true, u"Mot de passe enregistré."_s, QString()},
        {"Entrée du pavé", u"Secret-2024"_s, u"Secret-2024"_s, "ChampConfirmationMdp",
            &TestSupport::EntreePave, true, u"Mot de passe enregistré."_s, QString()},
        {"Entrée, saisies différentes", u"Secret-2024"_s, u"Secret-2025"_s, "ChampConfirmationMdp",
            &TestSupport::Retour, false, u"Les deux saisies ne correspondent pas."_s, QString()},
        {"Entrée, confirmation seule", QString(), u"Secret-2024"_s, "ChampConfirmationMdp",
            &TestSupport::Retour, false, MotDePasse::ValiderNouveauMotDePasse(QString()), QString()},
        {"Entrée, champs vides", QString(), QString(), "ChampNouveauMdp", &TestSupport::Retour, false,
            QString(), u"Paramètres enregistrés."_s},
        {"Enregistrer, mot de passe non appliqué", u"Secret-2024"_s, u"Secret-2024"_s, nullptr, nullptr,
            false, QString(), refus},
        {"Enregistrer, confirmation seule", QString(), u"x"_s, nullptr, nullptr, false, QString(), refus},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        Ouvrir();
        // Each case stores a different company name, so whether the settings were saved shows in
        // the row.
        const QString cabinet = u"Cabinet "_s + QString::fromUtf8(c.Nom);
        mFenetre->ChampRaisonSociale()->setText(cabinet);
        mFenetre->ChampNouveauMdp()->setText(c.Nouveau);
        mFenetre->ChampConfirmationMdp()->setText(c.Confirmation);
        if (c.Champ) {
            ASSERT_TRUE(
                TestSupport::DonnerFocus(mFenetre->findChild<QLineEdit *>(QString::fromLatin1(c.Champ))));
            TestSupport::Taper(*c.Touche);
        } else {
            mFenetre->BoutonEnregistrer()->click();
        }
        EXPECT_TRUE(mFenetre->isVisible());
        EXPECT_EQ(Stocke()->MotDePasseDefini(), c.Defini);
        EXPECT_EQ(mFenetre->EtatMotDePasse()->text(),
            c.Defini ? u"Un mot de passe est défini."_s
                     : u"Aucun mot de passe : ces paramètres sont libres d'accès."_s);
        EXPECT_EQ(mFenetre->ErreurMdp()->text(), c.ErreurMdp);
        EXPECT_EQ(mFenetre->MessagePied()->text(), c.Pied);
        // "Paramètres enregistrés." never stands beside a typed, unapplied password.
        if (c.Pied == refus) {
            TestSupport::Capturer(mFenetre.get(), u"parametres-mot-de-passe-non-applique"_s);
            EXPECT_EQ(Couleur(mFenetre->MessagePied()), Theme::CouleurErreur());
            // On the refusal the fields keep what was typed, the focus moves to the new password
            // field, and the company name is not stored.
            EXPECT_EQ(mFenetre->ChampConfirmationMdp()->text(), c.Confirmation);
            EXPECT_EQ(mFenetre->focusWidget(), mFenetre->ChampNouveauMdp());
            EXPECT_NE(Stocke()->RaisonSociale, cabinet);
        }
        // The window is dropped and any password removed, so each case starts without a password
        // and from a fresh load.
        mFenetre.reset();
        ASSERT_TRUE(ParametreRepository(Environnement::Base).SupprimerMotDePasse());
    }
}

TEST_F(WndParametresTest, LaLigneDuMotDePasseSEffaceQuandUnChampChangeOuQueLEnregistrementReussit)
{
    // The test runs twice, retyping in the new field and then in the confirmation, after a
    // mismatch has emptied both.
    for (const char *nom : {"ChampNouveauMdp", "ChampConfirmationMdp"}) {
        SCOPED_TRACE(nom);
        Ouvrir();
        auto *nouveau = mFenetre->ChampNouveauMdp();
        auto *confirmation = mFenetre->ChampConfirmationMdp();
        auto *champ = mFenetre->findChild<QLineEdit *>(QString::fromLatin1(nom));
        ASSERT_TRUE(TestSupport::DonnerFocus(nouveau));
        QTest::keyClicks(nouveau, u"Secret-2024"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(confirmation));
        QTest::keyClicks(confirmation, u"Secret-2025"_s);
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Les deux saisies ne correspondent pas."_s);
        EXPECT_EQ(QApplication::focusWidget(), nouveau);

        // One character typed again in either field: the refusal no longer applies.
        ASSERT_TRUE(TestSupport::DonnerFocus(champ));
        QTest::keyClicks(champ, u"S"_s);
        // One character typed in either field clears the refusal, and the focus stays where the
        // character was typed.
        EXPECT_TRUE(mFenetre->ErreurMdp()->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), champ);

        // Return applies what was typed, which is refused in turn; the fields are emptied.
        TestSupport::Taper(TestSupport::Retour);
        // After retyping the new field, it holds "S" and its check fails first. After retyping the
        // confirmation, the new field is still empty, so the empty password's message is shown.
        const QString refus = MotDePasse::ValiderNouveauMotDePasse(champ == nouveau ? u"S"_s : QString());
        EXPECT_EQ(mFenetre->ErreurMdp()->text(), refus);
        EXPECT_EQ(QApplication::focusWidget(), nouveau);
        EXPECT_TRUE(mFenetre->MessagePied()->text().isEmpty());

        // With both fields empty Return saves the settings: the refusal does not stay beside the success.
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_TRUE(mFenetre->isVisible());
        EXPECT_EQ(mFenetre->MessagePied()->text(), u"Paramètres enregistrés."_s);
        EXPECT_TRUE(mFenetre->ErreurMdp()->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), nouveau);
        EXPECT_FALSE(Stocke()->MotDePasseDefini());
    }

    // The notice of a password just applied goes too once the other settings are saved; the state line stays.
    ASSERT_TRUE(TestSupport::DonnerFocus(mFenetre->ChampNouveauMdp()));
    QTest::keyClicks(mFenetre->ChampNouveauMdp(), u"Secret-2024"_s);
    // keyClicks sends the keys straight to the confirmation field, so the focus stays in the new
    // field while both are filled.
    QTest::keyClicks(mFenetre->ChampConfirmationMdp(), u"Secret-2024"_s);
    TestSupport::Taper(TestSupport::Retour);
    EXPECT_EQ(mFenetre->ErreurMdp()->text(), u"Mot de passe enregistré."_s);
    EXPECT_EQ(QApplication::focusWidget(), mFenetre->ChampNouveauMdp());
    // The password was applied and the fields emptied, so a second Return saves the settings and
    // clears the notice. The state line keeps saying that a password is defined.
    TestSupport::Taper(TestSupport::Retour);
    EXPECT_TRUE(mFenetre->ErreurMdp()->text().isEmpty());
    EXPECT_EQ(mFenetre->EtatMotDePasse()->text(), u"Un mot de passe est défini."_s);
    EXPECT_TRUE(Stocke()->MotDePasseDefini());
}

TEST_F(WndParametresTest, LeSuccesDeLEnregistrementSEffaceQuandUnChampChangeEnsuite)
{
    const struct
    {
        const char *Nom;
        // Each case changes one input in its own way after a save. Every such change must clear
        // the success line.
        std::function<void(WndParametres &)> Changer;
    } cas[] = {
        {"raison sociale", [](WndParametres &f) { QTest::keyClicks(f.ChampRaisonSociale(), u"x"_s); }},
        {"conservation", [](WndParametres &f) { QTest::keyClicks(f.ChampRetention(), u"0"_s); }},
        {"libellé de centralisation",
            [](WndParametres &f) { QTest::keyClicks(f.ChampLibelleCentralisation(), u"x"_s); }},
        {"répertoire d'export", [](WndParametres &f) { f.ChampRepertoireExport()->setText(u"/tmp"_s); }},
        {"accents", [](WndParametres &f) { f.CaseIgnorerAccents()->click(); }},
        {"mot de passe", [](WndParametres &f) { QTest::keyClicks(f.ChampNouveauMdp(), u"S"_s); }},
        {"répertoire des données", [this](WndParametres &) { Choisir(mAutre.Chemin()); }},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        Ouvrir();
        mFenetre->ChampRaisonSociale()->setText(u"Cabinet Dupré"_s);
        mFenetre->BoutonEnregistrer()->click();
        // The success line is checked before each change, so an empty footer afterwards can only
        // come from the change.
        ASSERT_EQ(mFenetre->MessagePied()->text(), u"Paramètres enregistrés."_s);
        c.Changer(*mFenetre);
        EXPECT_TRUE(mFenetre->MessagePied()->text().isEmpty())
            << mFenetre->MessagePied()->text().toStdString();
    }

    // Any other line stays: a refusal still speaks of what is in the fields.
    Ouvrir();
    mFenetre->ChampRaisonSociale()->setText(u"   "_s);
    mFenetre->BoutonEnregistrer()->click();
    // Typing in another field does not clear a refusal, which still describes the fields'
    // contents.
    QTest::keyClicks(mFenetre->ChampRetention(), u"1"_s);
    EXPECT_EQ(mFenetre->MessagePied()->text(), u"La raison sociale du cabinet est obligatoire."_s);
}

TEST_F(WndParametresTest, LesChoixDeDossierPartentDuDossierAfficheSinonDesDocuments)
{
    TestSupport::DossierTemporaire documents;
    // While documentsFixes lives, the documents folder the window falls back to is this temporary
    // one.
    const TestSupport::DocumentsFixes documentsFixes(documents.Chemin());
    Ouvrir();
    mFenetre->ChampRepertoireExport()->setText(mAutre.Chemin());
    mEnv.Dialogues().RepondreFichier(QString());
    mFenetre->BoutonChoisirExport()->click();
    // A folder that exists in the export field is where the choice starts. An empty or missing one
    // falls back to the documents folder.
    EXPECT_EQ(mEnv.Dialogues().Dernier().DossierInitial, mAutre.Chemin());
    for (const QString &absent : {QString(), QString(mAutre.Chemin() + u"/absent"_s)}) {
        mFenetre->ChampRepertoireExport()->setText(absent);
        mEnv.Dialogues().RepondreFichier(QString());
        mFenetre->BoutonChoisirExport()->click();
        EXPECT_EQ(mEnv.Dialogues().Dernier().DossierInitial, documents.Chemin());
    }
    // The data directory's choice starts at the directory in use, then at the folder last chosen.
    Choisir(QString());
    EXPECT_EQ(mEnv.Dialogues().Dernier().DossierInitial, QDir::cleanPath(Environnement::RepertoireDonnees));
    Choisir(mAutre.Chemin());
    Choisir(QString());
    EXPECT_EQ(mEnv.Dialogues().Dernier().DossierInitial, mAutre.Chemin());
}

TEST_F(WndParametresTest, LesCheminsCitesSontMontresSousLeurFormeAffichable)
{
    // A folder whose name holds a line separator and a right-to-left override.
    const QString dossier = mAutre.Chemin() + u"/Données\u2028\u202Efdp.exe"_s;
    ASSERT_TRUE(QDir().mkpath(dossier));
    Ouvrir();
    Choisir(dossier);
    // The move is cancelled; only the question's explanation is read. The path appears there with
    // both control characters turned into spaces.
    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Annuler);
    mFenetre->findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
    const auto question = mEnv.Dialogues().Dernier();
    EXPECT_TRUE(question.Explication.contains(u"/Données  fdp.exe/quillmare.sqlite"_s))
        << question.Explication.toStdString();
    EXPECT_FALSE(question.Explication.contains(QChar(0x2028)));
    EXPECT_FALSE(question.Explication.contains(QChar(0x202E)));

    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Annuler);
    mFenetre->BoutonEnregistrer()->click();
    // The restart offer shows the same displayable path. The ini still stores the real path as it
    // is.
    const auto relance = mEnv.Dialogues().Dernier();
    EXPECT_EQ(relance.Dialogue.Message, u"Le répertoire des données a changé."_s);
    EXPECT_TRUE(relance.Explication.startsWith(mAutre.Chemin() + u"/Données  fdp.exe\n\n"_s))
        << relance.Explication.toStdString();
    EXPECT_EQ(Ini(), dossier);
}

TEST_F(WndParametresTest, LesCasesACocherRestentVisiblesDansLesDeuxModes)
{
    // The edge must stand out from the window in both palettes, ticked or not, enabled or not.
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        // Unticked and enabled, ticked and enabled, ticked and disabled.
        for (const bool cochee : {false, true}) {
            mFenetre->CaseIgnorerAccents()->setChecked(cochee);
            SCOPED_TRACE(std::string(sombre ? "sombre" : "clair") + (cochee ? " cochée" : " vide"));
            // A contrast ratio of at least 3.0 is required between the box edge and the window,
            // for each state and palette.
            EXPECT_GE(TestSupport::ContrasteBordCase(mFenetre.get(), mFenetre->CaseIgnorerAccents()), 3.0);
            TestSupport::Capturer(
                mFenetre.get(), u"parametres-cases"_s + (cochee ? u"-cochee"_s : u"-vide"_s) + suffixe);
        }
        // The second box is disabled: checked first as the window ticks it, then after unticking
        // it by hand.
        EXPECT_GE(TestSupport::ContrasteBordCase(mFenetre.get(), mFenetre->CaseIgnorerNuls()), 3.0);
        mFenetre->CaseIgnorerNuls()->setChecked(false);
        EXPECT_GE(TestSupport::ContrasteBordCase(mFenetre.get(), mFenetre->CaseIgnorerNuls()), 3.0);
        // The window is dropped before the next mode is set, so the dark pass builds a fresh one.
        mFenetre.reset();
    }
}

// The close box used during a save's wait (another workstation holds the database): after a failure the window
// stays open, says why and keeps the name typed, and the failure is logged; after a success the window closes.
TEST_F(WndParametresTest, UneFermetureDemandeePendantLEnregistrementAttendSonIssue)
{
    // Two passes: a writer lock kept until after the click, so the save fails; then a lock
    // released from the window's loop, so the save succeeds.
    for (const bool relache : {false, true}) {
        SCOPED_TRACE(relache);
        Ouvrir();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mFenetre.get()));
        const QString avant = Stocke()->RaisonSociale;
        const QString saisi = relache ? u"Cabinet Lemoine"_s : u"Cabinet Dupré et associés"_s;
        mFenetre->ChampRaisonSociale()->setText(saisi);
        TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
        // A writer's lock that the save waits for, let go from the window's loop for the save that succeeds.
        if (relache)
            ailleurs.Tenir();
        else
            ailleurs.Base().Executer("BEGIN IMMEDIATE");
        bool pendantLAttente = false;
        // The first turn of the event loop is the save's wait: the click returns only once the save is over.
        QTimer::singleShot(0, mFenetre.get(), [this, &pendantLAttente] {
            // The close request is made while the save's wait is running, which pendantLAttente
            // confirms.
            pendantLAttente = AttenteFenetre::AttenteEnCours();
            mFenetre->close();
        });
        std::unique_ptr<TestSupport::RelacheSurLaBoucle> relacheur;
        if (relache)
            relacheur = std::make_unique<TestSupport::RelacheSurLaBoucle>(ailleurs);
        mFenetre->BoutonEnregistrer()->click();
        // The lock is released only after the click has returned with its failure.
        if (!relache)
            ailleurs.Base().Executer("COMMIT");
        EXPECT_TRUE(pendantLAttente);
        // Events are processed once more so that a close deferred until the save's outcome takes
        // effect.
        QCoreApplication::processEvents();
        if (relache) {
            EXPECT_FALSE(mFenetre->isVisible());
            EXPECT_EQ(Stocke()->RaisonSociale, saisi);
            continue;
        }
        // After the failure the window is still open. The footer says the database is busy, the
        // typed name is kept, the row is unchanged, and one log line records it.
        EXPECT_TRUE(mFenetre->isVisible());
        EXPECT_TRUE(mFenetre->MessagePied()->text().contains(u"occupée par un autre poste"_s))
            << mFenetre->MessagePied()->text().toStdString();
        EXPECT_EQ(Couleur(mFenetre->MessagePied()), Theme::CouleurErreur());
        EXPECT_EQ(mFenetre->ChampRaisonSociale()->text(), saisi);
        EXPECT_EQ(Stocke()->RaisonSociale, avant);
        EXPECT_EQ(mEnv.LignesJournal().filter(u"occupée par un autre poste"_s).size(), 1);
        mFenetre->close();
    }
}

// A read that failed (another workstation held the database past the busy wait) says why in the footer until it
// is read again by itself; once read, the failure's text goes, and the log holds the failure and its resumption.
TEST_F(WndParametresTest, LeTexteDUnEchecDeLectureSEnVaUneFoisLue)
{
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    // The lock is held before opening, so the first read waits past its busy wait and fails on its
    // worker.
    ailleurs.Tenir();
    Ouvrir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mFenetre.get()));
    // Driven by the read's own outcome: the failure is shown once its worker has given up.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // The failure message ends by promising another read in a few seconds. The test waits
            // for it for up to 30 seconds.
            return mFenetre->MessagePied()->text().endsWith(u"Nouvelle lecture dans quelques secondes…"_s);
        },
        30000));
    ailleurs.Relacher();
    // Once the lock is released the window reads again on its own. Editable fields show the read
    // succeeded, and the footer is then empty.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !mFenetre->ChampRaisonSociale()->isReadOnly(); }, 30000));
    EXPECT_TRUE(mFenetre->MessagePied()->text().isEmpty()) << mFenetre->MessagePied()->text().toStdString();
    // The log's lines are written off the window's thread.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return !mEnv.LignesJournal().filter(u"Lecture de la base de données reprise."_s).isEmpty();
    }));
    const QStringList lignes = mEnv.LignesJournal();
    // The log holds exactly one failure line and one resumption line.
    EXPECT_EQ(lignes.filter(u"occupée par un autre poste"_s).size(), 1) << lignes.join(u'\n').toStdString();
    EXPECT_EQ(lignes.filter(u"Lecture de la base de données reprise."_s).size(), 1);
}

// The processing page alone: filled from a row, checked, then copied back into another row; a refused retention
// leaves the row as it was and names the field at fault.
TEST_F(WndParametresTest, LaPageDeTraitementSeulePrendEtRendLaLigne)
{
    // The page is used without the window. The ignore-zeros box shows ticked even though lu never
    // set it.
    PageTraitement page;
    page.show();
    Parametre lu;
    lu.RepertoireExport = u"/srv/exports"_s;
    lu.RetentionEcrituresMois = 24;
    lu.IgnorerAccents = false;
    lu.LibelleCentralisation = u"Centralisation"_s;
    page.Charger(lu);
    EXPECT_EQ(page.ChampRetention()->text(), u"24"_s);
    EXPECT_TRUE(page.CaseIgnorerNuls()->isChecked());

    page.ChampRetention()->setText(u" 36 "_s);
    page.CaseIgnorerAccents()->setChecked(true);
    // An empty text from Verifier means the page's fields are acceptable.
    EXPECT_TRUE(page.Verifier().isEmpty());
    Parametre ecrit;
    // Appliquer writes the page's fields into a fresh row. The export folder and label loaded
    // earlier come back unchanged; the retention is trimmed to 36.
    page.Appliquer(ecrit);
    EXPECT_EQ(ecrit.RepertoireExport, u"/srv/exports"_s);
    EXPECT_EQ(ecrit.RetentionEcrituresMois, 36);
    EXPECT_TRUE(ecrit.IgnorerAccents);
    EXPECT_EQ(ecrit.LibelleCentralisation, u"Centralisation"_s);

    page.ChampRetention()->setText(u"601"_s);
    EXPECT_EQ(page.Verifier(),
        u"Le délai de conservation doit être un nombre entier de mois. Indiquez 0 pour conserver sans limite."_s);
    // A retention of 601 is refused, and Verifier moves the focus to the field at fault.
    EXPECT_EQ(page.focusWidget(), page.ChampRetention());
}

// The password page alone: without a row it stores nothing; with one, a password applied is stored in the database
// and handed to the window (a hash that verifies it), and its removal hands empty texts.
TEST_F(WndParametresTest, LaPageDuMotDePasseSeuleStockeEtPrevientLaFenetre)
{
    PageMotDePasse page;
    QStringList changements;
    // Each MotDePasseChange is recorded as hash and salt joined by "/"; the removal is recorded as
    // a bare "/".
    QObject::connect(&page, &PageMotDePasse::MotDePasseChange, &page,
        [&](const QString &hash, const QString &sel) { changements << hash + u"/"_s + sel; });
    page.ChampNouveauMdp()->setText(u"Secret-2024"_s);
    page.ChampConfirmationMdp()->setText(u"Secret-2024"_s);
    // With no row given to Charger, applying is refused with its own message and nothing is
    // stored.
    page.BoutonAppliquerMdp()->click();
    EXPECT_EQ(page.ErreurMdp()->text(),
        u"Le paramétrage n'a pas pu être lu : le mot de passe n'a pas été modifié."_s);
    EXPECT_FALSE(Stocke()->MotDePasseDefini());

    const Parametre lu = *Stocke();
    page.Charger(&lu);
    EXPECT_EQ(page.EtatMotDePasse()->text(), u"Aucun mot de passe : ces paramètres sont libres d'accès."_s);
    EXPECT_FALSE(page.BoutonSupprimerMdp()->isEnabled());
    page.ChampNouveauMdp()->setText(u"Secret-2024"_s);
    page.ChampConfirmationMdp()->setText(u"Secret-2024"_s);
    // MotDePasseSaisi is true while both fields hold text and false once the password has been
    // applied and the fields emptied.
    EXPECT_TRUE(page.MotDePasseSaisi());
    page.BoutonAppliquerMdp()->click();
    ASSERT_EQ(changements.size(), 1);
    const std::optional<Parametre> stocke = Stocke();
    EXPECT_EQ(changements.first(), stocke->MotDePasseHash + u"/"_s + stocke->MotDePasseSel);
    EXPECT_TRUE(
        MotDePasse::VerifierMotDePasse(u"Secret-2024"_s, stocke->MotDePasseHash, stocke->MotDePasseSel));
    EXPECT_FALSE(page.MotDePasseSaisi());
    EXPECT_TRUE(page.BoutonSupprimerMdp()->isEnabled());

    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    page.BoutonSupprimerMdp()->click();
    // The removal emits empty hash and salt, and the stored row no longer has a password.
    EXPECT_EQ(changements.last(), u"/"_s);
    EXPECT_FALSE(Stocke()->MotDePasseDefini());
}

// The data folder page alone: it shows the folder in use, names the one chosen for a save, and hands the window
// its footer's text when the restart is put off.
TEST_F(WndParametresTest, LaPageDesDonneesSeuleNommeLeDossierChoisi)
{
    GroupeDonnees page;
    page.show();
    // Montrer fills the page from the folder in use. Until a choice is made, the chosen path
    // equals the initial one, in native separators.
    page.Montrer();
    EXPECT_EQ(page.CheminInitial(), QDir::toNativeSeparators(Environnement::RepertoireDonnees));
    EXPECT_EQ(page.CheminChoisi(), page.CheminInitial());
    mEnv.Dialogues().RepondreFichier(mAutre.Chemin());
    page.findChild<QPushButton *>(u"BoutonChoisirDonnees"_s)->click();
    EXPECT_EQ(page.CheminChoisi(), QDir::toNativeSeparators(mAutre.Chemin()));
    EXPECT_TRUE(page.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());

    QStringList pied;
    QObject::connect(
        &page, &GroupeDonnees::Pied, &page, [&](const QString &texte, const QColor &) { pied << texte; });
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    // With the restart put off, the page emits Pied with the text it was given and requests no
    // relaunch.
    page.ProposerRelance(page.CheminChoisi(), u"Plus tard."_s);
    EXPECT_EQ(pied, QStringList {u"Plus tard."_s});
    EXPECT_EQ(mRelances, 0);
}
