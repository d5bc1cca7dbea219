// The choice page alone: what its state line says of the lists and the statement, which choice it asks for next,
// what it says to the window, and where its controls stand.
#include "ui/main/PageChoix.h"

#include "import/FormatReleve.h"
#include "support/DossierTemporaire.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Only the id and the company name are set; every other field of the client file keeps the default
// of its declaration.
Dossier UnDossier(qint64 id, const QString &raisonSociale)
{
    Dossier dossier;
    dossier.Id = id;
    dossier.RaisonSociale = raisonSociale;
    return dossier;
}

// The journal menu shows such a journal as its name, two spaces and its code in parentheses, e.g.
// "Banque Populaire  (BP)".
JournalBanque UnJournal(qint64 id, const QString &nom, const QString &code)
{
    JournalBanque journal;
    journal.Id = id;
    journal.NomJournal = nom;
    journal.CodeJournal = code;
    return journal;
}

// Each test gets a fresh page that no window holds, and three records with distinct ids (4, 9,
// 31), so a check on Id tells which one the page chose.
struct PageChoixTest : ::testing::Test
{
    // The page's control named `nom`, found as the window's tests find it.
    template <typename T> T *C(const char *nom)
    {
        // EXPECT rather than ASSERT reports the missing name and lets the test go on; the null
        // pointer is still returned.
        auto *controle = page.findChild<T *>(QString::fromLatin1(nom));
        EXPECT_TRUE(controle) << "pas de " << nom;
        return controle;
    }

    // The state line is the label MessageManquant, whose text each MettreAJourEtat call sets.
    QString Message() { return C<QLabel>("MessageManquant")->text(); }

    void MontrerDeuxDossiers(qsizetype place)
    {
        // The names list has one more entry than the records, its placeholder at row 0. `place`
        // indexes the records: 0 chooses Martin, shown at menu row 1, and -1 leaves the
        // placeholder.
        page.AfficherDossiers(
            {martin, dupont}, {u"— Choisissez un dossier —"_s, u"SARL Martin"_s, u"Cabinet Dupont"_s}, place);
    }

    PageChoix page;
    const Dossier martin = UnDossier(4, u"SARL Martin"_s);
    const Dossier dupont = UnDossier(9, u"Cabinet Dupont"_s);
    const JournalBanque banque = UnJournal(31, u"Banque Populaire"_s, u"BP"_s);
};

