/*
 * Drives the five-step first-launch wizard through its public buttons and fields, as a user would,
 * and checks what each step shows, refuses, announces and finally stores. The fixture points the
 * global configuration at an ini file in a temporary folder and swaps the relaunch hook for a
 * counter, so no test restarts anything. Its helpers build on one another in a fixed order: Ouvrir
 * builds a window, ChoisirDossier queues the folder dialog's answer and then clicks, ToutRemplir
 * walks from step 0 to the recapitulation, and TerminerDans chains all three before pressing
 * "Terminer". Ini and Stocke read the results back from disk and from the database. The
 * Environnement globals are shared by every test: tests that change RepertoireDonnees or
 * Configuration do so before Ouvrir, and the destructor resets the hook and the configuration.
 */
#include "ui/settings/WndPremierLancement.h"

#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "platform/OutilsDonnees.h"
#include "platform/Relanceur.h"
#include "security/MotDePasse.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/ParametreRepository.h"
#include "support/BaseTenueAilleurs.h"
#include "support/EnvironnementFenetres.h"
#include "support/RelacheSurLaBoucle.h"
#include "support/Remplacements.h"
#include "support/TempsProcesseur.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;

namespace {

// Reads the label's text colour from its palette, so a test can compare it with the Theme's
// success, warning, error or accent colour.
QColor Couleur(QLabel *libelle)
{
    return libelle->palette().color(QPalette::WindowText);
}

// Each test gets a fresh fixture with its own temporary ini folder, a second empty folder that can
// serve as another data folder, and a counter of relaunch requests.
class WndPremierLancementTest : public ::testing::Test
{
protected:
    // The configuration is replaced before any window exists, so whatever the wizard writes into
    // the CHEMINS section lands in the temporary ini file. The relaunch hook only counts its calls
    // and reports success, so a folder change can be checked through mRelances without restarting
    // the process.
    WndPremierLancementTest()
    {
        mIni = mDossierIni.Fichier(u"quillmare.ini"_s);
        Environnement::Configuration = std::make_shared<IniFile>(mIni);
        Relanceur::Remplacer([this](QString &) {
            ++mRelances;
            return true;
        });
    }
    // The hook and the configuration are reset in the body. The members are destroyed afterwards
    // in reverse order, so mFenetre goes first and the temporary folders go last, once the window
    // no longer exists.
    ~WndPremierLancementTest() override
    {
        Relanceur::Remplacer(nullptr);
        Environnement::Configuration.reset();
    }

    // Replacing mFenetre deletes any earlier window. The new window reads
    // Environnement::RepertoireDonnees when it is shown, so changes to that global must come
    // before this call.
    void Ouvrir()
    {
        mFenetre = std::make_unique<WndPremierLancement>();
        mFenetre->show();
    }

    // On the last step (index 4) the same button reads "Terminer" and runs the final store.
    void Suivant() { mFenetre->BoutonSuivant()->click(); }

    // The folder dialog answers chemin (empty: cancelled) when the user clicks the choice button.
    void ChoisirDossier(const QString &chemin)
    {
        // The fake dialog answers with whatever is queued, so the answer has to be queued before
        // the click. An empty path stands for a cancelled choice.
        mEnv.Dialogues().RepondreFichier(chemin);
        mFenetre->BoutonChoisirChemin()->click();
    }

    // A new wizard taken to "Terminer" with every step valid and the data folder chemin.
    void TerminerDans(const QString &chemin)
    {
        // Step 0 takes chemin. ToutRemplir reaches the recapitulation, and the last Suivant
        // presses "Terminer".
        Ouvrir();
        ChoisirDossier(chemin);
        ToutRemplir();
        Suivant();
    }

    // Fills every step with valid values and goes to the recapitulation.
    void ToutRemplir(const QString &mdp = QString())
    {
        // Expects the wizard on step 0 with an acceptable folder. With mdp left empty, both
        // password fields stay empty, which step 1 accepts. The company name's spaces and the
        // lowercase " bp " are there on purpose: the stored record is trimmed and the code comes
        // back as "BP". The two account fields keep their defaults, 471000 and 512000.
        Suivant();
        mFenetre->ChampMdp()->setText(mdp);
        mFenetre->ChampConfirmation()->setText(mdp);
        Suivant();
        mFenetre->ChampRaisonSociale()->setText(u" Boulangerie Martin "_s);
        Suivant();
        mFenetre->ChampNomJournal()->setText(u"Banque Populaire"_s);
        mFenetre->ChampCodeJournal()->setText(u" bp "_s);
        Suivant();
        // In gtest, a failed fatal assertion inside a void helper ends only the helper, so the
        // calling test keeps running.
        ASSERT_EQ(mFenetre->PanneauEtapes()->currentIndex(), 4);
    }

    // Opens its own IniFile on the path instead of going through Environnement::Configuration, so
    // it sees what the wizard wrote to disk.
    QString Ini()
    {
        IniFile ini(mIni);
        return ini.Lire(u"CHEMINS"_s, u"DONNEES"_s);
    }

    // Loads the settings record from whatever database Environnement::Base points at when it is
    // called.
    Parametre Stocke() { return *ParametreRepository(Environnement::Base).Charger(); }

    // Supplies the fake Dialogues with queued answers and recorded displays, the test database,
    // and the captured journal lines.
    TestSupport::EnvironnementFenetres mEnv;
    TestSupport::DossierTemporaire mDossierIni;
    // A second temporary folder, empty, chosen as the new data folder in the tests that move the
    // database.
    TestSupport::DossierTemporaire mAutre;
    QString mIni;
    // Counts calls to the replaced relaunch hook; it stays at 0 unless a folder change goes
    // through.
    int mRelances = 0;
    std::unique_ptr<WndPremierLancement> mFenetre;
};

} // namespace

