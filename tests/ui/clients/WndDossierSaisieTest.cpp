/*
 * Tests the client-file entry dialog by driving it through its named child widgets. Each test
 * builds a WndDossierSaisie, calls Preparer with no record (creation) or an existing Dossier
 * (modification), and shows it without exec. It then types into the two fields and clicks the save
 * button. Results are read back three ways: the dialog's own labels, focus, visibility and
 * Valide(); the row reloaded through DossierRepository from the fixture's database; and the last
 * lines of the fixture's log. The error paths come from the fixture making one statement fail, or
 * from holding the database file through another connection.
 */
#include "ui/clients/WndDossierSaisie.h"

#include "DonneesClients.h"
#include "FixtureClients.h"
#include "storage/DossierRepository.h"
#include "support/BaseTenueAilleurs.h"
#include "support/EnvironnementFenetres.h"
#include "support/FermetureEnAttente.h"
#include "support/TextesEntiers.h"
#include "ui/clients/FenetresClients.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::EnvironnementFenetres;

namespace {

class WndDossierSaisieTest : public FixtureClients
{
protected:
    // A dialog prepared and shown, as its callers open it (without exec).
    std::unique_ptr<WndDossierSaisie> Ouvrir(const std::optional<Dossier> &dossier)
    {
        auto fenetre = std::make_unique<WndDossierSaisie>();
        fenetre->Preparer(dossier);
        fenetre->show();
        return fenetre;
    }
    // Looks a child up by its object name and records a non-fatal failure carrying that name when
    // it is absent, so a renamed widget is reported by name.
    template <typename T> static T *Controle(QWidget *fenetre, const char *nom)
    {
        T *controle = fenetre->findChild<T *>(QString::fromLatin1(nom));
        EXPECT_NE(controle, nullptr) << nom;
        return controle;
    }
    static QString Texte(QWidget *f, const char *nom) { return Controle<QLabel>(f, nom)->text(); }
    static void Saisir(QWidget *f, const QString &raison, const QString &compte)
    {
        Controle<QLineEdit>(f, "ChampRaison")->setText(raison);
        Controle<QLineEdit>(f, "ChampCompte")->setText(compte);
    }
    static void Enregistrer(QWidget *f) { Controle<QPushButton>(f, "BoutonEnregistrer")->click(); }

    // Reloads through a fresh repository on the fixture's database. An id that is not found yields
    // a default Dossier, so the field comparisons that follow fail instead of the optional being
    // dereferenced empty.
    Dossier Stocke(qint64 id)
    {
        DossierRepository depot(env.Base().Base());
        return depot.ChargerParId(id).value_or(Dossier());
    }
};

TEST_F(WndDossierSaisieTest, OpensInCreationOrModificationMode)
{
    // Creation proposes account 471000 and an active file. Modification, below, shows the stored
    // values as they are, even an empty account.
    auto creation = Ouvrir(std::nullopt);
    EXPECT_EQ(creation->windowTitle(), u"Nouveau dossier"_s);
    EXPECT_EQ(Controle<QLineEdit>(creation.get(), "ChampRaison")->text(), u""_s);
    EXPECT_EQ(Controle<QLineEdit>(creation.get(), "ChampCompte")->text(), u"471000"_s);
    EXPECT_TRUE(Controle<QCheckBox>(creation.get(), "CaseActif")->isChecked());
    EXPECT_EQ(Texte(creation.get(), "ErreurRaison"), u""_s);
    EXPECT_EQ(creation->size(), QSize(540, 300));

    Dossier existant;
    existant.Id = 7;
    existant.RaisonSociale = u"SARL Dupont"_s;
    existant.CompteAttente = u""_s;
    existant.Actif = false;
    auto modification = Ouvrir(existant);
    EXPECT_EQ(modification->windowTitle(), u"Modifier le dossier"_s);
    EXPECT_EQ(Controle<QLineEdit>(modification.get(), "ChampRaison")->text(), u"SARL Dupont"_s);
    EXPECT_EQ(Controle<QLineEdit>(modification.get(), "ChampCompte")->text(), u""_s); // no proposal
    EXPECT_FALSE(Controle<QCheckBox>(modification.get(), "CaseActif")->isChecked());
}

TEST_F(WndDossierSaisieTest, RequiredFieldsAreCheckedTogetherBeforeAnyWrite)
{
    struct Cas
    {
        QString raison;
        QString compte;
        QString erreurRaison;
        QString erreurCompte;
        const char *focus;
    };
    // Blanks alone count as empty. Both errors are shown at once, and focus goes to the first
    // faulty field from the top: with both empty it is ChampRaison, and with only the account
    // blank it is ChampCompte.
    const Cas cas[] = {
        {u"  "_s, u" "_s, u"La raison sociale est obligatoire."_s, u"Le compte d'attente est obligatoire."_s,
            "ChampRaison"},
        {u"SARL Dupont"_s, u"   "_s, u""_s, u"Le compte d'attente est obligatoire."_s, "ChampCompte"},
        {u""_s, u"471000"_s, u"La raison sociale est obligatoire."_s, u""_s, "ChampRaison"},
    };
    for (const auto &c : cas) {
        auto f = Ouvrir(std::nullopt);
        Saisir(f.get(), c.raison, c.compte);
        Enregistrer(f.get());
        EXPECT_EQ(Texte(f.get(), "ErreurRaison"), c.erreurRaison) << c.raison.toStdString();
        EXPECT_EQ(Texte(f.get(), "ErreurCompte"), c.erreurCompte) << c.raison.toStdString();
        EXPECT_EQ(f->focusWidget(), Controle<QLineEdit>(f.get(), c.focus)) << c.raison.toStdString();
        // A refused save leaves the dialog open and not accepted, so the user can correct the
        // fields.
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->Valide());
    }
    // No row exists after three refused saves, which shows the checks run before anything is
    // written.
    EXPECT_EQ(env.Base().NombreLignes(u"dossier"_s), 0);
}

