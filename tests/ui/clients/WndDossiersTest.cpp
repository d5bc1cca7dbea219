/*
 * Tests the client-file list window WndDossiers against a seeded database. TroisDossiers adds
 * three files with journals, lots and rules. The helpers read the table through ListeLue, type
 * into the search field, emit header clicks, select rows, and press buttons. Each press then waits
 * through AttendreImpression. Outcomes are checked against several sources. env.Dialogues holds
 * answers queued in advance (RepondreDemande, RepondreFichier) and records every dialog shown
 * (Affichages, Messages, Dernier). env.Fabrique stands in for the edit dialog. The rest are row
 * counts per table, log lines, and text extracted from printed PDFs. One test swaps the system
 * opener, and the fixture's destructor resets it.
 */
#include "ui/clients/WndDossiers.h"

#include "AttenteImpression.h"
#include "DonneesClients.h"
#include "FixtureClients.h"
#include "ListeLue.h"
#include "platform/OuvreurSysteme.h"
#include "storage/DossierRepository.h"
#include "support/EnvironnementFenetres.h"
#include "support/PolicesPdf.h"
#include "support/TextePdf.h"
#include "support/TextesEntiers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using ListeLue::C;
using ListeLue::Lignes;
using TestSupport::EnvironnementFenetres;

namespace {

class WndDossiersTest : public FixtureClients
{
protected:
    // Resets the opener replaced by printing tests, so a lambda capturing a test's local list does
    // not outlive that test.
    ~WndDossiersTest() override { OuvreurSysteme::Remplacer(nullptr); }

    // Three client files: Alpha (2 journals, 1 rule, 5 entry lines), Bêta inactive, Gamma.
    void TroisDossiers()
    {
        mAlpha = DonneesClients::AjouterDossier(Base(), u"Alpha"_s, u"471000"_s);
        mBeta = DonneesClients::AjouterDossier(Base(), u"Bêta Conseil"_s, u"471100"_s, false);
        mGamma = DonneesClients::AjouterDossier(Base(), u"gamma"_s, u"401000"_s);
        const qint64 j1 = DonneesClients::AjouterJournal(Base(), mAlpha, u"Banque"_s, u"BQ1"_s);
        DonneesClients::AjouterJournal(Base(), mAlpha, u"Caisse"_s, u"BQ2"_s);
        DonneesClients::AjouterLot(Base(), mAlpha, j1, 5);
        DonneesClients::AjouterRegle(Base(), mAlpha, u"LOYER"_s);
        const qint64 jg = DonneesClients::AjouterJournal(Base(), mGamma, u"Banque"_s, u"BQ1"_s);
        DonneesClients::AjouterLot(Base(), mGamma, jg, 2);
        DonneesClients::AjouterRegle(Base(), mGamma, u"EDF"_s);
    }
    std::unique_ptr<WndDossiers> Ouvrir()
    {
        auto f = std::make_unique<WndDossiers>();
        f->show();
        return f;
    }
    // Collects one column from the rows as read by ListeLue, in display order.
    static QStringList Colonne(QWidget *f, int c)
    {
        QStringList textes;
        for (const QStringList &ligne : Lignes(f))
            textes.append(ligne.at(c));
        return textes;
    }
    static void Rechercher(QWidget *f, const QString &texte)
    {
        C<QLineEdit>(f, "ChampRecherche")->setText(texte);
    }
    static void Cliquer(QWidget *f, int colonne)
    {
        // Emits the header signal directly, which sorts without needing pixel positions on the
        // header.
        Q_EMIT C<QTableView>(f, "Liste")->horizontalHeader()->sectionClicked(colonne);
    }
    static void Choisir(QWidget *f, int ligne) { C<QTableView>(f, "Liste")->selectRow(ligne); }
    static bool Actif(QWidget *f, const char *bouton) { return C<QPushButton>(f, bouton)->isEnabled(); }
    // Each press is followed by AttendreImpression, and its result is checked, so tests read
    // dialogs and files only after the press has finished.
    static void Presser(QWidget *f, const char *bouton)
    {
        C<QPushButton>(f, bouton)->click();
        EXPECT_TRUE(AttendreImpression(f));
    }

