/*
 * Exercises the bank-journal list window: the client-file filter, text search, column sorting,
 * empty-state messages, creation and modification through the window factory, deletion or
 * deactivation, and PDF printing. Donnees builds a fixed set of two client files, four journals
 * and four batches, so row order, counts and captions can be checked as exact values. Helpers read
 * the table rows through ListeLue, set the filter by combo index, type a search and emit header
 * clicks. Dialog answers and the factory's journal-entry callback are set before each click so the
 * window gets them synchronously.
 */
#include "ui/clients/WndJournaux.h"

#include "AttenteImpression.h"
#include "DonneesClients.h"
#include "FixtureClients.h"
#include "ListeLue.h"
#include "support/EnvironnementFenetres.h"
#include "support/PolicesPdf.h"
#include "support/TextePdf.h"
#include "support/TextesEntiers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using ListeLue::C;
using ListeLue::Lignes;
using TestSupport::DialoguesFactices;
using TestSupport::EnvironnementFenetres;

namespace {

class WndJournauxTest : public FixtureClients
{
protected:
    // Two client files: "Alpha" with BQ1 (3 batches), Caisse (inactive, 1 batch), Épargne (none); "beta" with LCL.
    void Donnees()
    {
        mAlpha = DonneesClients::AjouterDossier(Base(), u"Alpha"_s);
        // The two trailing arguments give beta an account and mark it inactive, which the filter
        // test relies on.
        mBeta = DonneesClients::AjouterDossier(Base(), u"beta"_s, u"471000"_s, false);
        mBq1 = DonneesClients::AjouterJournal(Base(), mAlpha, u"Banque Populaire"_s, u"BQ1"_s, u"512100"_s);
        mCaisse = DonneesClients::AjouterJournal(Base(), mAlpha, u"Caisse"_s, u"CA"_s, u"531000"_s, false);
        mEpargne = DonneesClients::AjouterJournal(Base(), mAlpha, u"Épargne"_s, u"EP"_s, u"512900"_s);
        mLcl = DonneesClients::AjouterJournal(Base(), mBeta, u"LCL"_s, u"LC"_s, u"512200"_s);
        // Three batches on BQ1 and one on Caisse give the batch counts 3 and 1 shown in the list.
        for (int i = 0; i < 3; ++i)
            DonneesClients::AjouterLot(Base(), mAlpha, mBq1, 2);
        DonneesClients::AjouterLot(Base(), mAlpha, mCaisse, 1);
    }
    std::unique_ptr<WndJournaux> Ouvrir()
    {
        auto f = std::make_unique<WndJournaux>();
        f->show();
        return f;
    }
    static QStringList Noms(QWidget *f)
    {
        QStringList noms;
        // Column 1 holds the journal name, so Noms gives the journal names in displayed order.
        for (const QStringList &ligne : Lignes(f))
            noms.append(ligne.at(1));
        return noms;
    }
    static QString Texte(QWidget *f, const char *nom) { return C<QLabel>(f, nom)->text(); }
    static void Filtrer(QWidget *f, int ligne) { C<QComboBox>(f, "FiltreDossier")->setCurrentIndex(ligne); }
    static void Rechercher(QWidget *f, const QString &texte)
    {
        C<QLineEdit>(f, "ChampRecherche")->setText(texte);
    }
    static void Cliquer(QWidget *f, int colonne)
    {
        // Emitting sectionClicked reproduces a header click without mouse events; each click on
        // the same column flips the sort direction.
        Q_EMIT C<QTableView>(f, "Liste")->horizontalHeader()->sectionClicked(colonne);
    }
    static void Choisir(QWidget *f, const QString &nom)
    {
        const QStringList noms = Noms(f);
        ASSERT_TRUE(noms.contains(nom)) << nom.toStdString();
        // The name's position in Noms is its view row, so selection follows the current filter and
        // sort.
        C<QTableView>(f, "Liste")->selectRow(static_cast<int>(noms.indexOf(nom)));
    }
    static QPushButton *B(QWidget *f, const char *nom) { return C<QPushButton>(f, nom); }

