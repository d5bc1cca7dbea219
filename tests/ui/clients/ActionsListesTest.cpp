// What the two list windows do around an action on a row, pressed from the keyboard as a user would: where the
// focus goes afterwards, and how the questions and messages quote stored names and paths.

#include "DonneesClients.h"
#include "support/ClavierFenetres.h"
#include "support/EnvironnementFenetres.h"
#include "ui/clients/WndDossiers.h"
#include "ui/clients/WndJournaux.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::EnvironnementFenetres;

namespace {

// A name that reads backwards ("7fdp.exe") and breaks its line when shown raw, and how a list shows it.
const QString NomPiege = u"\u202Eexe.pdf7\u2028bis"_s;
const QString NomAffiche = u" exe.pdf7 bis"_s;

QTableView *Liste(QWidget *f)
{
    return f->findChild<QTableView *>(u"Liste"_s);
}

void Choisir(QWidget *f, const QString &texte, int colonne)
{
    QAbstractItemModel *modele = Liste(f)->model();
    for (int r = 0; r < modele->rowCount(); ++r) {
        if (modele->index(r, colonne).data().toString() == texte) {
            Liste(f)->selectRow(r);
            return;
        }
    }
    ADD_FAILURE() << "pas de ligne " << texte.toStdString();
}

struct CasAction
{
    const char *Nom;
    // Fills the base and opens the window, with the row to act on selected.
    std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &)> Ouvrir;
    const char *BoutonPresse;
    // Queues the answers of the dialogs that the button opens.
    std::function<void(EnvironnementFenetres &)> Repondre;
    // The control that has the focus afterwards.
    const char *Focus;
};

std::unique_ptr<QDialog> Dossiers(EnvironnementFenetres &env, int nombre, const QString &choisi)
{
    for (int i = 0; i < nombre; ++i)
        DonneesClients::AjouterDossier(*env.Base().Base(), u"Dossier "_s + QChar(u'A' + i));
    auto f = std::make_unique<WndDossiers>();
    f->show();
    Choisir(f.get(), choisi, 0);
    return f;
}

// Client file "Alpha" with "Banque" (2 batches) and "Caisse" (none).
std::unique_ptr<QDialog> Journaux(EnvironnementFenetres &env, bool lesDeux, const QString &choisi)
{
    Connexion &base = *env.Base().Base();
    const qint64 alpha = DonneesClients::AjouterDossier(base, u"Alpha"_s);
    const qint64 banque = DonneesClients::AjouterJournal(base, alpha, u"Banque"_s, u"BQ"_s);
    DonneesClients::AjouterLot(base, alpha, banque);
    DonneesClients::AjouterLot(base, alpha, banque);
    if (!lesDeux)
        base.Executer("DELETE FROM journal_banque WHERE id = ?", banque);
    DonneesClients::AjouterJournal(base, alpha, u"Caisse"_s, u"CA"_s);
    auto f = std::make_unique<WndJournaux>();
    f->show();
    Choisir(f.get(), choisi, 1);
    return f;
}

void Enregistre(EnvironnementFenetres &env)
{
    env.Fabrique().QuandSaisirDossier = [](QWidget *, const std::optional<Dossier> &d) { return d; };
    env.Fabrique().QuandSaisirJournal
        = [](QWidget *, const std::optional<JournalBanque> &j, const std::optional<Dossier> &) { return j; };
}

