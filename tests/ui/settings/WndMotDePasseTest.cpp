/*
 * Tests the password prompt that guards the settings. The fixture builds a fresh WndMotDePasse,
 * optionally hands it a settings row through Preparer, and shows it. Tests drive it either by
 * setting the field and clicking the validate button or by real key events, then read its message,
 * colours, focus, announcements and verdict. From the third wrong attempt a one-second QTimer,
 * exposed by Minuteur(), counts a wait down. Patienter fires that timer's ticks by hand through
 * MinuteurAction, so no real time passes. The log lines collected by EnvironnementFenetres must
 * show one refusal per wrong attempt, one grant, and never the typed text.
 */
#include "ui/settings/WndMotDePasse.h"

#include "security/MotDePasse.h"
#include "support/AnnoncesFocus.h"
#include "support/EnvironnementFenetres.h"
#include "support/TempsProcesseur.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sel and Hash form the stored pair that the tests treat as matching "Secret-2024", the password
// they expect to be granted; changing either value turns every accepting test into a refusal.
const QString Sel = u"000102030405060708090a0b0c0d0e0f"_s;
const QString Hash = u"b1a69320065fc4630fe30f12a3c72342428f3c1ca9f550afde8f1411776dae05"_s;

// Builds a settings row that holds only this hash and salt, so the prompt sees a password defined
// while every other field keeps Parametre's defaults.
Parametre AvecMotDePasse()
{
    Parametre p;
    p.MotDePasseHash = Hash;
    p.MotDePasseSel = Sel;
    return p;
}

// Reads the text colour set through the label's palette, which is how the tests compare a
// message's colour with the Theme colours.
QColor Couleur(QLabel *libelle)
{
    return libelle->palette().color(QPalette::WindowText);
}

class WndMotDePasseTest : public ::testing::Test
{
protected:
    // Each call replaces the previous window, so a test can close one prompt and open a fresh one.
    // Passing std::nullopt skips Preparer, which leaves the prompt with no settings row at all:
    // the "could not be read" case.
    void Ouvrir(const std::optional<Parametre> &parametre = AvecMotDePasse())
    {
        mFenetre = std::make_unique<WndMotDePasse>();
        if (parametre)
            mFenetre->Preparer(*parametre);
        mFenetre->show();
    }

    // Setting the text and clicking goes through no key events, so it works even when the window
    // is not active. The click runs the same validation as Return.
    void Essayer(const QString &saisie)
    {
        mFenetre->ChampSaisie()->setText(saisie);
        mFenetre->BoutonValider()->click();
    }

    // Runs the wait to its end, one tick at a time; answers the number of ticks.
    int Patienter()
    {
        // The loop stops once Minuteur() returns null, which is what the window does when the wait
        // is over. The cap of 100 ticks keeps a wait that never ends from hanging the test; the
        // returned count then exceeds 100, and the caller's expectation fails instead.
        int ticks = 0;
        while (QTimer *minuteur = mFenetre->Minuteur()) {
            mFenetre->MinuteurAction(minuteur);
            if (++ticks > 100)
                break;
        }
        return ticks;
    }

    // mEnv is declared before mFenetre, so the window is destroyed first and the environment, with
    // its collected log lines, outlives it.
    TestSupport::EnvironnementFenetres mEnv;
    std::unique_ptr<WndMotDePasse> mFenetre;
};

} // namespace

TEST_F(WndMotDePasseTest, OuvertureEtAccordImmediat)
{
    Ouvrir();
    EXPECT_EQ(mFenetre->windowTitle(), u"Accès aux paramètres"_s);
    EXPECT_EQ(mFenetre->TitreEcran()->text(), u"Paramètres de Quillmare"_s);
    EXPECT_EQ(mFenetre->size(), QSize(520, 330));
    EXPECT_EQ(mFenetre->ChampSaisie()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(mFenetre->BoutonValider()->isDefault());
    EXPECT_TRUE(mFenetre->MessageErreur()->text().isEmpty());
    EXPECT_FALSE(mFenetre->Autorise());

    // The right password on the very first attempt is granted at once: the dialog hides, its
    // result is Accepted, and exactly one log line is written.
    Essayer(u"Secret-2024"_s);
    EXPECT_TRUE(mFenetre->Autorise());
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_EQ(mFenetre->result(), QDialog::Accepted);
    const QStringList journal = mEnv.LignesJournal();
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal.last().endsWith(u"Accès aux paramètres accordé."_s));
}