    qint64 mAlpha = 0, mBeta = 0, mBq1 = 0, mCaisse = 0, mEpargne = 0, mLcl = 0;
};

TEST_F(WndJournauxTest, FilterSearchAndSort)
{
    Donnees();
    auto f = Ouvrir();
    auto *filtre = C<QComboBox>(f.get(), "FiltreDossier");
    // Index 0 is "Tous les dossiers" and indices 1 and 2 are the client files, which the Cas table
    // below uses.
    ASSERT_EQ(filtre->count(), 3);
    EXPECT_EQ(filtre->itemText(0), u"Tous les dossiers"_s);
    EXPECT_EQ(filtre->itemText(1), u"Alpha"_s);
    EXPECT_EQ(filtre->itemText(2), u"beta"_s); // inactive client files are offered too
    EXPECT_EQ(Lignes(f.get()),
        (QList<QStringList> {{u"Alpha"_s, u"Banque Populaire"_s, u"BQ1"_s, u"512100"_s, u"3"_s, u"Actif"_s},
            {u"Alpha"_s, u"Caisse"_s, u"CA"_s, u"531000"_s, u"1"_s, u"Inactif"_s},
            {u"Alpha"_s, u"Épargne"_s, u"EP"_s, u"512900"_s, u"0"_s, u"Actif"_s},
            {u"beta"_s, u"LCL"_s, u"LC"_s, u"512200"_s, u"0"_s, u"Actif"_s}}));
    EXPECT_EQ(Texte(f.get(), "Compteur"), u"4 journaux"_s);

    struct Cas
    {
        int filtre;
        QString recherche;
        QStringList noms;
        QString compteur;
    };
    // The counter reads "N journaux" or "1 journal" with no search and "shown sur total" with one;
    // "EPARGNE" finds "Épargne" whatever the case and accents, "  5121" is trimmed and matches the
    // account 512100, and a search of spaces counts as no search.
    const Cas cas[] = {
        {2, u""_s, {u"LCL"_s}, u"1 journal"_s},
        {2, u"EPARGNE"_s, {}, u"0 sur 1"_s},
        {1, u"EPARGNE"_s, {u"Épargne"_s}, u"1 sur 3"_s},
        {0, u"  5121"_s, {u"Banque Populaire"_s}, u"1 sur 4"_s},
        {0, u"bq"_s, {u"Banque Populaire"_s}, u"1 sur 4"_s},
        {0, u"alpha"_s, {}, u"0 sur 4"_s}, // the client file's name is not searched
        {0, u"   "_s, {u"Banque Populaire"_s, u"Caisse"_s, u"Épargne"_s, u"LCL"_s}, u"4 journaux"_s},
    };
    for (const auto &c : cas) {
        Filtrer(f.get(), c.filtre);
        Rechercher(f.get(), c.recherche);
        EXPECT_EQ(Noms(f.get()), c.noms) << c.filtre << c.recherche.toStdString();
        EXPECT_EQ(Texte(f.get(), "Compteur"), c.compteur) << c.filtre << c.recherche.toStdString();
    }

    // Columns are 0 client file, 1 name, 2 code, 3 account, 4 batches, 5 state; a second click
    // reverses the whole order, ties included, as the two clicks on the batch count show.
    const QList<std::pair<int, QStringList>> clics = {
        // Read order (journal name, NOCASE folding A to Z only): Banque Populaire, Caisse, LCL, Épargne.
        {4, {u"LCL"_s, u"Épargne"_s, u"Caisse"_s, u"Banque Populaire"_s}},
        {4, {u"Banque Populaire"_s, u"Caisse"_s, u"Épargne"_s, u"LCL"_s}},
        {5, {u"Banque Populaire"_s, u"LCL"_s, u"Épargne"_s, u"Caisse"_s}},
        {3, {u"Banque Populaire"_s, u"LCL"_s, u"Épargne"_s, u"Caisse"_s}},
        {3, {u"Caisse"_s, u"Épargne"_s, u"LCL"_s, u"Banque Populaire"_s}},
    };
    for (const auto &[colonne, attendus] : clics) {
        Cliquer(f.get(), colonne);
        EXPECT_EQ(Noms(f.get()), attendus) << colonne;
    }
    // A change of filter keeps the descending sort.
    Filtrer(f.get(), 1);
    // Filtering to Alpha keeps the account sort descending: 531000, 512900, 512100.
    EXPECT_EQ(Noms(f.get()), (QStringList {u"Caisse"_s, u"Épargne"_s, u"Banque Populaire"_s}));
}

TEST_F(WndJournauxTest, EmptyStatesAndTheNewButton)
{
    {
        auto f = Ouvrir();
        EXPECT_EQ(Texte(f.get(), "MessageVide"),
            u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s);
        EXPECT_FALSE(B(f.get(), "BoutonNouveau")->isEnabled());
        EXPECT_EQ(Texte(f.get(), "Compteur"), u""_s);
        // Printing with no rows shows a message instead of asking for a file.
        B(f.get(), "BoutonImprimer")->click();
        EXPECT_TRUE(AttendreImpression(f.get()));
        EXPECT_EQ(
            env.Dialogues().Messages().last(), u"Il n'y a rien à imprimer : aucun journal n'est affiché."_s);
    }
    Donnees();
    DonneesClients::AjouterDossier(Base(), u"Gamma"_s);
    auto f = Ouvrir();
    EXPECT_TRUE(B(f.get(), "BoutonNouveau")->isEnabled());
    B(f.get(), "BoutonNouveau")->click();
    EXPECT_EQ(env.Dialogues().Messages().last(),
        u"Choisissez d'abord un dossier dans la liste déroulante.\n\n"
        "Un journal de banque appartient toujours à un dossier client précis."_s);
    // Without a chosen client file the window refuses before calling the factory, so no entry
    // dialog is recorded.
    EXPECT_TRUE(env.Fabrique().Appels.isEmpty());

    // Index 3 is Gamma, a client file with no journal, which gives the empty-selection message.
    Filtrer(f.get(), 3);
    EXPECT_TRUE(C<QLabel>(f.get(), "MessageVide")->isVisible());
    EXPECT_EQ(Texte(f.get(), "MessageVide"),
        u"Aucun journal de banque pour cette sélection.\nUtilisez le bouton Nouveau pour en créer un."_s);
    Filtrer(f.get(), 1);
    Rechercher(f.get(), u"zz"_s);
    EXPECT_EQ(Texte(f.get(), "MessageVide"), u"Aucun journal ne correspond à cette recherche."_s);
    Rechercher(f.get(), QString());
    EXPECT_FALSE(C<QLabel>(f.get(), "MessageVide")->isVisible());

    std::optional<Dossier> dossierRecu;
    env.Fabrique().QuandSaisirJournal
        = [&](QWidget *, const std::optional<JournalBanque> &journal,
              const std::optional<Dossier> &dossier) -> std::optional<JournalBanque> {
        EXPECT_FALSE(journal.has_value());
        dossierRecu = dossier;
        JournalBanque j;
        // The callback stores a real journal so that the window's reload after a confirmed entry
        // finds the new row.
        j.Id = DonneesClients::AjouterJournal(Base(), mAlpha, u"Autre"_s, u"AU"_s);
        return j;
    };
    B(f.get(), "BoutonNouveau")->click();
    ASSERT_TRUE(dossierRecu.has_value());
    EXPECT_EQ(dossierRecu->Id, mAlpha);
    EXPECT_TRUE(Noms(f.get()).contains(u"Autre"_s));
}

TEST_F(WndJournauxTest, ModificationGetsTheJournalAndItsClientFile)
{
    Donnees();
    auto f = Ouvrir();
    std::optional<JournalBanque> recu;
    std::optional<Dossier> dossierRecu;
    env.Fabrique().QuandSaisirJournal
        = [&](QWidget *, const std::optional<JournalBanque> &journal,
              const std::optional<Dossier> &dossier) -> std::optional<JournalBanque> {
        recu = journal;
        dossierRecu = dossier;
        return std::nullopt;
    };
    Choisir(f.get(), u"LCL"_s);
    B(f.get(), "BoutonModifier")->click();
    ASSERT_TRUE(recu && dossierRecu);
    EXPECT_EQ(recu->Id, mLcl);
    EXPECT_EQ(dossierRecu->RaisonSociale, u"beta"_s);
    // The callback returned nothing, as for a cancelled entry, and the selection and buttons stay
    // as they were.
    EXPECT_TRUE(B(f.get(), "BoutonModifier")->isEnabled()); // cancelled: nothing read again
}

TEST_F(WndJournauxTest, DeleteCaptionFollowsTheSelection)
{
    Donnees();
    auto f = Ouvrir();
    // The caption depends on batches and state: BQ1 has batches and is active, so it can only be
    // deactivated; Caisse has one but is already inactive; Épargne has none.
    const std::pair<QString, QString> cas[] = {{u"Banque Populaire"_s, u"Désactiver"_s},
        {u"Caisse"_s, u"Supprimer"_s}, {u"Épargne"_s, u"Supprimer"_s}};
    for (const auto &[nom, libelle] : cas) {
        Choisir(f.get(), nom);
        EXPECT_EQ(B(f.get(), "BoutonSupprimer")->text(), libelle) << nom.toStdString();
    }
    // "b" matches only the code BQ1, and after the list is refiltered the button is disabled with
    // its default caption.
    Rechercher(f.get(), u"b"_s);
    EXPECT_EQ(B(f.get(), "BoutonSupprimer")->text(), u"Supprimer"_s);
    EXPECT_FALSE(B(f.get(), "BoutonSupprimer")->isEnabled());
}

TEST_F(WndJournauxTest, DeletionWithoutBatches)
{
    Donnees();
    auto f = Ouvrir();
    Choisir(f.get(), u"Épargne"_s);
    // Cancelling first shows that the question alone changes nothing.
    env.Dialogues().RepondreDemande(Bouton::Annuler);
    B(f.get(), "BoutonSupprimer")->click();
    const auto question = env.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"Supprimer ce journal de banque ?"_s);
    EXPECT_EQ(question.Explication,
        u"Épargne (EP)\n\nAucun traitement n'a été produit sur ce journal.\nCette suppression est irréversible."_s);
    EXPECT_EQ(question.Dialogue.ParDefaut, Bouton::Annuler);
    EXPECT_EQ(Lignes(f.get()).size(), 4);

