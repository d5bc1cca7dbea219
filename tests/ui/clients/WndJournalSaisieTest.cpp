/*
 * Drives the bank-journal entry dialog through its creation and modification modes, field checks,
 * code normalisation, account-change confirmation and save failures, against a test database. The
 * fixture adds one client file per test and opens each window with Preparer followed by show, so
 * every test starts from a displayed window in a known mode. Helpers find child widgets by object
 * name, fill the three text fields together and press the save button. Saved results are read back
 * through JournalBanqueRepository to check what reached storage, and fake dialogs are answered in
 * advance before each save that asks a question.
 */
#include "ui/clients/WndJournalSaisie.h"

#include "DonneesClients.h"
#include "FixtureClients.h"
#include "storage/JournalBanqueRepository.h"
#include "support/EnvironnementFenetres.h"
#include "support/FermetureEnAttente.h"
#include "support/TextesEntiers.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestSupport::EnvironnementFenetres;

namespace {

class WndJournalSaisieTest : public FixtureClients
{
protected:
    // Initialised from the fixture's database when the fixture is built, so every test has a "SARL
    // Dupont" client file whose id the journals below attach to.
    qint64 mDossierId = DonneesClients::AjouterDossier(Base(), u"SARL Dupont"_s);

    Dossier LeDossier()
    {
        Dossier d;
        d.Id = mDossierId;
        d.RaisonSociale = u"SARL Dupont"_s;
        return d;
    }
    JournalBanque Stocke(qint64 id)
    {
        JournalBanqueRepository depot(env.Base().Base());
        // A missing id gives a default JournalBanque, so a failed save shows up as mismatched
        // fields rather than an empty optional.
        return depot.ChargerParId(id).value_or(JournalBanque());
    }
    std::unique_ptr<WndJournalSaisie> Ouvrir(
        const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier)
    {
        auto fenetre = std::make_unique<WndJournalSaisie>();
        // Preparer must run before show: a null journal selects creation mode and a null client
        // file selects the placeholder name, both as checked in the first test.
        fenetre->Preparer(journal, dossier);
        fenetre->show();
        return fenetre;
    }
    // Looks children up by object name, so renaming a widget in the dialog makes these lookups
    // return null.
    static QLineEdit *Champ(QWidget *f, const char *nom)
    {
        return f->findChild<QLineEdit *>(QString::fromLatin1(nom));
    }
    static QString Texte(QWidget *f, const char *nom)
    {
        return f->findChild<QLabel *>(QString::fromLatin1(nom))->text();
    }
    static void Saisir(QWidget *f, const QString &nom, const QString &code, const QString &compte)
    {
        Champ(f, "ChampNom")->setText(nom);
        Champ(f, "ChampCode")->setText(code);
        Champ(f, "ChampCompte")->setText(compte);
    }
    static void Enregistrer(QWidget *f) { f->findChild<QPushButton *>(u"BoutonEnregistrer"_s)->click(); }
};

TEST_F(WndJournalSaisieTest, OpensInCreationOrModificationMode)
{
    auto creation = Ouvrir(std::nullopt, LeDossier());
    EXPECT_EQ(creation->windowTitle(), u"Nouveau journal de banque"_s);
    EXPECT_EQ(Texte(creation.get(), "NomDossier"), u"SARL Dupont"_s);
    // Creation proposes an account and ticks active, whereas the modification below proposes
    // nothing and keeps the stored inactive state.
    EXPECT_EQ(Champ(creation.get(), "ChampCompte")->text(), u"512000"_s);
    EXPECT_TRUE(creation->findChild<QCheckBox *>(u"CaseActif"_s)->isChecked());

    JournalBanque j;
    j.Id = 4;
    j.DossierId = mDossierId;
    j.NomJournal = u"Banque"_s;
    j.CodeJournal = u"bq1234"_s;
    j.Actif = false;
    auto modification = Ouvrir(j, std::nullopt);
    EXPECT_EQ(modification->windowTitle(), u"Modifier le journal de banque"_s);
    EXPECT_EQ(Texte(modification.get(), "NomDossier"), u"(dossier non identifié)"_s);
    EXPECT_EQ(Champ(modification.get(), "ChampCode")->text(), u"bq1234"_s); // as stored until normalised
    EXPECT_EQ(Champ(modification.get(), "ChampCompte")->text(), u""_s);     // no proposal
    EXPECT_FALSE(modification->findChild<QCheckBox *>(u"CaseActif"_s)->isChecked());
}

TEST_F(WndJournalSaisieTest, LabelStylesFollowTheModeAtOpening)
{
    struct Cas
    {
        const char *libelle;
        int points;
        QRgb clair;
        QRgb sombre;
    };
    const Cas cas[] = {{"LibelleNom", 14, 0x5A5A5A, 0xB4B4B4}, {"AideCode", 12, 0x5A5A5A, 0xB4B4B4},
        {"ErreurNom", 12, 0xB3261E, 0xF2837C}, {"NomDossier", 14, 0x0067D6, 0x3B95F0}};
    // Each mode is set before the window opens and flipped just after, so the expected colour is
    // the one of the mode at opening.
    for (const bool sombre : {false, true}) {
        EnvironnementFenetres::ModeSombre(sombre);
        auto f = Ouvrir(std::nullopt, LeDossier());
        EnvironnementFenetres::ModeSombre(!sombre); // a later switch does not recolour an open window
        for (const auto &c : cas) {
            QLabel *l = f->findChild<QLabel *>(QString::fromLatin1(c.libelle));
            EXPECT_EQ(l->font().pointSize(), c.points) << c.libelle;
            EXPECT_EQ(l->font().family(), Theme::FonteInterface(c.points).family()) << c.libelle;
            // Masking with 0xFFFFFF drops the alpha byte, so only the RGB value is compared.
            EXPECT_EQ(l->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF, sombre ? c.sombre : c.clair)
                << c.libelle;
        }
    }
}

TEST_F(WndJournalSaisieTest, CodeIsNormalisedOnLeavingTheFieldAndBeforeSaving)
{
    // The pairs show the rule: surrounding spaces trimmed, letters upper-cased, then cut to five
    // characters counted as code points, so "é😀ab12" keeps the emoji whole and gives "É😀AB1",
    // while an inner space survives ("ABCD EF" becomes "ABCD ").
    const std::pair<QString, QString> cas[] = {{u" ab12cd "_s, u"AB12C"_s}, {u"ab"_s, u"AB"_s},
        {u"ABCD EF"_s, u"ABCD "_s}, {u"é😀ab12"_s, u"É😀AB1"_s}};
    auto f = Ouvrir(std::nullopt, LeDossier());
    QLineEdit *code = Champ(f.get(), "ChampCode");
    for (const auto &[saisi, attendu] : cas) {
        code->setText(saisi);
        QFocusEvent sortie(QEvent::FocusOut);
        // The focus-out event is sent directly because the field need not hold focus in the test.
        QCoreApplication::sendEvent(code, &sortie);
        EXPECT_EQ(code->text(), attendu) << saisi.toStdString();
    }
    Saisir(f.get(), u"Banque"_s, u"ABCD EF"_s, u"512100"_s);
    Enregistrer(f.get());
    ASSERT_TRUE(f->Valide());
    // Shown as "ABCD " after leaving the field, the code is stored as "ABCD": the trailing space
    // left by the cut is removed again before saving.
    EXPECT_EQ(Stocke(f->JournalSaisi().Id).CodeJournal, u"ABCD"_s);
}

TEST_F(WndJournalSaisieTest, RequiredFieldsAndDuplicateCode)
{
    auto vide = Ouvrir(std::nullopt, LeDossier());
    // Fields holding only spaces count as empty, so all three required-field errors appear at
    // once.
    Saisir(vide.get(), u" "_s, u"  "_s, u" "_s);
    Enregistrer(vide.get());
    EXPECT_EQ(Texte(vide.get(), "ErreurNom"), u"Le nom du journal est obligatoire."_s);
    EXPECT_EQ(Texte(vide.get(), "ErreurCode"),
        u"Le code journal est obligatoire : il identifie le journal dans Coala."_s);
    EXPECT_EQ(Texte(vide.get(), "ErreurCompte"), u"Le compte comptable de banque est obligatoire."_s);
    EXPECT_FALSE(vide->Valide());

    DonneesClients::AjouterJournal(Base(), mDossierId, u"Banque"_s, u"BQ1"_s);
    const qint64 autre = DonneesClients::AjouterDossier(Base(), u"SAS Martin"_s);
    auto doublon = Ouvrir(std::nullopt, LeDossier());
    // "bq1" clashes with the stored "BQ1" of the same client file because the code is normalised
    // before the duplicate check.
    Saisir(doublon.get(), u"Autre"_s, u"bq1"_s, u"512100"_s);
    Enregistrer(doublon.get());
    EXPECT_EQ(Texte(doublon.get(), "ErreurCode"), u"Ce dossier possède déjà un journal portant ce code."_s);
    // Focus is moved to the code field so the user can correct the duplicate at once.
    EXPECT_EQ(doublon->focusWidget(), Champ(doublon.get(), "ChampCode"));
    EXPECT_FALSE(doublon->Valide());

    Dossier martin;
    martin.Id = autre;
    martin.RaisonSociale = u"SAS Martin"_s;
    auto ailleurs = Ouvrir(std::nullopt, martin);
    // The same code is accepted under another client file: uniqueness holds per client file only.
    Saisir(ailleurs.get(), u"Banque"_s, u"BQ1"_s, u"512000"_s);
    Enregistrer(ailleurs.get());
    EXPECT_TRUE(ailleurs->Valide());
    EXPECT_EQ(ailleurs->JournalSaisi().DossierId, autre);
    EXPECT_TRUE(env.LignesJournal().last().endsWith(u"Journal de banque enregistré, identifiant "_s
        + QString::number(ailleurs->JournalSaisi().Id) + u"."_s));
}

TEST_F(WndJournalSaisieTest, AccountChangeIsConfirmedBothWays)
{
    const qint64 id = DonneesClients::AjouterJournal(Base(), mDossierId, u"Banque"_s, u"BQ1"_s, u"512000"_s);

    auto f = Ouvrir(Stocke(id), LeDossier());
    Champ(f.get(), "ChampCompte")->setText(u"512100"_s);
    // Answers are queued before the click because the fake dialogs return them in order when the
    // question is asked.
    env.Dialogues().RepondreDemande(Bouton::Annuler);
    Enregistrer(f.get());
    const auto question = env.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"Changer le compte de banque ?"_s);
    EXPECT_TRUE(question.Explication.startsWith(u"Le compte passe de 512000 à 512100.\n\nCe compte est"_s));
    EXPECT_EQ(question.Dialogue.ParDefaut, Bouton::Annuler);
    EXPECT_EQ(question.Dialogue.Symbole, Dialogues::Icone::Attention);
    // Declining restores the stored account in the field and keeps the window open, with nothing
    // written.
    EXPECT_EQ(Champ(f.get(), "ChampCompte")->text(), u"512000"_s);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Stocke(id).CompteBanque, u"512000"_s);

    Champ(f.get(), "ChampCompte")->setText(u"512100"_s);
    env.Dialogues().RepondreDemande(Bouton::Action);
    Enregistrer(f.get());
    EXPECT_TRUE(f->Valide());
    EXPECT_EQ(Stocke(id).CompteBanque, u"512100"_s);

    // Only the letter case changed: no question (an unanswered one would fail the test).
    auto casse = Ouvrir(Stocke(id), LeDossier());
    Champ(casse.get(), "ChampCompte")->setText(u"512100"_s);
    Enregistrer(casse.get());
    EXPECT_TRUE(casse->Valide());
    // No answer was queued for this save, so an empty queue confirms no question was asked when
    // the account equals the stored one.
    EXPECT_TRUE(env.Dialogues().ReponsesEpuisees());
}

