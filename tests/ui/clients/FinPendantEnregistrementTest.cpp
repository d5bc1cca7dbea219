/*
 * Asks the program to end while a client-file or bank-journal dialog is saving and its uniqueness
 * check is blocked by a database held by another connection. A nested pair of zero-delay timers
 * clicks "Enregistrer", then, inside the wait the check runs, records that the wait is on, calls
 * App::Terminer and releases the database. The test then checks that the dialog closed rejected,
 * that no row was written and that exactly one log line tells what was not saved.
 */
#include "DonneesClients.h"
#include "app/App.h"
#include "support/BaseTenueAilleurs.h"
#include "support/EnvironnementFenetres.h"
#include "ui/clients/WndDossierSaisie.h"
#include "ui/clients/WndJournalSaisie.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::EnvironnementFenetres;

namespace {

// The program's end (a signal, the session's end) asked while a client file's or a bank journal's save checks
// that its name or code is free, another workstation holding the database meanwhile: the check ends, nothing is
// written, the dialog closes unsaved and the log says what was not stored.
TEST(FinPendantEnregistrementTest, TheEndAskedDuringTheCheckStartsNoWrite)
{
    // Ouvrir builds and prepares the dialog (the journal case first stores its parent file),
    // Valide reads the dialog's own verdict, Journal is the expected log line and Comptage counts
    // the rows a save would have added.
    struct Cas
    {
        const char *Nom;
        std::function<std::unique_ptr<QDialog>(Connexion &)> Ouvrir;
        std::function<bool(QDialog *)> Valide;
        QString Journal;
        const char *Comptage;
    };
    const Cas cas[] = {
        {"dossier",
            [](Connexion &) {
                auto f = std::make_unique<WndDossierSaisie>();
                f->Preparer(std::nullopt);
                return std::unique_ptr<QDialog>(std::move(f));
            },
            [](QDialog *f) { return static_cast<WndDossierSaisie *>(f)->Valide(); },
            u"Dossier non enregistré : Quillmare se ferme pendant le contrôle de sa raison sociale."_s,
            "SELECT COUNT(*) AS n FROM dossier WHERE raison_sociale = 'SARL Martin' AND id > ?"},
        {"journal",
            [](Connexion &base) {
                Dossier d;
                d.Id = DonneesClients::AjouterDossier(base, u"SARL Dupont"_s);
                d.RaisonSociale = u"SARL Dupont"_s;
                auto f = std::make_unique<WndJournalSaisie>();
                f->Preparer(std::nullopt, d);
                return std::unique_ptr<QDialog>(std::move(f));
            },
            [](QDialog *f) { return static_cast<WndJournalSaisie *>(f)->Valide(); },
            u"Journal de banque non enregistré : Quillmare se ferme pendant le contrôle de son code."_s,
            "SELECT COUNT(*) AS n FROM journal_banque WHERE code_journal = 'BQM' AND id > ?"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        EnvironnementFenetres env;
        Connexion &base = *env.Base().Base();
        const std::unique_ptr<QDialog> f = c.Ouvrir(base);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        const auto champ
            = [&f](const char *nom) { return f->findChild<QLineEdit *>(QString::fromLatin1(nom)); };
        // Only the fields the dialog has are filled: the file dialog has ChampRaison, the journal
        // dialog ChampNom and ChampCode.
        if (QLineEdit *raison = champ("ChampRaison"))
            raison->setText(u"SARL Martin"_s);
        if (QLineEdit *nom = champ("ChampNom")) {
            nom->setText(u"Banque Martin"_s);
            champ("ChampCode")->setText(u"BQM"_s);
        }

        // Holding the database from another connection makes the name or code check wait inside
        // the save.
        TestSupport::BaseTenueAilleurs ailleurs(env.Base().Chemin());
        ailleurs.Tenir();
        bool pendantLeControle = false;
        // The outer timer runs once exec has started; its click blocks in the save, so the inner
        // timer can only run from the event loop of the wait the check opens.
        QTimer::singleShot(0, [&] {
            // The save waits for the check, which waits for the other workstation.
            QTimer::singleShot(0, [&] {
                // Read before Terminer, so it proves the end was asked while the check was still
                // waiting.
                pendantLeControle = AttenteFenetre::AttenteEnCours();
                App::Terminer();
                // The check then gets the database and ends.
                ailleurs.Relacher();
            });
            f->findChild<QPushButton *>(u"BoutonEnregistrer"_s)->click();
        });
        // The loop returns only after the save has unwound and the end requested by App::Terminer
        // has been carried out.
        EXPECT_EQ(QCoreApplication::exec(), 0);

        EXPECT_TRUE(pendantLeControle);
        EXPECT_FALSE(c.Valide(f.get()));
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->result(), QDialog::Rejected);
        // With 0 as the bound every row with the typed name or code counts; the journal case's own
        // parent file matches neither query.
        EXPECT_EQ(DonneesClients::Compter(base, c.Comptage, 0), 0);
        EXPECT_EQ(env.LignesJournal().filter(c.Journal).size(), 1)
            << env.LignesJournal().join(u'\n').toStdString();
    }
}

} // namespace
