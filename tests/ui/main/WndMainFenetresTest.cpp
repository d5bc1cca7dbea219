// Where the keyboard focus goes once a window opened by the main window has closed, whatever was done in it: where
// the user goes on from the page shown, never on the button that goes back or quits, so that one Return never ends
// the program. On the results and management pages that is the button or tile that opened the window, so that one
// Return opens it again and never drops the results; on the options page a choice that the window took away sends
// the user back to choose it again.
#include "FenetrePrincipaleTest.h"
#include "platform/DossierExecutable.h"
#include "storage/DossierRepository.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/VentilationRepository.h"
#include "support/AnnoncesFocus.h"
#include "support/ClavierFenetres.h"
#include "support/DialoguesModaux.h"
#include "ui/common/apparence/CadreFocus.h"
#include "ui/common/fenetres/MiseAJour.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the user changes in the window, among the choices of page 0: the client file or the journal chosen there.
enum class Action {
    Rien,
    SupprimerDossier,
    DesactiverDossier,
    RenommerDossier,
    AjouterDossier,
    SupprimerJournal,
    DesactiverJournal,
    RenommerJournal,
    AjouterJournal,
    SupprimerRegles, // the chosen client file's rules: the options page can no longer offer to ventilate
};

// How the window is opened: a menu item (its action's name) on page 0, on page 1 (options) or on page 2 (results,
// the focus on "Copier pour Coala"), a button of page 3 (a tile), of page 0 ("Options") or of page 2 (the outputs).
enum class Depuis {
    Menu,
    MenuPage1,
    MenuPage2,
    Tuile,
    BoutonPage0,
    BoutonPage2,
};

// How the window is closed.
enum class Fermeture {
    Echap,
    Fermer, // its "Fermer" button
    Case,   // its close box
};

struct Cas
{
    const char *Nom;
    Depuis Origine;
    const char *Declencheur; // objectName of the menu action or of the button
    Action Faite = Action::Rien;
    Fermeture Par = Fermeture::Echap;
    bool ChoixPorte = true; // the choices of page 0 were carried to page 1 and back
    bool Dialogue = false;  // a message of the window (through Dialogues), not a window of the factory
};

void PrintTo(const Cas &cas, std::ostream *flux)
{
    *flux << cas.Nom;
}

class WndMainFenetresTest : public FenetrePrincipaleTest, public ::testing::WithParamInterface<Cas>
{
protected:
    void SetUp() override
    {
        FenetrePrincipaleTest::SetUp();
        const DeuxDossiers donnees = PreparerDeuxDossiers();
        mMartin = donnees.Martin;
        mBanque = donnees.Banque;
        mReleve = donnees.Releve;

        // Each window of the factory is a real modal window over the main window: the action is done while it is
        // open, then it closes; the window system gives the activation back to the main window afterwards.
        const auto fenetre = [this](QWidget *parent) { MontrerFenetre(parent); };
        auto &fabrique = mEnv.Fabrique();
        fabrique.QuandOuvrirDossiers = fenetre;
        fabrique.QuandOuvrirJournaux = fenetre;
        fabrique.QuandOuvrirVentilations = fenetre;
        fabrique.QuandOuvrirParametres = fenetre;
        fabrique.QuandOuvrirAideImportCoala
            = [fenetre](QWidget *parent, const LignesLot &) { fenetre(parent); };
        fabrique.QuandOuvrirApercuImpression = [fenetre](QWidget *parent, std::shared_ptr<RapportPdf>,
                                                   const QString &, const QString &) { fenetre(parent); };
    }

    void TearDown() override
    {
        FenetrePrincipaleTest::TearDown();
        DossierExecutable::Remplacer(std::nullopt);
    }

