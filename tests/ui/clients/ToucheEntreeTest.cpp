/*
 * Checks the keyboard on the client-file and bank-journal edit dialogs and list windows: Return,
 * keypad Enter or Space on a focused button presses that button alone; Enter from a field or list
 * presses the default button; Enter in the search field moves to the rows found without closing;
 * and reaching the list by Tab selects its current row. Each run builds a fresh
 * EnvironnementFenetres, opens a window through an Ouverture, optionally queues dialog answers,
 * types the key and then checks the outcome. Record counts are read back through the environment's
 * database connection.
 */
#include "AttenteImpression.h"
#include "DonneesClients.h"
#include "support/ClavierFenetres.h"
#include "support/EnvironnementFenetres.h"
#include "ui/clients/WndDossierSaisie.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournalSaisie.h"
#include "ui/clients/WndJournaux.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::EnvironnementFenetres;
using TestSupport::Touche;

namespace {

using Ouverture = std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &)>;

// Counts the dossier rows through the environment's connection, or gives -1 when the query yields
// no row, so a failed read never matches the 0 or 1 that the cases expect.
qint64 Dossiers(EnvironnementFenetres &env)
{
    Requete q = env.Base().Base()->Selectionner("SELECT COUNT(*) AS n FROM dossier");
    return q.Suivante() ? q.Entier("n") : -1;
}

// Same count for journal_banque, with the same -1 on a missing row.
qint64 Journaux(EnvironnementFenetres &env)
{
    Requete q = env.Base().Base()->Selectionner("SELECT COUNT(*) AS n FROM journal_banque");
    return q.Suivante() ? q.Entier("n") : -1;
}

// A new client file typed in its edit dialog.
std::unique_ptr<QDialog> NouveauDossierSaisi(EnvironnementFenetres &)
{
    auto f = std::make_unique<WndDossierSaisie>();
    // Prepared with no record, as for a creation, then shown before its fields are filled, so the
    // texts set below are what "Enregistrer" stores and what "Annuler" drops.
    f->Preparer(std::nullopt);
    f->show();
    f->findChild<QLineEdit *>(u"ChampRaison"_s)->setText(u"Alpha"_s);
    f->findChild<QLineEdit *>(u"ChampCompte"_s)->setText(u"471000"_s);
    return f;
}

// A new bank journal typed in its edit dialog.
std::unique_ptr<QDialog> NouveauJournalSaisi(EnvironnementFenetres &env)
{
    Dossier dossier;
    // A journal needs an owning client file, so one is stored first and its id and name are copied
    // into the Dossier given to Preparer. The journal table therefore starts empty while the
    // dossier table already holds one row.
    dossier.Id = DonneesClients::AjouterDossier(*env.Base().Base(), u"Alpha"_s);
    dossier.RaisonSociale = u"Alpha"_s;
    auto f = std::make_unique<WndJournalSaisie>();
    f->Preparer(std::nullopt, dossier);
    f->show();
    f->findChild<QLineEdit *>(u"ChampNom"_s)->setText(u"Banque"_s);
    f->findChild<QLineEdit *>(u"ChampCode"_s)->setText(u"BQ"_s);
    return f;
}

// A list window with its one row selected.
template <typename Fenetre> std::unique_ptr<QDialog> ListeAvecUneLigne(EnvironnementFenetres &env)
{
    // One client file "Alpha" with one journal, so either list window has exactly one row,
    // whichever table it lists.
    const qint64 dossier = DonneesClients::AjouterDossier(*env.Base().Base(), u"Alpha"_s);
    DonneesClients::AjouterJournal(*env.Base().Base(), dossier, u"Banque"_s, u"BQ"_s);
    auto f = std::make_unique<Fenetre>();
    f->show();
    // The journals' window creates a journal for the client file chosen in its filter.
    if (auto *filtre = f->template findChild<QComboBox *>(u"FiltreDossier"_s))
        filtre->setCurrentIndex(1);
    // Row 0 is selected after the filter is set, so the buttons that act on a row (Modifier,
    // Supprimer, Imprimer) have a row to act on.
    f->template findChild<QTableView *>(u"Liste"_s)->selectRow(0);
    return f;
}