    qint64 mAlpha = 0;
    qint64 mBeta = 0;
    qint64 mGamma = 0;
};

// With no rows, printing stays enabled but only shows a message. Affichages holding one entry
// shows no file dialog was opened.
TEST_F(WndDossiersTest, EmptyBaseShowsTheEmptyStateAndPrintsNothing)
{
    auto f = Ouvrir();
    EXPECT_EQ(f->windowTitle(), u"Dossiers clients"_s);
    EXPECT_EQ(f->size(), QSize(810, 540));
    EXPECT_TRUE(Lignes(f.get()).isEmpty());
    QLabel *vide = C<QLabel>(f.get(), "MessageVide");
    EXPECT_TRUE(vide->isVisible());
    EXPECT_EQ(vide->text(), u"Aucun dossier enregistré.\nUtilisez le bouton Nouveau pour en créer un."_s);
    EXPECT_EQ(C<QLabel>(f.get(), "Compteur")->text(), u""_s);
    EXPECT_FALSE(Actif(f.get(), "BoutonModifier"));
    EXPECT_FALSE(Actif(f.get(), "BoutonSupprimer"));
    EXPECT_TRUE(Actif(f.get(), "BoutonNouveau"));
    EXPECT_TRUE(Actif(f.get(), "BoutonImprimer"));

    Presser(f.get(), "BoutonImprimer");
    EXPECT_EQ(env.Dialogues().Messages(),
        QStringList {u"Il n'y a rien à imprimer : aucun dossier n'est affiché."_s});
    EXPECT_EQ(env.Dialogues().Affichages().size(), 1);
}

TEST_F(WndDossiersTest, RowsCountersSearchAndSort)
{
    TroisDossiers();
    auto f = Ouvrir();
    // The columns are name, account, journal count, rule count and status. For example, Alpha has
    // BQ1 and BQ2, so 2 journals, and one rule.
    EXPECT_EQ(Lignes(f.get()),
        (QList<QStringList> {{u"Alpha"_s, u"471000"_s, u"2"_s, u"1"_s, u"Actif"_s},
            {u"Bêta Conseil"_s, u"471100"_s, u"0"_s, u"0"_s, u"Inactif"_s},
            {u"gamma"_s, u"401000"_s, u"1"_s, u"1"_s, u"Actif"_s}}));
    EXPECT_EQ(C<QLabel>(f.get(), "Compteur")->text(), u"3 dossiers"_s);
    EXPECT_FALSE(C<QLabel>(f.get(), "MessageVide")->isVisible());

    // The search is trimmed and ignores case and accents: "  BETA " finds "Bêta Conseil". The
    // counter reads shown over total.
    Rechercher(f.get(), u"  BETA "_s);
    EXPECT_EQ(Colonne(f.get(), 0), QStringList {u"Bêta Conseil"_s});
    EXPECT_EQ(C<QLabel>(f.get(), "Compteur")->text(), u"1 sur 3"_s);
    // The search also matches the account: 471000 and 471100 contain "471", but gamma's 401000
    // does not.
    Rechercher(f.get(), u"471"_s);
    EXPECT_EQ(Colonne(f.get(), 0), (QStringList {u"Alpha"_s, u"Bêta Conseil"_s}));
    Rechercher(f.get(), u"zzz"_s);
    EXPECT_EQ(C<QLabel>(f.get(), "Compteur")->text(), u"0 sur 3"_s);
    EXPECT_EQ(C<QLabel>(f.get(), "MessageVide")->text(), u"Aucun dossier ne correspond à cette recherche."_s);
    EXPECT_TRUE(C<QLabel>(f.get(), "MessageVide")->isVisible());
    Rechercher(f.get(), QString());

    // Journaux: ascending, descending (equal keys reversed too), ascending; then company name ascending.
    const QList<std::pair<int, QStringList>> clics = {
        {2, {u"Bêta Conseil"_s, u"gamma"_s, u"Alpha"_s}},
        {2, {u"Alpha"_s, u"gamma"_s, u"Bêta Conseil"_s}},
        {2, {u"Bêta Conseil"_s, u"gamma"_s, u"Alpha"_s}},
        {2, {u"Alpha"_s, u"gamma"_s, u"Bêta Conseil"_s}},
        {0, {u"Alpha"_s, u"Bêta Conseil"_s, u"gamma"_s}},
        {4, {u"Alpha"_s, u"gamma"_s, u"Bêta Conseil"_s}},
        {4, {u"Bêta Conseil"_s, u"gamma"_s, u"Alpha"_s}},
        {1, {u"gamma"_s, u"Alpha"_s, u"Bêta Conseil"_s}},
    };
    // A row is selected before every click so that each sort is seen to clear the selection, which
    // disables Modifier and Supprimer.
    for (const auto &[colonne, attendus] : clics) {
        Choisir(f.get(), 0);
        EXPECT_TRUE(Actif(f.get(), "BoutonModifier"));
        Cliquer(f.get(), colonne);
        EXPECT_EQ(Colonne(f.get(), 0), attendus) << colonne;
        EXPECT_FALSE(Actif(f.get(), "BoutonModifier")) << colonne;
        EXPECT_FALSE(Actif(f.get(), "BoutonSupprimer")) << colonne;
    }
}

TEST_F(WndDossiersTest, EditDialogIsOpenedThroughTheFactoryAndTheListReloadedOnlyAfterASave)
{
    TroisDossiers();
    auto f = Ouvrir();
    std::optional<Dossier> recu;
    bool enregistrer = false;
    // Stands in for the edit dialog and records what it is given. Returning nullopt acts as a
    // cancel; otherwise it inserts "Delta" and returns its id, as a save would.
    env.Fabrique().QuandSaisirDossier
        = [&](QWidget *, const std::optional<Dossier> &d) -> std::optional<Dossier> {
        recu = d;
        if (!enregistrer)
            return std::nullopt;
        Dossier nouveau;
        nouveau.Id = DonneesClients::AjouterDossier(Base(), u"Delta"_s);
        return nouveau;
    };

    // Row 1 is Bêta Conseil in name order. Nouveau passes no record to the dialog whatever is
    // selected.
    Choisir(f.get(), 1);
    Presser(f.get(), "BoutonNouveau");
    EXPECT_FALSE(recu.has_value());
    EXPECT_EQ(Lignes(f.get()).size(), 3);
    EXPECT_TRUE(Actif(f.get(), "BoutonModifier")); // cancelled: no reload, the selection stays

    Presser(f.get(), "BoutonModifier");
    ASSERT_TRUE(recu.has_value());
    EXPECT_EQ(recu->Id, mBeta);
    EXPECT_EQ(recu->RaisonSociale, u"Bêta Conseil"_s);

    // Every name contains "a", so after the save all four rows show. The search text is kept, and
    // Delta, third by name, is selected. The three factory calls are Nouveau, Modifier and
    // Nouveau.
    Rechercher(f.get(), u"a"_s);
    enregistrer = true;
    Presser(f.get(), "BoutonNouveau");
    EXPECT_EQ(Colonne(f.get(), 0), (QStringList {u"Alpha"_s, u"Bêta Conseil"_s, u"Delta"_s, u"gamma"_s}));
    EXPECT_EQ(C<QLineEdit>(f.get(), "ChampRecherche")->text(), u"a"_s);
    EXPECT_EQ(C<QTableView>(f.get(), "Liste")->currentIndex().row(), 2); // the new client file, selected
    EXPECT_TRUE(Actif(f.get(), "BoutonModifier"));
    EXPECT_EQ(env.Fabrique().Appels.size(), 3);
}

TEST_F(WndDossiersTest, DeletionConfirmedTakesEverythingOfTheClientFileAndNothingElse)
{
    TroisDossiers();
    auto f = Ouvrir();
    Choisir(f.get(), 0); // Alpha
    // The queued Annuler answers the confirmation: the question is checked, and nothing is
    // deleted. Its explanation lists Alpha's attached counts, and its default button is the cancel
    // one.
    env.Dialogues().RepondreDemande(Bouton::Annuler);
    Presser(f.get(), "BoutonSupprimer");
    const auto question = env.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"Supprimer ce dossier ?"_s);
    EXPECT_EQ(question.Explication,
        u"Supprimer le dossier Alpha ?\n\nSeront également supprimés définitivement :\n"
        "  - 2 journal(aux) de banque\n  - 1 règle(s) de ventilation\n  - 5 écriture(s) d'historique\n\n"
        "Cette suppression est irréversible."_s);
    EXPECT_EQ(question.Dialogue.ParDefaut, Bouton::Annuler);
    EXPECT_EQ(question.Dialogue.Symbole, Dialogues::Icone::Attention);
    EXPECT_EQ(question.Dialogue.TexteAction, u"Supprimer"_s);
    EXPECT_EQ(env.Base().NombreLignes(u"dossier"_s), 3);
    EXPECT_TRUE(Actif(f.get(), "BoutonSupprimer"));