TEST(ActionsListes, AfterAChangeTheFocusGoesToTheListOrTheSearchFieldNeverToPrint)
{
    const CasAction cas[] = {
        {"dossier modifié", [](auto &env) { return Dossiers(env, 2, u"Dossier A"_s); }, "BoutonModifier",
            Enregistre, "Liste"},
        {"dossier supprimé", [](auto &env) { return Dossiers(env, 2, u"Dossier A"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); }, "Liste"},
        {"dernier dossier supprimé", [](auto &env) { return Dossiers(env, 1, u"Dossier A"_s); },
            "BoutonSupprimer", [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); },
            "ChampRecherche"},
        {"journal modifié", [](auto &env) { return Journaux(env, true, u"Caisse"_s); }, "BoutonModifier",
            Enregistre, "Liste"},
        {"journal supprimé", [](auto &env) { return Journaux(env, true, u"Caisse"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); }, "Liste"},
        {"dernier journal supprimé", [](auto &env) { return Journaux(env, false, u"Caisse"_s); },
            "BoutonSupprimer", [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); },
            "ChampRecherche"},
        {"journal désactivé", [](auto &env) { return Journaux(env, true, u"Banque"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Action); }, "Liste"},
        // Nothing stored: the focus stays on the button the user pressed.
        {"suppression annulée", [](auto &env) { return Dossiers(env, 2, u"Dossier A"_s); }, "BoutonSupprimer",
            [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Annuler); }, "BoutonSupprimer"},
        {"désactivation annulée", [](auto &env) { return Journaux(env, true, u"Banque"_s); },
            "BoutonSupprimer", [](auto &env) { env.Dialogues().RepondreDemande(Bouton::Annuler); },
            "BoutonSupprimer"},
    };
    for (const CasAction &c : cas) {
        for (const TestSupport::Touche &touche : {TestSupport::Retour, TestSupport::Espace}) {
            SCOPED_TRACE(std::string(c.Nom) + ", " + touche.Nom);
            EnvironnementFenetres env;
            const std::unique_ptr<QDialog> f = c.Ouvrir(env);
            c.Repondre(env);
            auto *bouton = f->findChild<QPushButton *>(QString::fromLatin1(c.BoutonPresse));
            ASSERT_TRUE(TestSupport::DonnerFocus(bouton));
            TestSupport::Taper(touche);
            EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.Focus));
            // The next Enter never prints: from the list it closes the window ("Fermer", the default button);
            // in the search field, with no row left to go to, it does nothing.
            if (std::string(c.Focus) != c.BoutonPresse) {
                const qsizetype dialogues = env.Dialogues().Affichages().size();
                TestSupport::Taper(TestSupport::Retour);
                EXPECT_EQ(f->isVisible(), std::string(c.Focus) == "ChampRecherche");
                EXPECT_EQ(env.Dialogues().Affichages().size(), dialogues);
            }
        }
    }
}

TEST(ActionsListes, QuestionsAndMessagesQuoteStoredNamesAndPathsAsTheListShowsThem)
{
    struct Cas
    {
        const char *Nom;
        std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &)> Ouvrir;
        const char *BoutonPresse;
        QString Attendu; // the question's explanation, or the last message
    };
    const auto dossierPiege = [](EnvironnementFenetres &env) {
        DonneesClients::AjouterDossier(*env.Base().Base(), NomPiege);
        auto f = std::make_unique<WndDossiers>();
        f->show();
        Liste(f.get())->selectRow(0);
        return std::unique_ptr<QDialog>(std::move(f));
    };
    const auto journalPiege = [](EnvironnementFenetres &env, int lots) {
        Connexion &base = *env.Base().Base();
        const qint64 dossier = DonneesClients::AjouterDossier(base, u"Alpha"_s);
        const qint64 journal = DonneesClients::AjouterJournal(base, dossier, NomPiege, u"B\u202EQ"_s);
        for (int i = 0; i < lots; ++i)
            DonneesClients::AjouterLot(base, dossier, journal);
        auto f = std::make_unique<WndJournaux>();
        f->show();
        Liste(f.get())->selectRow(0);
        return std::unique_ptr<QDialog>(std::move(f));
    };
    const Cas cas[] = {
        {"suppression d'un dossier", dossierPiege, "BoutonSupprimer",
            u"Supprimer le dossier "_s + NomAffiche + u" ?\n\nCette suppression est irréversible."_s},
        {"suppression d'un journal", [&](auto &env) { return journalPiege(env, 0); }, "BoutonSupprimer",
            NomAffiche
                + u" (B Q)\n\nAucun traitement n'a été produit sur ce journal.\nCette suppression est "
                  "irréversible."_s},
        {"désactivation d'un journal", [&](auto &env) { return journalPiege(env, 1); }, "BoutonSupprimer",
            NomAffiche + u" (B Q) a produit 1 traitement(s).\n\n"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        EnvironnementFenetres env;
        const std::unique_ptr<QDialog> f = c.Ouvrir(env);
        env.Dialogues().RepondreDemande(Bouton::Annuler);
        f->findChild<QPushButton *>(QString::fromLatin1(c.BoutonPresse))->click();
        EXPECT_TRUE(env.Dialogues().Dernier().Explication.startsWith(c.Attendu))
            << env.Dialogues().Dernier().Explication.toStdString();
    }
}

// The window's state before the action: the search text, the header clicks (in order) and the record selected,
// found by the text of column `colonne`.
struct Etat
{
    QString Recherche;
    QList<int> Clics;
    QString Choisi;
};

