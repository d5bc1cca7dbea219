/*
 * Tests which button Return, keypad Enter or Space presses in the rules window (WndVentilations)
 * and in the rule copy window (WndImportVentilations), depending on where the focus is and on what
 * is typed in the entry strip. Every case builds a fresh EnvironnementFenetres and stores its
 * client files and rules through Donnees before the window is opened by Regles or Copie. Keys are
 * then sent through the TestSupport helpers. Each case checks the buttons clicked, the rules
 * stored, the focus and the window's visibility. It also checks that every dialog answer queued
 * beforehand was used. CasBoutons pairs each button with its preparation and its check, and
 * ParDefaut reports which of "Ajouter" and "Fermer" is the default.
 */
#include "OutilsRegles.h"
#include "support/ClavierFenetres.h"
#include "support/DialoguesModaux.h"
#include "ui/rules/WndImportVentilations.h"
#include "ui/rules/WndVentilations.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;
using Bouton = Dialogues::Bouton;
using TestSupport::EnvironnementFenetres;
using TestSupport::Touche;

namespace {

// Alpha, with the rules "edf" then "edf gaz" (which overlap), and Beta without rules.
struct Donnees
{
    // Alpha's rules take orders 1 and 2, which is why a rule added through the window is expected
    // back as "…|3". "edf gaz" contains "edf", which gives Alpha one overlapping pair.
    explicit Donnees(EnvironnementFenetres &env)
    {
        // NouveauDossier's defaults apply here: waiting account 471000, file active.
        Alpha = NouveauDossier(env, u"Alpha"_s);
        Beta = NouveauDossier(env, u"Beta"_s);
        // Stored through the repository, so the keyword is normalised as a saved rule would be.
        NouvelleRegle(env, Alpha, u"edf"_s, u"606100"_s, 1);
        NouvelleRegle(env, Alpha, u"edf gaz"_s, u"606200"_s, 2);
    }
    // Zero until the constructor stores the file; the tests read rules back by this id.
    qint64 Alpha = 0;
    qint64 Beta = 0;
};

// The environment is unused, but the parameter gives Regles the same signature as Copie so both
// fit CasBouton::Ouvrir and can be compared by pointer.
std::unique_ptr<QDialog> Regles(EnvironnementFenetres &)
{
    auto f = std::make_unique<WndVentilations>();
    f->show();
    return f;
}

// The copy window once the source's rules are read (on its worker), or the copy made.
void AttendreCopie(const QDialog &f)
{
    // The cast holds only because AttendreCopie is called on windows made by Copie. EXPECT rather
    // than ASSERT records a timeout and lets the case go on.
    EXPECT_TRUE(QTest::qWaitFor(
        [&f] { return !static_cast<const WndImportVentilations &>(f).TravailEnCours(); }, 60000));
}

// Returns only once the worker has finished, so callers can read check marks and rows straight
// away.
std::unique_ptr<QDialog> Copie(EnvironnementFenetres &)
{
    auto f = std::make_unique<WndImportVentilations>();
    f->show();
    AttendreCopie(*f);
    return f;
}

// Compares function pointers: anything that is not Regles is named as the copy window. The name is
// used only in traces.
std::string Nom(std::unique_ptr<QDialog> (*ouvrir)(EnvironnementFenetres &))
{
    return ouvrir == Regles ? "WndVentilations" : "WndImportVentilations";
}

using Action = std::function<void(QDialog &, EnvironnementFenetres &, const Donnees &)>;

// One row of the CasBoutons table: the window to open, the button's object name, and what to do
// before and after the key.
struct CasBouton
{
    // Regles or Copie.
    std::unique_ptr<QDialog> (*Ouvrir)(EnvironnementFenetres &);
    // Object name looked up with findChild, and also the single name PresserBouton must report.
    const char *Bouton;
    // Before the key: the row selected, the dialogs' answers queued.
    Action Preparer;
    // What that button, and no other, does.
    Action Verifier;
};

// The row and the answers are captured by value because the Action outlives this call in the
// static table. The row is selected before any answer is queued.
Action Selection(int ligne, std::function<void(EnvironnementFenetres &)> reponses = nullptr)
{
    return [ligne, reponses](QDialog &f, EnvironnementFenetres &env, const Donnees &) {
        SelectionnerLigne(f, ligne);
        if (reponses)
            reponses(env);
    };
}

// The list has the focus, on the row `ligne` (-1: no row selected).
void FocusSurLaListe(QDialog &f, int ligne)
{
    // Fails the check if the list is missing, since Controle expects a non-null child.
    auto *liste = Controle<QTreeView>(f, "Liste");
    EXPECT_EQ(QApplication::focusWidget(), liste);
    const QModelIndexList choisies = liste->selectionModel()->selectedRows();
    // Only the first selected row is compared; -1 stands for an empty selection.
    EXPECT_EQ(choisies.isEmpty() ? -1 : choisies.first().row(), ligne);
}

// Turns the copy window's rows into one character each, 'X' when the row's text (cells joined by
// '|') starts with 'X', else '.'. For example, both of Alpha's rules checked give "XX".
QString Coches(const QDialog &f)
{
    QString coches;
    for (const QString &ligne : Lignes(f))
        coches += ligne.startsWith(u'X') ? u'X' : u'.';
    return coches;
}

const QList<CasBouton> &CasBoutons()
{
    // Built once for the whole test run. The lambdas capture nothing, so reusing them across fresh
    // environments is fine.
    static const QList<CasBouton> cas {
        {Regles, "BoutonValider",
            [](QDialog &f, EnvironnementFenetres &, const Donnees &) {
                // Both fields filled, so pressing "Ajouter" stores "loyer" after Alpha's two
                // rules, at order 3.
                Controle<QLineEdit>(f, "ChampMotCle")->setText(u"loyer"_s);
                Controle<QLineEdit>(f, "ChampCompte")->setText(u"613200"_s);
            },
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(ReglesStockees(env, d.Alpha).last(), u"loyer|613200|3"_s);
            }},
        {Regles, "BoutonAnnulerEdition",
            [](QDialog &f, EnvironnementFenetres &, const Donnees &) {
                // Modifier on row 0 puts the strip in edit mode, which shows "Annuler" (hidden
                // otherwise). The check then expects add mode with empty fields and no rule
                // changed.
                SelectionnerLigne(f, 0);
                Controle<QPushButton>(f, "BoutonModifier")->click();
            },
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                EXPECT_EQ(Controle<QPushButton>(f, "BoutonValider")->text(), u"Ajouter"_s);
                EXPECT_TRUE(Controle<QLineEdit>(f, "ChampMotCle")->text().isEmpty());
                EXPECT_EQ(ReglesStockees(env, d.Alpha).size(), 2);
            }},
        {Regles, "BoutonConflits",
            [](QDialog &, EnvironnementFenetres &env, const Donnees &) {
                // The queued Action answer closes the report. ReponsesEpuisees in the test then
                // proves the report was really asked.
                env.Dialogues().RepondreDemande(Bouton::Action);
            },
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &) {
                // The pairs are sought on the window's worker.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return !static_cast<WndVentilations &>(f).TravailEnCours(); }, 30000));
                EXPECT_TRUE(f.isVisible());
                // "demande" is the kind recorded for the report dialog.
                EXPECT_EQ(env.Dialogues().Dernier().Genre, u"demande"_s);
                EXPECT_TRUE(Controle<QPushButton>(f, "BoutonConflits")->hasFocus());
            }},
        {Regles, "BoutonCopierVers", nullptr,
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &) {
                EXPECT_TRUE(f.isVisible());
                // The copy window is opened through the environment's factory, recorded by call
                // name, while the rules window stays open.
                EXPECT_EQ(env.Fabrique().Appels, QStringList {u"OuvrirCopieVentilations"_s});
            }},
        {Regles, "BoutonMonter", Selection(1),
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                // Row 1 ("edf gaz") moves up to order 1. The list then holds the focus on row 0,
                // where the moved rule now stands.
                EXPECT_EQ(
                    ReglesStockees(env, d.Alpha), (QStringList {u"edf gaz|606200|1"_s, u"edf|606100|2"_s}));
                FocusSurLaListe(f, 0);
            }},
        {Regles, "BoutonDescendre", Selection(0),
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                // Moving row 0 down gives the same stored order as moving row 1 up. Only the
                // focused row differs.
                EXPECT_EQ(
                    ReglesStockees(env, d.Alpha), (QStringList {u"edf gaz|606200|1"_s, u"edf|606100|2"_s}));
                FocusSurLaListe(f, 1);
            }},
        {Regles, "BoutonModifier", Selection(1),
            [](QDialog &f, EnvironnementFenetres &, const Donnees &) {
                // Modifier fills the strip with row 1's rule and turns the add button into
                // "Enregistrer".
                EXPECT_EQ(Controle<QPushButton>(f, "BoutonValider")->text(), u"Enregistrer"_s);
                EXPECT_EQ(Controle<QLineEdit>(f, "ChampMotCle")->text(), u"edf gaz"_s);
            }},
        {Regles, "BoutonSupprimer",
            Selection(0, [](EnvironnementFenetres &env) { env.Dialogues().RepondreDemande(Bouton::Action); }),
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                // Once the deletion is confirmed, "edf" is gone and "edf gaz" keeps its order 2:
                // the remaining orders are not renumbered. Nothing stays selected.
                EXPECT_EQ(ReglesStockees(env, d.Alpha), QStringList {u"edf gaz|606200|2"_s});
                FocusSurLaListe(f, -1);
            }},
        {Regles, "BoutonPurger",
            [](QDialog &, EnvironnementFenetres &env, const Donnees &) {
                env.Dialogues().RepondreDemande(Bouton::Action);
            },
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                // The purge, once confirmed, leaves Alpha with no rules, so the list has no row to
                // select.
                EXPECT_TRUE(ReglesStockees(env, d.Alpha).isEmpty());
                FocusSurLaListe(f, -1);
            }},
        {Regles, "BoutonImprimer",
            [](QDialog &, EnvironnementFenetres &env, const Donnees &) {
                // An empty file name answers the save dialog as if it were cancelled, so nothing
                // is written.
                env.Dialogues().RepondreFichier(QString());
            },
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &) {
                // The list is built on the window's worker before the dialog opens.
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return !static_cast<WndVentilations &>(f).TravailEnCours(); }, 30000));
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(env.Dialogues().Dernier().Genre, u"enregistrer"_s);
                // The focus comes back to "Imprimer" after the dialog, not to "Fermer".
                EXPECT_TRUE(Controle<QPushButton>(f, "BoutonImprimer")->hasFocus());
            }},
        {Regles, "BoutonFermer", nullptr,
            [](QDialog &f, EnvironnementFenetres &, const Donnees &) { EXPECT_FALSE(f.isVisible()); }},
        {Copie, "BoutonToutCocher",
            [](QDialog &f, EnvironnementFenetres &, const Donnees &) {
                // Everything is unchecked first, so that "Tout cocher" has a visible effect.
                Controle<QPushButton>(f, "BoutonToutDecocher")->click();
            },
            [](QDialog &f, EnvironnementFenetres &, const Donnees &) { EXPECT_EQ(Coches(f), u"XX"_s); }},
        {Copie, "BoutonToutDecocher", nullptr,
            [](QDialog &f, EnvironnementFenetres &, const Donnees &) { EXPECT_EQ(Coches(f), u".."_s); }},
        {Copie, "BoutonCopier",
            [](QDialog &, EnvironnementFenetres &env, const Donnees &) {
                // Confirms the copy. The check expects Beta to hold two rules afterwards, with the
                // window still open.
                env.Dialogues().RepondreDemande(Bouton::Action);
            },
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                // The copy runs on the window's worker, so the check waits before reading Beta's
                // rules.
                AttendreCopie(f);
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(ReglesStockees(env, d.Beta).size(), 2);
            }},
        {Copie, "BoutonFermer", nullptr,
            [](QDialog &f, EnvironnementFenetres &env, const Donnees &d) {
                // Closing by the button copies nothing: Beta stays empty.
                EXPECT_FALSE(f.isVisible());
                EXPECT_TRUE(ReglesStockees(env, d.Beta).isEmpty());
            }},
    };
    return cas;
}