// The first window is never shown, and its state differs from a shown one: its title is shorter
// and the account fields are empty. The shown window has the longer title and the default
// accounts, so part of the setup runs on show.
TEST_F(WndPremierLancementTest, AvantEtApresOuverture)
{
    WndPremierLancement neuve;
    EXPECT_EQ(neuve.PanneauEtapes()->currentIndex(), 0);
    EXPECT_EQ(neuve.PanneauEtapes()->count(), 5);
    EXPECT_FALSE(neuve.Termine());
    EXPECT_TRUE(neuve.ChampCompteAttente()->text().isEmpty());
    EXPECT_TRUE(neuve.Recapitulatif()->text().isEmpty());
    EXPECT_EQ(neuve.BoutonPlusTard()->text(), u"Configurer plus tard"_s);
    EXPECT_EQ(neuve.windowTitle(), u"Bienvenue"_s);
    // Equal minimum and maximum sizes mean the window cannot be resized: it stays fixed at 760 by
    // 560.
    EXPECT_EQ(neuve.minimumSize(), QSize(760, 560));
    EXPECT_EQ(neuve.maximumSize(), QSize(760, 560));
    EXPECT_TRUE(neuve.ChampChemin()->isReadOnly());
    EXPECT_EQ(neuve.ChampMdp()->echoMode(), QLineEdit::Password);

    Ouvrir();
    EXPECT_EQ(mFenetre->windowTitle(), u"Bienvenue dans Quillmare"_s);
    EXPECT_EQ(mFenetre->ChampChemin()->text(), Environnement::RepertoireDonnees);
    // Opening runs the writability check on the starting folder right away. The check at the end
    // of the test shows that the check leaves no probe file behind.
    EXPECT_EQ(mFenetre->Diagnostic()->text(), u"Répertoire accessible en écriture."_s);
    EXPECT_EQ(Couleur(mFenetre->Diagnostic()), Theme::CouleurSucces());
    EXPECT_EQ(mFenetre->Compteur()->text(), u"Étape 1 sur 5"_s);
    EXPECT_EQ(mFenetre->TitreEcran()->text(), u"Où ranger les données ?"_s);
    EXPECT_FALSE(mFenetre->BoutonPrecedent()->isEnabled());
    EXPECT_EQ(mFenetre->BoutonSuivant()->text(), u"Suivant"_s);
    EXPECT_EQ(mFenetre->ChampCompteAttente()->text(), u"471000"_s);
    EXPECT_EQ(mFenetre->ChampCompteBanque()->text(), u"512000"_s);
    // The help text is made of paragraphs separated by blank lines. There must be exactly three,
    // and the middle one opens with the eight-character rule.
    const QStringList aide = mFenetre->AideMdp()->text().split(u"\n\n"_s);
    ASSERT_EQ(aide.size(), 3);
    EXPECT_TRUE(aide[1].startsWith(u"8 caractères minimum si vous en définissez un."_s));
    EXPECT_FALSE(QFile::exists(QDir(Environnement::RepertoireDonnees).filePath(OutilsDonnees::NomTemoin())));
}

// With no starting folder, the field and the diagnostic say so, and Suivant stays on step 0 with
// an error message.
TEST_F(WndPremierLancementTest, SansRepertoireDeDepart)
{
    Environnement::RepertoireDonnees.clear();
    Ouvrir();
    EXPECT_TRUE(mFenetre->ChampChemin()->text().isEmpty());
    EXPECT_EQ(mFenetre->Diagnostic()->text(), u"Aucun répertoire choisi."_s);
    Suivant();
    EXPECT_EQ(mFenetre->MessageErreur()->text(), u"Choisissez un répertoire pour les données."_s);
    EXPECT_EQ(mFenetre->PanneauEtapes()->currentIndex(), 0);
}

// Going back and forth keeps every entry. The reminder on step 3 and the recapitulation are
// rebuilt from the current fields each time.
TEST_F(WndPremierLancementTest, NavigationEtRappels)
{
    Ouvrir();
    ToutRemplir();
    EXPECT_EQ(mFenetre->BoutonSuivant()->text(), u"Terminer"_s);
    EXPECT_EQ(mFenetre->Compteur()->text(), u"Étape 5 sur 5"_s);
    EXPECT_EQ(mFenetre->TitreEcran()->text(), u"Tout est prêt"_s);

    // Back to step 2, rename, forward: the reminder and the recapitulation follow.
    mFenetre->BoutonPrecedent()->click();
    EXPECT_EQ(mFenetre->BoutonSuivant()->text(), u"Suivant"_s);
    EXPECT_EQ(mFenetre->RappelDossier()->text(), u"Dossier : Boulangerie Martin"_s);
    EXPECT_EQ(Couleur(mFenetre->RappelDossier()), Theme::CouleurAccent());
    mFenetre->BoutonPrecedent()->click();
    mFenetre->ChampRaisonSociale()->setText(u"Pâtisserie Martin"_s);
    mFenetre->ChampCompteAttente()->setText(u"471100"_s);
    Suivant();
    EXPECT_EQ(mFenetre->RappelDossier()->text(), u"Dossier : Pâtisserie Martin"_s);
    // The field keeps the code exactly as typed, spaces and lowercase included. Only the
    // recapitulation and the stored record show it trimmed and uppercased.
    EXPECT_EQ(mFenetre->ChampCodeJournal()->text(), u" bp "_s);
    Suivant();
    // Each label is padded to the same column. The password line reads "aucun" because the
    // password was left empty, and the account shows the 471100 typed on step 2.
    EXPECT_EQ(mFenetre->Recapitulatif()->text(),
        u"Données            : "_s + Environnement::RepertoireDonnees + u"\n"_s
            + u"Mot de passe       : aucun — paramètres libres d'accès\n"
              u"\n"
              u"Dossier            : Pâtisserie Martin\n"
              u"Compte d'attente   : 471100\n"
              u"\n"
              u"Journal            : Banque Populaire\n"
              u"Code journal       : BP\n"
              u"Compte de banque   : 512000\n"_s);

    // A refusal is cleared by a change of step; Escape leads to "configure later".
    for (int i = 0; i < 4; ++i)
        mFenetre->BoutonPrecedent()->click();
    EXPECT_EQ(mFenetre->PanneauEtapes()->currentIndex(), 0);
    // On step 0 the previous button is disabled (see AvantEtApresOuverture), so clicking it does
    // nothing and the index stays at 0.
    mFenetre->BoutonPrecedent()->click();
    EXPECT_EQ(mFenetre->PanneauEtapes()->currentIndex(), 0);
    Suivant();
    mFenetre->ChampMdp()->setText(u"court"_s);
    // Return in the password field acts like Suivant, and "court" is refused for its length. Going
    // back one step then clears the message.
    QTest::keyClick(mFenetre->ChampMdp(), Qt::Key_Return);
    EXPECT_FALSE(mFenetre->MessageErreur()->text().isEmpty());
    mFenetre->BoutonPrecedent()->click();
    EXPECT_TRUE(mFenetre->MessageErreur()->text().isEmpty());
    // Escape asks "Configurer plus tard ?". With Annuler queued as the answer, the wizard stays
    // open and every entry is kept.
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    QTest::keyClick(mFenetre.get(), Qt::Key_Escape);
    EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"Configurer plus tard ?"_s);
    EXPECT_TRUE(mFenetre->isVisible());
    EXPECT_EQ(mFenetre->ChampRaisonSociale()->text(), u"Pâtisserie Martin"_s);
}