void Preparer(QDialog *f, const Etat &etat, int colonne)
{
    for (const int clic : etat.Clics)
        Q_EMIT Liste(f)->horizontalHeader()->sectionClicked(clic);
    f->findChild<QLineEdit *>(u"ChampRecherche"_s)->setText(etat.Recherche);
    if (!etat.Choisi.isEmpty())
        Choisir(f, etat.Choisi, colonne);
}

// Client files "Dossier A" to "Dossier E", their suspense accounts 471001 to 471005, and `clients` more named
// "Client 00", "Client 01"…
std::unique_ptr<QDialog> Dossiers(EnvironnementFenetres &env, const Etat &etat, int clients)
{
    for (int i = 0; i < 5; ++i)
        DonneesClients::AjouterDossier(
            *env.Base().Base(), u"Dossier "_s + QChar(u'A' + i), u"47100"_s + QString::number(i + 1));
    for (int i = 0; i < clients; ++i)
        DonneesClients::AjouterDossier(*env.Base().Base(), u"Client %1"_s.arg(i, 2, 10, QChar(u'0')));
    auto f = std::make_unique<WndDossiers>();
    f->show();
    Preparer(f.get(), etat, 0);
    return f;
}
std::unique_ptr<QDialog> CinqDossiers(EnvironnementFenetres &env, const Etat &etat)
{
    return Dossiers(env, etat, 0);
}

// Client file "Alpha" (chosen in the filter) with "Banque" (2 batches), "Caisse", "Épargne" and "Livret".
std::unique_ptr<QDialog> QuatreJournaux(EnvironnementFenetres &env, const Etat &etat)
{
    Connexion &base = *env.Base().Base();
    const qint64 alpha = DonneesClients::AjouterDossier(base, u"Alpha"_s);
    const qint64 banque = DonneesClients::AjouterJournal(base, alpha, u"Banque"_s, u"BQ"_s);
    DonneesClients::AjouterLot(base, alpha, banque);
    DonneesClients::AjouterLot(base, alpha, banque);
    DonneesClients::AjouterJournal(base, alpha, u"Caisse"_s, u"CA"_s);
    DonneesClients::AjouterJournal(base, alpha, u"Épargne"_s, u"EP"_s);
    DonneesClients::AjouterJournal(base, alpha, u"Livret"_s, u"LI"_s);
    auto f = std::make_unique<WndJournaux>();
    f->show();
    f->findChild<QComboBox *>(u"FiltreDossier"_s)->setCurrentIndex(1);
    Preparer(f.get(), etat, 1);
    return f;
}

// The edit dialogs store what the user typed: a modified record is renamed `nom`; a new one is created under
// `nom` (a client file with the suspense account `compte`, a journal of the client file given).
void Renommer(EnvironnementFenetres &env, const QString &nom, const QString &compte = u"471000"_s)
{
    const std::shared_ptr<Connexion> base = env.Base().Base();
    env.Fabrique().QuandSaisirDossier = [base, nom, compte](QWidget *, const std::optional<Dossier> &d) {
        Dossier stocke = d.value_or(Dossier {});
        if (d)
            base->Executer("UPDATE dossier SET raison_sociale = ? WHERE id = ?", nom, d->Id);
        else
            stocke.Id = DonneesClients::AjouterDossier(*base, nom, compte);
        return std::optional<Dossier>(stocke);
    };
    env.Fabrique().QuandSaisirJournal
        = [base, nom](QWidget *, const std::optional<JournalBanque> &j, const std::optional<Dossier> &d) {
              JournalBanque stocke = j.value_or(JournalBanque {});
              if (j)
                  base->Executer("UPDATE journal_banque SET nom_journal = ? WHERE id = ?", nom, j->Id);
              else
                  stocke.Id = DonneesClients::AjouterJournal(*base, d->Id, nom, u"NV"_s);
              return std::optional<JournalBanque>(stocke);
          };
}

void Confirmer(EnvironnementFenetres &env)
{
    env.Dialogues().RepondreDemande(Bouton::Action);
}