    env.Dialogues().RepondreDemande(Bouton::Action);
    Presser(f.get(), "BoutonSupprimer");
    EXPECT_EQ(Colonne(f.get(), 0), (QStringList {u"Bêta Conseil"_s, u"gamma"_s}));
    // Only gamma's rows remain: its journal, its lot with 2 lines, and its rule. Alpha's 2
    // journals, lot of 5 lines and rule are gone, and Bêta had none.
    EXPECT_EQ(env.Base().NombreLignes(u"journal_banque"_s), 1);
    EXPECT_EQ(env.Base().NombreLignes(u"lot_traitement"_s), 1);
    EXPECT_EQ(env.Base().NombreLignes(u"ecriture_lot"_s), 2);
    EXPECT_EQ(env.Base().NombreLignes(u"ventilation_auto"_s), 1);
    EXPECT_EQ(DonneesClients::Compter(
                  Base(), "SELECT COUNT(*) AS n FROM journal_banque WHERE dossier_id = ?", mGamma),
        1);
    EXPECT_TRUE(env.LignesJournal().last().endsWith(
        u"Dossier supprimé, identifiant "_s + QString::number(mAlpha) + u", avec 2 journaux et 1 règles."_s));

    // A client file with nothing attached: three lines only.
    Choisir(f.get(), 0);
    env.Dialogues().RepondreDemande(Bouton::Annuler);
    Presser(f.get(), "BoutonSupprimer");
    EXPECT_EQ(env.Dialogues().Dernier().Explication,
        u"Supprimer le dossier Bêta Conseil ?\n\nCette suppression est irréversible."_s);
}