    // The window: the action, then Escape in it, a click on its "Fermer" or its close box. Only the first opening
    // shows it; a later one (the Return of the test pressing the tile again) opens nothing.
    void MontrerFenetre(QWidget *parent)
    {
        ++mOuvertures;
        if (mOuvertures > 1)
            return;
        // Only what follows the window counts: the work that some buttons run before they open it moves the
        // focus of its own.
        if (mAnnonces)
            mAnnonces->Effacer();
        QDialog fenetre(parent);
        fenetre.setObjectName(u"FenetreOuverte"_s);
        auto *champ = new QLineEdit(&fenetre);
        champ->setObjectName(u"Champ"_s);
        auto *fermer = new QPushButton(u"Fermer"_s, &fenetre);
        fermer->setObjectName(u"BoutonFermer"_s);
        fermer->move(0, 40);
        fermer->setDefault(true);
        QObject::connect(fermer, &QPushButton::clicked, &fenetre, &QDialog::reject);
        QTimer::singleShot(0, &fenetre, [this, &fenetre, champ, fermer] {
            QApplication::setActiveWindow(&fenetre);
            champ->setFocus(Qt::OtherFocusReason);
            Agir(GetParam().Faite);
            switch (GetParam().Par) {
            case Fermeture::Echap:
                QTest::keyClick(champ, Qt::Key_Escape);
                break;
            case Fermeture::Fermer:
                QTest::mouseClick(fermer, Qt::LeftButton);
                break;
            case Fermeture::Case:
                fenetre.close();
                break;
            }
        });
        fenetre.exec();
        QWidget *principale = parent->window();
        QTimer::singleShot(0, principale, [principale] { QApplication::setActiveWindow(principale); });
    }

    void Agir(Action action)
    {
        DossierRepository dossiers(mEnv.Base().Base());
        JournalBanqueRepository journaux(mEnv.Base().Base());
        Dossier dossier = mMartin;
        JournalBanque journal = mBanque;
        switch (action) {
        case Action::Rien:
            break;
        case Action::SupprimerDossier:
            EXPECT_TRUE(dossiers.Supprimer(mMartin.Id));
            break;
        case Action::DesactiverDossier:
            dossier.Actif = false;
            EXPECT_TRUE(dossiers.Enregistrer(&dossier));
            break;
        case Action::RenommerDossier:
            dossier.RaisonSociale = u"SARL Martin et Fils"_s;
            EXPECT_TRUE(dossiers.Enregistrer(&dossier));
            break;
        case Action::AjouterDossier:
            AjouterDossier(u"Boulangerie Arnaud"_s);
            break;
        case Action::SupprimerJournal:
            EXPECT_TRUE(journaux.Supprimer(mBanque.Id));
            break;
        case Action::DesactiverJournal:
            EXPECT_TRUE(journaux.DefinirActif(mBanque.Id, false));
            break;
        case Action::RenommerJournal:
            journal.NomJournal = u"Banque Populaire Rive Gauche"_s;
            EXPECT_TRUE(journaux.Enregistrer(&journal));
            break;
        case Action::AjouterJournal:
            AjouterJournal(mMartin.Id, u"La Poste"_s, u"LP"_s);
            break;
        case Action::SupprimerRegles:
            EXPECT_GT(VentilationRepository(mEnv.Base().Base()).SupprimerParDossier(mMartin.Id), 0);
            break;
        }
    }

    // Return on the control, focused as the Tab key would focus it.
    void Presser(const QString &bouton)
    {
        ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(bouton)));
        TestSupport::Taper(TestSupport::Retour);
    }

    // Page 0 ready: SARL Martin, its journal and the statement chosen; carried to the options page and back when
    // asked, as after "Étape précédente".
    void PreparerPage0(bool porte)
    {
        Choisir(C<QComboBox>(u"ChoixDossier"_s)->findText(u"SARL Martin"_s), 1, mReleve);
        if (porte) {
            Presser(u"BoutonSuivant"_s);
            ASSERT_TRUE(AttendreDecompte());
            Presser(u"BoutonQuitter"_s);
        }
        ASSERT_EQ(Page(), 0);
        ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(u"BoutonSuivant"_s)));
    }

    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }

    static QString Focus()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : u"(aucun)"_s;
    }

    // The window took away the client file or the journal chosen on page 0.
    static bool ChoixPerdu()
    {
        const Action faite = GetParam().Faite;
        return faite == Action::SupprimerDossier || faite == Action::DesactiverDossier
            || faite == Action::SupprimerJournal || faite == Action::DesactiverJournal;
    }

    // A button or tile of the results or management page opened the window, or the menu item that does what the
    // results page's "Aide à l'import Coala" does.
    static bool RepeteLeBouton()
    {
        const Cas &cas = GetParam();
        return cas.Origine == Depuis::Tuile || cas.Origine == Depuis::BoutonPage2
            || (cas.Origine == Depuis::MenuPage2 && QByteArray(cas.Declencheur) == "MenuAideImport");
    }

    // The page shown once the window has closed: the options page gives way to the choice page when its choice
    // has gone.
    static int PageAttendue(int page)
    {
        return GetParam().Origine == Depuis::MenuPage1 && ChoixPerdu() ? 0 : page;
    }

    // Where the user goes on once the window has closed, by the page shown and what the window changed.
    static QString FocusAttendu()
    {
        const Cas &cas = GetParam();
        if (cas.Origine == Depuis::MenuPage2)
            return RepeteLeBouton() ? u"BoutonAideImport"_s : u"BoutonCopier"_s;
        if (RepeteLeBouton())
            return QString::fromLatin1(cas.Declencheur);
        if (cas.Faite == Action::SupprimerDossier || cas.Faite == Action::DesactiverDossier)
            return u"ChoixDossier"_s;
        if (cas.Faite == Action::SupprimerJournal || cas.Faite == Action::DesactiverJournal)
            return u"ChoixJournal"_s;
        if (cas.Faite == Action::SupprimerRegles)
            return u"CaseExcel"_s;
        return cas.Origine == Depuis::MenuPage1 ? u"CaseVentiler"_s : u"BoutonSuivant"_s;
    }

    Dossier mMartin;
    JournalBanque mBanque;
    QString mReleve;
    int mOuvertures = 0;
    std::optional<TestSupport::AnnoncesFocus> mAnnonces;
};