// One button of one window. Ouvrir builds the window, Preparer may be null when the button opens
// no dialog, and Verifier runs after the key.
struct CasBouton
{
    const char *Fenetre;
    Ouverture Ouvrir;
    const char *Bouton;
    // The answers of the dialogs that the button opens, queued before the key.
    std::function<void(EnvironnementFenetres &)> Preparer;
    // What that button, and no other, does.
    std::function<void(QDialog &, EnvironnementFenetres &)> Verifier;
};

// The dialog is hidden and its result is the expected code, Accepted or Rejected.
void Ferme(QDialog &f, QDialog::DialogCode code)
{
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), code);
}

// The window stays shown, and the fabrique's recorded calls equal `appels` exactly, e.g.
// {"SaisirDossier"} after "Nouveau". When `genre` is given, the last dialog shown has that kind;
// otherwise no dialog was shown. Either way every queued answer has been consumed.
void ResteOuverteApres(
    QDialog &f, EnvironnementFenetres &env, const QStringList &appels, const QString &genre)
{
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(env.Fabrique().Appels, appels);
    if (!genre.isEmpty())
        EXPECT_EQ(env.Dialogues().Dernier().Genre, genre);
    else
        EXPECT_TRUE(env.Dialogues().Affichages().isEmpty());
    EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
}

// The buttons of edit dialog `nom`, a new record typed in it: "Enregistrer" stores it (one record, as `compter`
// counts them) and closes accepted; "Annuler" stores nothing and closes rejected.
template <typename Dialogue>
QList<CasBouton> CasSaisie(const char *nom, Ouverture ouvrir, qint64 (*compter)(EnvironnementFenetres &))
{
    return {
        {nom, ouvrir, "BoutonEnregistrer", nullptr,
            [compter](QDialog &f, EnvironnementFenetres &env) {
                Ferme(f, QDialog::Accepted);
                EXPECT_EQ(compter(env), 1);
            }},
        {nom, ouvrir, "BoutonAnnuler", nullptr,
            [compter](QDialog &f, EnvironnementFenetres &env) {
                Ferme(f, QDialog::Rejected);
                // The cast holds because `ouvrir` built a dialog of type Dialogue.
                EXPECT_FALSE(static_cast<Dialogue &>(f).Valide());
                EXPECT_EQ(compter(env), 0);
            }},
    };
}

// The buttons of list window `nom` on its one row: "Nouveau" and "Modifier" open the edit dialog `saisie` over it,
// "Supprimer" asks and deletes (no record left, as `compter` counts them), "Imprimer" asks where to save, "Fermer"
// closes it.
template <typename Fenetre>
QList<CasBouton> CasListe(const char *nom, const QString &saisie, qint64 (*compter)(EnvironnementFenetres &))
{
    // All five cases open through ListeAvecUneLigne<Fenetre>. "Supprimer" answers the confirmation
    // with Action, then expects the first dialog shown to be a "demande" and no record left.
    // "Imprimer" queues the answer of the file dialog, waits for the printing, and expects no
    // fabrique call and a last dialog of kind "enregistrer".
    return {
        {nom, ListeAvecUneLigne<Fenetre>, "BoutonNouveau", nullptr,
            [saisie](QDialog &f, EnvironnementFenetres &env) { ResteOuverteApres(f, env, {saisie}, {}); }},
        {nom, ListeAvecUneLigne<Fenetre>, "BoutonModifier", nullptr,
            [saisie](QDialog &f, EnvironnementFenetres &env) { ResteOuverteApres(f, env, {saisie}, {}); }},
        {nom, ListeAvecUneLigne<Fenetre>, "BoutonSupprimer",
            [](EnvironnementFenetres &env) { env.Dialogues().RepondreDemande(Bouton::Action); },
            [compter](QDialog &f, EnvironnementFenetres &env) {
                EXPECT_EQ(env.Dialogues().Affichages().first().Genre, u"demande"_s);
                EXPECT_TRUE(f.isVisible());
                EXPECT_EQ(compter(env), 0);
            }},
        {nom, ListeAvecUneLigne<Fenetre>, "BoutonImprimer",
            [](EnvironnementFenetres &env) { env.Dialogues().RepondreFichier(QString()); },
            [](QDialog &f, EnvironnementFenetres &env) {
                EXPECT_TRUE(AttendreImpression(&f));
                ResteOuverteApres(f, env, {}, u"enregistrer"_s);
            }},
        {nom, ListeAvecUneLigne<Fenetre>, "BoutonFermer", nullptr,
            [](QDialog &f, EnvironnementFenetres &) { Ferme(f, QDialog::Rejected); }},
    };
}