// Checking a typed password costs a key derivation, a fifth of a second of processor: the window's thread does not
// spend it, so the prompt keeps answering meanwhile.
TEST_F(WndMotDePasseTest, LaVerificationSeFaitHorsDuFilDeLaFenetre)
{
    Ouvrir();
    // Exposing the window and draining pending events first keeps the window's own setup out of
    // the processor time measured below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mFenetre.get()));
    QApplication::processEvents();
    // The baseline is what one direct verification costs on the calling thread. A click that spent
    // it on the window's thread would measure at least as much.
    const auto derivation
        = TestSupport::TempsProcesseurDe([] { MotDePasse::VerifierMotDePasse(u"Secret-2024"_s, Hash, Sel); });
    // The wrong password is tried first because a grant hides the prompt. Each click must cost
    // less than half the baseline, yet Autorise already holds the verdict when the click returns.
    for (const bool juste : {false, true}) {
        SCOPED_TRACE(juste ? "juste" : "faux");
        EXPECT_LT(
            TestSupport::TempsProcesseurDe([&] { Essayer(juste ? u"Secret-2024"_s : u"Secret-2025"_s); }),
            derivation / 2);
        EXPECT_EQ(mFenetre->Autorise(), juste);
    }
}

// A wrong password is said in the field, which keeps the focus; so is the wait that starts at the third.
TEST_F(WndMotDePasseTest, LeRefusEstDitLaOuEstLeFocus)
{
    // AnnoncesFocus records the accessibility announcements made while it lives, and
    // Accessibilite::AnnonceEnCours is read after each Return.
    TestSupport::AnnoncesFocus annonces;
    Ouvrir();
    // Real key events only reach the field once the window is active, hence the activation and the
    // wait for it.
    mFenetre->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    // The first two refusals announce the plain message; the third starts the 5-second wait, and
    // the announcement carries it.
    for (const QString &attendu : {u"Mot de passe incorrect."_s, u"Mot de passe incorrect."_s,
             u"Mot de passe incorrect. Nouvelle tentative dans 5 seconde(s)."_s}) {
        mFenetre->ChampSaisie()->setFocus(Qt::TabFocusReason);
        // The lowercase first letter is the only difference from the accepted password. This shows
        // that the comparison is case sensitive.
        QTest::keyClicks(mFenetre->ChampSaisie(), u"secret-2024"_s);
        QTest::keyClick(mFenetre->ChampSaisie(), Qt::Key_Return);
        EXPECT_EQ(Accessibilite::AnnonceEnCours(), attendu);
        EXPECT_EQ(QApplication::focusWidget(), mFenetre->ChampSaisie());
    }
}

