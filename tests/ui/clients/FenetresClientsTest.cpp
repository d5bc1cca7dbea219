/*
 * Opens the client-file and bank-journal edit dialogs through FenetresClients and fills them from
 * a zero-delay timer, because each call blocks until its modal dialog closes. The test checks that
 * a save returns the stored record with its defaults and its normalised code, and that a cancel
 * returns no record.
 */
#include "ui/clients/FenetresClients.h"

#include "support/EnvironnementFenetres.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs `action` on the modal dialog once it is open.
void QuandOuvert(std::function<void(QWidget *)> action)
{
    // The timer fires only once the dialog's own event loop is running. A failed ASSERT_NE here
    // leaves only this lambda, not the test.
    QTimer::singleShot(0, [action] {
        QWidget *dialogue = QApplication::activeModalWidget();
        ASSERT_NE(dialogue, nullptr);
        action(dialogue);
    });
}

TEST(FenetresClients, EditDialogsAnswerTheSavedRecordOrNothing)
{
    TestSupport::EnvironnementFenetres env;
    QuandOuvert([](QWidget *d) {
        d->findChild<QLineEdit *>(u"ChampRaison"_s)->setText(u"SARL Dupont"_s);
        d->findChild<QPushButton *>(u"BoutonEnregistrer"_s)->click();
    });
    // std::nullopt asks for a new file: only the name is typed, yet the answer has a database id
    // and the default waiting account.
    const std::optional<Dossier> dossier = FenetresClients::SaisirDossier(nullptr, std::nullopt);
    ASSERT_TRUE(dossier.has_value());
    EXPECT_GT(dossier->Id, 0);
    EXPECT_EQ(dossier->CompteAttente, u"471000"_s);

    QuandOuvert([](QWidget *d) {
        d->findChild<QLineEdit *>(u"ChampNom"_s)->setText(u"Banque"_s);
        d->findChild<QLineEdit *>(u"ChampCode"_s)->setText(u"bq1"_s);
        d->findChild<QPushButton *>(u"BoutonEnregistrer"_s)->click();
    });
    const std::optional<JournalBanque> journal
        = FenetresClients::SaisirJournal(nullptr, std::nullopt, dossier);
    ASSERT_TRUE(journal.has_value());
    EXPECT_EQ(journal->DossierId, dossier->Id);
    // The code typed as "bq1" comes back in upper case.
    EXPECT_EQ(journal->CodeJournal, u"BQ1"_s);

    QuandOuvert([](QWidget *d) {
        d->findChild<QLineEdit *>(u"ChampNom"_s)->setText(u"Autre nom"_s);
        d->findChild<QPushButton *>(u"BoutonAnnuler"_s)->click();
    });
    // Editing the saved journal and then cancelling gives no record, even though a field was
    // changed.
    EXPECT_FALSE(FenetresClients::SaisirJournal(nullptr, journal, dossier).has_value());
}

} // namespace