const QList<CasBouton> &CasBoutons()
{
    // Built on the first call only, then reused: 2 + 2 + 5 + 5 = 14 cases.
    static const QList<CasBouton> tous
        = CasSaisie<WndDossierSaisie>("WndDossierSaisie", NouveauDossierSaisi, Dossiers)
        + CasSaisie<WndJournalSaisie>("WndJournalSaisie", NouveauJournalSaisi, Journaux)
        + CasListe<WndDossiers>("WndDossiers", u"SaisirDossier"_s, Dossiers)
        + CasListe<WndJournaux>("WndJournaux", u"SaisirJournal"_s, Journaux);
    return tous;
}

TEST(ToucheEntreeClients, UnBoutonQuiALeFocusEstCeluiQueLaToucheActionne)
{
    // 14 cases times 3 keys gives 42 runs.
    for (const CasBouton &c : CasBoutons()) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave, TestSupport::Espace}) {
            SCOPED_TRACE(std::string(c.Fenetre) + " " + c.Bouton + " " + touche.Nom);
            // A fresh environment per run, so stored records and queued answers never carry over
            // from one run to the next.
            EnvironnementFenetres env;
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            // Answers are queued after the window opens and before the key, since the key is what
            // shows the dialogs that consume them.
            if (c.Preparer)
                c.Preparer(env);
            // The names of the buttons clicked by the key must be exactly the focused one: a
            // second click, e.g. the default button, would make the list longer.
            EXPECT_EQ(TestSupport::PresserBouton(f.get(), QString::fromLatin1(c.Bouton), touche),
                QStringList {QString::fromLatin1(c.Bouton)});
            c.Verifier(*f, env);
        }
    }
}

TEST(ToucheEntreeClients, DepuisUnChampOuUneListeEntreeActionneLeBoutonParDefaut)
{
    // Each case names the control that has the focus and the default button expected:
    // "Enregistrer" on the edit dialogs, "Fermer" on the list windows. The check passed here only
    // asks that the window be hidden afterwards.
    const struct
    {
        const char *Fenetre;
        Ouverture Ouvrir;
        const char *Controle;
        const char *Defaut;
    } cas[] = {
        {"WndDossierSaisie", NouveauDossierSaisi, "ChampRaison", "BoutonEnregistrer"},
        {"WndDossierSaisie", NouveauDossierSaisi, "CaseActif", "BoutonEnregistrer"},
        {"WndJournalSaisie", NouveauJournalSaisi, "ChampCompte", "BoutonEnregistrer"},
        {"WndDossiers", ListeAvecUneLigne<WndDossiers>, "Liste", "BoutonFermer"},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "FiltreDossier", "BoutonFermer"},
        {"WndJournaux", ListeAvecUneLigne<WndJournaux>, "Liste", "BoutonFermer"},
    };
    TestSupport::PresserEntreeDepuisChaqueControle<EnvironnementFenetres>(
        cas, [](const auto &, QDialog &f, EnvironnementFenetres &) { EXPECT_FALSE(f.isVisible()); });
}

// "Alpha", "Alpine" and "Beta": client files, or the journals of the one client file "Alpha".
template <typename Fenetre> std::unique_ptr<QDialog> TroisLignes(EnvironnementFenetres &env)
{
    Connexion &base = *env.Base().Base();
    // Fixed at compile time by the window type: the journals' window gets one client file with
    // three journals, the client files' window gets three client files.
    const bool journaux = std::is_same_v<Fenetre, WndJournaux>;
    const qint64 alpha = DonneesClients::AjouterDossier(base, u"Alpha"_s);
    if (journaux) {
        DonneesClients::AjouterJournal(base, alpha, u"Alpha"_s, u"AL"_s);
        DonneesClients::AjouterJournal(base, alpha, u"Alpine"_s, u"AP"_s);
        DonneesClients::AjouterJournal(base, alpha, u"Beta"_s, u"BE"_s);
    } else {
        DonneesClients::AjouterDossier(base, u"Alpine"_s);
        DonneesClients::AjouterDossier(base, u"Beta"_s);
    }
    auto f = std::make_unique<Fenetre>();
    f->show();
    return f;
}