// A new step is only painted (its counter, title and help): once the focus has settled in the step, they are said
// to a screen reader through the control that has it.
TEST_F(WndPremierLancementTest, ChaqueEtapeEstDiteParLeControleQuiALeFocus)
{
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    Suivant();
    const QString attendu = u"Étape 2 sur 5 : Protéger les paramètres. "
                            u"Facultatif : laissez les champs vides pour vous en passer."_s;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget *focus = mFenetre->focusWidget();
            return focus && focus->isVisible() && focus->accessibleDescription() == attendu;
        },
        10000))
        << (mFenetre->focusWidget() ? mFenetre->focusWidget()->accessibleDescription().toStdString() : "");
}

// The table is walked with one window. Each case moves back or forward to its step, types its
// entries, presses Suivant, and checks the message, the index, the error colour, the focused
// field's object name and, on step 1, what remains in the password field.
TEST_F(WndPremierLancementTest, ControlesDesEtapes)
{
    Ouvrir();
    const QString longueur = u"Le mot de passe doit compter au moins 8 caractères."_s;
    const struct
    {
        // The zero-based page index: 1 is the password, 2 the company, 3 the journal.
        qint64 Etape;
        QStringList Saisies; // field name, text, field name, text...
        QString Message;     // empty: the step is left
        QString Focus;
        // Shows which refusals empty the password field: the two mismatch cases and the
        // confirmation-without-password case leave it empty. The length and all-spaces refusals
        // keep what was typed.
        QString MdpApres; // the password field afterwards (step 1)
    } cas[] = {
        {1, {u"ChampMdp"_s, QString(), u"ChampConfirmation"_s, QString()}, QString(), QString(), QString()},
        {1, {u"ChampMdp"_s, QString(), u"ChampConfirmation"_s, u"abcdefgh"_s},
            u"Le mot de passe est obligatoire."_s, u"ChampMdp"_s, QString()},
        {1, {u"ChampMdp"_s, u"abcdefg"_s, u"ChampConfirmation"_s, u"abcdefg"_s}, longueur, u"ChampMdp"_s,
            u"abcdefg"_s},
        {1, {u"ChampMdp"_s, u"        "_s, u"ChampConfirmation"_s, u"        "_s},
            u"Le mot de passe ne peut pas être fait d'espaces."_s, u"ChampMdp"_s, u"        "_s},
        {1, {u"ChampMdp"_s, u"Secret-2024"_s, u"ChampConfirmation"_s, u"Secret-2025"_s},
            u"Les deux saisies ne correspondent pas."_s, u"ChampMdp"_s, QString()},
        {1, {u"ChampMdp"_s, u"Secret-2024"_s, u"ChampConfirmation"_s, u"SECRET-2024"_s},
            u"Les deux saisies ne correspondent pas."_s, u"ChampMdp"_s, QString()},
        {1, {u"ChampMdp"_s, u"Secret-2024"_s, u"ChampConfirmation"_s, u"Secret-2024"_s}, QString(), QString(),
            u"Secret-2024"_s},
        {2, {u"ChampRaisonSociale"_s, u"   "_s, u"ChampCompteAttente"_s, QString()},
            u"La raison sociale est obligatoire."_s, u"ChampRaisonSociale"_s, QString()},
        {2, {u"ChampRaisonSociale"_s, u"Martin"_s, u"ChampCompteAttente"_s, u" "_s},
            u"Le compte d'attente est obligatoire."_s, u"ChampCompteAttente"_s, QString()},
        {3,
            {u"ChampNomJournal"_s, QString(), u"ChampCodeJournal"_s, QString(), u"ChampCompteBanque"_s,
                QString()},
            u"Le nom du journal est obligatoire."_s, u"ChampNomJournal"_s, QString()},
        {3, {u"ChampNomJournal"_s, u"BP"_s, u"ChampCodeJournal"_s, u" "_s},
            u"Le code journal est obligatoire."_s, u"ChampCodeJournal"_s, QString()},
        {3, {u"ChampCodeJournal"_s, u"bp"_s, u"ChampCompteBanque"_s, QString()},
            u"Le compte comptable de banque est obligatoire."_s, u"ChampCompteBanque"_s, QString()},
    };
    mFenetre->activateWindow();
    for (const auto &c : cas) {
        // Names the case in failure output from its step and its entries, for example "1
        // ChampMdp|Secret-2024|ChampConfirmation|Secret-2025".
        const std::string nom
            = QString(QString::number(c.Etape) + u" "_s + c.Saisies.join(u'|')).toStdString();
        // Reach the step through valid earlier steps.
        while (mFenetre->PanneauEtapes()->currentIndex() > c.Etape)
            mFenetre->BoutonPrecedent()->click();
        // The step-2 cases leave invalid company entries behind, so before going past step 2 they
        // are reset to valid values. The step-1 fields already hold the valid pair from the last
        // step-1 case.
        if (c.Etape > 2) {
            mFenetre->ChampRaisonSociale()->setText(u"Martin"_s);
            mFenetre->ChampCompteAttente()->setText(u"471000"_s);
        }
        while (mFenetre->PanneauEtapes()->currentIndex() < c.Etape) {
            const int avant = mFenetre->PanneauEtapes()->currentIndex();
            Suivant();
            // Every forward move must advance. Otherwise an earlier step still holds an invalid
            // entry, and the loop would never reach the step.
            ASSERT_GT(mFenetre->PanneauEtapes()->currentIndex(), avant) << nom;
        }
        ASSERT_EQ(mFenetre->PanneauEtapes()->currentIndex(), c.Etape) << nom;
        // Stepping by pairs and stopping when i + 1 reaches the size keeps the read of Saisies[i +
        // 1] inside the list.
        for (qsizetype i = 0; i + 1 < c.Saisies.size(); i += 2)
            mFenetre->findChild<QLineEdit *>(c.Saisies[i])->setText(c.Saisies[i + 1]);
        Suivant();
        EXPECT_EQ(mFenetre->MessageErreur()->text(), c.Message) << nom;
        // An empty Message means the step must be left: for a case on step 1 the index must then
        // read 2.
        EXPECT_EQ(mFenetre->PanneauEtapes()->currentIndex(), c.Message.isEmpty() ? c.Etape + 1 : c.Etape)
            << nom;
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(Couleur(mFenetre->MessageErreur()), Theme::CouleurErreur()) << nom;
            EXPECT_EQ(mFenetre->focusWidget() ? mFenetre->focusWidget()->objectName() : QString(), c.Focus)
                << nom;
        }
        if (c.Etape == 1) {
            EXPECT_EQ(mFenetre->ChampMdp()->text(), c.MdpApres) << nom;
        }
    }
}

