// Where the keyboard focus goes after each page change of the main window, and what Return does from there: it
// goes forward, never back a page and never out of the program, and the default frame is on the button that
// Return presses.
#include "FenetrePrincipaleTest.h"
#include "storage/Environnement.h"
#include "storage/ParametreRepository.h"
#include "support/AnnoncesFocus.h"
#include "support/ClavierFenetres.h"
#include "support/DialoguesModaux.h"
#include "support/DossierTemporaire.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

class WndMainFocusTest : public FenetrePrincipaleTest
{
protected:
    void SetUp() override
    {
        FenetrePrincipaleTest::SetUp();
        mReleve = PreparerDeuxDossiers().Releve;
    }

    // A new window, active, as the user finds it.
    void OuvrirActive()
    {
        Ouvrir();
        QApplication::setActiveWindow(mFenetre.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    }

    // The client file (with its journal, and the statement when given) chosen on page 0.
    void ChoisirDossier(const QString &nom, const QString &fichier)
    {
        Choisir(C<QComboBox>(u"ChoixDossier"_s)->findText(nom), 1, fichier);
    }

    // Return on the button, focused as the Tab key would focus it.
    void Presser(const QString &bouton)
    {
        ASSERT_TRUE(TestSupport::DonnerFocus(C<QPushButton>(bouton)));
        TestSupport::Taper(TestSupport::Retour);
    }

    // "&Ouvrir un relevé…" (Ctrl+O); the file dialog answers `fichier` (empty: cancelled).
    void CtrlO(const QString &fichier)
    {
        mEnv.Dialogues().Effacer();
        mEnv.Dialogues().RepondreFichier(fichier);
        auto *action = mFenetre->findChild<QAction *>(u"MenuOuvrir"_s);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(mEnv.Dialogues().Dernier().Genre, u"ouvrir"_s);
    }

    // Page 1 of SARL Martin, by Return on "Étape suivante", once its count is shown.
    void VersOptions()
    {
        ChoisirDossier(u"SARL Martin"_s, mReleve);
        Presser(u"BoutonSuivant"_s);
        ASSERT_TRUE(AttendreDecompte());
    }

    // Page 2 after a successful run started by Return on "Lancer le traitement".
    void VersTraitement()
    {
        VersOptions();
        Presser(u"BoutonSuivant"_s);
        mPilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
    }

    int Page() { return C<QStackedWidget>(u"PanneauPages"_s)->currentIndex(); }

    static QString Focus()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : u"(aucun)"_s;
    }

    // The push buttons shown with the default frame.
    QStringList BoutonsParDefaut()
    {
        QStringList noms;
        for (QPushButton *bouton : mFenetre->findChildren<QPushButton *>()) {
            if (bouton->isVisible() && bouton->isDefault())
                noms << bouton->objectName();
        }
        return noms;
    }

    // The frame is on the focused push button, else on the forward button while it is shown.
    void VerifierCadreParDefaut()
    {
        auto *focus = qobject_cast<QPushButton *>(QApplication::focusWidget());
        auto *suivant = C<QPushButton>(u"BoutonSuivant"_s);
        QStringList attendus;
        if (focus)
            attendus << focus->objectName();
        else if (suivant->isVisible())
            attendus << suivant->objectName();
        EXPECT_EQ(BoutonsParDefaut(), attendus);
    }

    QString mReleve;
};