TEST_P(WndMainFenetresTest, ApresLaFenetreLeFocusVaOuLUtilisateurContinueEtEntreeNeQuittePas)
{
    const Cas &cas = GetParam();
    Ouvrir();
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    switch (cas.Origine) {
    case Depuis::Menu:
    case Depuis::BoutonPage0:
        PreparerPage0(cas.ChoixPorte);
        break;
    case Depuis::MenuPage1:
        PreparerPage0(true);
        Presser(u"BoutonSuivant"_s);
        ASSERT_TRUE(AttendreDecompte());
        ASSERT_EQ(Page(), 1);
        break;
    case Depuis::Tuile:
        PreparerPage0(true);
        Presser(u"BoutonBases"_s);
        ASSERT_EQ(Page(), 3);
        break;
    case Depuis::BoutonPage2:
    case Depuis::MenuPage2:
        PreparerPage0(true);
        Presser(u"BoutonSuivant"_s);
        ASSERT_TRUE(AttendreDecompte());
        Presser(u"BoutonSuivant"_s);
        mPilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        if (cas.Origine == Depuis::MenuPage2) {
            ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(u"BoutonCopier"_s)));
        }
        break;
    }
    if (HasFatalFailure())
        return;
    const int page = Page();

    // The messages of the main window are real modal windows too; the file dialog is answered "cancelled".
    auto dialogues = std::make_shared<TestSupport::DialoguesModaux>();
    ::Dialogues::Installer(dialogues);
    if (cas.Dialogue) {
        MiseAJour::Reinitialiser();
        MiseAJour::RemplacerSiteConstruction(QString());
        DossierExecutable::Remplacer(QString());
    }
    if (QString::fromLatin1(cas.Declencheur) == u"MenuOuvrir"_s)
        dialogues->RepondreFichier(QString());

    // What a screen reader is told of the main window's focus, from the window's opening on.
    const QString declencheur = QString::fromLatin1(cas.Declencheur);
    if (cas.Origine == Depuis::Menu || cas.Origine == Depuis::MenuPage1 || cas.Origine == Depuis::MenuPage2) {
        auto *action = mFenetre->findChild<QAction *>(declencheur);
        ASSERT_NE(action, nullptr) << cas.Declencheur;
        mAnnonces.emplace();
        action->trigger();
    } else {
        ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(declencheur)));
        mAnnonces.emplace();
        TestSupport::Taper(TestSupport::Retour);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (mOuvertures > 0 || cas.Dialogue || declencheur == u"MenuOuvrir"_s)
            && QApplication::activeWindow() == mFenetre.get() && !QApplication::activeModalWidget();
    }));
    QTest::qWait(20);
    if (cas.Dialogue) {
        EXPECT_EQ(dialogues->Affichages().size(), 1);
    } else if (declencheur != u"MenuOuvrir"_s) {
        EXPECT_EQ(mOuvertures, 1);
    }

    EXPECT_EQ(Page(), PageAttendue(page));
    EXPECT_EQ(Focus(), FocusAttendu());
    EXPECT_NE(Focus(), u"BoutonQuitter"_s);
    // One report once the window has gone, on the control that has the focus then, whatever the reloads and the
    // return of the activation passed through; none when no window opened and the focus stayed.
    const QStringList unique = declencheur == u"MenuOuvrir"_s ? QStringList() : QStringList {FocusAttendu()};
    EXPECT_EQ(mAnnonces->Annonces(mFenetre.get()), unique);
    mAnnonces.reset();
    // The statement stays chosen whatever the window took away.
    EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), QFileInfo(mReleve).fileName());

    // One Return from there: the program goes on.
    if (Focus() == u"BoutonParcourir"_s)
        dialogues->RepondreFichier(QString());
    const int executions = mPilote->Executions;
    TestSupport::Taper(TestSupport::Retour);
    if (RepeteLeBouton()) {
        // It does again what the user did, on the same page: the results stay.
        EXPECT_TRUE(QTest::qWaitFor([this] { return mOuvertures == 2; }));
        EXPECT_EQ(Page(), page);
        EXPECT_EQ(Focus(), FocusAttendu());
    }
    if (PageAttendue(page) != page) {
        // The missing choice is asked for: nothing runs.
        EXPECT_EQ(Page(), 0);
        EXPECT_EQ(Focus(), FocusAttendu());
    }
    QTest::qWait(20);
    EXPECT_TRUE(mFenetre->isVisible());
    if (cas.Origine == Depuis::MenuPage2) {
        // Whatever the menu opened, Return there stays on the results.
        EXPECT_EQ(Page(), 2);
    }
    if (PageAttendue(page) != page) {
        EXPECT_EQ(mPilote->Executions, executions);
    }
}