TEST_F(WndPremierLancementTest, RepertoireDeLEtape0)
{
    // The temporary folder gets a file named quillmare.sqlite, which is enough for the wizard to
    // see an existing database there.
    TestSupport::DossierTemporaire avecBase;
    avecBase.Ecrire(u"quillmare.sqlite"_s, "base");
    Ouvrir();
    // Unwritable: diagnosed and refused, no probe left.
    ChoisirDossier(u"/proc"_s);
    EXPECT_TRUE(mFenetre->Diagnostic()->text().startsWith(u"Ce répertoire n'autorise pas l'écriture."_s));
    EXPECT_TRUE(mFenetre->Diagnostic()->text().contains(u"vos documents, ou"_s));
    EXPECT_EQ(Couleur(mFenetre->Diagnostic()), Theme::CouleurErreur());
    Suivant();
    EXPECT_EQ(mFenetre->MessageErreur()->text(),
        u"Ce répertoire n'autorise pas l'écriture. Choisissez-en un autre."_s);

    // A cancelled choice keeps the previous one.
    ChoisirDossier(avecBase.Chemin());
    // An empty answer stands for a cancelled dialog, and the folder chosen just before is kept.
    ChoisirDossier(QString());
    EXPECT_EQ(mFenetre->ChampChemin()->text(), avecBase.Chemin());
    EXPECT_EQ(mFenetre->Diagnostic()->text(),
        u"Une base Quillmare existe déjà ici. Elle sera utilisée telle quelle, et cet assistant n'aura plus "
        u"lieu "
        u"d'être."_s);
    // An existing database only gives a warning colour, and Suivant still moves to step 1. The
    // probe file is again not left in that folder.
    EXPECT_EQ(Couleur(mFenetre->Diagnostic()), Theme::CouleurAvertissement());
    Suivant();
    EXPECT_EQ(mFenetre->PanneauEtapes()->currentIndex(), 1);
    EXPECT_FALSE(QFile::exists(avecBase.Fichier(OutilsDonnees::NomTemoin())));
}

// With the folder unchanged, "Terminer" closes the wizard without any dialog or relaunch. It
// stores one active company, its one journal and the finished flag, writes the unchanged folder
// into the ini file, and logs exactly one line.
TEST_F(WndPremierLancementTest, TerminerSansMotDePasse)
{
    Ouvrir();
    ToutRemplir();
    Suivant();
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_TRUE(mFenetre->Termine());
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    const Parametre p = Stocke();
    EXPECT_TRUE(p.AssistantTermine);
    EXPECT_FALSE(p.MotDePasseDefini());
    const QList<Dossier> dossiers = DossierRepository(Environnement::Base).ListerTous();
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_EQ(dossiers[0].RaisonSociale, u"Boulangerie Martin"_s);
    EXPECT_EQ(dossiers[0].CompteAttente, u"471000"_s);
    EXPECT_TRUE(dossiers[0].Actif);
    const QList<JournalBanque> journaux
        = JournalBanqueRepository(Environnement::Base).ListerParDossier(dossiers[0].Id);
    ASSERT_EQ(journaux.size(), 1);
    EXPECT_EQ(journaux[0].CodeJournal, u"BP"_s);
    EXPECT_EQ(journaux[0].NomJournal, u"Banque Populaire"_s);
    EXPECT_EQ(journaux[0].CompteBanque, u"512000"_s);
    EXPECT_EQ(Ini(), Environnement::RepertoireDonnees);
    EXPECT_EQ(
        mEnv.LignesJournal().filter(u"Premier lancement configuré : dossier et journal créés."_s).size(), 1);
    EXPECT_EQ(mRelances, 0);
}

// The password's key derivation (a fifth of a second of processor) runs with the store, off the window's thread.
TEST_F(WndPremierLancementTest, TerminerAvecMotDePasse)
{
    Ouvrir();
    ToutRemplir(u"Secret 2024"_s);
    EXPECT_TRUE(mFenetre->Recapitulatif()->text().contains(u"Mot de passe       : défini\n"_s));
    // Pending events are handled before either measurement, so their cost is not counted in the
    // time taken by Suivant.
    QApplication::processEvents();
    const auto derivation = TestSupport::TempsProcesseurDe(
        [] { MotDePasse::HacherMotDePasse(u"Secret 2024"_s, MotDePasse::GenererSel()); });
    EXPECT_LT(TestSupport::TempsProcesseurDe([this] { Suivant(); }), derivation / 2);
    const Parametre p = Stocke();
    EXPECT_TRUE(MotDePasse::VerifierMotDePasse(u"Secret 2024"_s, p.MotDePasseHash, p.MotDePasseSel));
    EXPECT_TRUE(p.AssistantTermine);
}