TEST(ActionsListes, AfterAStoredActionTheRecordActedOnOrItsNeighbourIsSelectedAndCurrentInTheList)
{
    struct Cas
    {
        const char *Nom;
        std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &, const Etat &)> Ouvrir;
        Etat Avant;
        const char *BoutonPresse;
        std::function<void(EnvironnementFenetres &)> Repondre;
        QString Attendu; // the text, in the window's name column, of the row selected afterwards
    };
    const QString tous = u"dossier"_s;
    const Cas cas[] = {
        // A modified record is selected again where the sort now puts it.
        {"dossier renommé, déplacé par le tri", CinqDossiers, {{}, {}, u"Dossier B"_s}, "BoutonModifier",
            [](auto &env) { Renommer(env, u"Dossier Z"_s); }, u"Dossier Z"_s},
        {"dossier renommé, déplacé au bout d'une longue liste",
            [](auto &env, const Etat &etat) { return Dossiers(env, etat, 40); }, {{}, {}, u"Client 00"_s},
            "BoutonModifier", [](auto &env) { Renommer(env, u"Zèbre"_s); }, u"Zèbre"_s},
        {"dossier renommé, tri descendant et recherche", CinqDossiers, {tous, {0}, u"Dossier B"_s},
            "BoutonModifier", [](auto &env) { Renommer(env, u"Dossier Z"_s); }, u"Dossier Z"_s},
        // A record the search now hides: the row that followed it, else the one before.
        {"dossier renommé hors de la recherche", CinqDossiers, {tous, {}, u"Dossier C"_s}, "BoutonModifier",
            [](auto &env) { Renommer(env, u"Autre"_s); }, u"Dossier D"_s},
        {"dernier dossier renommé hors de la recherche", CinqDossiers, {tous, {}, u"Dossier E"_s},
            "BoutonModifier", [](auto &env) { Renommer(env, u"Autre"_s); }, u"Dossier D"_s},
        // A deleted record: the row that followed it in the order shown, else the one before.
        {"dossier supprimé", CinqDossiers, {{}, {}, u"Dossier C"_s}, "BoutonSupprimer", Confirmer,
            u"Dossier D"_s},
        {"dernier dossier supprimé", CinqDossiers, {{}, {}, u"Dossier E"_s}, "BoutonSupprimer", Confirmer,
            u"Dossier D"_s},
        {"dossier supprimé, tri descendant et recherche", CinqDossiers, {tous, {0}, u"Dossier C"_s},
            "BoutonSupprimer", Confirmer, u"Dossier B"_s},
        // A new record: its row, shown even when the search hid it.
        {"nouveau dossier", CinqDossiers, {{}, {}, u"Dossier A"_s}, "BoutonNouveau",
            [](auto &env) { Renommer(env, u"Dossier BB"_s); }, u"Dossier BB"_s},
        {"nouveau dossier caché par la recherche, tri descendant par compte", CinqDossiers,
            {tous, {1, 1}, {}}, "BoutonNouveau", [](auto &env) { Renommer(env, u"Zèbre"_s, u"4710035"_s); },
            u"Zèbre"_s},
        {"journal renommé, trié par nom", QuatreJournaux, {{}, {1}, u"Caisse"_s}, "BoutonModifier",
            [](auto &env) { Renommer(env, u"Zinc"_s); }, u"Zinc"_s},
        {"journal désactivé, trié par état", QuatreJournaux, {{}, {5}, u"Banque"_s}, "BoutonSupprimer",
            Confirmer, u"Banque"_s},
        {"journal supprimé, recherche", QuatreJournaux, {u"a"_s, {1}, u"Caisse"_s}, "BoutonSupprimer",
            Confirmer, u"Épargne"_s},
        {"nouveau journal", QuatreJournaux, {{}, {1}, {}}, "BoutonNouveau",
            [](auto &env) { Renommer(env, u"Coffre"_s); }, u"Coffre"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        EnvironnementFenetres env;
        const std::unique_ptr<QDialog> f = c.Ouvrir(env, c.Avant);
        c.Repondre(env);
        ASSERT_TRUE(
            TestSupport::DonnerFocus(f->findChild<QPushButton *>(QString::fromLatin1(c.BoutonPresse))));
        TestSupport::Taper(TestSupport::Retour);
        EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());

        QTableView *liste = Liste(f.get());
        const QModelIndexList choisies = liste->selectionModel()->selectedRows();
        EXPECT_EQ(QApplication::focusWidget(), liste);
        if (choisies.size() != 1) {
            ADD_FAILURE() << choisies.size() << " lignes choisies";
            continue;
        }
        const int colonne = qobject_cast<WndDossiers *>(f.get()) ? 0 : 1;
        EXPECT_EQ(choisies.first().siblingAtColumn(colonne).data().toString(), c.Attendu);
        EXPECT_EQ(liste->currentIndex().row(), choisies.first().row());
        EXPECT_TRUE(liste->viewport()->rect().contains(liste->visualRect(choisies.first())));
        EXPECT_TRUE(f->findChild<QPushButton *>(u"BoutonModifier"_s)->isEnabled());
    }
}