// Each button is pressed with each of three keys in a fresh environment, so every press starts
// from the same two rules. PresserBouton must report exactly that button clicked, and no other.
TEST(ToucheEntreeRegles, UnBoutonQuiALeFocusEstCeluiQueLaToucheActionne)
{
    for (const CasBouton &c : CasBoutons()) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave, TestSupport::Espace}) {
            EnvironnementFenetres env;
            const Donnees donnees(env);
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            // The trace names the window, the button and the key, so a failure inside the shared
            // Verifier can be told apart.
            SCOPED_TRACE(Nom(c.Ouvrir) + " " + c.Bouton + " " + touche.Nom);
            if (c.Preparer)
                c.Preparer(*f, env, donnees);
            // PresserBouton gives the focus to the named button before sending the key.
            EXPECT_EQ(TestSupport::PresserBouton(f.get(), QString::fromLatin1(c.Bouton), touche),
                QStringList {QString::fromLatin1(c.Bouton)});
            c.Verifier(*f, env, donnees);
            // Fails if a queued answer was never asked for, for example a confirmation the button
            // skipped.
            EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
        }
    }
}

// For each control, Return and keypad Enter must press the window's default button and nothing
// else.
TEST(ToucheEntreeRegles, DepuisUnChampOuUneListeEntreeActionneLeBoutonParDefaut)
{
    // With nothing typed in the entry strip, Return in the rules window closes it (while a rule is typed it adds
    // the rule instead: see the next tests); in the copy window it copies.
    const struct
    {
        std::unique_ptr<QDialog> (*Ouvrir)(EnvironnementFenetres &);
        const char *Controle;
        const char *Defaut;
    } cas[] = {
        {Regles, "ChoixDossier", "BoutonFermer"},
        {Regles, "Liste", "BoutonFermer"},
        {Copie, "ChoixPolitique", "BoutonCopier"},
        {Copie, "Liste", "BoutonCopier"},
    };
    for (const auto &c : cas) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            EnvironnementFenetres env;
            const Donnees donnees(env);
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            SCOPED_TRACE(Nom(c.Ouvrir) + " " + c.Controle + " " + touche.Nom);
            // In the copy window the default button asks for confirmation. Annuler refuses it,
            // which is why Beta is still empty at the end.
            if (c.Ouvrir != Regles)
                env.Dialogues().RepondreDemande(Bouton::Annuler); // "Copier ces règles ?"
            EXPECT_EQ(TestSupport::PresserDepuis(
                          f.get(), QString::fromLatin1(c.Controle), QString::fromLatin1(c.Defaut), touche),
                QStringList {QString::fromLatin1(c.Defaut)});
            // "Fermer" hides the rules window; the copy window, whose copy was refused, stays
            // shown.
            EXPECT_EQ(f->isVisible(), c.Ouvrir == Copie);
            // Waits until the copy window has no work under way before the checks below and the
            // teardown.
            if (c.Ouvrir == Copie)
                AttendreCopie(*f);
            EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
            // Neither key changed any rule: Alpha keeps its two rules and Beta none.
            EXPECT_EQ(ReglesStockees(env, donnees.Alpha).size(), 2);
            EXPECT_TRUE(ReglesStockees(env, donnees.Beta).isEmpty());
        }
    }
}