// "Terminer" while a commit holds the database elsewhere: the records are stored off the window's thread, which
// turns meanwhile, then all together.
TEST_F(WndPremierLancementTest, TerminerSousUnVerrouAilleursLaisseTournerLaFenetre)
{
    Ouvrir();
    ToutRemplir(u"Secret 2024"_s);
    // Another connection holds the test database. The relacher object releases it from the event
    // loop, so Suivant has to keep the loop turning while it waits.
    TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
    ailleurs.Tenir();
    const TestSupport::RelacheSurLaBoucle relache(ailleurs);
    Suivant();
    EXPECT_FALSE(ailleurs.Tenue());
    // At least three counted turns of the loop show that the window's thread was not blocked while
    // the store waited for the lock to go.
    EXPECT_GE(relache.Tics(), 3);
    EXPECT_TRUE(mFenetre->Termine());
    EXPECT_TRUE(Stocke().AssistantTermine);
    EXPECT_TRUE(Stocke().MotDePasseDefini());
    EXPECT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), 1);
}

// Another workstation holds the database past the busy wait: "Terminer" stores nothing, says why, keeps every entry
// and the focus. An Escape held meanwhile repeats: its repeats ask nothing (nor close the wizard), a press asks, and
// Return in the question goes back to the wizard with everything typed.
TEST_F(WndPremierLancementTest, TerminerSousUnVerrouQuiDurePlusQueLAttenteGardeLaSaisie)
{
    Ouvrir();
    ToutRemplir(u"Secret 2024"_s);
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    {
        // The hold ends at the closing brace, after the click, so it lasts longer than the
        // wizard's busy wait and the store fails.
        TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
        ailleurs.Tenir();
        QTest::mouseClick(mFenetre->BoutonSuivant(), Qt::LeftButton);
    }
    EXPECT_TRUE(mFenetre->MessageErreur()->text().startsWith(
        u"L'enregistrement n'a pas pu commencer : la base de données est occupée par un autre poste"_s))
        << mFenetre->MessageErreur()->text().toStdString();
    EXPECT_EQ(Couleur(mFenetre->MessageErreur()), Theme::CouleurErreur());
    EXPECT_TRUE(mFenetre->BoutonSuivant()->isEnabled());
    // The clicked "Terminer" keeps the focus: Return tries again.
    EXPECT_EQ(QApplication::focusWidget(), mFenetre->BoutonSuivant());
    EXPECT_FALSE(mFenetre->Termine());
    // All or nothing: neither the password, nor the finished flag, nor a single company row is
    // written.
    EXPECT_FALSE(Stocke().MotDePasseDefini());
    EXPECT_FALSE(Stocke().AssistantTermine);
    EXPECT_EQ(mEnv.Base().NombreLignes(u"dossier"_s), 0);
    // Saves a screenshot of the refusal for visual checks.
    TestSupport::Capturer(mFenetre.get(), u"assistant-base-occupee"_s);

    // Collects the five typed entries, to show after the Escape round trips that nothing was
    // cleared.
    const auto saisie = [this] {
        return QStringList {mFenetre->ChampMdp()->text(), mFenetre->ChampConfirmation()->text(),
            mFenetre->ChampRaisonSociale()->text(), mFenetre->ChampNomJournal()->text(),
            mFenetre->ChampCodeJournal()->text()};
    };
    const QStringList tapee = saisie();
    EXPECT_EQ(tapee.first(), u"Secret 2024"_s);
    // Sends the event straight to the widget that has focus. The last argument marks a key held
    // down (true) or a fresh press (false).
    const auto echap = [](bool repetee) {
        QWidget *cible = QApplication::focusWidget();
        ASSERT_NE(cible, nullptr);
        QKeyEvent touche(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), repetee);
        QApplication::sendEvent(cible, &touche);
    };
    // No answer queued: a question opened by a repeat would fail here.
    for (int i = 0; i < 5; ++i)
        echap(true);
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    EXPECT_TRUE(mFenetre->isVisible());

    // A fresh press asks the question once, and Annuler is its default button, so an Enter by
    // accident keeps the wizard.
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    echap(false);
    ASSERT_EQ(mEnv.Dialogues().Affichages().size(), 1);
    EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"Configurer plus tard ?"_s);
    EXPECT_EQ(mEnv.Dialogues().Dernier().Dialogue.ParDefaut, Bouton::Annuler);

    // The desktop's own question: Return, the only key pressed in it, keeps the wizard.
    ::Dialogues::Installer(nullptr);
    QString boutonParDefaut;
    QTimer::singleShot(0, [&boutonParDefaut] {
        QWidget *question = QApplication::activeModalWidget();
        ASSERT_NE(question, nullptr);
        if (const auto *bouton = qobject_cast<QPushButton *>(question->focusWidget()))
            boutonParDefaut = bouton->text();
        QTest::keyClick(question, Qt::Key_Return);
    });
    echap(false);
    EXPECT_EQ(boutonParDefaut, u"Revenir à l'assistant"_s);
    EXPECT_TRUE(mFenetre->isVisible());
    EXPECT_EQ(saisie(), tapee);
    EXPECT_FALSE(Stocke().AssistantTermine);

    // The lock gone, Return on the same "Terminer" stores everything.
    ASSERT_EQ(mFenetre->focusWidget(), mFenetre->BoutonSuivant());
    QTest::keyClick(mFenetre->BoutonSuivant(), Qt::Key_Return);
    EXPECT_TRUE(mFenetre->Termine());
    const Parametre p = Stocke();
    EXPECT_TRUE(MotDePasse::VerifierMotDePasse(u"Secret 2024"_s, p.MotDePasseHash, p.MotDePasseSel));
    EXPECT_EQ(mEnv.Base().NombreLignes(u"dossier"_s), 1);
}

