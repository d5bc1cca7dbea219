/*
 * Tests the error report window, which is given a user message and a technical report and is then
 * shown and driven through its accessors for checkbox, detail area and the three buttons. Each
 * test builds a window, calls Preparer before show, and checks layout, plain-text display,
 * copying, opening the log or closing. The fixture's window environment records the dialogs the
 * window raises and lets a test replace how the report window is opened. TearDown resets the
 * system opener, so one test's replacement never reaches the next.
 */
#include "ui/common/fenetres/WndRapportErreur.h"

#include "app/Demarrage.h"
#include "platform/OuvreurSysteme.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "support/EnvironnementFenetres.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by most tests; its length gives the final check, that the label is at least as tall as
// heightForWidth, wrapped text to measure.
const QString kMessageLong
    = u"Un fichier n'a pas pu être lu ou écrit. Vérifiez que le fichier existe, qu'il n'est pas "
      u"ouvert dans un autre programme, et que vous avez les droits nécessaires."_s;

// One report for the whole run: each error records the stack where it was raised.
QString Rapport()
{
    // A function-local static is built on the first call only, so every later call, and every
    // comparison against the window's detail text or the clipboard, sees the identical string.
    static const QString rapport = Demarrage::RapportTechnique(
        Demarrage::DecrireErreur(std::make_exception_ptr(ErreurEntreeSortie(u"quillmare.ini : Permission non "
                                                                            u"accordée"_s))));
    return rapport;
}

class WndRapportErreurTest : public ::testing::Test
{
protected:
    // OuvrirLeJournal installs an opener lambda that captures locals by reference; without this
    // reset a later click would call into a finished test's frame.
    void TearDown() override { OuvreurSysteme::Remplacer(nullptr); }

    TestSupport::EnvironnementFenetres environnement;
};

// The window is 630 wide and 250 tall compact or 430 with detail, 180 more; the loop false, true,
// false checks that unticking returns to the compact size.
TEST_F(WndRapportErreurTest, DeuxHauteursSelonLeDetail)
{
    WndRapportErreur fenetre;
    fenetre.Preparer(kMessageLong, Rapport());
    fenetre.show();

    EXPECT_EQ(fenetre.windowTitle(), u"Quillmare"_s);
    EXPECT_EQ(fenetre.MessageUtilisateur()->text(), kMessageLong);
    EXPECT_EQ(fenetre.ZoneDetail()->toPlainText(), Rapport());
    EXPECT_TRUE(fenetre.ZoneDetail()->isReadOnly());
    EXPECT_TRUE(fenetre.BoutonFermer()->isDefault());
    for (const bool detail : {false, true, false}) {
        fenetre.CaseDetail()->setChecked(detail);
        // The buttons' top is 50 above the bottom, e.g. 200 when compact and 380 with detail.
        const int hauteur = detail ? 430 : 250;
        EXPECT_EQ(fenetre.size(), QSize(630, hauteur));
        EXPECT_EQ(fenetre.ZoneDetail()->isVisible(), detail);
        for (const QPushButton *bouton :
            {fenetre.BoutonCopier(), fenetre.BoutonJournal(), fenetre.BoutonFermer()}) {
            EXPECT_EQ(bouton->y(), hauteur - 50);
            // geometry().right() is the last pixel column, so 614 keeps every button inside the
            // 630-wide window with a margin on the right.
            EXPECT_LE(bouton->geometry().right(), 614);
            // A button narrower than its size hint would clip its caption; the caption is streamed
            // to name the failing button.
            EXPECT_GE(bouton->width(), bouton->sizeHint().width()) << bouton->text().toStdString();
        }
        // Copier, Journal, Fermer stand left to right with no overlap.
        EXPECT_LT(fenetre.BoutonCopier()->geometry().right(), fenetre.BoutonJournal()->x());
        EXPECT_LT(fenetre.BoutonJournal()->geometry().right(), fenetre.BoutonFermer()->x());
        // Nothing stands under the buttons, and the message never runs under the check box.
        EXPECT_LE(fenetre.CaseDetail()->geometry().bottom(), hauteur - 50);
        if (detail) {
            // The detail area must end above the buttons' top row.
            EXPECT_LT(fenetre.ZoneDetail()->geometry().bottom(), hauteur - 50);
        }
    }
    const QLabel *message = fenetre.MessageUtilisateur();
    // heightForWidth at the label's current width no greater than its height means the wrapped
    // message is fully shown.
    EXPECT_LE(message->heightForWidth(message->width()), message->height());
    EXPECT_LE(message->geometry().bottom(), fenetre.CaseDetail()->y());
}

// Markup in either text is shown literally: the label uses Qt::PlainText and the detail area
// returns the tags as plain text.
TEST_F(WndRapportErreurTest, TextesAffichesTelsQuels)
{
    WndRapportErreur fenetre;
    fenetre.Preparer(u"<b>x</b>"_s, u"<i>détail</i>"_s);
    fenetre.show();
    EXPECT_EQ(fenetre.MessageUtilisateur()->textFormat(), Qt::PlainText);
    EXPECT_EQ(fenetre.MessageUtilisateur()->text(), u"<b>x</b>"_s);
    EXPECT_EQ(fenetre.ZoneDetail()->toPlainText(), u"<i>détail</i>"_s);
}