TEST_F(WndMainFocusTest, EntreeEntreeDepuisLaPageDeChoixLanceLeTraitementEtEntreeNeQuitteJamais)
{
    for (const char *depart : {"ChoixDossier", "ChoixJournal", "ChampFichier", "BoutonSuivant"}) {
        SCOPED_TRACE(depart);
        OuvrirActive();
        ChoisirDossier(u"SARL Martin"_s, mReleve);
        ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(QString::fromLatin1(depart))));
        const int executions = mPilote->Executions;

        TestSupport::Taper(TestSupport::Retour);
        ASSERT_EQ(Page(), 1);
        ASSERT_TRUE(AttendreDecompte());
        EXPECT_EQ(Focus(), u"CaseVentiler"_s);
        VerifierCadreParDefaut();

        TestSupport::Taper(TestSupport::Retour);
        ASSERT_EQ(Page(), 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mPilote->Executions == executions + 1; }));

        // During the run both bottom buttons are disabled: Return does nothing.
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_TRUE(mFenetre->isVisible());
        EXPECT_EQ(Page(), 2);
        mPilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        EXPECT_EQ(Focus(), u"JournalTraitement"_s);

        // After the run Return is "Nouveau traitement", then "Parcourir…" for the next statement.
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_EQ(Page(), 0);
        EXPECT_EQ(Focus(), u"BoutonParcourir"_s);
        mEnv.Dialogues().RepondreFichier(QString());
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_EQ(mEnv.Dialogues().Dernier().Genre, u"ouvrir"_s);
        EXPECT_TRUE(mFenetre->isVisible());
        EXPECT_TRUE(mEnv.Dialogues().ReponsesEpuisees());
        mFenetre.reset();
    }
}

TEST_F(WndMainFocusTest, ApresChaqueChangementDePageLeFocusVaOuLUtilisateurContinue)
{
    const struct
    {
        const char *Chemin;
        std::function<void()> Parcours;
        int Page;
        QString Focus;
    } cas[] = {
        {"ouverture", [] {}, 0, u"ChoixDossier"_s},
        {"« Étape suivante »", [this] { VersOptions(); }, 1, u"CaseVentiler"_s},
        {"« Étape suivante », dossier sans règle",
            [this] {
                ChoisirDossier(u"Cabinet Dupont"_s, mReleve);
                Presser(u"BoutonSuivant"_s);
                ASSERT_TRUE(AttendreDecompte());
            },
            1, u"CaseExcel"_s},
        {"« Étape précédente »",
            [this] {
                VersOptions();
                Presser(u"BoutonQuitter"_s);
            },
            0, u"BoutonSuivant"_s},
        {"« Lancer le traitement », puis sa fin", [this] { VersTraitement(); }, 2, u"JournalTraitement"_s},
        {"traitement en échec",
            [this] {
                mPilote->Lever = true;
                VersTraitement();
                mPilote->Lever = false;
                EXPECT_EQ(C<QLabel>(u"EtapeTexte"_s)->text(), u"Traitement interrompu"_s);
            },
            2, u"JournalTraitement"_s},
        {"« Nouveau traitement »",
            [this] {
                VersTraitement();
                Presser(u"BoutonSuivant"_s);
            },
            0, u"BoutonParcourir"_s},
        {"Ctrl+O depuis la page 2, un relevé choisi",
            [this] {
                VersTraitement();
                CtrlO(mReleve);
            },
            0, u"BoutonSuivant"_s},
        {"Ctrl+O depuis la page 2, dialogue annulé",
            [this] {
                VersTraitement();
                CtrlO(QString());
            },
            0, u"BoutonParcourir"_s},
        {"Ctrl+O pendant le traitement, puis sa fin",
            [this] {
                VersOptions();
                Presser(u"BoutonSuivant"_s);
                CtrlO(QString());
                mPilote->Avancer();
                ASSERT_TRUE(AttendreFinTraitement());
            },
            0, u"BoutonParcourir"_s},
        {"Ctrl+O sur la page 0 sans journal",
            [this] {
                C<QComboBox>(u"ChoixDossier"_s)->setCurrentIndex(1);
                CtrlO(mReleve);
            },
            0, u"ChoixJournal"_s},
        {"« Parcourir… »",
            [this] {
                ChoisirDossier(u"SARL Martin"_s, QString());
                mEnv.Dialogues().RepondreFichier(mReleve);
                Presser(u"BoutonParcourir"_s);
            },
            0, u"BoutonSuivant"_s},
        {"« Bases »", [this] { Presser(u"BoutonBases"_s); }, 3, u"BoutonGestionDossiers"_s},
        {"« Retour à l'accueil », choix porté en page 1",
            [this] {
                VersOptions();
                Presser(u"BoutonQuitter"_s);
                Presser(u"BoutonBases"_s);
                Presser(u"BoutonQuitter"_s);
            },
            0, u"BoutonSuivant"_s},
        {"tuile « Retour à l'accueil », aucun choix porté",
            [this] {
                ChoisirDossier(u"SARL Martin"_s, mReleve);
                Presser(u"BoutonBases"_s);
                Presser(u"BoutonGestionAccueil"_s);
            },
            0, u"ChoixDossier"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin);
        OuvrirActive();
        c.Parcours();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(Page(), c.Page);
        EXPECT_EQ(Focus(), c.Focus);
        VerifierCadreParDefaut();
        EXPECT_TRUE(mEnv.Dialogues().ReponsesEpuisees());
        mFenetre.reset();
    }
}

