/*
 * Tests what a save reports when a second database connection holds a lock past the busy wait. It
 * covers three saves: the settings, the password change in the settings window, and the wizard's
 * completion. Each is tried once with nothing typed and once with a single key typed while the
 * save waits. Each Cas bundles callbacks that build and fill the window, start the save, read the
 * failure text, read the typed fields and check that nothing was stored. The fixture gives every
 * test its own ini and keeps the windows alive between those callbacks.
 */
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/ParametreRepository.h"
#include "support/BaseTenueAilleurs.h"
#include "support/ClavierFenetres.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/settings/WndParametres.h"
#include "ui/settings/WndPremierLancement.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// This sentence must end the failure text exactly once in the typed run and be absent from the
// untyped one.
const QString kTouchesEcartees
    = u"Les touches tapées pendant l'enregistrement n'ont pas été prises en compte."_s;

// The fixture's members are all built before the constructor body runs, so mDossierIni already
// exists when the configuration is pointed at it.
class ToucheEnregistrementEchoueTest : public ::testing::Test
{
protected:
    ToucheEnregistrementEchoueTest()
    {
        Environnement::Configuration = std::make_shared<IniFile>(mDossierIni.Fichier(u"quillmare.ini"_s));
    }
    ~ToucheEnregistrementEchoueTest() override { Environnement::Configuration.reset(); }

    // Reloads from the database on every call, so it reflects what was stored, not what the window
    // shows.
    static Parametre Stocke() { return *ParametreRepository(Environnement::Base).Charger(); }

    // The window must be active for the simulated key sent to its windowHandle to reach it. A
    // failing ASSERT here returns only from this helper.
    static void Activer(QWidget *fenetre)
    {
        fenetre->show();
        QApplication::setActiveWindow(fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre));
    }

    // The settings window, shown once its settings are read.
    WndParametres *Parametres()
    {
        // Each call replaces the previous settings window and destroys it, so every run starts on
        // a freshly loaded one.
        mParametres = std::make_unique<WndParametres>();
        Activer(mParametres.get());
        // This is an EXPECT, so a timeout is recorded but the window is still returned.
        EXPECT_TRUE(QTest::qWaitFor([this] { return mParametres->BoutonEnregistrer()->isEnabled(); }));
        return mParametres.get();
    }

    // Members are destroyed in reverse order: the windows first, then the ini folder, then the
    // window environment.
    TestSupport::EnvironnementFenetres mEnv;
    TestSupport::DossierTemporaire mDossierIni;
    std::unique_ptr<WndParametres> mParametres;
    std::unique_ptr<WndPremierLancement> mAssistant;
};

// One window's save that another connection makes fail: how it is filled and started, where its failure shows,
// what it typed, and what tells that nothing of it was stored.
struct Cas
{
    const char *Nom;
    // The SQL the other connection runs before the save. COMMIT releases it once the save has
    // returned.
    const char *Verrou;
    // Returns the window that receives the simulated key.
    std::function<QWidget *()> Remplir;
    std::function<void()> Enregistrer;
    std::function<QString()> Echec;
    // The texts of the fields a stray key could change. They are compared before and after the
    // save.
    std::function<QStringList()> Saisie;
    std::function<bool()> RienStocke;
};

} // namespace