// Which of "Ajouter" and "Fermer" is the default button, the one that Return presses from a field or the list and
// that is drawn so: "?" when both or neither are.
std::string ParDefaut(const QDialog &f)
{
    // Example: with both flags true, or both false, the result is "?", so "no single default"
    // fails any check expecting a name.
    const bool valider = Controle<QPushButton>(f, "BoutonValider")->isDefault();
    const bool fermer = Controle<QPushButton>(f, "BoutonFermer")->isDefault();
    if (valider == fermer)
        return "?";
    return valider ? "BoutonValider" : "BoutonFermer";
}

// Return in the filter or the label test field must never press a button.
TEST(ToucheEntreeRegles, EntreeDansLeFiltreOuLeTestDeLibelleNeFermePas)
{
    // Nothing typed in the entry strip, so "Fermer" is the window's default: Return in the filter goes on to the
    // rules found, Return in the label test tests the label again; neither closes the window.
    const struct
    {
        const char *Champ;
        QString Texte;
        // Row selected before the key is sent.
        int Choisie;       // the row selected before Return (-1: none)
        int Attendue;      // the row selected and current afterwards, the list then having the focus (-1: the
                           // focus stays in the field, nothing selected)
        bool RegleAjoutee; // the rule "loyer" added (by "Ajouter") after the label was typed
        QString Resultat;  // ResultatTest afterwards
    } cas[] = {
        {"ChampRecherche", u"gaz"_s, -1, 0, false, QString()},
        {"ChampRecherche", QString(), 1, 1, false, QString()},
        {"ChampRecherche", u"ZZZ"_s, -1, -1, false, QString()},
        {"ChampTest", u"PRLV EDF GAZ"_s, -1, -1, false, u"Compte 606200  (règle « edf gaz », rang 2)"_s},
        // The result follows the rules as they are when Return is pressed.
        {"ChampTest", u"PRLV LOYER MARS"_s, -1, -1, true, u"Compte 613200  (règle « loyer », rang 3)"_s},
    };
    for (const auto &c : cas) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            EnvironnementFenetres env;
            const Donnees donnees(env);
            const std::unique_ptr<QDialog> f = Regles(env);
            SCOPED_TRACE(std::string(c.Champ) + " « " + c.Texte.toStdString() + " » " + touche.Nom);
            auto *champ = Controle<QLineEdit>(*f, c.Champ);
            auto *fermer = Controle<QPushButton>(*f, "BoutonFermer");
            auto *liste = Controle<QTreeView>(*f, "Liste");
            // The field must hold the focus before keyClicks, or the typed characters would go
            // elsewhere.
            ASSERT_TRUE(TestSupport::DonnerFocus(champ));
            QTest::keyClicks(champ, c.Texte);
            // The rule is added after the label has been typed, so the expected result proves the
            // test reads the rules as they are when Return is pressed.
            if (c.RegleAjoutee) {
                Controle<QLineEdit>(*f, "ChampMotCle")->setText(u"loyer"_s);
                Controle<QLineEdit>(*f, "ChampCompte")->setText(u"613200"_s);
                Controle<QPushButton>(*f, "BoutonValider")->click();
                ASSERT_EQ(ReglesStockees(env, donnees.Alpha).size(), 3);
                // Clicking "Ajouter" moves the focus, so it is given back to the field before
                // Return.
                ASSERT_TRUE(TestSupport::DonnerFocus(champ));
            }
            if (c.Choisie >= 0)
                SelectionnerLigne(*f, c.Choisie);
            // Return does not press "Fermer" from here, and "Fermer" is not drawn as if it did.
            EXPECT_EQ(ParDefaut(*f), "?");

            // Records every button clicked from here on; the list must stay empty.
            const TestSupport::BoutonsCliques cliques(f.get());
            TestSupport::Taper(touche);
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(cliques.Noms().isEmpty());
            // Return must not clear or change the field's text.
            EXPECT_EQ(champ->text(), c.Texte);
            EXPECT_EQ(Controle<QLabel>(*f, "ResultatTest")->text(), c.Resultat);
            // Either nothing matched the filter or the field is the label test: the focus stays
            // put. Only Escape is then left to close the window.
            if (c.Attendue < 0) {
                EXPECT_EQ(QApplication::focusWidget(), champ);
                if (c.Choisie < 0) {
                    EXPECT_TRUE(LignesSelectionnees(*f).isEmpty());
                }
                // Escape still closes the window from the field.
                TestSupport::Taper({Qt::Key_Escape, Qt::NoModifier, "Échap"});
                EXPECT_FALSE(f->isVisible());
                continue;
            }
            // The filter found rules: the list takes the focus with the expected row both selected
            // and current, so "Modifier" acts on it.
            FocusSurLaListe(*f, c.Attendue);
            EXPECT_EQ(liste->currentIndex().row(), c.Attendue);
            EXPECT_TRUE(Controle<QPushButton>(*f, "BoutonModifier")->isEnabled());
            // Out of the field "Fermer" is the default again: the next Return, from the list, closes the window.
            EXPECT_TRUE(fermer->isDefault());
            TestSupport::Taper(touche);
            EXPECT_FALSE(f->isVisible());
        }
    }
}

