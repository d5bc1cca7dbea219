/*
 * Checks how Enter acts in the common windows (error report, print preview, Coala import help).
 * When a button has the focus, Enter presses that button. From any other control, Return or keypad
 * Enter presses BoutonFermer and closes the window. Each case builds a fresh Poste, opens its
 * window through an opener function, and then reads the fakes: messages shown, file dialogs asked
 * and URLs opened. The button table pairs each button with an optional preparation and a check of
 * what that button alone must cause.
 */
#include "DossiersPrives.h"
#include "outputs/RapportPdf.h"
#include "platform/DossierExecutable.h"
#include "platform/OuvreurSysteme.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "support/ClavierFenetres.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"
#include "ui/common/fenetres/WndAideImportCoala.h"
#include "ui/common/fenetres/WndApercuImpression.h"
#include "ui/common/fenetres/WndRapportErreur.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::EnvironnementFenetres;
using TestSupport::Touche;

namespace {

// The environment of one case: the windows' fakes, private folders for the temporary files and the program's own
// files (where the help picture is missing), and an opener that records what it is asked to open.
struct Poste
{
    // Records the dialogs and messages the windows show.
    EnvironnementFenetres Env;
    // Its Ouverts list records each URL the windows ask to open.
    DossiersPrives Dossiers;
};

std::unique_ptr<QDialog> RapportErreur(Poste &)
{
    // The log file exists once a line is written.
    Environnement::JournaliserInfo(u"Démarrage."_s);
    // The texts are sample values; the checks only look at the copy button's label, the opened log
    // file and visibility.
    auto f = std::make_unique<WndRapportErreur>();
    f->Preparer(u"Un fichier n'a pas pu être lu."_s, u"ErreurEntreeSortie : quillmare.ini"_s);
    f->show();
    return f;
}

// Builds a one-row report with two columns sized 60 and 40. The opener returns only after the
// window's worker is done, waiting up to 30 s, so BoutonOuvrir can expect Temporaire() to be
// opened.
std::unique_ptr<QDialog> Apercu(Poste &)
{
    auto rapport = std::make_shared<RapportPdf>(u"Dossiers clients"_s, u"1 dossier(s)"_s);
    rapport->DefinirColonnes({u"Raison sociale"_s, u"Compte"_s}, {60, 40});
    rapport->AjouterLigne({u"Alpha"_s, u"471000"_s});
    auto f = std::make_unique<WndApercuImpression>();
    f->Preparer(rapport, u"Dossiers clients"_s, u"dossiers.pdf"_s);
    f->show();
    // Its copy is written on a worker; the keys are tried once it is shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->TravailEnCours(); }, 30000));
    return f;
}

std::unique_ptr<QDialog> AideCoala(Poste &)
{
    // A single entry line is all the window needs to prepare its text.
    LigneEcriture ligne;
    ligne.DateEcriture = u"2024-01-05"_s;
    ligne.CodeJournal = u"BQ"_s;
    ligne.Compte = u"512000"_s;
    ligne.DebitCts = 1000;
    auto f = std::make_unique<WndAideImportCoala>();
    f->Preparer({ligne});
    f->show();
    return f;
}

using Action = std::function<void(QDialog &, Poste &)>;

// Preparer may be null; one Poste is shared by Ouvrir, Preparer and Verifier for a case.
struct CasBouton
{
    const char *Fenetre;
    std::unique_ptr<QDialog> (*Ouvrir)(Poste &);
    const char *Bouton;
    Action Preparer;
    // What that button, and no other, does.
    Action Verifier;
};

// The window is still shown, and the shown messages equal this list exactly and in order; an empty
// list means no message at all.
void Ouverte(QDialog &f, Poste &p, const QStringList &messages)
{
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(p.Env.Dialogues().Messages(), messages);
}

const QList<CasBouton> &CasBoutons()
{
    // Built once on first call and kept for the process.
    static const QList<CasBouton> cas {
        {"WndRapportErreur", RapportErreur, "BoutonCopier", nullptr,
            [](QDialog &f, Poste &p) {
                Ouverte(f, p, {});
                EXPECT_EQ(static_cast<WndRapportErreur &>(f).BoutonCopier()->text(), u"Copié"_s);
                EXPECT_TRUE(p.Dossiers.Ouverts.isEmpty());
            }},
        {"WndRapportErreur", RapportErreur, "BoutonJournal", nullptr,
            [](QDialog &f, Poste &p) {
                Ouverte(f, p, {});
                EXPECT_EQ(p.Dossiers.Ouverts,
                    QList<QUrl> {QUrl::fromLocalFile(Environnement::Journal->FichierCourant())});
            }},
        {"WndRapportErreur", RapportErreur, "BoutonFermer", nullptr,
            [](QDialog &f, Poste &p) {
                EXPECT_FALSE(f.isVisible());
                EXPECT_TRUE(p.Dossiers.Ouverts.isEmpty());
            }},
        {"WndApercuImpression", Apercu, "BoutonEnregistrer",
            [](QDialog &, Poste &p) { p.Env.Dialogues().RepondreFichier(QString()); },
            [](QDialog &f, Poste &p) {
                Ouverte(f, p, {});
                // Preparer answered the file dialog with an empty name, so the only effects
                // checked are that a save dialog was asked and nothing was opened.
                EXPECT_EQ(p.Env.Dialogues().Dernier().Genre, u"enregistrer"_s);
                EXPECT_TRUE(p.Dossiers.Ouverts.isEmpty());
            }},
        {"WndApercuImpression", Apercu, "BoutonOuvrir", nullptr,
            [](QDialog &f, Poste &p) {
                Ouverte(f, p, {});
                // Opens the temporary copy the worker wrote, by its local path.
                EXPECT_EQ(p.Dossiers.Ouverts,
                    QList<QUrl> {QUrl::fromLocalFile(static_cast<WndApercuImpression &>(f).Temporaire())});
            }},
        {"WndApercuImpression", Apercu, "BoutonFermer", nullptr,
            [](QDialog &f, Poste &p) {
                EXPECT_FALSE(f.isVisible());
                EXPECT_TRUE(p.Dossiers.Ouverts.isEmpty());
            }},
        {"WndAideImportCoala", AideCoala, "BoutonRecopier", nullptr,
            [](QDialog &f, Poste &p) {
                Ouverte(f, p, {});
                auto &aide = static_cast<WndAideImportCoala &>(f);
                // The text is made on the window's worker.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !aide.CopieEnCours(); }, 10000));
                EXPECT_EQ(aide.BoutonRecopier()->text(), u"Copié"_s);
            }},
        {"WndAideImportCoala", AideCoala, "BoutonAgrandir", nullptr,
            [](QDialog &f, Poste &p) { Ouverte(f, p, {u"L'image d'aide n'est pas disponible."_s}); }},
        {"WndAideImportCoala", AideCoala, "BoutonFermer", nullptr,
            [](QDialog &f, Poste &p) {
                // Closing shows no message, unlike BoutonAgrandir, which reports the missing help
                // picture.
                EXPECT_FALSE(f.isVisible());
                EXPECT_TRUE(p.Env.Dialogues().Messages().isEmpty());
            }},
    };
    return cas;
}

TEST(ToucheEntreeCommunes, UnBoutonQuiALeFocusEstCeluiQueLaToucheActionne)
{
    TestSupport::PresserChaqueBouton<Poste>(CasBoutons());
}

TEST(ToucheEntreeCommunes, DepuisLesAutresControlesEntreeActionneLeBoutonParDefaut)
{
    // The help window for Coala has no control that takes the focus besides its buttons.
    const struct
    {
        const char *Fenetre;
        std::unique_ptr<QDialog> (*Ouvrir)(Poste &);
        const char *Controle;
    } cas[] = {
        {"WndRapportErreur", RapportErreur, "CaseDetail"},
        {"WndRapportErreur", RapportErreur, "ZoneDetail"},
        {"WndApercuImpression", Apercu, "VuePdf"},
    };
    for (const auto &c : cas) {
        // Each control is tried with both Return and keypad Enter, on a fresh Poste and window
        // each time.
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            SCOPED_TRACE(std::string(c.Fenetre) + " " + c.Controle + " " + touche.Nom);
            Poste poste;
            const std::unique_ptr<QDialog> f = c.Ouvrir(poste);
            // Ticked on any window that has a CaseDetail child; the other windows are left as
            // opened.
            if (auto *detail = f->findChild<QCheckBox *>(u"CaseDetail"_s))
                detail->setChecked(true);
            // The list must hold BoutonFermer and nothing else: from this control Enter reaches
            // the default button only.
            EXPECT_EQ(TestSupport::PresserDepuis(
                          f.get(), QString::fromLatin1(c.Controle), u"BoutonFermer"_s, touche),
                QStringList {u"BoutonFermer"_s});
            EXPECT_FALSE(f->isVisible());
            // Closing must not open any file.
            EXPECT_TRUE(poste.Dossiers.Ouverts.isEmpty());
        }
    }
}

} // namespace