// A screen reader announces every control that gets the keyboard focus, in the order the focus goes. A page change
// moves the focus once, to the control that has it afterwards: no control that the change hides, disables or
// passes is announced, before or after it.
TEST_F(WndMainFocusTest, ChaqueChangementDePageDeplaceLeFocusUneSeuleFois)
{
    const auto martin = [this] { ChoisirDossier(u"SARL Martin"_s, mReleve); };
    const auto dupont = [this] { ChoisirDossier(u"Cabinet Dupont"_s, mReleve); };
    const auto options = [this] { VersOptions(); };
    const auto resultats = [this] { VersTraitement(); };
    const auto gestion = [this] { Presser(u"BoutonBases"_s); };
    const auto retour = [] { TestSupport::Taper(TestSupport::Retour); };
    const auto echap = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    const auto ctrlO = [this] { CtrlO(QString()); };
    const struct
    {
        const char *Chemin;
        std::function<void()> Depart;
        const char *Controle; // given the focus before the key, as Tab would (nullptr: where the focus is)
        std::function<void()> Touche;
        int Page;
        QString Focus;
    } cas[] = {
        {"Entrée sur « Étape suivante »", martin, "BoutonSuivant", retour, 1, u"CaseVentiler"_s},
        {"Entrée sur le menu des dossiers", martin, "ChoixDossier", retour, 1, u"CaseVentiler"_s},
        {"Entrée sur « Étape suivante », dossier sans règle", dupont, "BoutonSuivant", retour, 1,
            u"CaseExcel"_s},
        {"Entrée sur « Étape précédente »", options, "BoutonQuitter", retour, 0, u"BoutonSuivant"_s},
        {"Échap sur la page des options", options, nullptr, echap, 0, u"BoutonSuivant"_s},
        {"Entrée sur « Lancer le traitement »", options, "BoutonSuivant", retour, 2, u"JournalTraitement"_s},
        {"Entrée sur « Nouveau traitement »", resultats, "BoutonSuivant", retour, 0, u"BoutonParcourir"_s},
        {"Entrée sur « Bases »", [] {}, "BoutonBases", retour, 3, u"BoutonGestionDossiers"_s},
        {"Entrée sur « Retour à l'accueil »", gestion, "BoutonQuitter", retour, 0, u"ChoixDossier"_s},
        {"Entrée sur la tuile « Retour à l'accueil »", gestion, "BoutonGestionAccueil", retour, 0,
            u"ChoixDossier"_s},
        {"Ctrl+O depuis « Exporter en Excel », dialogue annulé", resultats, "BoutonExcel", ctrlO, 0,
            u"BoutonParcourir"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin);
        OuvrirActive();
        c.Depart();
        if (c.Controle) {
            ASSERT_TRUE(TestSupport::DonnerFocus(C<QWidget>(QString::fromLatin1(c.Controle))));
        }
        if (HasFatalFailure())
            return;
        QStringList annonces;
        const QMetaObject::Connection suivi
            = QObject::connect(qApp, &QApplication::focusChanged, [&annonces](QWidget *, QWidget *focus) {
                  annonces << (focus ? focus->objectName() : u"(aucun)"_s);
              });
        // The toolkit's own reports to assistive technology, which the signal above misses for list cells.
        const TestSupport::AnnoncesFocus accessibles;
        c.Touche();
        // The options page's read ends later and enables the bottom row again: that moves no focus either.
        if (c.Page == 1) {
            EXPECT_TRUE(AttendreDecompte());
        }
        QCoreApplication::processEvents();
        QObject::disconnect(suivi);
        EXPECT_EQ(Page(), c.Page);
        EXPECT_EQ(Focus(), c.Focus);
        EXPECT_EQ(annonces, QStringList {c.Focus});
        EXPECT_EQ(accessibles.Annonces(), QStringList {c.Focus});
        if (mFenetre->TraitementEnCours()) {
            mPilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
        }
        mFenetre.reset();
    }
}