TEST_F(WndPremierLancementTest, DossierEnDoubleEtJournalEnEchec)
{
    // The existing company name differs from the wizard's only in case, and it is still refused as
    // a duplicate, so the duplicate check ignores case.
    Dossier existant;
    existant.RaisonSociale = u"BOULANGERIE MARTIN"_s;
    existant.CompteAttente = u"471000"_s;
    ASSERT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&existant));
    Ouvrir();
    ToutRemplir(u"Secret 2024"_s);
    Suivant();
    EXPECT_EQ(mFenetre->MessageErreur()->text(),
        u"Le dossier n'a pas pu être créé : Un dossier portant cette raison sociale existe déjà."_s);
    EXPECT_TRUE(mFenetre->BoutonSuivant()->isEnabled());
    // All or nothing: the password typed is not stored either.
    EXPECT_FALSE(Stocke().MotDePasseDefini());
    EXPECT_FALSE(Stocke().AssistantTermine);

    // Renamed, then the journal fails: nothing of the attempt stays, and a retry goes through without meeting its
    // own client file.
    mFenetre->BoutonPrecedent()->click();
    mFenetre->BoutonPrecedent()->click();
    mFenetre->ChampRaisonSociale()->setText(u"Boulangerie Martin Fils"_s);
    Suivant();
    Suivant();
    // Makes the next write to the journal_banque table fail, so the company is created and then
    // withdrawn in the same attempt.
    mEnv.Base().FaireEchouer(u"journal_banque"_s);
    Suivant();
    EXPECT_EQ(mFenetre->MessageErreur()->text(),
        u"Le journal n'a pas pu être créé : Enregistrement du journal impossible : échec provoqué\n"
        u"Le dossier « Boulangerie Martin Fils » n'a donc pas été enregistré non plus."_s);
    EXPECT_TRUE(mFenetre->BoutonSuivant()->isEnabled());
    EXPECT_TRUE(mFenetre->isVisible());
    // The only row left is the company created at the start of the test. The new one was not kept,
    // so the retry below does not run into its own duplicate.
    EXPECT_EQ(mEnv.Base().NombreLignes(u"dossier"_s), 1);
    EXPECT_FALSE(Stocke().MotDePasseDefini());
    EXPECT_FALSE(Stocke().AssistantTermine);
    mEnv.Base().Retablir();
    Suivant();
    EXPECT_FALSE(mFenetre->isVisible());
    // After Retablir the same button succeeds: two companies (the old one and the renamed one),
    // one journal, the password and the flag.
    EXPECT_EQ(mEnv.Base().NombreLignes(u"dossier"_s), 2);
    EXPECT_EQ(mEnv.Base().NombreLignes(u"journal_banque"_s), 1);
    EXPECT_TRUE(Stocke().MotDePasseDefini());
    EXPECT_TRUE(Stocke().AssistantTermine);
}

// The last step is said with the recapitulation, which the focus reaches as a text; "Terminer" says why it failed,
// where the focus is, and what it stored as the wizard closes over the main window, the text outliving it.
TEST_F(WndPremierLancementTest, RecapitulatifEtIssueDits)
{
    Dossier existant;
    existant.RaisonSociale = u"BOULANGERIE MARTIN"_s;
    existant.CompteAttente = u"471000"_s;
    ASSERT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&existant));
    // The wizard is created as a child of a shown window, which stands for the main window that it
    // closes over.
    QWidget principale;
    principale.show();
    mFenetre = std::make_unique<WndPremierLancement>(&principale);
    mFenetre->show();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    ToutRemplir();
    QLabel *recapitulatif = mFenetre->Recapitulatif();
    // On the last step the recapitulation label takes focus and can be reached with Tab. Its
    // accessible name begins with the step announcement and ends with the full recapitulation
    // text.
    EXPECT_EQ(mFenetre->focusWidget(), recapitulatif);
    EXPECT_TRUE(recapitulatif->focusPolicy() & Qt::TabFocus);
    const QString nom = QAccessible::queryAccessibleInterface(recapitulatif)->text(QAccessible::Name);
    EXPECT_TRUE(
        nom.startsWith(u"Étape 5 sur 5 : Tout est prêt. Vérifiez ce récapitulatif : rien n'est encore "
                       u"enregistré.\n"_s))
        << nom.toStdString();
    EXPECT_TRUE(nom.endsWith(recapitulatif->text())) << nom.toStdString();
    EXPECT_TRUE(nom.contains(u"Dossier            : Boulangerie Martin\n"_s)) << nom.toStdString();

    Suivant();
    // The duplicate refusal is announced through Accessibilite, and focus stays on the
    // recapitulation.
    EXPECT_EQ(Accessibilite::AnnonceEnCours(),
        u"Le dossier n'a pas pu être créé : Un dossier portant cette raison sociale existe déjà."_s);
    EXPECT_EQ(mFenetre->focusWidget(), recapitulatif);

    mFenetre->BoutonPrecedent()->click();
    mFenetre->BoutonPrecedent()->click();
    mFenetre->ChampRaisonSociale()->setText(u"Boulangerie Martin Fils"_s);
    Suivant();
    // Three presses: step 2 to 3, step 3 to 4, then "Terminer", which succeeds under the new name.
    Suivant();
    Suivant();
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_EQ(Accessibilite::AnnonceEnCours(),
        u"La configuration est enregistrée : dossier « Boulangerie Martin Fils », journal « Banque Populaire »."_s);
    // Destroying the wizard does not clear the success announcement, which is still pending
    // afterwards.
    mFenetre.reset();
    EXPECT_FALSE(Accessibilite::AnnonceEnCours().isEmpty());
}

// Return goes from step to step wherever the focus lands, and on the recapitulation, which holds the focus to be
// read, it presses "Terminer" too.
TEST_F(WndPremierLancementTest, EntreeSurChaqueEtapeJusquATerminer)
{
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    // Presses Return on whatever has focus and requires the given index afterwards, printing any
    // error message when it does not match.
    const auto entree = [&](qint64 attendue) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_EQ(mFenetre->PanneauEtapes()->currentIndex(), attendue)
            << mFenetre->MessageErreur()->text().toStdString();
    };
    entree(1);
    // The password is left empty, which step 1 accepts. Focus then lands in the company field,
    // where the text is typed.
    entree(2);
    QTest::keyClicks(QApplication::focusWidget(), u"Boulangerie Martin"_s);
    entree(3);
    QTest::keyClicks(QApplication::focusWidget(), u"Banque Populaire"_s);
    // Tab moves from the journal name to the code field. The bank account keeps its default, so
    // Return then reaches the recapitulation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), u"bp"_s);
    entree(4);
    ASSERT_EQ(QApplication::focusWidget(), mFenetre->Recapitulatif());
    QTest::keyClick(mFenetre->Recapitulatif(), Qt::Key_Return);
    EXPECT_TRUE(mFenetre->Termine());
    EXPECT_FALSE(mFenetre->isVisible());
    ASSERT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), 1);
}