    env.Dialogues().RepondreDemande(Bouton::Action);
    B(f.get(), "BoutonSupprimer")->click();
    EXPECT_FALSE(Noms(f.get()).contains(u"Épargne"_s));
    // Three journal rows are left out of the four made by Donnees.
    EXPECT_EQ(env.Base().NombreLignes(u"journal_banque"_s), 3);
    EXPECT_TRUE(env.LignesJournal().last().endsWith(
        u"Journal supprimé, identifiant "_s + QString::number(mEpargne) + u"."_s));
}

TEST_F(WndJournauxTest, JournalWithBatchesIsDeactivatedNeverDeleted)
{
    Donnees();
    auto f = Ouvrir();
    Choisir(f.get(), u"Banque Populaire"_s);
    env.Dialogues().RepondreDemande(Bouton::Action);
    B(f.get(), "BoutonSupprimer")->click();
    const auto offre = env.Dialogues().Dernier();
    EXPECT_EQ(offre.Texte, u"Ce journal ne peut pas être supprimé."_s);
    EXPECT_EQ(offre.Explication,
        u"Banque Populaire (BQ1) a produit 3 traitement(s).\n\n"
        "Le supprimer effacerait définitivement l'historique comptable bâti dessus.\n\n"
        "Vous pouvez le DÉSACTIVER : il conservera son historique, mais ne sera plus proposé pour de "
        "nouveaux "
        "traitements."_s);
    EXPECT_EQ(offre.Dialogue.Symbole, Dialogues::Icone::Note);
    EXPECT_EQ(offre.Dialogue.TexteAction, u"Désactiver"_s);
    EXPECT_EQ(offre.Dialogue.ParDefaut, Bouton::Annuler);
    // BQ1 stays in the list, now inactive, and its four batches across journals are kept.
    EXPECT_EQ(Lignes(f.get()).at(0),
        (QStringList {u"Alpha"_s, u"Banque Populaire"_s, u"BQ1"_s, u"512100"_s, u"3"_s, u"Inactif"_s}));
    EXPECT_EQ(env.Base().NombreLignes(u"lot_traitement"_s), 4);
    EXPECT_TRUE(env.LignesJournal().last().endsWith(
        u"Journal désactivé, identifiant "_s + QString::number(mBq1) + u"."_s));

    // Already inactive: a message, nothing offered.
    Choisir(f.get(), u"Caisse"_s);
    B(f.get(), "BoutonSupprimer")->click();
    EXPECT_EQ(env.Dialogues().Dernier().Texte,
        u"Ce journal a produit 1 traitement(s) et ne peut pas être supprimé : son historique comptable "
        "disparaîtrait avec lui.\n\nIl est déjà désactivé."_s);
    EXPECT_EQ(env.Base().NombreLignes(u"journal_banque"_s), 4);
}