// Reaching the list by Tab must select its current row. Otherwise a list showing a single rule
// could never be selected from the keyboard.
TEST(ToucheEntreeRegles, AtteinteAuClavierLaListeChoisitSaLigneCourante)
{
    const struct
    {
        QString Filtre;
        const char *Depart; // the control left by Tab (Shift+Tab from the label test)
        int Attendue;       // the row selected afterwards (-1: none)
    } cas[] = {
        // One rule shown: the arrows alone could never select it.
        {u"gaz"_s, "BoutonCopierVers", 0},
        {QString(), "ChampTest", 0},
        {u"ZZZ"_s, "BoutonCopierVers", -1},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE("« " + c.Filtre.toStdString() + " » " + c.Depart);
        EnvironnementFenetres env;
        const Donnees donnees(env);
        const std::unique_ptr<QDialog> f = Regles(env);
        // The filter decides how many rows are shown: "gaz" keeps one, "ZZZ" none.
        Controle<QLineEdit>(*f, "ChampRecherche")->setText(c.Filtre);
        auto *depart = Controle<QWidget>(*f, c.Depart);
        ASSERT_TRUE(TestSupport::DonnerFocus(depart));
        // Only the label test field is a QLineEdit among the start controls, and it sits after the
        // list in tab order, so it is left with Shift+Tab.
        const bool arriere = qobject_cast<QLineEdit *>(depart) != nullptr;
        QTest::keyClick(
            depart, arriere ? Qt::Key_Backtab : Qt::Key_Tab, arriere ? Qt::ShiftModifier : Qt::NoModifier);
        FocusSurLaListe(*f, c.Attendue);
        // With no row selected, "Modifier" and "Supprimer" must stay disabled.
        EXPECT_EQ(Controle<QPushButton>(*f, "BoutonModifier")->isEnabled(), c.Attendue >= 0);
        EXPECT_EQ(Controle<QPushButton>(*f, "BoutonSupprimer")->isEnabled(), c.Attendue >= 0);
    }
}