QTableView *ListeDe(QDialog &f)
{
    return f.findChild<QTableView *>(u"Liste"_s);
}

// "Alp" finds two rows, and Return selects the first one found, row 0. An empty search with row 2
// (or 1) selected keeps that row. "ZZZ" finds nothing, so the focus stays in the field, nothing is
// selected, and Escape still closes the window rejected.
TEST(ToucheEntreeClients, EntreeDansLaRechercheMeneAuxLignesTrouveesSansFermer)
{
    const struct
    {
        const char *Fenetre;
        Ouverture Ouvrir;
        QString Recherche;
        int Choisie;  // the row selected before Return (-1: none)
        int Attendue; // the row selected and current afterwards (-1: none, the focus stays in the field)
    } cas[] = {
        {"WndDossiers", TroisLignes<WndDossiers>, u"Alp"_s, -1, 0},
        {"WndDossiers", TroisLignes<WndDossiers>, QString(), 2, 2},
        {"WndDossiers", TroisLignes<WndDossiers>, u"ZZZ"_s, -1, -1},
        {"WndJournaux", TroisLignes<WndJournaux>, u"Alp"_s, -1, 0},
        {"WndJournaux", TroisLignes<WndJournaux>, QString(), 1, 1},
        {"WndJournaux", TroisLignes<WndJournaux>, u"ZZZ"_s, -1, -1},
    };
    for (const auto &c : cas) {
        for (const Touche &touche : {TestSupport::Retour, TestSupport::EntreePave}) {
            SCOPED_TRACE(std::string(c.Fenetre) + " « " + c.Recherche.toStdString() + " » "
                + std::to_string(c.Choisie) + " " + touche.Nom);
            EnvironnementFenetres env;
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            auto *champ = f->findChild<QLineEdit *>(u"ChampRecherche"_s);
            auto *fermer = f->findChild<QPushButton *>(u"BoutonFermer"_s);
            QTableView *liste = ListeDe(*f);
            ASSERT_TRUE(TestSupport::DonnerFocus(champ));
            QTest::keyClicks(champ, c.Recherche);
            if (c.Choisie >= 0)
                liste->selectRow(c.Choisie);
            // Return does not press "Fermer" here, and "Fermer" is not drawn as if it did.
            EXPECT_FALSE(fermer->isDefault());

            // Records the buttons clicked from here on, so that a "Fermer" pressed by Return would
            // show up in the list.
            const TestSupport::BoutonsCliques cliques(f.get());
            TestSupport::Taper(touche);
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(cliques.Noms().isEmpty());
            EXPECT_EQ(champ->text(), c.Recherche);
            const QModelIndexList choisies = liste->selectionModel()->selectedRows();
            // The no-row case ends here: the second Return below is never typed.
            if (c.Attendue < 0) {
                EXPECT_EQ(QApplication::focusWidget(), champ);
                EXPECT_TRUE(choisies.isEmpty());
                EXPECT_FALSE(fermer->isDefault());
                // Escape still closes the window from the field.
                TestSupport::Taper({Qt::Key_Escape, Qt::NoModifier, "Échap"});
                EXPECT_FALSE(f->isVisible());
                EXPECT_EQ(f->result(), QDialog::Rejected);
                continue;
            }
            // Otherwise the focus moves to the list, with exactly one row both selected and
            // current, and the row buttons enabled.
            EXPECT_EQ(QApplication::focusWidget(), liste);
            ASSERT_EQ(choisies.size(), 1);
            EXPECT_EQ(choisies.first().row(), c.Attendue);
            EXPECT_EQ(liste->currentIndex().row(), c.Attendue);
            EXPECT_TRUE(f->findChild<QPushButton *>(u"BoutonModifier"_s)->isEnabled());
            // Out of the field "Fermer" is the default again: the next Return, from the list, closes the window.
            EXPECT_TRUE(fermer->isDefault());
            // The same key again, now from the list, presses the default "Fermer" and closes the
            // window.
            TestSupport::Taper(touche);
            EXPECT_FALSE(f->isVisible());
        }
    }
}