// Fake dialogs that save a batch on the journal while its deletion is being confirmed.
class DialoguesAvecLot : public DialoguesFactices
{
public:
    // Runs once, on the first question, then is cleared so later questions do not add another
    // batch.
    std::function<void()> PendantLaQuestion;
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        if (PendantLaQuestion) {
            PendantLaQuestion();
            PendantLaQuestion = nullptr;
        }
        return DialoguesFactices::Demander(parent, dialogue);
    }
};

TEST_F(WndJournauxTest, ABatchSavedWhileTheDeletionIsConfirmedIsNeverDeleted)
{
    Donnees();
    auto dialogues = std::make_shared<DialoguesAvecLot>();
    Dialogues::Installer(dialogues);
    // The batch is added while the deletion question is open, after the window has counted no
    // batches.
    dialogues->PendantLaQuestion = [this] { DonneesClients::AjouterLot(Base(), mAlpha, mEpargne, 4); };

    auto f = Ouvrir();
    Choisir(f.get(), u"Épargne"_s);
    dialogues->RepondreDemande(Bouton::Action);  // "Supprimer"
    dialogues->RepondreDemande(Bouton::Annuler); // the deactivation offered instead
    B(f.get(), "BoutonSupprimer")->click();
    // The window counts again after the confirmation, finds the new batch and asks about
    // deactivating instead of deleting.
    ASSERT_EQ(dialogues->Affichages().size(), 2);
    EXPECT_EQ(dialogues->Affichages().at(1).Texte, u"Ce journal ne peut pas être supprimé."_s);
    EXPECT_TRUE(
        dialogues->Affichages().at(1).Explication.startsWith(u"Épargne (EP) a produit 1 traitement(s)."_s));
    EXPECT_EQ(env.Base().NombreLignes(u"journal_banque"_s), 4);
    // 11 equals 3 × 2 + 1 + 4, the batch sizes given to AjouterLot, so the new batch and all
    // entries are kept.
    EXPECT_EQ(env.Base().NombreLignes(u"ecriture_lot"_s), 11);
    // Puts the environment's fake dialogs back; the empty deleter stops the shared pointer from
    // deleting an object the environment owns.
    Dialogues::Installer(std::shared_ptr<Dialogues>(&env.Dialogues(), [](Dialogues *) {}));
}