TEST_F(WndDossiersTest, DeletionFailureIsReported)
{
    TroisDossiers();
    auto f = Ouvrir();
    env.Base().FaireEchouer(u"dossier"_s, u"DELETE"_s);
    // Row 2 is gamma. The message joins a fixed sentence to the repository's text, and the list
    // keeps its three rows.
    Choisir(f.get(), 2);
    env.Dialogues().RepondreDemande(Bouton::Action);
    Presser(f.get(), "BoutonSupprimer");
    EXPECT_EQ(env.Dialogues().Messages().last(),
        u"La suppression a échoué.\n\nSuppression du dossier impossible : échec provoqué"_s);
    EXPECT_EQ(Lignes(f.get()).size(), 3);
    // Logged, once.
    EXPECT_EQ(env.LignesJournal().filter(u"Suppression du dossier impossible : échec provoqué"_s).size(), 1);
}

TEST_F(WndDossiersTest, ReadFailureIsShownAndTheWindowStaysUsable)
{
    // Closing the connection before the window opens makes its first read fail.
    Base().Fermer();
    auto f = Ouvrir();
    // Never said to hold no client file: the window says why it shows none, and reads again by itself.
    auto *message = C<QLabel>(f.get(), "MessageVide");
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().startsWith(u"Lecture des dossiers impossible : "_s))
        << message->text().toStdString();
    // The hint about the Nouveau button is absent, since the base was not read as empty.
    EXPECT_FALSE(message->text().contains(u"Nouveau"_s));
    EXPECT_TRUE(env.Dialogues().Messages().isEmpty());
    TestSupport::Capturer(f.get(), u"dossiers-lecture-echouee"_s);
    Base().Rouvrir(env.Base().Chemin());
    // After reopening, the window is given up to ten seconds to read again by itself and show the
    // real empty state.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return message->text().startsWith(u"Aucun dossier enregistré"_s); }, 10000))
        << message->text().toStdString();
}

using TestSupport::TextePdf;