// The run's log grows under the focus: the rows that the program selects as they come move no focus, even when
// they come by dozens past the bottom of the list; the arrows of the user do, one cell in view each.
TEST_F(WndMainFocusTest, LeJournalQuiSAllongeNAnnonceQueLesDeplacementsDeLUtilisateur)
{
    OuvrirActive();
    VersOptions();
    mPilote->Script
        = {{u"Lecture du relevé"_s, 15}, {u"Ventilation"_s, 40}, {u"Enregistrement du lot"_s, 80}};
    for (int i = 1; i <= 40; ++i)
        mPilote->Avertissements << u"Ligne %1 écartée : date illisible."_s.arg(i);
    ASSERT_TRUE(TestSupport::DonnerFocus(C<QPushButton>(u"BoutonSuivant"_s)));
    TestSupport::AnnoncesFocus accessibles;
    TestSupport::Taper(TestSupport::Retour);
    for (int etape = 0; etape < 3; ++etape) {
        mPilote->Avancer();
        QTest::qWait(100);
    }
    mPilote->Avancer();
    ASSERT_TRUE(AttendreFinTraitement());
    QCoreApplication::processEvents();
    // The log, then the run's end told as the reader's focus over it.
    EXPECT_EQ(accessibles.Annonces(), (QStringList {u"JournalTraitement"_s, u"AnnonceLecteur"_s}));

    auto *journal = C<QAbstractItemView>(u"JournalTraitement"_s);
    ASSERT_GT(journal->model()->rowCount(), 40);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> touches[] = {{Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_End, Qt::ControlModifier}};
    for (const auto &[touche, modificateurs] : touches) {
        accessibles.Effacer();
        QTest::keyClick(journal, touche, modificateurs);
        const QModelIndex courant = journal->currentIndex();
        EXPECT_EQ(accessibles.Annonces(),
            QStringList {
                u"JournalTraitement ligne %1, colonne %2"_s.arg(courant.row()).arg(courant.column())});
    }
}

TEST_F(WndMainFocusTest, ApresLeMessageDeLExportEntreExporteDeNouveauSansQuitterLesResultats)
{
    // The message that ends an export is a real modal window over the main window, here answered "Ne pas
    // ouvrir": the focus comes back to "Exporter en Excel", and Return exports again on the results page.
    TestSupport::DossierTemporaire exports;
    ParametreRepository depot(Environnement::Base);
    std::optional<Parametre> parametre = depot.Charger();
    ASSERT_TRUE(parametre.has_value());
    parametre->RepertoireExport = exports.Chemin();
    ASSERT_TRUE(depot.Enregistrer(&*parametre)) << depot.DerniereErreur().toStdString();
    OuvrirActive();
    VersTraitement();
    auto dialogues = std::make_shared<TestSupport::DialoguesModaux>();
    ::Dialogues::Installer(dialogues);
    for (int fois = 1; fois <= 2; ++fois) {
        SCOPED_TRACE(fois);
        dialogues->RepondreDemande(Dialogues::Bouton::Annuler);
        if (fois == 1)
            Presser(u"BoutonExcel"_s);
        else
            TestSupport::Taper(TestSupport::Retour);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return dialogues->ReponsesEpuisees() && !mFenetre->ExportEnCours()
                && QApplication::activeWindow() == mFenetre.get() && !QApplication::activeModalWidget();
        }));
        QTest::qWait(20);
        EXPECT_EQ(Page(), 2);
        EXPECT_EQ(Focus(), u"BoutonExcel"_s);
        VerifierCadreParDefaut();
    }
    EXPECT_EQ(dialogues->Affichages().size(), 2);
}