TEST_F(WndDossierSaisieTest, CreationIsTrimmedStoredAndLogged)
{
    auto f = Ouvrir(std::nullopt);
    // Surrounding spaces are trimmed from both fields, but markup in the name is stored literally,
    // tags included.
    Saisir(f.get(), u"  SARL <b>Dupont</b>  "_s, u" 471500 "_s);
    Controle<QCheckBox>(f.get(), "CaseActif")->setChecked(false);
    Enregistrer(f.get());

    ASSERT_TRUE(f->Valide());
    EXPECT_FALSE(f->isVisible());
    const Dossier saisi = f->DossierSaisi();
    EXPECT_GT(saisi.Id, 0);
    const Dossier stocke = Stocke(saisi.Id);
    EXPECT_EQ(stocke.RaisonSociale, u"SARL <b>Dupont</b>"_s);
    EXPECT_EQ(stocke.CompteAttente, u"471500"_s);
    EXPECT_FALSE(stocke.Actif);
    // The log line ends with the id that DossierSaisi reports, so it matches the row actually
    // inserted.
    EXPECT_TRUE(env.LignesJournal().last().endsWith(
        u"Dossier créé, identifiant "_s + QString::number(saisi.Id) + u"."_s));
}

TEST_F(WndDossierSaisieTest, DuplicateNameIsRefusedWhateverTheCaseButNotForItself)
{
    const qint64 id = DonneesClients::AjouterDossier(Base(), u"SARL Dupont"_s);
    auto doublon = Ouvrir(std::nullopt);
    // The name check ignores case: "sarl DUPONT" collides with the stored "SARL Dupont".
    Saisir(doublon.get(), u"sarl DUPONT"_s, u"471000"_s);
    Enregistrer(doublon.get());
    EXPECT_EQ(
        Texte(doublon.get(), "ErreurRaison"), u"Un dossier portant cette raison sociale existe déjà."_s);
    EXPECT_EQ(doublon->focusWidget(), Controle<QLineEdit>(doublon.get(), "ChampRaison"));
    EXPECT_FALSE(doublon->Valide());

    // Editing the record that owns the name is allowed, so the record's own id must be left out of
    // the duplicate check; only its case changes here.
    auto lui = Ouvrir(Stocke(id));
    Saisir(lui.get(), u"Sarl Dupont"_s, u"471000"_s);
    Enregistrer(lui.get());
    EXPECT_TRUE(lui->Valide());
    EXPECT_EQ(Stocke(id).RaisonSociale, u"Sarl Dupont"_s);
    EXPECT_TRUE(env.LignesJournal().last().endsWith(
        u"Dossier modifié, identifiant "_s + QString::number(id) + u"."_s));
}