TEST_F(WndDossiersTest, PrintingTheShownRowsSavesLogsAndOffersToOpen)
{
    TroisDossiers();
    auto f = Ouvrir();
    // Only Alpha and Bêta match. Clicking the name column, already ascending, turns it to
    // descending, so Bêta comes first.
    Rechercher(f.get(), u" 471 "_s);
    Cliquer(f.get(), 0); // already sorted by company name: now descending

    QStringList ouverts;
    // The opener reports failure, which produces the third dialog saying the document could not be
    // opened.
    OuvreurSysteme::Remplacer([&ouverts](const QUrl &url) {
        ouverts.append(url.toLocalFile());
        return false;
    });
    const QString fichier = QDir(env.Base().Dossier().Chemin()).filePath(u"liste.pdf"_s);
    // Answers are queued in the order they are asked: first the file name, then Action on the
    // question that offers to open the saved file.
    env.Dialogues().RepondreFichier(fichier);
    env.Dialogues().RepondreDemande(Bouton::Action);
    Presser(f.get(), "BoutonImprimer");

    const auto &affichages = env.Dialogues().Affichages();
    ASSERT_EQ(affichages.size(), 3);
    EXPECT_EQ(affichages[0].Titre, u"Enregistrer la liste des dossiers"_s);
    EXPECT_EQ(affichages[0].NomPropose, u"dossiers_clients.pdf"_s);
    EXPECT_EQ(affichages[1].Texte, u"Le document a été enregistré."_s);
    EXPECT_EQ(affichages[1].Explication, QDir::toNativeSeparators(fichier));
    EXPECT_EQ(affichages[1].Dialogue.ParDefaut, Bouton::Annuler);
    EXPECT_EQ(affichages[1].Dialogue.TexteAnnuler, u"Fermer"_s);
    EXPECT_EQ(affichages[2].Texte,
        u"Le document n'a pas pu être ouvert automatiquement.\n\n"_s + QDir::toNativeSeparators(fichier));
    EXPECT_EQ(ouverts, QStringList {fichier});
    EXPECT_TRUE(env.LignesJournal().last().endsWith(u"Liste des dossiers imprimée : 2 lignes."_s));

    const QString texte = TextePdf(fichier);
    EXPECT_TRUE(texte.contains(u"Dossiers clients"_s));
    EXPECT_TRUE(TestSupport::ToutEnLiberationSans(fichier))
        << TestSupport::PolicesPdf(fichier).join(u' ').toStdString();
    // The header gives shown over total and the trimmed search. The totals add up the shown rows
    // only: Alpha's 2 journals and 1 rule with Bêta's none.
    EXPECT_TRUE(texte.contains(u"2 dossier(s) sur 3 — recherche : 471"_s)) << texte.toStdString();
    EXPECT_LT(texte.indexOf(u"Bêta Conseil"_s), texte.indexOf(u"Alpha"_s)); // the order on screen
    EXPECT_FALSE(texte.contains(u"gamma"_s));
    EXPECT_TRUE(texte.contains(u"Inactif"_s));
    EXPECT_TRUE(texte.contains(u"Total : 2 journaux, 1 règles"_s));
}

// A name holding U+202E (and a line separator) shows as it was typed in the list and on paper, never as
// "7fdp.exe"; the stored name is unchanged.
TEST_F(WndDossiersTest, ControlCharactersOfANameAreShownNeutralised)
{
    // U+202E and U+2028 each show as a space, so the list reads " exe.pdf7 bis" with its leading
    // space.
    const QString nom = u"\u202Eexe.pdf7\u2028bis"_s;
    const qint64 id = DonneesClients::AjouterDossier(Base(), nom, u"471000"_s);
    auto f = Ouvrir();
    EXPECT_EQ(Colonne(f.get(), 0), QStringList {u" exe.pdf7 bis"_s});
    for (const bool sombre : {false, true}) {
        EnvironnementFenetres::ModeSombre(sombre);
        auto capture = Ouvrir();
        TestSupport::Capturer(
            capture.get(), u"WndDossiers-controles"_s + (sombre ? u"-sombre"_s : u"-clair"_s));
    }

    const QString fichier = QDir(env.Base().Dossier().Chemin()).filePath(u"liste.pdf"_s);
    env.Dialogues().RepondreFichier(fichier);
    env.Dialogues().RepondreDemande(Bouton::Annuler);
    Presser(f.get(), "BoutonImprimer");
    const QString texte = TextePdf(fichier);
    EXPECT_TRUE(texte.contains(u"exe.pdf7 bis"_s)) << texte.toStdString();
    EXPECT_FALSE(texte.contains(u"7fdp"_s)) << texte.toStdString();
    EXPECT_EQ(DossierRepository(env.Base().Base()).ChargerParId(id)->RaisonSociale, nom);
}