TEST_F(WndMotDePasseTest, AttentesCroissantesPuisAccord)
{
    Ouvrir();
    Essayer(u"secret-2024"_s); // another letter case: refused
    // A plain refusal is painted in the error colour and empties the field, so the next attempt
    // starts from nothing.
    EXPECT_EQ(mFenetre->MessageErreur()->text(), u"Mot de passe incorrect."_s);
    EXPECT_EQ(Couleur(mFenetre->MessageErreur()), Theme::CouleurErreur());
    EXPECT_TRUE(mFenetre->ChampSaisie()->text().isEmpty());
    Essayer(QString()); // an empty entry counts as a wrong attempt
    // Two wrong attempts have been made (the mixed-case one and the empty one), and neither has
    // started a wait.
    EXPECT_EQ(mFenetre->Minuteur(), nullptr);

    // These are the waits for attempts three to nine. Each doubles from 5 seconds and is capped at
    // 60, so the fifth wait is 60, not 80, and so are the two after it.
    const int attentes[] = {5, 10, 20, 40, 60, 60, 60};
    for (const int secondes : attentes) {
        Essayer(u"mauvais"_s);
        // During a wait the field becomes read-only but keeps the focus, validation is disabled,
        // and Annuler stays enabled so the user can still leave.
        ASSERT_NE(mFenetre->Minuteur(), nullptr);
        EXPECT_EQ(mFenetre->Minuteur()->interval(), 1000);
        EXPECT_EQ(mFenetre->MessageErreur()->text(),
            u"Mot de passe incorrect. Nouvelle tentative dans "_s + QString::number(secondes)
                + u" seconde(s)."_s);
        EXPECT_EQ(Couleur(mFenetre->MessageErreur()), Theme::CouleurAvertissement());
        EXPECT_TRUE(mFenetre->ChampSaisie()->isReadOnly());
        EXPECT_EQ(mFenetre->focusWidget(), mFenetre->ChampSaisie());
        EXPECT_FALSE(mFenetre->BoutonValider()->isEnabled());
        EXPECT_TRUE(mFenetre->BoutonAnnuler()->isEnabled());
        // One tick shows the next lower number.
        mFenetre->MinuteurAction(mFenetre->Minuteur());
        EXPECT_EQ(mFenetre->MessageErreur()->text(),
            u"Mot de passe incorrect. Nouvelle tentative dans "_s + QString::number(secondes - 1)
                + u" seconde(s)."_s);
        // One tick has already run, so for a 5-second wait the first tick shows 4 and Patienter
        // then runs 4 more ticks before the timer goes away.
        EXPECT_EQ(Patienter(), secondes - 1);
        // When the wait ends the message changes to an invitation in the secondary text colour,
        // and the field and button are usable again.
        EXPECT_EQ(mFenetre->MessageErreur()->text(), u"Vous pouvez réessayer."_s);
        EXPECT_EQ(Couleur(mFenetre->MessageErreur()), Theme::CouleurTexteSecondaire());
        EXPECT_FALSE(mFenetre->ChampSaisie()->isReadOnly());
        EXPECT_TRUE(mFenetre->BoutonValider()->isEnabled());
    }

    // Even after nine refusals the right password is still granted: the waits slow attempts down
    // but never lock them out for good.
    Essayer(u"Secret-2024"_s);
    EXPECT_TRUE(mFenetre->Autorise());
    const QStringList journal = mEnv.LignesJournal();
    // Ten lines: nine refusals numbered 1 to 9 at warning level, then the grant. None of them
    // contains the typed text.
    ASSERT_EQ(journal.size(), 10);
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(journal[i].contains(u"[AVERT]"_s)) << journal[i].toStdString();
        EXPECT_TRUE(journal[i].endsWith(
            u"Accès aux paramètres refusé (tentative "_s + QString::number(i + 1) + u")."_s))
            << journal[i].toStdString();
        EXPECT_FALSE(journal[i].contains(u"mauvais"_s));
    }
    EXPECT_TRUE(journal[9].endsWith(u"Accès aux paramètres accordé."_s));
}