TEST_F(WndJournalSaisieTest, RefusedSaveThenCancelLeavesTheRecordAsStored)
{
    const qint64 id = DonneesClients::AjouterJournal(Base(), mDossierId, u"Banque"_s, u"BQ1"_s, u"512000"_s);
    const JournalBanque original = Stocke(id);
    // Every UPDATE on journal_banque now fails, so the save after the account confirmation reaches
    // the database and is refused there.
    env.Base().FaireEchouer(u"journal_banque"_s, u"UPDATE"_s);

    auto f = Ouvrir(original, LeDossier());
    Saisir(f.get(), u"<b>Autre</b>"_s, u"BQ2"_s, u"512100"_s);
    f->findChild<QCheckBox *>(u"CaseActif"_s)->setChecked(false);
    env.Dialogues().RepondreDemande(Bouton::Action);
    Enregistrer(f.get());
    EXPECT_EQ(Texte(f.get(), "ErreurNom"), u"Enregistrement du journal impossible : échec provoqué."_s);
    // The markup typed into the name is kept as plain text in the field after the failure.
    EXPECT_EQ(Champ(f.get(), "ChampNom")->text(), u"<b>Autre</b>"_s);
    f->findChild<QPushButton *>(u"BoutonAnnuler"_s)->click();
    EXPECT_FALSE(f->Valide());
    // After cancelling, JournalSaisi gives back the journal as opened, not the edits of the
    // refused save.
    const JournalBanque tenu = f->JournalSaisi();
    EXPECT_EQ(tenu.NomJournal, u"Banque"_s);
    EXPECT_EQ(tenu.CompteBanque, u"512000"_s);
    EXPECT_TRUE(tenu.Actif);
    EXPECT_EQ(Stocke(id).NomJournal, u"Banque"_s);
}

