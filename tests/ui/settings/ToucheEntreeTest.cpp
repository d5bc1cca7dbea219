/*
 * Tests which control the keyboard activates in the settings window, the first-run wizard and the
 * password prompt. One test gives focus to each listed button and checks that only that button
 * acted. The other presses Enter from a field and expects the window's default button to act.
 * Poste prepares the surroundings for one case: its own ini, a relaunch that does nothing, a spare
 * folder and a stored administration password. Parametres, Assistant and Invite open each window
 * in a known state. The key presses are left to the TestSupport helpers, which are given Poste as
 * the type to prepare.
 */
#include "platform/Relanceur.h"
#include "security/MotDePasse.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/ParametreRepository.h"
#include "support/ClavierFenetres.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/settings/WndMotDePasse.h"
#include "ui/settings/WndParametres.h"
#include "ui/settings/WndPremierLancement.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::EnvironnementFenetres;
using TestSupport::Touche;

namespace {

// Stored as a hash by each Poste, so the prompt's "mauvais" is refused and Invite can check
// against it.
const QString MotDePasseStocke = u"Secret-2024"_s;

// What one case needs beside the window's environment: a configuration file of its own, a relaunch that starts
// nothing, another folder to choose, and the administration password stored.
struct Poste
{
    // Members are built in declaration order before this body runs, so Env, Ini and Autre already
    // exist here.
    Poste()
    {
        Environnement::Configuration = std::make_shared<IniFile>(Ini.Fichier(u"quillmare.ini"_s));
        // The replacement reports success and ignores its QString argument.
        Relanceur::Remplacer([](QString &) { return true; });
        // Hashed once for every case: the hash is made slow on purpose.
        static const QString sel = MotDePasse::GenererSel();
        static const QString hash = MotDePasse::HacherMotDePasse(MotDePasseStocke, sel);
        EXPECT_TRUE(ParametreRepository(Environnement::Base).EnregistrerMotDePasse(hash, sel));
    }
    // This body runs before the members are destroyed, so the global settings are reset while Env
    // still exists.
    ~Poste()
    {
        Relanceur::Remplacer(nullptr);
        Environnement::Configuration.reset();
    }
    // A copy's destructor would reset the relaunch and configuration while the original was still
    // using them.
    Poste(const Poste &) = delete;
    Poste &operator=(const Poste &) = delete;

    static Parametre Stocke() { return *ParametreRepository(Environnement::Base).Charger(); }