const Cas kCas[] = {
    {"MenuDossiers_Rien_Echap", Depuis::Menu, "MenuDossiers"},
    {"MenuDossiers_Rien_Fermer", Depuis::Menu, "MenuDossiers", Action::Rien, Fermeture::Fermer},
    {"MenuDossiers_SupprimerDossier_Echap", Depuis::Menu, "MenuDossiers", Action::SupprimerDossier},
    {"MenuDossiers_SupprimerDossier_Fermer", Depuis::Menu, "MenuDossiers", Action::SupprimerDossier,
        Fermeture::Fermer},
    {"MenuDossiers_DesactiverDossier_Echap", Depuis::Menu, "MenuDossiers", Action::DesactiverDossier},
    {"MenuDossiers_DesactiverDossier_Fermer", Depuis::Menu, "MenuDossiers", Action::DesactiverDossier,
        Fermeture::Fermer},
    {"MenuDossiers_RenommerDossier_Echap", Depuis::Menu, "MenuDossiers", Action::RenommerDossier},
    {"MenuDossiers_RenommerDossier_Fermer", Depuis::Menu, "MenuDossiers", Action::RenommerDossier,
        Fermeture::Fermer},
    {"MenuDossiers_AjouterDossier_Echap", Depuis::Menu, "MenuDossiers", Action::AjouterDossier},
    {"MenuDossiers_AjouterDossier_Fermer", Depuis::Menu, "MenuDossiers", Action::AjouterDossier,
        Fermeture::Fermer},
    {"MenuDossiers_ChoixNonPorte_Echap", Depuis::Menu, "MenuDossiers", Action::Rien, Fermeture::Echap, false},
    {"MenuJournaux_Rien_Echap", Depuis::Menu, "MenuJournaux"},
    {"MenuJournaux_Rien_Fermer", Depuis::Menu, "MenuJournaux", Action::Rien, Fermeture::Fermer},
    {"MenuJournaux_SupprimerJournal_Echap", Depuis::Menu, "MenuJournaux", Action::SupprimerJournal},
    {"MenuJournaux_SupprimerJournal_Fermer", Depuis::Menu, "MenuJournaux", Action::SupprimerJournal,
        Fermeture::Fermer},
    {"MenuJournaux_DesactiverJournal_Echap", Depuis::Menu, "MenuJournaux", Action::DesactiverJournal},
    {"MenuJournaux_DesactiverJournal_Fermer", Depuis::Menu, "MenuJournaux", Action::DesactiverJournal,
        Fermeture::Fermer},
    {"MenuJournaux_RenommerJournal_Echap", Depuis::Menu, "MenuJournaux", Action::RenommerJournal},
    {"MenuJournaux_RenommerJournal_Fermer", Depuis::Menu, "MenuJournaux", Action::RenommerJournal,
        Fermeture::Fermer},
    {"MenuJournaux_AjouterJournal_Echap", Depuis::Menu, "MenuJournaux", Action::AjouterJournal},
    {"MenuJournaux_AjouterJournal_Fermer", Depuis::Menu, "MenuJournaux", Action::AjouterJournal,
        Fermeture::Fermer},
    {"MenuJournaux_SupprimerDossier_Echap", Depuis::Menu, "MenuJournaux", Action::SupprimerDossier},
    {"MenuJournaux_ChoixNonPorte_Fermer", Depuis::Menu, "MenuJournaux", Action::Rien, Fermeture::Fermer,
        false},
    {"MenuRegles_Rien_Echap", Depuis::Menu, "MenuRegles"},
    {"MenuRegles_Rien_Fermer", Depuis::Menu, "MenuRegles", Action::Rien, Fermeture::Fermer},
    {"MenuOuvrir_Annule", Depuis::Menu, "MenuOuvrir"},
    {"MenuAideImport_Rien_Echap", Depuis::Menu, "MenuAideImport"},
    {"MenuAideImport_Rien_Fermer", Depuis::Menu, "MenuAideImport", Action::Rien, Fermeture::Fermer},
    {"MenuMaj_Message", Depuis::Menu, "MenuMaj", Action::Rien, Fermeture::Echap, true, true},
    {"MenuAPropos_Message", Depuis::Menu, "MenuAPropos", Action::Rien, Fermeture::Echap, true, true},
    {"MenuManuel_Message", Depuis::Menu, "MenuManuel", Action::Rien, Fermeture::Echap, true, true},
    {"Options_Rien_Echap", Depuis::BoutonPage0, "BoutonOptions"},
    {"Options_Rien_Fermer", Depuis::BoutonPage0, "BoutonOptions", Action::Rien, Fermeture::Fermer},
    {"Options_SupprimerJournal_Echap", Depuis::BoutonPage0, "BoutonOptions", Action::SupprimerJournal},
    {"TuileDossiers_SupprimerDossier_Echap", Depuis::Tuile, "BoutonGestionDossiers",
        Action::SupprimerDossier},
    {"TuileDossiers_Rien_Fermer", Depuis::Tuile, "BoutonGestionDossiers", Action::Rien, Fermeture::Fermer},
    {"TuileDossiers_Rien_Case", Depuis::Tuile, "BoutonGestionDossiers", Action::Rien, Fermeture::Case},
    {"TuileJournaux_SupprimerJournal_Echap", Depuis::Tuile, "BoutonGestionJournaux",
        Action::SupprimerJournal},
    {"TuileJournaux_DesactiverJournal_Fermer", Depuis::Tuile, "BoutonGestionJournaux",
        Action::DesactiverJournal, Fermeture::Fermer},
    {"TuileJournaux_Rien_Case", Depuis::Tuile, "BoutonGestionJournaux", Action::Rien, Fermeture::Case},
    {"TuileRegles_Rien_Echap", Depuis::Tuile, "BoutonGestionRegles"},
    {"TuileRegles_Rien_Fermer", Depuis::Tuile, "BoutonGestionRegles", Action::Rien, Fermeture::Fermer},
    {"TuileRegles_Rien_Case", Depuis::Tuile, "BoutonGestionRegles", Action::Rien, Fermeture::Case},
    {"Apercu_Rien_Echap", Depuis::BoutonPage2, "BoutonApercuPdf"},
    {"Apercu_Rien_Fermer", Depuis::BoutonPage2, "BoutonApercuPdf", Action::Rien, Fermeture::Fermer},
    {"Apercu_Rien_Case", Depuis::BoutonPage2, "BoutonApercuPdf", Action::Rien, Fermeture::Case},
    {"AideImport_Rien_Echap", Depuis::BoutonPage2, "BoutonAideImport"},
    {"AideImport_SupprimerJournal_Fermer", Depuis::BoutonPage2, "BoutonAideImport", Action::SupprimerJournal,
        Fermeture::Fermer},
    {"AideImport_Rien_Case", Depuis::BoutonPage2, "BoutonAideImport", Action::Rien, Fermeture::Case},
    {"Page1_MenuJournaux_SupprimerJournal_Echap", Depuis::MenuPage1, "MenuJournaux",
        Action::SupprimerJournal},
    {"Page1_MenuJournaux_DesactiverJournal_Fermer", Depuis::MenuPage1, "MenuJournaux",
        Action::DesactiverJournal, Fermeture::Fermer},
    {"Page1_MenuDossiers_SupprimerDossier_Case", Depuis::MenuPage1, "MenuDossiers", Action::SupprimerDossier,
        Fermeture::Case},
    {"Page1_MenuDossiers_DesactiverDossier_Echap", Depuis::MenuPage1, "MenuDossiers",
        Action::DesactiverDossier},
    {"Page1_MenuDossiers_RenommerDossier_Echap", Depuis::MenuPage1, "MenuDossiers", Action::RenommerDossier},
    {"Page1_MenuJournaux_AjouterJournal_Case", Depuis::MenuPage1, "MenuJournaux", Action::AjouterJournal,
        Fermeture::Case},
    {"Page1_MenuRegles_Rien_Echap", Depuis::MenuPage1, "MenuRegles"},
    {"Page1_MenuRegles_SupprimerRegles_Fermer", Depuis::MenuPage1, "MenuRegles", Action::SupprimerRegles,
        Fermeture::Fermer},
    {"Page1_MenuRegles_SupprimerRegles_Echap", Depuis::MenuPage1, "MenuRegles", Action::SupprimerRegles},
    {"Page2_MenuAideImport_Rien_Echap", Depuis::MenuPage2, "MenuAideImport"},
    {"Page2_MenuAideImport_Rien_Case", Depuis::MenuPage2, "MenuAideImport", Action::Rien, Fermeture::Case},
    {"Page2_MenuAPropos_Message", Depuis::MenuPage2, "MenuAPropos", Action::Rien, Fermeture::Echap, true,
        true},
    {"Page2_MenuManuel_Message", Depuis::MenuPage2, "MenuManuel", Action::Rien, Fermeture::Echap, true, true},
    {"Page2_MenuMaj_Message", Depuis::MenuPage2, "MenuMaj", Action::Rien, Fermeture::Echap, true, true},
};