// After a print or a conflict report, the focus and the active window must come back so that
// Return repeats the same button.
TEST(ToucheEntreeRegles, ApresLImpressionOuLesConflitsLeFocusRevientEtEntreeNeFermePas)
{
    const struct
    {
        const char *Bouton;
        QString Fichier; // the save-file dialog's answer ("Imprimer"); empty: cancelled
    } cas[] = {
        {"BoutonImprimer", u"regles.pdf"_s},
        {"BoutonImprimer", QString()},
        {"BoutonConflits", QString()},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.Bouton) + " « " + c.Fichier.toStdString() + " »");
        EnvironnementFenetres env;
        const Donnees donnees(env);
        // Real modal dialogs answered from a queue replace the environment's recording dialogs for
        // this case.
        auto dialogues = std::make_shared<TestSupport::DialoguesModaux>();
        Dialogues::Installer(dialogues);
        const std::unique_ptr<QDialog> f = Regles(env);
        auto &fenetre = static_cast<WndVentilations &>(*f);
        // The chosen PDF is written under this temporary directory, which is removed with the
        // case.
        QTemporaryDir dossier;
        const auto repondre = [&] {
            if (std::string(c.Bouton) == "BoutonConflits")
                dialogues->RepondreDemande(Bouton::Action);
            else
                dialogues->RepondreFichier(c.Fichier.isEmpty() ? QString() : dossier.filePath(c.Fichier));
        };
        repondre();
        auto *bouton = Controle<QPushButton>(*f, c.Bouton);
        ASSERT_TRUE(TestSupport::DonnerFocus(bouton));
        TestSupport::Taper(TestSupport::Retour);
        // The work runs on a worker. The extra 100 ms of event processing lets the window take
        // back the activation and the focus.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fenetre.TravailEnCours(); }, 30000));
        QTest::qWait(100);
        EXPECT_TRUE(dialogues->ReponsesEpuisees());
        // The window must be active again, or the key below would not reach it.
        EXPECT_EQ(QApplication::activeWindow(), f.get());
        // The focus is back, visibly, on the button pressed, so that Return presses it again rather than "Fermer".
        EXPECT_EQ(QApplication::focusWidget(), bouton);
        // Queues the same answer again for the second press.
        repondre();
        TestSupport::Taper(TestSupport::Retour);
        // A second Return presses the same button again instead of closing the window.
        EXPECT_TRUE(f->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fenetre.TravailEnCours(); }, 30000));
        QTest::qWait(100);
        EXPECT_TRUE(dialogues->ReponsesEpuisees());
        // Puts the environment's dialogs back for later cases. The empty deleter keeps the shared
        // pointer from deleting an object the environment owns.
        Dialogues::Installer(std::shared_ptr<Dialogues>(&env.Dialogues(), [](Dialogues *) {}));
    }
}