    EnvironnementFenetres Env;
    TestSupport::DossierTemporaire Ini;
    TestSupport::DossierTemporaire Autre;
};

// The settings window with a new company name typed and not saved.
std::unique_ptr<QDialog> Parametres(Poste &)
{
    // The name is typed but not saved, so the stored name stays "DEMO" unless a button saves it.
    auto f = std::make_unique<WndParametres>();
    f->show();
    f->ChampRaisonSociale()->setText(u"Cabinet Durand"_s);
    return f;
}

std::unique_ptr<QDialog> Assistant(Poste &)
{
    auto f = std::make_unique<WndPremierLancement>();
    f->show();
    return f;
}

// The password prompt with a wrong password typed.
std::unique_ptr<QDialog> Invite(Poste &)
{
    auto f = std::make_unique<WndMotDePasse>();
    // Given the stored settings, which hold the hash and salt written by Poste.
    f->Preparer(Poste::Stocke());
    f->show();
    f->ChampSaisie()->setText(u"mauvais"_s);
    return f;
}

// The cast does no check: the caller must pass the window type that the case's Ouvrir builds.
template <typename T> T &En(QDialog &f)
{
    return static_cast<T &>(f);
}

using Action = std::function<void(QDialog &, Poste &)>;

// One button to focus and press. Rows pass nullptr as Preparer when nothing is needed beforehand.
struct CasBouton
{
    const char *Fenetre;
    std::unique_ptr<QDialog> (*Ouvrir)(Poste &);
    // The objectName of the button that is given focus.
    const char *Bouton;
    // Before the key: the dialogs' answers queued, the state the button needs.
    Action Preparer;
    // What that button, and no other, does.
    Action Verifier;
};

Action Repondre(Bouton bouton)
{
    // Queues the answer to the next question dialog. Annuler shows the button asked its question
    // and then stopped there.
    return [bouton](QDialog &, Poste &p) { p.Env.Dialogues().RepondreDemande(bouton); };
}

Action RepondreDossier(const QString &dossier)
{
    // An empty path answers as a cancelled folder choice.
    return [dossier](QDialog &, Poste &p) { p.Env.Dialogues().RepondreFichier(dossier); };
}

// The window is still open and the typed company name is not saved.
void RienEnregistre(QDialog &f, Poste &)
{
    EXPECT_TRUE(f.isVisible());
    // "DEMO" is the name stored before the window opened, so any save would have changed it.
    EXPECT_EQ(Poste::Stocke().RaisonSociale, u"DEMO"_s);
}

const QList<CasBouton> &CasBoutons()
{
    // Built once, on the first call, and shared by every later call.
    static const QList<CasBouton> cas {
        {"WndParametres", Parametres, "BoutonAppliquerMdp", nullptr,
            [](QDialog &f, Poste &p) {
                RienEnregistre(f, p);
                EXPECT_EQ(En<WndParametres>(f).ErreurMdp()->text(), u"Le mot de passe est obligatoire."_s);
            }},
        {"WndParametres", Parametres, "BoutonSupprimerMdp", Repondre(Bouton::Annuler),
            [](QDialog &f, Poste &p) {
                RienEnregistre(f, p);
                EXPECT_EQ(p.Env.Dialogues().Dernier().Genre, u"demande"_s);
                EXPECT_TRUE(Poste::Stocke().MotDePasseDefini());
            }},
        {"WndParametres", Parametres, "BoutonChoisirDonnees", RepondreDossier(QString()),
            [](QDialog &f, Poste &p) {
                RienEnregistre(f, p);
                EXPECT_EQ(p.Env.Dialogues().Dernier().Genre, u"dossier"_s);
            }},
        {"WndParametres", Parametres, "BoutonDeplacerBase",
            [](QDialog &f, Poste &p) {
                p.Env.Dialogues().RepondreFichier(p.Autre.Chemin());
                En<WndParametres>(f).findChild<QPushButton *>(u"BoutonChoisirDonnees"_s)->click();
                p.Env.Dialogues().RepondreDemande(Bouton::Annuler);
            },
            [](QDialog &f, Poste &p) {
                RienEnregistre(f, p);
                EXPECT_EQ(p.Env.Dialogues().Dernier().Genre, u"demande"_s);
                EXPECT_FALSE(QFile::exists(p.Autre.Fichier(u"quillmare.db"_s)));
            }},
        {"WndParametres", Parametres, "BoutonChoisirExport", RepondreDossier(QString()),
            [](QDialog &f, Poste &p) {
                RienEnregistre(f, p);
                EXPECT_EQ(p.Env.Dialogues().Dernier().Genre, u"dossier"_s);
            }},
        {"WndParametres", Parametres, "BoutonEnregistrer", nullptr,
            [](QDialog &f, Poste &) {
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(Poste::Stocke().RaisonSociale, u"Cabinet Durand"_s);
            }},
        {"WndParametres", Parametres, "BoutonFermer", nullptr,
            [](QDialog &f, Poste &) {
                EXPECT_FALSE(f.isVisible());
                EXPECT_EQ(Poste::Stocke().RaisonSociale, u"DEMO"_s);
            }},
        {"WndPremierLancement", Assistant, "BoutonChoisirChemin", RepondreDossier(QString()),
            [](QDialog &f, Poste &p) {
                EXPECT_EQ(En<WndPremierLancement>(f).PanneauEtapes()->currentIndex(), 0);
                EXPECT_EQ(p.Env.Dialogues().Dernier().Genre, u"dossier"_s);
            }},
        {"WndPremierLancement", Assistant, "BoutonPlusTard", Repondre(Bouton::Annuler),
            [](QDialog &f, Poste &p) {
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(En<WndPremierLancement>(f).PanneauEtapes()->currentIndex(), 0);
                EXPECT_EQ(p.Env.Dialogues().Dernier().Genre, u"demande"_s);
            }},
        {"WndPremierLancement", Assistant, "BoutonPrecedent",
            [](QDialog &f, Poste &) { En<WndPremierLancement>(f).BoutonSuivant()->click(); },
            [](QDialog &f, Poste &) {
                EXPECT_EQ(En<WndPremierLancement>(f).PanneauEtapes()->currentIndex(), 0);
            }},
        {"WndPremierLancement", Assistant, "BoutonSuivant", nullptr,
            [](QDialog &f, Poste &) {
                EXPECT_EQ(En<WndPremierLancement>(f).PanneauEtapes()->currentIndex(), 1);
            }},
        {"WndMotDePasse", Invite, "BoutonValider", nullptr,
            [](QDialog &f, Poste &) {
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(En<WndMotDePasse>(f).MessageErreur()->text(), u"Mot de passe incorrect."_s);
            }},
        {"WndMotDePasse", Invite, "BoutonAnnuler", nullptr,
            [](QDialog &f, Poste &p) {
                EXPECT_FALSE(f.isVisible());
                EXPECT_FALSE(En<WndMotDePasse>(f).Autorise());
                EXPECT_TRUE(p.Env.LignesJournal().isEmpty());
            }},
    };
    return cas;
}

TEST(ToucheEntreeParametres, UnBoutonQuiALeFocusEstCeluiQueLaToucheActionne)
{
    TestSupport::PresserChaqueBouton<Poste>(CasBoutons());
}

TEST(ToucheEntreeParametres, DepuisUnChampEntreeActionneLeBoutonParDefaut)
{
    // Controle is the focused control and Defaut is the button Enter is expected to activate.
    const struct
    {
        const char *Fenetre;
        std::unique_ptr<QDialog> (*Ouvrir)(Poste &);
        const char *Controle;
        const char *Defaut;
        Action Verifier;
    } cas[] = {
        {"WndParametres", Parametres, "ChampRaisonSociale", "BoutonEnregistrer",
            [](QDialog &, Poste &) { EXPECT_EQ(Poste::Stocke().RaisonSociale, u"Cabinet Durand"_s); }},
        {"WndParametres", Parametres, "ChampRetention", "BoutonEnregistrer",
            [](QDialog &, Poste &) { EXPECT_EQ(Poste::Stocke().RaisonSociale, u"Cabinet Durand"_s); }},
        {"WndParametres", Parametres, "CaseIgnorerAccents", "BoutonEnregistrer",
            [](QDialog &, Poste &) { EXPECT_EQ(Poste::Stocke().RaisonSociale, u"Cabinet Durand"_s); }},
        {"WndPremierLancement", Assistant, "ChampChemin", "BoutonSuivant",
            [](QDialog &f, Poste &) {
                EXPECT_EQ(En<WndPremierLancement>(f).PanneauEtapes()->currentIndex(), 1);
            }},
        {"WndMotDePasse", Invite, "ChampSaisie", "BoutonValider",
            [](QDialog &f, Poste &) {
                EXPECT_EQ(En<WndMotDePasse>(f).MessageErreur()->text(), u"Mot de passe incorrect."_s);
            }},
    };
    // Every case shares this check that the window is still open after Enter, and then runs its
    // own check.
    TestSupport::PresserEntreeDepuisChaqueControle<Poste>(cas, [](const auto &c, QDialog &f, Poste &poste) {
        EXPECT_TRUE(f.isVisible());
        c.Verifier(f, poste);
    });
}

} // namespace