// The main window shows where its focus is from its opening, as every window of the application does: the
// client-file menu that has the focus is drawn with its frame, in both palettes.
class WndMainCadreFocusTest : public FenetrePrincipaleTest
{
protected:
    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }

    void SetUp() override
    {
        FenetrePrincipaleTest::SetUp();
        CadreFocus::Installer();
    }
    void TearDown() override
    {
        FenetrePrincipaleTest::TearDown();
        CadreFocus::Retirer();
        TestSupport::EnvironnementFenetres::ModeSombre(false);
    }
};

TEST_F(WndMainCadreFocusTest, LeFocusSeVoitDesLOuverture)
{
    AjouterDossier(u"SARL Martin"_s);
    AjouterDossier(u"Cabinet Dupont"_s); // of two client files, none is chosen: the focus is on their menu
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        QApplication::setActiveWindow(mFenetre.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
        auto *choix = C<QComboBox>(u"ChoixDossier"_s);
        ASSERT_EQ(QApplication::focusWidget(), choix);
        const auto pixels = [this, choix] {
            QCoreApplication::processEvents();
            return mFenetre->grab(QRect(choix->mapTo(mFenetre.get(), QPoint(0, 0)), choix->size())).toImage();
        };
        const QImage avec = pixels();
        TestSupport::Capturer(
            mFenetre.get(), sombre ? u"principale_focus_sombre"_s : u"principale_focus_clair"_s);
        C<QPushButton>(u"BoutonCreerDossier"_s)->setFocus(Qt::OtherFocusReason);
        EXPECT_NE(avec, pixels());
        mFenetre.reset();
    }
}