// Return or keypad Enter in either entry field presses "Ajouter" when something is typed, and
// "Fermer" when both fields are empty.
TEST(ToucheEntreeRegles, EntreeDansUnChampDeSaisieAjouteLaRegleTapee)
{
    const struct
    {
        const char *Champ;
        const Touche *Cle;
        QString MotCle;
        QString Compte;
        QStringList Stockees; // the rules of Alpha afterwards
        QString Message;      // MessageErreur afterwards
        // After a save, or a refusal for a missing keyword, the focus goes to the keyword field. A
        // missing account sends it to the account field.
        const char *Focus;    // the control with the focus afterwards; nullptr: the window closed
    } cas[] = {
        {"ChampMotCle", &TestSupport::Retour, u"loyer"_s, u"613200"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s, u"loyer|613200|3"_s}, QString(), "ChampMotCle"},
        {"ChampCompte", &TestSupport::EntreePave, u" loyer "_s, u"613200"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s, u"loyer|613200|3"_s}, QString(), "ChampMotCle"},
        {"ChampCompte", &TestSupport::Retour, u"EDF"_s, u"606300"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s, u"EDF|606300|3"_s},
            u"Enregistré. Attention : 1 autre(s) règle(s) de ce dossier utilisent déjà ce mot-clé. C'est la "
            u"DERNIÈRE de la liste qui s'appliquera."_s,
            "ChampMotCle"},
        {"ChampMotCle", &TestSupport::Retour, u"loyer"_s, QString(),
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s}, u"Saisissez le compte d'affectation."_s,
            "ChampCompte"},
        {"ChampCompte", &TestSupport::Retour, u"   "_s, u"613200"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s}, u"Saisissez le mot-clé recherché dans le libellé."_s,
            "ChampMotCle"},
        // Nothing typed: Return keeps closing the window.
        {"ChampMotCle", &TestSupport::Retour, QString(), QString(),
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s}, QString(), nullptr},
        {"ChampCompte", &TestSupport::EntreePave, QString(), QString(),
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s}, QString(), nullptr},
    };
    for (const auto &c : cas) {
        EnvironnementFenetres env;
        const Donnees donnees(env);
        const std::unique_ptr<QDialog> f = Regles(env);
        SCOPED_TRACE(std::string(c.Champ) + " " + c.Cle->Nom + " « " + c.MotCle.toStdString() + " » « "
            + c.Compte.toStdString() + " »");
        // The recorder is made before the fields are filled, so any click the typing might cause
        // would also be seen.
        const TestSupport::BoutonsCliques cliques(f.get());
        Controle<QLineEdit>(*f, "ChampMotCle")->setText(c.MotCle);
        Controle<QLineEdit>(*f, "ChampCompte")->setText(c.Compte);
        // The field that holds the focus decides nothing when text is typed: both fields behave
        // alike.
        ASSERT_TRUE(TestSupport::DonnerFocus(Controle<QLineEdit>(*f, c.Champ)));
        // Example: " loyer " typed with an account is stored trimmed as "loyer" at order 3. "EDF"
        // is stored as typed, with a warning that one other rule shares its keyword.
        TestSupport::Taper(*c.Cle);
        EXPECT_EQ(ReglesStockees(env, donnees.Alpha), c.Stockees);
        EXPECT_EQ(Controle<QLabel>(*f, "MessageErreur")->text(), c.Message);
        EXPECT_EQ(f->isVisible(), c.Focus != nullptr);
        // Nothing typed: "Fermer" was clicked and the window is gone, so there is nothing more to
        // check.
        if (!c.Focus) {
            EXPECT_EQ(cliques.Noms(), QStringList {u"BoutonFermer"_s});
            continue;
        }
        EXPECT_EQ(cliques.Noms(), QStringList {u"BoutonValider"_s});
        EXPECT_EQ(QApplication::focusWidget(), Controle<QWidget>(*f, c.Focus));
        // Only a save, including one that ends with the shared-keyword warning, empties the strip.
        // A refusal keeps what was typed.
        if (c.Message.isEmpty() || c.Message.startsWith(u"Enregistré."_s)) {
            EXPECT_TRUE(Controle<QLineEdit>(*f, "ChampMotCle")->text().isEmpty());
            EXPECT_TRUE(Controle<QLineEdit>(*f, "ChampCompte")->text().isEmpty());
        }
    }

    // Escape keeps closing the window, and a typed rule is not saved by it.
    EnvironnementFenetres env;
    const Donnees donnees(env);
    const std::unique_ptr<QDialog> f = Regles(env);
    Controle<QLineEdit>(*f, "ChampMotCle")->setText(u"loyer"_s);
    Controle<QLineEdit>(*f, "ChampCompte")->setText(u"613200"_s);
    ASSERT_TRUE(TestSupport::DonnerFocus(Controle<QLineEdit>(*f, "ChampCompte")));
    TestSupport::Taper({Qt::Key_Escape, Qt::NoModifier, "Échap"});
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(ReglesStockees(env, donnees.Alpha).size(), 2);
}