// The list is given a long name by its beginning, more than its column holds, and "…"; the view then cuts it to
// the column. A character outside the basic plane is never split at the cut.
TEST_F(WndDossiersTest, ALongNameIsGivenToTheListByItsBeginning)
{
    // Repeats a phrase until it reaches 1000 characters.
    QString mots;
    while (mots.size() < 1000)
        mots += u"Société civile des Jardins "_s;
    const QString x255(255, u'x');
    const struct
    {
        QString Nom;
        QString Montre;
    } cas[] = {
        {mots.left(1000), mots.left(256) + u"…"_s},
        {mots.left(256), mots.left(256)},
        {x255 + u"😀 fin"_s, x255 + u"…"_s},
    };
    for (const auto &c : cas)
        DonneesClients::AjouterDossier(Base(), c.Nom);
    auto f = Ouvrir();
    QStringList attendus;
    for (const auto &c : cas)
        attendus.append(c.Montre);
    // Both lists are sorted because only the shown text is checked here, not the row order.
    attendus.sort();
    QStringList montres = Colonne(f.get(), 0);
    montres.sort();
    EXPECT_EQ(montres, attendus);
    for (const bool sombre : {false, true}) {
        EnvironnementFenetres::ModeSombre(sombre);
        auto capture = Ouvrir();
        C<QTableView>(capture.get(), "Liste")->selectRow(0);
        TestSupport::Capturer(capture.get(), u"WndDossiers-longs"_s + (sombre ? u"-sombre"_s : u"-clair"_s));
    }
}

// A name of 1 MiB is printed cut to its column, as any name, in the report's own font.
TEST_F(WndDossiersTest, PrintingAVeryLongNameCutsItToItsColumn)
{
    QString nom;
    while (nom.size() < (1 << 20))
        nom += u"Société Dupont "_s;
    // Exactly 1 << 20 UTF-16 units ending in "FIN", so an absent "FIN" proves the tail was cut.
    nom.truncate((1 << 20) - 3);
    nom += u"FIN"_s;
    DonneesClients::AjouterDossier(Base(), nom, u"471000"_s);
    auto f = Ouvrir();
    const QString fichier = QDir(env.Base().Dossier().Chemin()).filePath(u"liste.pdf"_s);
    env.Dialogues().RepondreFichier(fichier);
    // Annuler declines opening the saved file, so only two dialogs appear: the file choice and the
    // saved notice.
    env.Dialogues().RepondreDemande(Bouton::Annuler);
    Presser(f.get(), "BoutonImprimer");
    ASSERT_EQ(env.Dialogues().Affichages().size(), 2);
    EXPECT_EQ(env.Dialogues().Affichages()[1].Texte, u"Le document a été enregistré."_s);

    // The name's column is 44 % of 499 points, less 8: twelve words and a half, then "...".
    const QString texte = TextePdf(fichier);
    // Captures the printed name up to the "..." that comes before the account on the same line.
    const QRegularExpression ligne(
        u"^\\s*(Société Dupont [^\\n]*)\\.\\.\\.\\s+471000"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch trouve = ligne.match(texte);
    ASSERT_TRUE(trouve.hasMatch()) << texte.left(2000).toStdString();
    EXPECT_TRUE(nom.startsWith(trouve.captured(1).trimmed()));
    EXPECT_GT(trouve.captured(1).size(), 40);
    EXPECT_LT(trouve.captured(1).size(), 60);
    EXPECT_FALSE(texte.contains(u"FIN"_s));
}

TEST_F(WndDossiersTest, PrintingCancelledOrRefused)
{
    TroisDossiers();
    auto f = Ouvrir();
    const int lignesAvant = env.LignesJournal().size();
    // An empty file name acts as a cancel: only the file dialog is shown.
    env.Dialogues().RepondreFichier(QString());
    Presser(f.get(), "BoutonImprimer");
    EXPECT_EQ(env.Dialogues().Affichages().size(), 1);

    // A folder that does not exist makes the save fail, and the error appears after the fixed
    // prefix.
    env.Dialogues().RepondreFichier(QDir(env.Base().Dossier().Chemin()).filePath(u"absent/liste.pdf"_s));
    Presser(f.get(), "BoutonImprimer");
    EXPECT_TRUE(env.Dialogues().Dernier().Texte.startsWith(
        u"L'enregistrement a échoué.\n\nL'enregistrement du document a échoué : "_s));
    // Neither the cancel nor the failure writes to the log.
    EXPECT_EQ(env.LignesJournal().size(), lignesAvant);
    EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
    // The wait cursor of the building and of the saving is gone before each dialog and after the print.
    EXPECT_EQ(env.Dialogues().SousCurseurAttente(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WndDossiersTest, Captures)
{
    // Captures the empty window and the three-file window with row 1 selected. Each lambda builds
    // its own window for the capture.
    CapturerSansTexteCoupe(u"WndDossiers-0"_s, [this] { return Ouvrir(); });
    TroisDossiers();
    CapturerSansTexteCoupe(u"WndDossiers-3"_s, [this] {
        auto f = Ouvrir();
        Choisir(f.get(), 1);
        return f;
    });
}

} // namespace