TEST_F(WndMainFocusTest, CtrlODepuisLaPageDeTraitementOublieLeReleveTraite)
{
    // Leaving the processing page through Ctrl+O with the file dialog cancelled: the statement just processed (or
    // being processed) is no longer chosen, so Return, Return does not store it a second time. A statement
    // chosen through Ctrl+O afterwards is processed as usual.
    for (const bool pendant : {false, true}) {
        SCOPED_TRACE(pendant ? "pendant le traitement" : "après le traitement");
        OuvrirActive();
        VersOptions();
        Presser(u"BoutonSuivant"_s);
        if (!pendant) {
            mPilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
        }
        CtrlO(QString());
        if (pendant) {
            mPilote->Avancer();
            ASSERT_TRUE(AttendreFinTraitement());
        }
        ASSERT_EQ(Page(), 0);
        EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), QString());
        EXPECT_FALSE(C<QPushButton>(u"BoutonSuivant"_s)->isEnabled());
        EXPECT_EQ(Focus(), u"BoutonParcourir"_s);

        // Return, Return: "Parcourir…" twice, cancelled twice; no second run.
        const int executions = mPilote->Executions;
        mEnv.Dialogues().RepondreFichier(QString());
        mEnv.Dialogues().RepondreFichier(QString());
        TestSupport::Taper(TestSupport::Retour);
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_TRUE(mEnv.Dialogues().ReponsesEpuisees());
        EXPECT_EQ(Page(), 0);
        QTest::qWait(50);
        EXPECT_EQ(mPilote->Executions, executions);

        const QString autre = Releve(u"qif_simple.qif"_s, u"autre.qif"_s);
        CtrlO(autre);
        EXPECT_EQ(C<QLineEdit>(u"ChampFichier"_s)->text(), u"autre.qif"_s);
        EXPECT_EQ(Focus(), u"BoutonSuivant"_s);
        TestSupport::Taper(TestSupport::Retour);
        ASSERT_EQ(Page(), 1);
        ASSERT_TRUE(AttendreDecompte());
        TestSupport::Taper(TestSupport::Retour);
        ASSERT_EQ(Page(), 2);
        mPilote->Avancer();
        ASSERT_TRUE(AttendreFinTraitement());
        EXPECT_EQ(mPilote->Executions, executions + 1);
        EXPECT_EQ(mPilote->FichierRecu, autre);
        mFenetre.reset();
    }
}

} // namespace

// The first-run wizard closes, the window is activated again while it reads its lists: the focus lands once, on the
// journal menu that page 0 gives it, not first on the client-file menu that the window had before the wizard.
TEST_F(WndMainFocusTest, ApresLAssistantLeFocusArriveUneSeuleFoisSurLaPageDeChoix)
{
    AssistantTermine(false);
    std::optional<TestSupport::AnnoncesFocus> accessibles;
    mEnv.Fabrique().QuandOuvrirPremierLancement = [&](QWidget *parent) {
        const Dossier premier = AjouterDossier(u"Premier dossier"_s);
        AjouterJournal(premier.Id, u"Banque"_s, u"BQ"_s);
        AssistantTermine(true);
        QDialog assistant(parent);
        auto *terminer = new QPushButton(u"Terminer"_s, &assistant);
        terminer->setObjectName(u"Terminer"_s);
        QTimer::singleShot(0, &assistant, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&assistant));
            accessibles.emplace();
            assistant.accept();
        });
        assistant.exec();
    };
    Ouvrir();
    ASSERT_TRUE(accessibles.has_value());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Focus(), u"ChoixJournal"_s);
    EXPECT_EQ(accessibles->Annonces(mFenetre.get()), QStringList {u"ChoixJournal"_s});
}