// Return from any control outside the strip still saves the rule typed in the strip.
TEST(ToucheEntreeRegles, EntreeAilleursQueDansLaSaisieNePerdPasLaRegleTapee)
{
    const struct
    {
        const char *Nom;
        const char *Controle; // where the focus is when Return is pressed
        QString Filtre;
        bool Modification;    // "Modifier" pressed on "edf gaz" first, its account then retyped
        QString Compte;       // typed in ChampCompte (the keyword is "loyer", or "edf gaz" when modifying)
        QStringList Stockees; // the rules of Alpha after Return
        QString Message;      // MessageErreur after Return
        const char *Focus;    // where the focus is after Return
    } cas[] = {
        {"filtre", "ChampRecherche", u"edf"_s, false, u"613200"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s, u"loyer|613200|3"_s}, QString(), "ChampMotCle"},
        {"liste", "Liste", QString(), false, u"613200"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s, u"loyer|613200|3"_s}, QString(), "ChampMotCle"},
        {"choix du dossier", "ChoixDossier", QString(), false, u"613200"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s, u"loyer|613200|3"_s}, QString(), "ChampMotCle"},
        {"test de libellé", "ChampTest", QString(), false, u"613200"_s,
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s, u"loyer|613200|3"_s}, QString(), "ChampMotCle"},
        {"liste, règle modifiée", "Liste", QString(), true, u"606300"_s,
            {u"edf|606100|1"_s, u"edf gaz|606300|2"_s}, QString(), "ChampMotCle"},
        // Incomplete: the reason is shown, the keyword is kept and the focus goes to the field to fill.
        {"filtre, compte manquant", "ChampRecherche", u"edf"_s, false, QString(),
            {u"edf|606100|1"_s, u"edf gaz|606200|2"_s}, u"Saisissez le compte d'affectation."_s,
            "ChampCompte"},
    };
    for (const auto &c : cas) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            EnvironnementFenetres env;
            const Donnees donnees(env);
            const std::unique_ptr<QDialog> f = Regles(env);
            SCOPED_TRACE(std::string(c.Nom) + " " + touche.Nom);
            auto *motCle = Controle<QLineEdit>(*f, "ChampMotCle");
            auto *compte = Controle<QLineEdit>(*f, "ChampCompte");
            // With nothing typed, "Fermer" is the default.
            EXPECT_EQ(ParDefaut(*f), "BoutonFermer");
            // Edit mode on "edf gaz" with its account emptied, to be retyped as in the add cases.
            if (c.Modification) {
                SelectionnerLigne(*f, 1);
                Controle<QPushButton>(*f, "BoutonModifier")->click();
                compte->clear();
            } else {
                ASSERT_TRUE(TestSupport::DonnerFocus(motCle));
                QTest::keyClicks(motCle, u"loyer"_s);
            }
            // "Fermer" stops being the default from the first character typed.
            EXPECT_EQ(ParDefaut(*f), "BoutonValider");
            ASSERT_TRUE(TestSupport::DonnerFocus(compte));
            QTest::keyClicks(compte, c.Compte);
            // The filter is set after typing, to show that filtering the list does not touch the
            // rule being typed.
            Controle<QLineEdit>(*f, "ChampRecherche")->setText(c.Filtre);
            // Selecting "edf" while "edf gaz" is being edited must not change which rule is saved:
            // "edf gaz" gets 606300 and keeps order 2.
            if (c.Modification)
                SelectionnerLigne(*f, 0);
            // The focus is given to the tested control last, so Return starts from there.
            ASSERT_TRUE(TestSupport::DonnerFocus(Controle<QWidget>(*f, c.Controle)));
            EXPECT_EQ(ParDefaut(*f), "BoutonValider");

            const TestSupport::BoutonsCliques cliques(f.get());
            TestSupport::Taper(touche);
            EXPECT_TRUE(f->isVisible());
            // Exactly one click, on "Ajouter"/"Enregistrer", from whatever control held the focus.
            EXPECT_EQ(cliques.Noms(), QStringList {u"BoutonValider"_s});
            EXPECT_EQ(ReglesStockees(env, donnees.Alpha), c.Stockees);
            EXPECT_EQ(Controle<QLabel>(*f, "MessageErreur")->text(), c.Message);
            EXPECT_EQ(QApplication::focusWidget(), Controle<QWidget>(*f, c.Focus));
            // Only the incomplete case sets a message. Typing the account then adds the rule at
            // order 3, and the focus returns to the keyword field.
            if (!c.Message.isEmpty()) {
                // Nothing lost: the keyword is still there, "Ajouter" still the default, and the account typed
                // now followed by Return adds the rule.
                EXPECT_EQ(motCle->text(), u"loyer"_s);
                EXPECT_EQ(ParDefaut(*f), "BoutonValider");
                QTest::keyClicks(compte, u"613200"_s);
                TestSupport::Taper(touche);
                EXPECT_TRUE(f->isVisible());
                EXPECT_EQ(ReglesStockees(env, donnees.Alpha).last(), u"loyer|613200|3"_s);
                EXPECT_EQ(QApplication::focusWidget(), motCle);
            }
            // Saved: the strip is empty and in add mode, and "Fermer" is the default again, so that the next
            // Return closes the window.
            EXPECT_TRUE(motCle->text().isEmpty());
            EXPECT_TRUE(compte->text().isEmpty());
            // The strip is back in add mode whether it was adding or editing.
            EXPECT_EQ(Controle<QPushButton>(*f, "BoutonValider")->text(), u"Ajouter"_s);
            EXPECT_EQ(ParDefaut(*f), "BoutonFermer");
            TestSupport::Taper(touche);
            EXPECT_FALSE(f->isVisible());
        }
    }
}

// Escape, or pressing "Fermer" by key, closes the window and drops a complete typed rule: Alpha
// keeps its two rules.
TEST(ToucheEntreeRegles, EchapOuFermerFermentMemeAvecUneRegleTapee)
{
    const struct
    {
        const char *Controle; // where the focus is when the key is pressed
        Touche Cle;
    } cas[] = {
        {"Liste", {Qt::Key_Escape, Qt::NoModifier, "Échap"}},
        {"ChampRecherche", {Qt::Key_Escape, Qt::NoModifier, "Échap"}},
        {"BoutonFermer", TestSupport::Retour},
        {"BoutonFermer", TestSupport::Espace},
    };
    for (const auto &c : cas) {
        EnvironnementFenetres env;
        const Donnees donnees(env);
        const std::unique_ptr<QDialog> f = Regles(env);
        SCOPED_TRACE(std::string(c.Controle) + " " + c.Cle.Nom);
        Controle<QLineEdit>(*f, "ChampMotCle")->setText(u"loyer"_s);
        Controle<QLineEdit>(*f, "ChampCompte")->setText(u"613200"_s);
        ASSERT_TRUE(TestSupport::DonnerFocus(Controle<QWidget>(*f, c.Controle)));
        TestSupport::Taper(c.Cle);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(ReglesStockees(env, donnees.Alpha).size(), 2);
    }
}