TEST_F(WndJournalSaisieTest, DuplicateRefusedByTheDatabaseIsShownWhole)
{
    // Makes the INSERT fail with a unique-constraint message, so the duplicate is caught by the
    // database and not by the dialog's own check.
    env.Base().FaireEchouer(u"journal_banque"_s, u"INSERT"_s, QString(), u"UNIQUE constraint failed"_s);
    auto f = Ouvrir(std::nullopt, LeDossier());
    Saisir(f.get(), u"Banque"_s, u"BQ1"_s, u"512000"_s);
    Enregistrer(f.get());
    const QString attendu
        = u"Ce dossier possède déjà un journal portant le code BQ1.\n"
          "Deux journaux de même code produiraient des écritures inimputables à l'import dans Coala."_s;
    EXPECT_EQ(Texte(f.get(), "ErreurNom"), attendu);
    // The same full text appears under the name and as a message box.
    EXPECT_EQ(env.Dialogues().Messages(), QStringList {attendu});
    EXPECT_FALSE(f->Valide());
}

TEST_F(WndJournalSaisieTest, UneLongueRaisonSocialeEstAbregeeAvecLeNomEntierEnBulle)
{
    const QString longue = u"Société civile immobilière des copropriétaires de la résidence Les Jardins "_s
                           u"de la Vallée du Lot et dépendances"_s;
    for (const bool sombre : {false, true}) {
        EnvironnementFenetres::ModeSombre(sombre);
        Dossier dossier = LeDossier();
        dossier.RaisonSociale = longue;
        auto f = Ouvrir(std::nullopt, dossier);
        auto *nom = f->findChild<QLabel *>(u"NomDossier"_s);
        // The shown name ends with an ellipsis and the text before it is a prefix of the full
        // name, which moves to the tooltip.
        EXPECT_TRUE(nom->text().endsWith(u"…"_s)) << nom->text().toStdString();
        EXPECT_TRUE(longue.startsWith(nom->text().chopped(1)));
        EXPECT_EQ(nom->toolTip(), longue);
        // The elided label must fit its given width in both modes.
        EXPECT_LE(nom->sizeHint().width(), nom->width());
        TestSupport::Capturer(
            f.get(), u"WndJournalSaisie-nom-long"_s + (sombre ? u"-sombre"_s : u"-clair"_s));
    }
    // A name that fits is shown as it is, without tooltip.
    auto court = Ouvrir(std::nullopt, LeDossier());
    EXPECT_EQ(court->findChild<QLabel *>(u"NomDossier"_s)->text(), u"SARL Dupont"_s);
    EXPECT_TRUE(court->findChild<QLabel *>(u"NomDossier"_s)->toolTip().isEmpty());
}