TEST_F(WndPremierLancementTest, RepertoireChangeDeplaceLaBaseEtRelance)
{
    // The path of the current database file, which must be gone once the move has finished.
    const QString source = Connexion::CheminBase(Environnement::RepertoireDonnees);
    TerminerDans(mAutre.Chemin());
    EXPECT_EQ(mRelances, 1);
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_TRUE(mFenetre->Termine());
    // The ini file now points at the new folder, and DEPLACEMENT_DEMANDE, written while the move
    // runs, is empty again.
    EXPECT_EQ(Ini(), mAutre.Chemin());
    EXPECT_EQ(IniFile(mIni).Lire(u"CHEMINS"_s, u"DEPLACEMENT_DEMANDE"_s), QString());
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {u"La configuration est enregistrée.\n\nLe répertoire des données a changé : "_s
            + mAutre.Chemin() + u"\n\nQuillmare va se relancer pour en tenir compte."_s});
    // The records are in the database of the new folder.
    auto base = Connexion::OuvrirBase(mAutre.Chemin());
    EXPECT_EQ(DossierRepository(base).ListerTous().size(), 1);
    EXPECT_TRUE(ParametreRepository(base).Charger()->AssistantTermine);
    EXPECT_TRUE(mEnv.LignesJournal().filter(u"[AVERT]"_s).isEmpty());
}

TEST_F(WndPremierLancementTest, RepertoireChangeCopieEchouee)
{
    const QString source = Connexion::CheminBase(Environnement::RepertoireDonnees);
    // While the move runs, quillmare.ini notes the folder it goes to, for a start after a kill to say so.
    QString demande;
    // The probe is called at each stage of the move. It lets every stage through with 0, but fails
    // the copy stage with ENOSPC after reading DEPLACEMENT_DEMANDE at that moment.
    DeplacementBase::RemplacerSonde([this, &demande](DeplacementBase::Etape e) {
        if (e != DeplacementBase::Etape::Copie)
            return 0;
        demande = IniFile(mIni).Lire(u"CHEMINS"_s, u"DEPLACEMENT_DEMANDE"_s);
        return ENOSPC;
    });
    TerminerDans(mAutre.Chemin());
    // Resets the probe so that later tests move for real.
    DeplacementBase::RemplacerSonde(nullptr);
    EXPECT_EQ(demande, mAutre.Chemin());
    // After the failure the request entry is empty again, no relaunch happens, and the single
    // message ends with the system's text for a full folder.
    EXPECT_EQ(IniFile(mIni).Lire(u"CHEMINS"_s, u"DEPLACEMENT_DEMANDE"_s), QString());
    EXPECT_EQ(mRelances, 0);
    EXPECT_FALSE(mFenetre->isVisible());
    ASSERT_EQ(mEnv.Dialogues().Messages().size(), 1);
    EXPECT_TRUE(mEnv.Dialogues().Messages()[0].startsWith(
        u"La base n'a pas pu être copiée dans le nouveau répertoire : Quillmare reste sur le répertoire "_s
        + Environnement::RepertoireDonnees));
    EXPECT_TRUE(mEnv.Dialogues().Messages()[0].endsWith(
        u"Le répertoire de destination est plein : "_s + QString::fromLocal8Bit(strerror(ENOSPC))));
    // The program goes on with the records just stored.
    EXPECT_TRUE(Environnement::Base->EstOuverte());
    EXPECT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), 1);
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_FALSE(QFile::exists(mAutre.Fichier(u"quillmare.sqlite"_s)));
    EXPECT_NE(Ini(), mAutre.Chemin());
}

TEST_F(WndPremierLancementTest, RepertoireChangeSansConfiguration)
{
    TestSupport::DossierTemporaire avecBase;
    avecBase.Ecrire(u"quillmare.sqlite"_s, "base");
    // The ini path sits under a directory that does not exist, so writing it fails with ENOENT.
    // The chosen folder already holds a database, so the move is not a copy but a switch, and it
    // fails at the ini write.
    Environnement::Configuration = std::make_shared<IniFile>(u"/proc/quillmare-absent/quillmare.ini"_s);
    TerminerDans(avecBase.Chemin());
    EXPECT_EQ(mRelances, 0);
    EXPECT_FALSE(mFenetre->isVisible());
    ASSERT_EQ(mEnv.Dialogues().Messages().size(), 1);
    // The message ends with the system's reason.
    EXPECT_EQ(mEnv.Dialogues().Messages()[0],
        u"Le chemin des données n'a pas pu être écrit dans quillmare.ini.\n\nQuillmare reste sur le répertoire "_s
            + Environnement::RepertoireDonnees
            + u", où la configuration est enregistrée.\n\nÉcriture du fichier de configuration impossible : "_s
            + QString::fromLocal8Bit(std::strerror(ENOENT)) + u"."_s);
    // The same first sentence goes both to the user and, once, to the journal.
    EXPECT_EQ(mEnv.LignesJournal()
                  .filter(u"Le chemin des données n'a pas pu être écrit dans quillmare.ini."_s)
                  .size(),
        1);
    EXPECT_TRUE(Environnement::Base->EstOuverte());
}