// The start control is left by Tab when it is the search field, or by Shift+Tab from a push
// button. Cases: a single row found gets selected; the current row 2, not selected, becomes the
// selection; a row already selected (1) stays selected over the current row 0; no row found leaves
// nothing selected.
TEST(ToucheEntreeClients, AtteinteAuClavierLaListeChoisitSaLigneCourante)
{
    const struct
    {
        const char *Fenetre;
        Ouverture Ouvrir;
        QString Recherche;
        const char *Depart; // the control left by Tab (Shift+Tab from a push button)
        int Courante;       // the current row, not selected, before (-1: as the list leaves it)
        int Choisie;        // the row selected before (-1: none)
        int Attendue;       // the row selected afterwards (-1: none)
    } cas[] = {
        // One row: the arrows alone could never select it.
        {"WndDossiers", TroisLignes<WndDossiers>, u"Beta"_s, "ChampRecherche", -1, -1, 0},
        {"WndJournaux", TroisLignes<WndJournaux>, u"Beta"_s, "ChampRecherche", -1, -1, 0},
        {"WndDossiers", TroisLignes<WndDossiers>, QString(), "BoutonNouveau", -1, -1, 0},
        {"WndJournaux", TroisLignes<WndJournaux>, QString(), "ChampRecherche", 2, -1, 2},
        {"WndDossiers", TroisLignes<WndDossiers>, QString(), "ChampRecherche", 0, 1, 1},
        {"WndDossiers", TroisLignes<WndDossiers>, u"ZZZ"_s, "ChampRecherche", -1, -1, -1},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.Fenetre) + " « " + c.Recherche.toStdString() + " » " + c.Depart + " "
            + std::to_string(c.Courante) + " " + std::to_string(c.Choisie));
        EnvironnementFenetres env;
        const std::unique_ptr<QDialog> f = c.Ouvrir(env);
        QTableView *liste = ListeDe(*f);
        f->findChild<QLineEdit *>(u"ChampRecherche"_s)->setText(c.Recherche);
        if (c.Courante >= 0)
            liste->selectionModel()->setCurrentIndex(
                liste->model()->index(c.Courante, 0), QItemSelectionModel::NoUpdate);
        if (c.Choisie >= 0)
            liste->selectionModel()->select(liste->model()->index(c.Choisie, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        auto *depart = f->findChild<QWidget *>(QString::fromLatin1(c.Depart));
        ASSERT_TRUE(TestSupport::DonnerFocus(depart));
        // Key_Backtab with Shift is what Shift+Tab sends, moving the focus backwards from the push
        // button to the list.
        const bool arriere = qobject_cast<QPushButton *>(depart) != nullptr;
        QTest::keyClick(
            depart, arriere ? Qt::Key_Backtab : Qt::Key_Tab, arriere ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), liste);
        const QModelIndexList choisies = liste->selectionModel()->selectedRows();
        EXPECT_EQ(choisies.isEmpty() ? -1 : choisies.first().row(), c.Attendue);
        // The row buttons are enabled exactly when a row ends up selected, e.g. both disabled
        // after "ZZZ".
        EXPECT_EQ(f->findChild<QPushButton *>(u"BoutonModifier"_s)->isEnabled(), c.Attendue >= 0);
        EXPECT_EQ(f->findChild<QPushButton *>(u"BoutonSupprimer"_s)->isEnabled(), c.Attendue >= 0);
        // When a row was selected beforehand the current row can differ from it (current 0,
        // selected 1), so the current row is only checked when the selection came from reaching
        // the list.
        if (c.Attendue >= 0 && c.Choisie < 0) {
            EXPECT_EQ(liste->currentIndex().row(), c.Attendue);
        }
    }
}

} // namespace