// Where the focus comes back after a window, it shows: the tile of the management page, the button of the results
// page and, on the choice page that a lost journal leads back to, the journal menu, each drawn with the focus frame
// in both palettes.
TEST_F(WndMainCadreFocusTest, LeFocusRenduApresUneFenetreSeVoit)
{
    DeuxDossiers donnees = PreparerDeuxDossiers();
    // The journal window deletes the chosen journal when it opens over the options page.
    mEnv.Fabrique().QuandOuvrirJournaux = [this, &donnees](QWidget *) {
        if (Page() == 1) {
            EXPECT_TRUE(JournalBanqueRepository(mEnv.Base().Base()).Supprimer(donnees.Banque.Id));
        }
    };
    const auto verifier = [this](const QString &controle, const QString &capture) {
        auto *vu = C<QWidget>(controle);
        ASSERT_EQ(QApplication::focusWidget(), vu);
        const auto pixels = [this, vu] {
            QCoreApplication::processEvents();
            return mFenetre->grab(QRect(vu->mapTo(mFenetre.get(), QPoint(0, 0)), vu->size())).toImage();
        };
        const QImage avec = pixels();
        TestSupport::Capturer(mFenetre.get(), capture);
        C<QWidget>(u"BoutonQuitter"_s)->setFocus(Qt::OtherFocusReason);
        EXPECT_NE(avec, pixels()) << controle.toStdString();
    };
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        QApplication::setActiveWindow(mFenetre.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));

        C<QPushButton>(u"BoutonBases"_s)->click();
        C<QPushButton>(u"BoutonGestionJournaux"_s)->click();
        verifier(u"BoutonGestionJournaux"_s, u"focus-rendu-tuile"_s + suffixe);
        C<QPushButton>(u"BoutonQuitter"_s)->click();

        Choisir(C<QComboBox>(u"ChoixDossier"_s)->findText(u"SARL Martin"_s), 1, donnees.Releve);
        AllerAuxOptions();
        C<QPushButton>(u"BoutonSuivant"_s)->click();
        mPilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        C<QPushButton>(u"BoutonAideImport"_s)->click();
        verifier(u"BoutonAideImport"_s, u"focus-rendu-resultats"_s + suffixe);

        mEnv.Dialogues().RepondreFichier(donnees.Releve);
        mFenetre->findChild<QAction *>(u"MenuOuvrir"_s)->trigger();
        ASSERT_EQ(Page(), 0);
        AllerAuxOptions();
        mFenetre->findChild<QAction *>(u"MenuJournaux"_s)->trigger();
        ASSERT_EQ(Page(), 0);
        verifier(u"ChoixJournal"_s, u"focus-rendu-journal-perdu"_s + suffixe);
        mFenetre.reset();
        donnees.Banque = AjouterJournal(donnees.Martin.Id, u"Banque Populaire"_s, u"BP"_s);
    }
}