// "Nouveau" under a search that hides the new record: the search is cleared, the window says so, and the new
// record is the one selected, so that "Modifier" and "Supprimer" act on it and on no other.
TEST(ActionsListes, ANewRecordHiddenByTheSearchIsShownAndSelected)
{
    struct Cas
    {
        const char *Nom;
        std::function<std::unique_ptr<QDialog>(EnvironnementFenetres &, const Etat &)> Ouvrir;
        QString Recherche;
        QString Nouveau;
        int Colonne;
        QString Compteur;
    };
    const Cas cas[] = {
        {"dossier",
            [](EnvironnementFenetres &env, const Etat &etat) {
                for (const QString &nom :
                    {u"Boulangerie Martin"_s, u"Garage Arnaud"_s, u"Menuiserie Blanc"_s})
                    DonneesClients::AjouterDossier(*env.Base().Base(), nom);
                auto f = std::make_unique<WndDossiers>();
                f->show();
                Preparer(f.get(), etat, 0);
                return std::unique_ptr<QDialog>(std::move(f));
            },
            u"ar"_s, u"Cafe Central"_s, 0, u"4 dossiers — recherche effacée pour montrer le dossier créé"_s},
        {"journal", QuatreJournaux, u"Épargne"_s, u"Coffre"_s, 1,
            u"5 journaux — recherche effacée pour montrer le journal créé"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        EnvironnementFenetres env;
        const std::unique_ptr<QDialog> f = c.Ouvrir(env, {c.Recherche, {}, {}});
        QTableView *liste = Liste(f.get());
        // Another record is selected before "Nouveau": it must not stay selected in the new one's place.
        liste->selectRow(0);
        ASSERT_EQ(liste->selectionModel()->selectedRows().size(), 1);
        Renommer(env, c.Nouveau);
        ASSERT_TRUE(TestSupport::DonnerFocus(f->findChild<QPushButton *>(u"BoutonNouveau"_s)));
        TestSupport::Taper(TestSupport::Retour);

        EXPECT_EQ(f->findChild<QLineEdit *>(u"ChampRecherche"_s)->text(), QString());
        EXPECT_EQ(f->findChild<QLabel *>(u"Compteur"_s)->text(), c.Compteur);
        const QModelIndexList choisies = liste->selectionModel()->selectedRows();
        ASSERT_EQ(choisies.size(), 1);
        EXPECT_EQ(choisies.first().siblingAtColumn(c.Colonne).data().toString(), c.Nouveau);
        EXPECT_EQ(liste->currentIndex().row(), choisies.first().row());
        EXPECT_EQ(QApplication::focusWidget(), liste);
        TestSupport::Capturer(f.get(), u"nouveau-sous-recherche-"_s + QString::fromLatin1(c.Nom));
        // The next keystroke of a search brings the usual counter back.
        f->findChild<QLineEdit *>(u"ChampRecherche"_s)->setText(c.Nouveau.left(3));
        EXPECT_FALSE(f->findChild<QLabel *>(u"Compteur"_s)->text().contains(u"recherche effacée"_s));
    }
}

// The selection after an action as the user sees it: a client file renamed under a search and a descending sort,
// a journal deactivated in the list sorted by state.
TEST(ActionsListes, CapturesAfterAnAction)
{
    for (const bool sombre : {false, true}) {
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        {
            EnvironnementFenetres env; // in the light mode until told otherwise
            EnvironnementFenetres::ModeSombre(sombre);
            const auto f = Dossiers(env, {u"dossier"_s, {0}, u"Dossier B"_s}, 12);
            Renommer(env, u"Dossier Z"_s);
            ASSERT_TRUE(TestSupport::DonnerFocus(f->findChild<QPushButton *>(u"BoutonModifier"_s)));
            TestSupport::Taper(TestSupport::Retour);
            TestSupport::Capturer(f.get(), u"WndDossiers-apres-modification"_s + suffixe);
        }
        {
            EnvironnementFenetres env;
            EnvironnementFenetres::ModeSombre(sombre);
            const auto f = QuatreJournaux(env, {{}, {5}, u"Banque"_s});
            Confirmer(env);
            ASSERT_TRUE(TestSupport::DonnerFocus(f->findChild<QPushButton *>(u"BoutonSupprimer"_s)));
            TestSupport::Taper(TestSupport::Retour);
            TestSupport::Capturer(f.get(), u"WndJournaux-apres-desactivation"_s + suffixe);
        }
    }
}

} // namespace