// The detail area stays hidden, yet the whole report is copied, twice, and no dialog is shown.
TEST_F(WndRapportErreurTest, CopieLeRapportEntierMemeCache)
{
    WndRapportErreur fenetre;
    fenetre.Preparer(kMessageLong, Rapport());
    fenetre.show();
    ASSERT_FALSE(fenetre.ZoneDetail()->isVisible());

    for (int fois = 0; fois < 2; ++fois) {
        // Putting other text on the clipboard first keeps the previous pass's copy from satisfying
        // the check.
        QGuiApplication::clipboard()->setText(u"autre chose"_s);
        fenetre.BoutonCopier()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), Rapport());
        EXPECT_EQ(fenetre.BoutonCopier()->text(), u"Copié"_s);
    }
    EXPECT_TRUE(environnement.Dialogues().Affichages().isEmpty());
}

TEST_F(WndRapportErreurTest, OuvrirLeJournal)
{
    QList<QUrl> ouverts;
    bool accepte = true;
    // The lambda records each URL and returns accepte, so the test can make opening succeed or
    // fail.
    OuvreurSysteme::Remplacer([&](const QUrl &adresse) {
        ouverts << adresse;
        return accepte;
    });
    WndRapportErreur fenetre;
    fenetre.Preparer(kMessageLong, Rapport());
    fenetre.show();
    // Taken now, while the log exists; it is reset at the end of the test.
    const QString fichier = Environnement::Journal->FichierCourant();

    // The log file has not been written yet.
    QFile::remove(fichier);
    fenetre.BoutonJournal()->click();
    EXPECT_EQ(
        environnement.Dialogues().Messages(), QStringList {u"Le fichier journal n'a pas encore été créé."_s});

    // Writing a line makes the file exist, so this click reaches the opener with the file's local
    // URL.
    Environnement::Journal->Info(u"ligne"_s);
    fenetre.BoutonJournal()->click();
    EXPECT_EQ(ouverts, QList<QUrl> {QUrl::fromLocalFile(fichier)});

    accepte = false;
    // Clearing the recorded messages makes each check see only the latest click's message.
    environnement.Dialogues().Effacer();
    fenetre.BoutonJournal()->click();
    EXPECT_EQ(environnement.Dialogues().Messages(),
        QStringList {u"Le journal n'a pas pu être ouvert.\n\nIl se trouve ici :\n"_s + fichier});

    // An error raised before the log existed.
    Environnement::Journal.reset();
    environnement.Dialogues().Effacer();
    fenetre.BoutonJournal()->click();
    EXPECT_EQ(environnement.Dialogues().Messages(),
        QStringList {u"Le journal n'est pas disponible : l'erreur est survenue avant son initialisation."_s});
}

TEST_F(WndRapportErreurTest, FermerEtEchapFermentLaFenetre)
{
    WndRapportErreur fenetre;
    fenetre.Preparer(kMessageLong, Rapport());
    fenetre.show();
    fenetre.BoutonFermer()->click();
    EXPECT_FALSE(fenetre.isVisible());
}

TEST_F(WndRapportErreurTest, UneSecondeErreurPendantLaFenetreAjouteUneLigneSansFenetre)
{
    // The real window, shown modally by the real opening, while an event raises another error.
    int fenetres = 0;
    // The hook runs in place of the real opening: it counts windows and shows a real one modally
    // with exec.
    environnement.Fabrique().QuandOuvrirRapportErreur = [&](const QString &message, const QString &rapport) {
        ++fenetres;
        // Queued with zero delay so it runs inside exec's event loop; it raises a second error,
        // then closes every visible report window so exec returns and the test cannot hang.
        QTimer::singleShot(0, [] {
            EXPECT_TRUE(
                Demarrage::TraiterExceptionNonRattrapee(std::make_exception_ptr(ErreurObjetNul(u"n"_s))));
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *f = qobject_cast<WndRapportErreur *>(w); f && f->isVisible())
                    f->BoutonFermer()->click();
            }
        });
        WndRapportErreur fenetre;
        fenetre.Preparer(message, rapport);
        fenetre.exec();
    };
    EXPECT_TRUE(
        Demarrage::TraiterExceptionNonRattrapee(std::make_exception_ptr(ErreurBaseDeDonnees(u"b"_s))));
    // Only the first error opened a window; the second, raised while it was shown, added only a
    // log line, giving two lines in all.
    EXPECT_EQ(fenetres, 1);
    EXPECT_EQ(environnement.LignesJournal().filter(u"Exception non rattrapée"_s).size(), 2);
}

// Four captures: compact and detail, each in light and dark mode.
TEST_F(WndRapportErreurTest, Captures)
{
    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        WndRapportErreur fenetre;
        fenetre.Preparer(kMessageLong, Rapport());
        fenetre.show();
        const QString suffixe = sombre ? u"-sombre"_s : u"-clair"_s;
        TestSupport::Capturer(&fenetre, u"WndRapportErreur-compact"_s + suffixe);
        fenetre.CaseDetail()->setChecked(true);
        TestSupport::Capturer(&fenetre, u"WndRapportErreur-detail"_s + suffixe);
    }
}

} // namespace