TEST_F(WndDossierSaisieTest, RefusedSaveShowsTheRepositoryTextAndCancelLeavesTheRecordAsStored)
{
    const qint64 id = DonneesClients::AjouterDossier(Base(), u"SARL Dupont"_s, u"471000"_s);
    const Dossier original = Stocke(id);
    // From here on, every UPDATE on the dossier table fails with the text "échec provoqué". The
    // dialog shows that text under the name field after its own prefix.
    env.Base().FaireEchouer(u"dossier"_s, u"UPDATE"_s);

    auto f = Ouvrir(original);
    Saisir(f.get(), u"SARL Martin"_s, u"471999"_s);
    Enregistrer(f.get());
    EXPECT_EQ(Texte(f.get(), "ErreurRaison"), u"Enregistrement du dossier impossible : échec provoqué."_s);
    EXPECT_TRUE(f->isVisible());
    // Cancel after a failed save closes the dialog without accepting it.
    Controle<QPushButton>(f.get(), "BoutonAnnuler")->click();
    EXPECT_FALSE(f->Valide());
    EXPECT_FALSE(f->isVisible());
    // The dialog worked on a copy: what it holds is still what it was given.
    EXPECT_EQ(f->DossierSaisi().RaisonSociale, u"SARL Dupont"_s);
    EXPECT_EQ(f->DossierSaisi().CompteAttente, u"471000"_s);
    // The stored row is untouched because the UPDATE never succeeded.
    EXPECT_EQ(Stocke(id).RaisonSociale, u"SARL Dupont"_s);
}

TEST_F(WndDossierSaisieTest, UserTextIsShownAsTyped)
{
    Dossier d;
    d.Id = 3;
    d.RaisonSociale = u"<b>Gras</b> & <i>co</i>"_s;
    auto f = Ouvrir(d);
    EXPECT_EQ(Controle<QLineEdit>(f.get(), "ChampRaison")->text(), d.RaisonSociale);
    // Every label must use plain text so that a name holding tags or entities is never rendered as
    // rich text.
    for (QLabel *libelle : f->findChildren<QLabel *>())
        EXPECT_EQ(libelle->textFormat(), Qt::PlainText) << libelle->objectName().toStdString();
}

TEST_F(WndDossierSaisieTest, Captures)
{
    // Both themes are captured. After an empty save the two error messages must fit: TextesCoupes
    // lists any label whose text is cut, and it must be empty.
    for (const bool sombre : {false, true}) {
        EnvironnementFenetres::ModeSombre(sombre);
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        auto f = Ouvrir(std::nullopt);
        TestSupport::Capturer(f.get(), u"WndDossierSaisie-creation"_s + suffixe);
        Saisir(f.get(), u""_s, u""_s);
        Enregistrer(f.get());
        TestSupport::Capturer(f.get(), u"WndDossierSaisie-erreurs"_s + suffixe);
        EXPECT_EQ(TextesCoupes(f.get()), QStringList());
    }
}

} // namespace

// The close box used while the save waits for a database that another workstation holds: the dialog stays open
// once the save has failed, the error shown and logged, the name typed kept.
TEST_F(WndDossierSaisieTest, CloseAskedDuringAFailedSaveLeavesTheDialogOpen)
{
    auto f = Ouvrir(std::nullopt);
    // The window must be exposed before the save starts, so that a close request reaches a real
    // top-level window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    Saisir(f.get(), u"SARL Martin"_s, u"471999"_s);
    EXPECT_TRUE(TestSupport::FermetureDemandeePendantLAttente(
        f.get(), env.Base().Chemin(), [&f] { Enregistrer(f.get()); }));
    // Delivers any event still queued from the wait before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->Valide());
    EXPECT_TRUE(Texte(f.get(), "ErreurRaison").startsWith(u"Enregistrement du dossier impossible"_s))
        << Texte(f.get(), "ErreurRaison").toStdString();
    EXPECT_EQ(Controle<QLineEdit>(f.get(), "ChampRaison")->text(), u"SARL Martin"_s);
    // Exactly one log line, so the failure is not logged twice by the save and the close.
    EXPECT_EQ(env.LignesJournal().filter(u"Enregistrement du dossier impossible"_s).size(), 1);
}

// The name check that cannot be made (another workstation holds the database past the busy wait) stops the save:
// said where the name is typed and logged, nothing written.
TEST_F(WndDossierSaisieTest, ANameCheckThatFailsIsSaidAndLoggedAndWritesNothing)
{
    auto f = Ouvrir(std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    Saisir(f.get(), u"SARL Martin"_s, u"471999"_s);
    {
        // The hold is scoped to this block and ends before the checks below read the database
        // through a new repository.
        TestSupport::BaseTenueAilleurs ailleurs(env.Base().Chemin());
        ailleurs.Tenir();
        Enregistrer(f.get());
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->Valide());
    EXPECT_TRUE(Texte(f.get(), "ErreurRaison").startsWith(u"Contrôle de la raison sociale impossible"_s))
        << Texte(f.get(), "ErreurRaison").toStdString();
    EXPECT_EQ(env.LignesJournal().filter(u"Contrôle de la raison sociale impossible"_s).size(), 1);
    DossierRepository depot(env.Base().Base());
    // Confirms the typed name was not written by the save that was refused.
    EXPECT_FALSE(depot.RaisonSocialeExiste(u"SARL Martin"_s, 0));
}