TEST_F(PageChoixTest, LaLigneDEtatDitCeQuiManqueOuCeQueLaPageAttend)
{
    // Nothing read yet: the page says it reads, not that there is nothing.
    EXPECT_FALSE(page.MettreAJourEtat({}));
    EXPECT_EQ(Message(), u"Lecture des dossiers…"_s);
    // The state's first member is an error text, which the line shows. With the second member set,
    // as in the {{}, true, false} call below, the line says the settings are being read instead.
    EXPECT_FALSE(page.MettreAJourEtat({u"base occupée"_s, false, false}));
    EXPECT_TRUE(Message().contains(u"base occupée"_s)) << Message().toStdString();

    // An empty list and AfficherSansDossier are what the page gets when no client file exists; the
    // journal menu then asks for a client file first.
    page.AfficherDossiers({}, {u"— Choisissez un dossier —"_s}, -1);
    page.AfficherSansDossier();
    EXPECT_FALSE(page.MettreAJourEtat({}));
    EXPECT_EQ(Message(), u"Aucun dossier n'existe encore. Créez-en un pour commencer."_s);
    EXPECT_EQ(C<QComboBox>("ChoixJournal")->currentText(), u"— Choisissez d'abord un dossier —"_s);
    EXPECT_FALSE(page.MettreAJourEtat({{}, true, false}));
    EXPECT_EQ(Message(), u"Lecture du paramétrage…"_s);

    MontrerDeuxDossiers(0);
    EXPECT_EQ(page.DossierChoisi()->Id, martin.Id);
    // The journals shown are not yet the chosen client file's: none counts as chosen, and the menu says it reads.
    page.MontrerLectureJournaux();
    EXPECT_EQ(C<QComboBox>("ChoixJournal")->currentText(), u"— Lecture des journaux… —"_s);
    EXPECT_FALSE(page.JournalChoisi());
    page.MettreAJourEtat({});
    EXPECT_EQ(Message(), u"Lecture des journaux du dossier…"_s);

    // AfficherJournaux takes the journals only for the client file now chosen (Martin, id 4) and
    // says so by its result. An empty list makes the line say that no bank journal exists.
    ASSERT_TRUE(page.AfficherJournaux(martin.Id, {}, 0));
    page.MettreAJourEtat({});
    EXPECT_EQ(Message(), u"Ce dossier n'a aucun journal de banque. Créez-en un pour continuer."_s);

    // Journals of a client file no longer chosen are not shown.
    EXPECT_FALSE(page.AfficherJournaux(dupont.Id, {banque}, banque.Id));
    // A last argument of 0 selects no journal, so the menu stays on its placeholder; giving
    // banque.Id instead selects it, as the signal test shows.
    ASSERT_TRUE(page.AfficherJournaux(martin.Id, {banque}, 0));
    EXPECT_EQ(C<QComboBox>("ChoixJournal")->itemText(1), u"Banque Populaire  (BP)"_s);
    EXPECT_FALSE(page.MettreAJourEtat({}));
    EXPECT_EQ(
        Message(), u"Pour continuer, choisissez encore un journal de banque et un fichier de relevé."_s);
    C<QComboBox>("ChoixJournal")->setCurrentIndex(1);
    EXPECT_FALSE(page.MettreAJourEtat({}));
    EXPECT_EQ(Message(), u"Pour continuer, choisissez encore un fichier de relevé."_s);

    // RetenirFichier answers the detected format. With this QIF all three choices are made, and
    // only then does MettreAJourEtat return true.
    EXPECT_EQ(
        page.RetenirFichier(TestSupport::CheminFixture(u"qif_simple.qif"_s)), FormatReleve::Formats::Qif);
    EXPECT_TRUE(page.MettreAJourEtat({}));
    EXPECT_EQ(Message(), u"Tout est prêt. Cliquez sur « Étape suivante »."_s);

    // Back on the placeholder, the line names the journal as missing too, although one was chosen.
    // The file is not named, since it stays taken.
    C<QComboBox>("ChoixDossier")->setCurrentIndex(0);
    page.AfficherSansDossier();
    EXPECT_FALSE(page.MettreAJourEtat({}));
    EXPECT_EQ(Message(), u"Pour continuer, choisissez encore un dossier et un journal de banque."_s);
}

TEST_F(PageChoixTest, LeFichierDitPourquoiIlNeSertPas)
{
    // The folder and all it holds are removed when the test ends.
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString illisible = dossier.filePath(u"notes.txt"_s);
    {
        QFile fichier(illisible);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write("ni OFX ni QIF\n");
    }
    const struct
    {
        QString Chemin;
        FormatReleve::Formats Format;
        QString Nom;
        QString Erreur;
    } cas[] = {
        {dossier.filePath(u"parti.qif"_s), FormatReleve::Formats::Inconnu, u"parti.qif"_s,
            u"Ce fichier n'existe plus."_s},
        {illisible, FormatReleve::Formats::Inconnu, u"notes.txt"_s,
            u"Ce fichier n'est ni un relevé OFX ni un relevé QIF."_s},
        {TestSupport::CheminFixture(u"ofx1_simple.ofx"_s), FormatReleve::Formats::Ofx, u"ofx1_simple.ofx"_s,
            {}},
        {{}, FormatReleve::Formats::Inconnu, {}, {}},
    };
    // The cases run in order on one page: each also checks that the previous file's name and error
    // are replaced. The empty path clears both.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        EXPECT_EQ(page.RetenirFichier(c.Chemin), c.Format);
        EXPECT_EQ(C<QLineEdit>("ChampFichier")->text(), c.Nom);
        EXPECT_EQ(C<QLabel>("ErreurFichier")->text(), c.Erreur);
        EXPECT_EQ(page.FichierPret(), c.Format != FormatReleve::Formats::Inconnu);
        // An unusable file stays taken: it only counts as missing.
        EXPECT_EQ(page.Fichier().has_value(), !c.Chemin.isEmpty());
    }
}