TEST_F(WndJournalSaisieTest, Captures)
{
    for (const bool sombre : {false, true}) {
        EnvironnementFenetres::ModeSombre(sombre);
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        auto f = Ouvrir(std::nullopt, LeDossier());
        TestSupport::Capturer(f.get(), u"WndJournalSaisie-creation"_s + suffixe);
        Saisir(f.get(), u""_s, u""_s, u""_s);
        Enregistrer(f.get());
        TestSupport::Capturer(f.get(), u"WndJournalSaisie-erreurs"_s + suffixe);
        // TextesCoupes lists widgets whose text does not fit; none may appear even with every
        // error shown.
        EXPECT_EQ(TextesCoupes(f.get()), QStringList());

        JournalBanque inactif;
        inactif.Id = 9;
        inactif.DossierId = mDossierId;
        inactif.NomJournal = u"Crédit Agricole — compte courant professionnel"_s;
        inactif.CodeJournal = u"CA"_s;
        inactif.CompteBanque = u"512300"_s;
        inactif.Actif = false;
        auto modification = Ouvrir(inactif, std::nullopt);
        TestSupport::Capturer(modification.get(), u"WndJournalSaisie-modification"_s + suffixe);
    }
}

} // namespace

// The close box used while the save waits for a database that another workstation holds: the dialog stays open
// once the save has failed, the error shown and logged, what was typed kept.
TEST_F(WndJournalSaisieTest, CloseAskedDuringAFailedSaveLeavesTheDialogOpen)
{
    // The window must be exposed before the save so the wait and the close request happen on a
    // real window.
    auto f = Ouvrir(std::nullopt, LeDossier());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    Saisir(f.get(), u"Banque Populaire"_s, u"BP"_s, u"512100"_s);
    EXPECT_TRUE(TestSupport::FermetureDemandeePendantLAttente(
        f.get(), env.Base().Chemin(), [&f] { Enregistrer(f.get()); }));
    // Lets the close request left over from the wait be handled before checking that the dialog
    // stayed open.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(Texte(f.get(), "ErreurNom").contains(u"occupée par un autre poste"_s))
        << Texte(f.get(), "ErreurNom").toStdString();
    EXPECT_EQ(Champ(f.get(), "ChampNom")->text(), u"Banque Populaire"_s);
    EXPECT_EQ(Champ(f.get(), "ChampCode")->text(), u"BP"_s);
    // The busy-database failure is logged once, not once per attempt or per close request.
    EXPECT_EQ(env.LignesJournal().filter(u"occupée par un autre poste"_s).size(), 1);
}