// A third rule, "loyer" at order 3, gives a rule room to move two places.
TEST(ToucheEntreeRegles, EntreeRepeteeSurMonterOuDescendreDeplaceLaRegleDePlusieursRangs)
{
    const struct
    {
        const char *Bouton;
        int Depart;
        QStringList Apres1; // the stored keywords after the first Enter
        QStringList Apres2; // after the second
    } cas[] = {
        {"BoutonMonter", 2, {u"edf"_s, u"loyer"_s, u"edf gaz"_s}, {u"loyer"_s, u"edf"_s, u"edf gaz"_s}},
        {"BoutonDescendre", 0, {u"edf gaz"_s, u"edf"_s, u"loyer"_s}, {u"edf gaz"_s, u"loyer"_s, u"edf"_s}},
    };
    for (const auto &c : cas) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            EnvironnementFenetres env;
            const Donnees donnees(env);
            // Stored before the window opens, so the list shows three rows.
            NouvelleRegle(env, donnees.Alpha, u"loyer"_s, u"613200"_s, 3);
            const std::unique_ptr<QDialog> f = Regles(env);
            SCOPED_TRACE(std::string(c.Bouton) + " " + touche.Nom);
            // Keeps only the keyword, the text before the first '|'.
            const auto motsCles = [&] {
                QStringList mots;
                for (const QString &regle : ReglesStockees(env, donnees.Alpha))
                    mots.append(regle.section(u'|', 0, 0));
                return mots;
            };
            // Example: "loyer" at row 2 goes up to the second place, then to the first. "edf" at
            // row 0 goes down twice to the last place.
            SelectionnerLigne(*f, c.Depart);
            auto *bouton = Controle<QPushButton>(*f, c.Bouton);
            ASSERT_TRUE(TestSupport::DonnerFocus(bouton));
            // One place: the button keeps the focus, so that the next Enter moves the rule again.
            TestSupport::Taper(touche);
            EXPECT_EQ(motsCles(), c.Apres1);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), bouton);
            // At the top or the bottom the button turns disabled and the list takes the focus on the moved rule.
            TestSupport::Taper(touche);
            EXPECT_EQ(motsCles(), c.Apres2);
            EXPECT_TRUE(f->isVisible());
            EXPECT_FALSE(bouton->isEnabled());
            // The moved rule ends at row 0 after moving up and at row 2 after moving down.
            FocusSurLaListe(*f, c.Depart == 0 ? 2 : 0);
        }
    }
}

// In the copy window, Space toggles the check mark of the list's current row and updates the
// counter.
TEST(ToucheEntreeRegles, EspaceCocheOuDecocheLaLigneCouranteDeLaCopie)
{
    EnvironnementFenetres env;
    const Donnees donnees(env);
    // Three rules, so the counter can show partial states such as "2 sur 3".
    NouvelleRegle(env, donnees.Alpha, u"loyer"_s, u"613200"_s, 3);
    const std::unique_ptr<QDialog> f = Copie(env);
    auto *liste = Controle<QTreeView>(*f, "Liste");
    ASSERT_TRUE(TestSupport::DonnerFocus(liste));
    // Row 0 is made current, so the first Space acts on it.
    liste->setCurrentIndex(liste->model()->index(0, 0));
    const struct
    {
        // Moves the current row without toggling anything.
        Qt::Key Deplacement; // the key pressed before Space (Qt::Key_unknown: none)
        QString Coches;
        // Reads "N règle(s) sélectionnée(s)" when every rule is checked, and "N sur M
        // sélectionnée(s)" otherwise.
        QString Compteur;
    } etapes[] = {
        {Qt::Key_unknown, u".XX"_s, u"2 sur 3 sélectionnée(s)"_s},
        {Qt::Key_unknown, u"XXX"_s, u"3 règle(s) sélectionnée(s)"_s},
        {Qt::Key_Down, u"X.X"_s, u"2 sur 3 sélectionnée(s)"_s},
        {Qt::Key_End, u"X.."_s, u"1 sur 3 sélectionnée(s)"_s},
    };
    // Steps run in order on the same window, each starting from the check marks the previous step
    // left.
    for (const auto &e : etapes) {
        SCOPED_TRACE(e.Coches.toStdString());
        if (e.Deplacement != Qt::Key_unknown)
            QTest::keyClick(liste, e.Deplacement);
        TestSupport::Taper(TestSupport::Espace);
        EXPECT_EQ(Coches(*f), e.Coches);
        EXPECT_EQ(Controle<QLabel>(*f, "Compteur")->text(), e.Compteur);
        EXPECT_TRUE(f->isVisible());
        // Space must leave the focus on the list and press no button: the window stays open.
        EXPECT_EQ(QApplication::focusWidget(), liste);
    }
    // Unchecking everything from the keyboard disables the copy, as double clicks do.
    QTest::keyClick(liste, Qt::Key_Home);
    TestSupport::Taper(TestSupport::Espace);
    EXPECT_EQ(Coches(*f), u"..."_s);
    EXPECT_FALSE(Controle<QPushButton>(*f, "BoutonCopier")->isEnabled());
}

} // namespace