TEST_F(PageChoixTest, LaPageDitAuCadreCeQuiEstDemandeEtOuAllerEnsuite)
{
    // The spies count emissions, so the test can tell the silent choices made by the code from
    // those the user makes.
    QSignalSpy dossierChange(&page, &PageChoix::DossierChange);
    QSignalSpy journalChange(&page, &PageChoix::JournalChange);
    QSignalSpy creerDossier(&page, &PageChoix::CreationDossierDemandee);
    QSignalSpy creerJournal(&page, &PageChoix::CreationJournalDemandee);
    QSignalSpy fichier(&page, &PageChoix::FichierDemande);

    // A list shown chooses silently; the user's choice is said.
    MontrerDeuxDossiers(-1);
    EXPECT_EQ(dossierChange.count(), 0);
    // PremierControle(true) gives the first choice still to make, and nullptr once all three are
    // made; PremierControle(false) then gives the browse button here.
    EXPECT_EQ(page.PremierControle(true), C<QWidget>("ChoixDossier"));
    C<QComboBox>("ChoixDossier")->setCurrentIndex(2);
    EXPECT_EQ(dossierChange.count(), 1);
    EXPECT_EQ(page.TexteChoixDossier(), u"Dossier client : Cabinet Dupont"_s);
    EXPECT_EQ(page.PremierControle(true), C<QWidget>("ChoixJournal"));
    ASSERT_TRUE(page.AfficherJournaux(dupont.Id, {banque}, banque.Id));
    EXPECT_EQ(journalChange.count(), 0);
    EXPECT_EQ(page.JournalChoisi()->Id, banque.Id);
    EXPECT_EQ(page.PremierControle(true), C<QWidget>("BoutonParcourir"));
    page.RetenirFichier(TestSupport::CheminFixture(u"qif_simple.qif"_s));
    EXPECT_EQ(page.PremierControle(true), nullptr);
    EXPECT_EQ(page.PremierControle(false), C<QWidget>("BoutonParcourir"));
    // The user going back to the placeholder emits JournalChange, whereas AfficherJournaux
    // selecting a journal did not.
    C<QComboBox>("ChoixJournal")->setCurrentIndex(0);
    EXPECT_EQ(journalChange.count(), 1);

    C<QPushButton>("BoutonCreerDossier")->click();
    C<QPushButton>("BoutonCreerJournal")->click();
    C<QPushButton>("BoutonParcourir")->click();
    EXPECT_EQ(creerDossier.count(), 1);
    EXPECT_EQ(creerJournal.count(), 1);
    EXPECT_EQ(fichier.count(), 1);

    // The file field is a tab stop between the journal button and the browse button.
    const QList<QWidget *> ordre = page.OrdreTabulation();
    QStringList noms;
    for (const QWidget *controle : ordre)
        noms.append(controle->objectName());
    EXPECT_EQ(noms,
        (QStringList {u"ChoixDossier"_s, u"BoutonCreerDossier"_s, u"ChoixJournal"_s, u"BoutonCreerJournal"_s,
            u"ChampFichier"_s, u"BoutonParcourir"_s}));
}

TEST_F(PageChoixTest, LesControlesGardentLeursPlacesEtSuiventLeBordDroit)
{
    // Page coordinates: the window's content coordinates less the page panel's corner (16, 110).
    const struct
    {
        const char *Nom;
        QRect Place;
        bool Elargi; // anchored left and right; otherwise a button anchored right
    } attendus[] = {
        {"LibelleDossier", QRect(12, 12, 954, 24), true},
        {"ChoixDossier", QRect(12, 36, 600, 30), true},
        {"BoutonCreerDossier", QRect(624, 34, 180, 34), false},
        {"LibelleJournal", QRect(12, 82, 954, 24), true},
        {"ChoixJournal", QRect(12, 106, 600, 30), true},
        {"BoutonCreerJournal", QRect(624, 104, 180, 34), false},
        {"LibelleFichier", QRect(12, 152, 954, 24), true},
        {"ChampFichier", QRect(12, 176, 600, 30), true},
        {"BoutonParcourir", QRect(624, 174, 180, 34), false},
        {"ErreurFichier", QRect(12, 214, 954, 25), true},
        {"MessageManquant", QRect(12, 252, 954, 56), true},
    };
    // At dx 0 the page is 978 wide: 954 = 978 less two margins of 12. At dx -50, ChoixDossier
    // becomes QRect(12, 36, 550, 30) and BoutonCreerDossier moves to x 574; at dx 910 both move
    // the other way.
    for (const int dx : {0, -50, 910}) {
        page.resize(978 + dx, 508);
        page.show();
        for (const auto &attendu : attendus) {
            SCOPED_TRACE(std::string(attendu.Nom) + " dx " + std::to_string(dx));
            const QRect place
                = attendu.Elargi ? attendu.Place.adjusted(0, 0, dx, 0) : attendu.Place.translated(dx, 0);
            // geometry() is relative to the page, which is each control's parent here.
            EXPECT_EQ(C<QWidget>(attendu.Nom)->geometry(), place);
        }
    }
}

} // namespace