// The code check that cannot be made (another workstation holds the database past the busy wait) stops the save,
// as the client file's name check does: a close asked during it is dropped with the save, nothing is written, and
// the dialog stays with the reason (a sentence of its own) and what was typed; the log says what was not stored.
TEST_F(WndJournalSaisieTest, ACloseDuringACodeCheckThatFailsStoresNothing)
{
    auto f = Ouvrir(std::nullopt, LeDossier());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    Saisir(f.get(), u"Banque Populaire"_s, u"BP"_s, u"512100"_s);
    bool pendantLeControle = false;
    {
        // Holds the database from another connection for the whole block; leaving the scope
        // releases it.
        TestSupport::BaseTenueAilleurs ailleurs(env.Base().Chemin());
        ailleurs.Tenir();
        // The zero-delay timer fires inside the event loop run while the save waits, records that
        // the wait was running and asks to close then.
        QTimer::singleShot(0, f.get(), [&f, &pendantLeControle] {
            pendantLeControle = AttenteFenetre::AttenteEnCours();
            f->close();
        });
        Enregistrer(f.get());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(pendantLeControle);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->Valide());
    const QString refus = Texte(f.get(), "ErreurCode");
    EXPECT_TRUE(refus.startsWith(u"Contrôle du code journal impossible"_s)) << refus.toStdString();
    EXPECT_TRUE(refus.endsWith(u"."_s)) << refus.toStdString();
    EXPECT_EQ(Champ(f.get(), "ChampCode")->text(), u"BP"_s);
    EXPECT_EQ(env.LignesJournal()
                  .filter(u"Journal de banque non enregistré : Contrôle du code journal impossible"_s)
                  .size(),
        1);
    JournalBanqueRepository depot(env.Base().Base());
    // Id 0 excludes no journal from the check, so a false result means no "BP" journal exists
    // under the client file.
    EXPECT_FALSE(depot.CodeJournalExiste(mDossierId, u"BP"_s, 0));
}