TEST_F(WndJournauxTest, FailedCountRefusesTheDeletion)
{
    Donnees();
    auto f = Ouvrir();
    Choisir(f.get(), u"Épargne"_s);
    // Closing the database makes the batch count fail, and deletion is refused rather than assumed
    // safe.
    Base().Fermer();
    B(f.get(), "BoutonSupprimer")->click();
    EXPECT_TRUE(env.Dialogues().Dernier().Texte.startsWith(
        u"Impossible de vérifier si ce journal a produit des traitements.\n\n"
        "La suppression est refusée par précaution.\nDécompte des traitements impossible : "_s));
}

using TestSupport::TextePdf;

TEST_F(WndJournauxTest, PrintingTheShownRows)
{
    Donnees();
    Base().Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
                    "VALUES (?, 'Orphelin', 'OR', '512999')",
        mBeta);
    Base().Executer("DELETE FROM dossier WHERE id = ?", mBeta);
    // The new beta gets a different id, so filter index 1 below is Alpha.
    DonneesClients::AjouterDossier(Base(), u"beta"_s); // re-created under another id: the journal's is gone
    auto f = Ouvrir();
    Filtrer(f.get(), 0);
    EXPECT_EQ(env.Base().NombreLignes(u"journal_banque"_s), 3); // the cascade took LCL and Orphelin

    Filtrer(f.get(), 1);
    // The padded search is trimmed to "512", which keeps BQ1 and Épargne and drops Caisse at
    // 531000.
    Rechercher(f.get(), u" 512 "_s);
    Cliquer(f.get(), 1);
    // Two clicks sort by name descending, so Épargne, which sorts after Banque Populaire, is
    // printed first.
    Cliquer(f.get(), 1);
    const QString fichier = QDir(env.Base().Dossier().Chemin()).filePath(u"journaux.pdf"_s);
    env.Dialogues().RepondreFichier(fichier);
    B(f.get(), "BoutonImprimer")->click();
    EXPECT_TRUE(AttendreImpression(f.get()));
    EXPECT_EQ(env.Dialogues().Affichages().at(0).Titre, u"Enregistrer la liste des journaux"_s);
    EXPECT_EQ(env.Dialogues().Affichages().at(0).NomPropose, u"journaux_banque.pdf"_s);
    EXPECT_EQ(env.Dialogues().Dernier().Texte,
        u"Le document a été enregistré.\n\n"_s + QDir::toNativeSeparators(fichier));
    const QString texte = TextePdf(fichier);
    EXPECT_TRUE(TestSupport::ToutEnLiberationSans(fichier))
        << TestSupport::PolicesPdf(fichier).join(u' ').toStdString();
    EXPECT_TRUE(texte.contains(u"2 journal(aux) — dossier : Alpha — recherche : 512"_s))
        << texte.toStdString();
    EXPECT_LT(texte.indexOf(u"Épargne"_s), texte.indexOf(u"Banque Populaire"_s));
    EXPECT_TRUE(texte.contains(u"Traitements"_s));
    EXPECT_FALSE(texte.contains(u"Caisse"_s));

    // An empty file name acts as a cancelled save dialog, so the save dialog stays the last one
    // shown.
    env.Dialogues().RepondreFichier(QString());
    B(f.get(), "BoutonImprimer")->click();
    EXPECT_TRUE(AttendreImpression(f.get()));
    EXPECT_EQ(env.Dialogues().Dernier().Genre, u"enregistrer"_s);
    // The wait cursor of the building and of the saving is gone before each dialog and after the print.
    EXPECT_EQ(env.Dialogues().SousCurseurAttente(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WndJournauxTest, JournalOfAMissingClientFileShowsThePlaceholder)
{
    Donnees();
    auto f = Ouvrir();
    // The client file disappears after the filter was read (another window deleted it).
    Base().Executer("PRAGMA foreign_keys = OFF");
    Base().Executer("DELETE FROM dossier WHERE id = ?", mBeta);
    Base().Executer("PRAGMA foreign_keys = ON");
    Filtrer(f.get(), 1);
    Filtrer(f.get(), 0);
    // The window opened before the deletion still shows beta after refiltering, while a window
    // opened afterwards shows the placeholder in the first row.
    EXPECT_EQ(Lignes(f.get()).last().at(0), u"beta"_s);
    auto g = Ouvrir();
    EXPECT_EQ(Lignes(g.get()).first(),
        (QStringList {u"(dossier supprimé)"_s, u"LCL"_s, u"LC"_s, u"512200"_s, u"0"_s, u"Actif"_s}));
}

TEST_F(WndJournauxTest, LaListeDuFiltreResteDansLEcranPourUnNomDeCentCaracteres)
{
    const QString nom
        = (u"Société civile immobilière des copropriétaires Les Jardins "_s).repeated(2).left(100);
    ASSERT_EQ(nom.size(), 100);
    DonneesClients::AjouterDossier(Base(), nom);
    auto f = Ouvrir();
    auto *filtre = C<QComboBox>(f.get(), "FiltreDossier");
    // The filter item keeps the full 100-character name in its tooltip.
    EXPECT_EQ(filtre->itemData(1, Qt::ToolTipRole).toString(), nom);
    filtre->showPopup();
    const QWidget *liste = filtre->view()->window();
    ASSERT_TRUE(liste->isVisible());
    const QRect ecran = filtre->screen()->availableGeometry();
    // The popup of a long entry must lie within the screen's available area.
    EXPECT_TRUE(ecran.contains(liste->geometry()))
        << liste->geometry().x() << "," << liste->geometry().width();
    filtre->hidePopup();
}

TEST_F(WndJournauxTest, Captures)
{
    // Captures the empty window before Donnees and the filled one after, each with no clipped
    // text.
    CapturerSansTexteCoupe(u"WndJournaux-0"_s, [this] { return Ouvrir(); });
    Donnees();
    CapturerSansTexteCoupe(u"WndJournaux-4"_s, [this] {
        auto f = Ouvrir();
        Choisir(f.get(), u"Banque Populaire"_s);
        return f;
    });
}

} // namespace