// A save that fails (another connection holds the database past the busy wait) says its reason, and, only when a
// key was typed into the window during it, that the key was not taken; the key never reaches the window afterwards
// and nothing typed is stored.
TEST_F(ToucheEnregistrementEchoueTest, LaToucheTapeePendantLEnregistrementEchoueEstDite)
{
    const QList<Cas> cas {
        {"paramètres", "BEGIN IMMEDIATE",
            [this] {
                WndParametres *f = Parametres();
                // The focused field is one that Saisie reads, so a key that got through would show
                // up as changed text.
                EXPECT_TRUE(TestSupport::DonnerFocus(f->ChampRaisonSociale()));
                f->ChampRaisonSociale()->setText(u"Cabinet Neuf"_s);
                return f;
            },
            [this] { mParametres->BoutonEnregistrer()->click(); },
            [this] { return mParametres->MessagePied()->text(); },
            [this] { return QStringList {mParametres->ChampRaisonSociale()->text()}; },
            [] { return Stocke().RaisonSociale != u"Cabinet Neuf"_s; }},
        {"mot de passe", "BEGIN IMMEDIATE",
            [this] {
                WndParametres *f = Parametres();
                f->ChampNouveauMdp()->setText(u"Secret-2024"_s);
                f->ChampConfirmationMdp()->setText(u"Secret-2024"_s);
                EXPECT_TRUE(TestSupport::DonnerFocus(f->ChampConfirmationMdp()));
                return f;
            },
            [this] { mParametres->BoutonAppliquerMdp()->click(); },
            // Too long for the group's lines: shown whole in a message box.
            [this] {
                // Effacer at the start of each run empties the messages, so a message box shown
                // here can only come from this save.
                const QStringList messages = mEnv.Dialogues().Messages();
                return messages.isEmpty() ? mParametres->ErreurMdp()->text() : messages.last();
            },
            [this] {
                return QStringList {
                    mParametres->ChampNouveauMdp()->text(), mParametres->ChampConfirmationMdp()->text()};
            },
            [] { return !Stocke().MotDePasseDefini(); }},
        {"premier lancement", "BEGIN EXCLUSIVE",
            [this] {
                mAssistant = std::make_unique<WndPremierLancement>();
                Activer(mAssistant.get());
                // Four Next clicks leave step 0 on its proposed folder and fill the password at
                // step 1, the company at step 2, and the journal name and code at step 3. This
                // ends on step 4, whose Next is the save.
                for (int etape = 0; etape < 4; ++etape) {
                    if (etape == 1) {
                        mAssistant->ChampMdp()->setText(u"Secret 2024"_s);
                        mAssistant->ChampConfirmation()->setText(u"Secret 2024"_s);
                    } else if (etape == 2) {
                        mAssistant->ChampRaisonSociale()->setText(u"Boulangerie Martin"_s);
                    } else if (etape == 3) {
                        mAssistant->ChampNomJournal()->setText(u"Banque Populaire"_s);
                        mAssistant->ChampCodeJournal()->setText(u"BP"_s);
                    }
                    mAssistant->BoutonSuivant()->click();
                }
                EXPECT_EQ(mAssistant->PanneauEtapes()->currentIndex(), 4);
                EXPECT_TRUE(TestSupport::DonnerFocus(mAssistant->BoutonSuivant()));
                return mAssistant.get();
            },
            [this] { mAssistant->BoutonSuivant()->click(); },
            [this] { return mAssistant->MessageErreur()->text(); },
            [this] {
                return QStringList {mAssistant->ChampMdp()->text(), mAssistant->ChampRaisonSociale()->text(),
                    mAssistant->ChampNomJournal()->text(), mAssistant->ChampCodeJournal()->text()};
            },
            [this] { return !Stocke().AssistantTermine && mEnv.Base().NombreLignes(u"dossier"_s) == 0; }},
    };
    for (const Cas &c : cas) {
        // The untyped run comes first. Each run rebuilds its window through Remplir.
        for (const bool tapee : {false, true}) {
            SCOPED_TRACE(std::string(c.Nom) + (tapee ? ", touche tapée" : ", rien tapé"));
            QWidget *fenetre = c.Remplir();
            ASSERT_NE(fenetre, nullptr);
            // The snapshot is taken before the save, for the comparison after the late events are
            // processed.
            const QStringList saisie = c.Saisie();
            mEnv.Dialogues().Effacer();
            // Once the save waits (the timer only looks for the wait, whose end is the work's own), one key.
            int touches = 0;
            QTimer frappe;
            // The timer can only fire while events are processed during Enregistrer. It sends one
            // press and one release of X, and only in the typed run while the wait is shown;
            // touches stops a second key.
            QObject::connect(&frappe, &QTimer::timeout, [&] {
                if (!tapee || touches > 0 || !AttenteFenetre::AttenteEnCours())
                    return;
                QTest::simulateEvent(fenetre->windowHandle(), true, Qt::Key_X, Qt::NoModifier, u"x"_s, false);
                QTest::simulateEvent(
                    fenetre->windowHandle(), false, Qt::Key_X, Qt::NoModifier, u"x"_s, false);
                ++touches;
            });
            frappe.start(10);
            {
                // Leaving this scope closes the other connection before any check is made.
                TestSupport::BaseTenueAilleurs ailleurs(mEnv.Base().Chemin());
                ailleurs.Base().Executer(c.Verrou);
                c.Enregistrer();
                ailleurs.Base().Executer("COMMIT");
            }
            frappe.stop();
            EXPECT_EQ(touches, tapee ? 1 : 0);
            const QString echec = c.Echec();
            // The reason must be present in both runs.
            EXPECT_TRUE(echec.contains(u"occupée par un autre poste"_s)) << echec.toStdString();
            // The sentence ends the text, after a space, only in the typed run; the next check
            // rules out a second copy.
            EXPECT_EQ(echec.endsWith(u" "_s + kTouchesEcartees), tapee) << echec.toStdString();
            EXPECT_EQ(echec.count(kTouchesEcartees), tapee ? 1 : 0) << echec.toStdString();
            // The dropped key never reaches the window, and nothing typed was stored.
            QCoreApplication::processEvents();
            EXPECT_EQ(c.Saisie(), saisie);
            EXPECT_TRUE(c.RienStocke());
            EXPECT_TRUE(fenetre->isVisible());
        }
    }
}