// A focus that the toolkit hands on by itself, from a focused control disabled or hidden (while the window is
// active, or while another window is), never stays on the button that goes back or quits; the user's own Tab or
// click still reaches it.
class WndMainFocusRenduTest : public FenetrePrincipaleTest
{
};

TEST_F(WndMainFocusRenduTest, LaBoiteAOutilsNeDonneJamaisLeFocusAuBoutonQuiQuitte)
{
    const Dossier martin = AjouterDossier(u"SARL Martin"_s);
    AjouterJournal(martin.Id, u"Banque Populaire"_s, u"BP"_s);
    const QString releve = Releve(u"qif_simple.qif"_s);
    const auto focus
        = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    for (const char *cas : {"désactivé", "caché", "désactivé pendant une autre fenêtre"}) {
        SCOPED_TRACE(cas);
        Ouvrir();
        Choisir(1, 1, releve);
        auto *suivant = C<QPushButton>(u"BoutonSuivant"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(suivant));
        const QString nom = QString::fromUtf8(cas);
        if (nom == u"caché"_s) {
            suivant->hide();
        } else if (nom == u"désactivé"_s) {
            suivant->setEnabled(false);
        } else {
            QDialog autre;
            autre.show();
            QApplication::setActiveWindow(&autre);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&autre));
            suivant->setEnabled(false);
            autre.hide();
            QApplication::setActiveWindow(mFenetre.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
        }
        EXPECT_EQ(focus(), u"BoutonParcourir"_s);

        // The user's Tab from the last stop before it, and a click, still reach it.
        suivant->setEnabled(true);
        suivant->show();
        ASSERT_TRUE(TestSupport::DonnerFocus(suivant));
        QTest::keyClick(suivant, Qt::Key_Tab);
        EXPECT_EQ(focus(), u"BoutonQuitter"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(suivant));
        QTest::mouseClick(C<QPushButton>(u"BoutonQuitter"_s), Qt::LeftButton, {}, QPoint(), -1);
        EXPECT_FALSE(mFenetre->isVisible()); // the click quits, as asked
        mFenetre.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(ChaqueFenetre, WndMainFenetresTest, ::testing::ValuesIn(kCas),
    [](const ::testing::TestParamInfo<Cas> &parametre) { return std::string(parametre.param.Nom); });

} // namespace