// A folder without a database while quillmare.ini cannot be written: the move is refused before a byte is copied,
// as the settings refuse it, and the program goes on with the records just stored where they are.
TEST_F(WndPremierLancementTest, RepertoireChangeIniNonEcritRienCopie)
{
    const QString source = Connexion::CheminBase(Environnement::RepertoireDonnees);
    // Same unwritable ini path as above, but the target folder is empty, so a copy would be
    // needed. The target still holds no entry at all, hidden ones included.
    Environnement::Configuration = std::make_shared<IniFile>(u"/proc/quillmare-absent/quillmare.ini"_s);
    TerminerDans(mAutre.Chemin());
    EXPECT_EQ(mRelances, 0);
    EXPECT_FALSE(mFenetre->isVisible());
    ASSERT_EQ(mEnv.Dialogues().Messages().size(), 1);
    EXPECT_TRUE(mEnv.Dialogues().Messages()[0].startsWith(
        u"quillmare.ini n'a pas pu être écrit : rien n'a été copié ni supprimé.\n\nQuillmare reste sur le "
        u"répertoire "_s
        + Environnement::RepertoireDonnees))
        << mEnv.Dialogues().Messages()[0].toStdString();
    EXPECT_TRUE(QDir(mAutre.Chemin()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), 1);
}

// The chosen folder and the password only matter if "Terminer" is pressed. Leaving through
// "configure later" keeps neither.
TEST_F(WndPremierLancementTest, ConfigurerPlusTard)
{
    Ouvrir();
    ChoisirDossier(mAutre.Chemin());
    ToutRemplir(u"Secret 2024"_s);

    // Annuler answers the question with "Revenir à l'assistant": the wizard stays open and nothing
    // is marked finished.
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    mFenetre->BoutonPlusTard()->click();
    EXPECT_EQ(mEnv.Dialogues().Dernier().Dialogue.TexteAnnuler, u"Revenir à l'assistant"_s);
    EXPECT_TRUE(mFenetre->isVisible());
    EXPECT_FALSE(Stocke().AssistantTermine);

    // Action leaves the wizard. The finished flag is stored so that the wizard is not offered
    // again, but Termine stays false, and no password, company, folder change or relaunch follows.
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    mFenetre->BoutonPlusTard()->click();
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_FALSE(mFenetre->Termine());
    const Parametre p = Stocke();
    EXPECT_TRUE(p.AssistantTermine);
    EXPECT_FALSE(p.MotDePasseDefini());
    EXPECT_EQ(mEnv.Base().NombreLignes(u"dossier"_s), 0);
    EXPECT_EQ(Ini(), Environnement::RepertoireDonnees);
    EXPECT_EQ(mRelances, 0);
}

TEST_F(WndPremierLancementTest, Captures)
{
    // Runs once in light mode and once in dark mode. Each pass opens a new window, which replaces
    // the one before.
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        // /proc is refused, so the first capture shows the diagnostic and the refusal. The data
        // folder is then chosen again, so the next Suivant passes.
        ChoisirDossier(u"/proc"_s);
        Suivant();
        TestSupport::Capturer(mFenetre.get(), u"assistant-0"_s + suffixe);
        ChoisirDossier(Environnement::RepertoireDonnees);
        Suivant();
        // A three-character password with no confirmation is refused, so the second capture shows
        // the message. Clearing it lets step 1 pass with both fields empty.
        mFenetre->ChampMdp()->setText(u"abc"_s);
        Suivant();
        TestSupport::Capturer(mFenetre.get(), u"assistant-1"_s + suffixe);
        mFenetre->ChampMdp()->clear();
        Suivant();
        mFenetre->ChampRaisonSociale()->setText(
            u"Société Générale de Boulangerie et Pâtisserie du Val-de-Loire"_s);
        TestSupport::Capturer(mFenetre.get(), u"assistant-2"_s + suffixe);
        Suivant();
        mFenetre->ChampNomJournal()->setText(u"Crédit Agricole — compte courant"_s);
        mFenetre->ChampCodeJournal()->setText(u"ca"_s);
        TestSupport::Capturer(mFenetre.get(), u"assistant-3"_s + suffixe);
        Suivant();
        // Light: the two-line failure of the journal, above the buttons.
        if (!sombre) {
            mEnv.Base().FaireEchouer(u"journal_banque"_s);
            Suivant();
            mEnv.Base().Retablir();
        }
        TestSupport::Capturer(mFenetre.get(), u"assistant-4"_s + suffixe);
    }
}

TEST_F(WndPremierLancementTest, LeChoixDuRepertoirePartDuDossierAfficheSinonDesDocuments)
{
    TestSupport::DossierTemporaire documents;
    // Pins the documents location to a temporary folder, so the last case can expect an exact
    // path.
    const TestSupport::DocumentsFixes documentsFixes(documents.Chemin());
    Ouvrir();
    ChoisirDossier(mAutre.Chemin());
    // The first dialog starts from the current data folder, with its path cleaned. After mAutre is
    // chosen, the next dialog starts from mAutre.
    EXPECT_EQ(mEnv.Dialogues().Dernier().DossierInitial, QDir::cleanPath(Environnement::RepertoireDonnees));
    ChoisirDossier(QString());
    EXPECT_EQ(mEnv.Dialogues().Dernier().DossierInitial, mAutre.Chemin());

    // With no data folder, the dialog falls back to the documents folder pinned above.
    Environnement::RepertoireDonnees.clear();
    Ouvrir();
    ChoisirDossier(QString());
    EXPECT_EQ(mEnv.Dialogues().Dernier().DossierInitial, documents.Chemin());
}

TEST(OutilsDonnees, UnDossierPleinEstDitPleinAvecLaRaisonDuSysteme)
{
    // Builds the full-folder sentence from the system's text for ENOSPC, passed through EnPhrase
    // and followed by a full stop.
    EXPECT_EQ(DossierDonnees::TextePlein(ENOSPC),
        u"Ce répertoire est plein : la base ne peut pas y être placée. "_s
            + OutilsDonnees::EnPhrase(QString::fromLocal8Bit(std::strerror(ENOSPC))) + u"."_s);
    // PhraseComplete capitalises the first letter and adds no second full stop, and an empty text
    // stays empty.
    EXPECT_EQ(OutilsDonnees::PhraseComplete(u"déjà dit."_s), u"Déjà dit."_s);
    EXPECT_EQ(OutilsDonnees::PhraseComplete(QString()), QString());
}