TEST_F(WndMotDePasseTest, ClavierPendantUneAttente)
{
    Ouvrir();
    // The window is made active so that QApplication::focusWidget() is the prompt's field and key
    // events reach it.
    QApplication::setActiveWindow(mFenetre.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mFenetre.get()));
    // Three wrong passwords typed and sent with Enter, the third one from the button itself.
    for (int i = 0; i < 3; ++i) {
        // After the second refusal the field is empty, so the third attempt, sent by Return on the
        // focused button, is an empty entry. It still counts as wrong and starts the 5-second
        // wait.
        if (i == 2)
            mFenetre->BoutonValider()->setFocus(Qt::TabFocusReason);
        else
            QTest::keyClicks(QApplication::focusWidget(), u"mauvais"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    ASSERT_NE(mFenetre->Minuteur(), nullptr);
    // QPointer turns null if the window deletes its timer, so the check at the end also works when
    // the timer is gone rather than stopped.
    QPointer<QTimer> minuteur = mFenetre->Minuteur();

    // The focus stays in the field: the next password, spaces included, closes nothing and types nothing.
    EXPECT_EQ(QApplication::focusWidget(), mFenetre->ChampSaisie());
    // The field is read-only during the wait, so the typed text is dropped, and neither Return nor
    // keypad Enter accepts, rejects or counts an attempt.
    QTest::keyClicks(QApplication::focusWidget(), u"mot de passe"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(mFenetre->isVisible());
    EXPECT_TRUE(mFenetre->ChampSaisie()->text().isEmpty());
    // Still three log lines: nothing sent during the wait reached the password check.
    EXPECT_EQ(mEnv.LignesJournal().size(), 3);

    // At the end of the wait the password is typed in the field that still has the focus.
    Patienter();
    EXPECT_EQ(QApplication::focusWidget(), mFenetre->ChampSaisie());
    QTest::keyClicks(QApplication::focusWidget(), u"mauvais"_s);
    EXPECT_EQ(mFenetre->ChampSaisie()->text(), u"mauvais"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(mEnv.LignesJournal().size(), 4);
    ASSERT_NE(mFenetre->Minuteur(), nullptr);
    minuteur = mFenetre->Minuteur();

    // Escape during a wait rejects the dialog, so Autorise stays false, and the window lets go of
    // its timer.
    QTest::keyClick(mFenetre.get(), Qt::Key_Escape);
    EXPECT_FALSE(mFenetre->isVisible());
    EXPECT_FALSE(mFenetre->Autorise());
    EXPECT_EQ(mFenetre->Minuteur(), nullptr);
    // minuteur now refers to the second wait's timer, which must be deleted or at least stopped
    // once the dialog is closed.
    EXPECT_TRUE(minuteur.isNull() || !minuteur->isActive());
}

TEST_F(WndMotDePasseTest, FermetureParLaCaseStoppeLAttente)
{
    Ouvrir();
    for (int i = 0; i < 3; ++i)
        Essayer(u"mauvais"_s);
    // Three wrong attempts leave a wait running, so closing from the window frame happens with the
    // timer active.
    QPointer<QTimer> minuteur = mFenetre->Minuteur();
    ASSERT_FALSE(minuteur.isNull());
    mFenetre->close();
    EXPECT_FALSE(mFenetre->Autorise());
    EXPECT_TRUE(minuteur.isNull() || !minuteur->isActive());

    // The next request starts afresh.
    Ouvrir();
    EXPECT_TRUE(mFenetre->MessageErreur()->text().isEmpty());
    Essayer(u"mauvais"_s);
    EXPECT_EQ(mFenetre->MessageErreur()->text(), u"Mot de passe incorrect."_s);
}

TEST_F(WndMotDePasseTest, ParametrageAbsentOuSansMotDePasse)
{
    const struct
    {
        std::optional<Parametre> Parametrage;
        QString Message;
    } cas[] = {
        {std::nullopt, u"Le paramétrage n'a pas pu être lu."_s},
        {Parametre(), u"Aucun mot de passe n'est défini sur cette installation."_s},
    };
    // Four right passwords are one more than the count that would start a wait, yet no timer
    // appears. Without a readable row, or without a stored password, nothing is checked or
    // counted, and each case shows its own message.
    for (const auto &c : cas) {
        Ouvrir(c.Parametrage);
        for (int i = 0; i < 4; ++i)
            Essayer(u"Secret-2024"_s);
        EXPECT_EQ(mFenetre->MessageErreur()->text(), c.Message);
        EXPECT_EQ(mFenetre->Minuteur(), nullptr);
        EXPECT_FALSE(mFenetre->Autorise());
        EXPECT_TRUE(mFenetre->isVisible());
    }
    // Neither case writes a log line, since no attempt was ever checked.
    EXPECT_TRUE(mEnv.LignesJournal().isEmpty());
}

TEST_F(WndMotDePasseTest, Captures)
{
    for (const bool sombre : {false, true}) {
        // The palette mode is set before Ouvrir so that the new window is built under it. Three
        // wrong attempts put the countdown warning on screen for the capture.
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        Ouvrir();
        for (int i = 0; i < 3; ++i)
            Essayer(u"mauvais"_s);
        TestSupport::Capturer(mFenetre.get(), sombre ? u"motdepasse-sombre"_s : u"motdepasse-clair"_s);
    }
}
