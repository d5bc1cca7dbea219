#include "ui/common/accessibilite/OrdreTouches.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQueue>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stands in for the toolkit's bridge to the accessibility bus while the screen reader answers late: it takes every
// key press and release the platform delivers, and hands each over again, in order, to the window it was meant for,
// once the reader's answer comes (at a later turn of the event loop). A key the reader keeps for itself is never
// handed over. Installed after the program's own filters, as the bridge is once a reader listens.
class PontLent : public QObject
{
public:
    PontLent() { qApp->installEventFilter(this); }
    ~PontLent() override
    {
        qApp->removeEventFilter(this);
        for (const auto &tenue : std::as_const(mTenues))
            delete tenue.second;
    }
    PontLent(const PontLent &) = delete;
    PontLent &operator=(const PontLent &) = delete;

    // The reader keeps the next key pressed.
    void GarderLaProchaine() { mGarder = true; }
    // How long the reader takes to answer for each key (none: at the next turn of the event loop).
    void Retarder(int ms) { mDelaiMs = ms; }
    bool Vide() const { return mTenues.isEmpty(); }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if ((evenement->type() != QEvent::KeyPress && evenement->type() != QEvent::KeyRelease)
            || !evenement->spontaneous())
            return false;
        const auto *touche = static_cast<QKeyEvent *>(evenement);
        if (mGarder && evenement->type() == QEvent::KeyPress) {
            mGarder = false;
            return true;
        }
        // The bridge holds it at the window, which hands it to its focused control or its open menu.
        auto *controle = qobject_cast<QWidget *>(objet);
        QObject *fenetre
            = controle && controle->window()->windowHandle() ? controle->window()->windowHandle() : objet;
        mTenues.enqueue({fenetre,
            new QKeyEvent(touche->type(), touche->key(), touche->modifiers(), touche->text(),
                touche->isAutoRepeat(), touche->count())});
        QTimer::singleShot(mDelaiMs, this, [this] { Repondre(); });
        return true;
    }

private:
    void Repondre()
    {
        if (mTenues.isEmpty())
            return;
        const auto [fenetre, touche] = mTenues.dequeue();
        if (fenetre)
            QCoreApplication::postEvent(fenetre, touche);
        else
            delete touche;
    }

    QQueue<std::pair<QPointer<QObject>, QKeyEvent *>> mTenues;
    bool mGarder = false;
    int mDelaiMs = 0;
};

// Drops the next key handed over to a control, its press and its release, before the control sees them, as a wait
// does with the keys typed during a save that failed: a key the bridge handed over that never reaches its control.
class PerteEnRoute : public QObject
{
public:
    PerteEnRoute() { qApp->installEventFilter(this); }
    ~PerteEnRoute() override { qApp->removeEventFilter(this); }
    PerteEnRoute(const PerteEnRoute &) = delete;
    PerteEnRoute &operator=(const PerteEnRoute &) = delete;
    bool Perdue() const { return mRelachee; }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        // Handed over by the bridge (posted by it), on its way to the control.
        if (!objet->isWidgetType() || evenement->spontaneous())
            return false;
        if (evenement->type() == QEvent::KeyPress && !mCle) {
            mCle = static_cast<QKeyEvent *>(evenement)->key();
            return true;
        }
        if (evenement->type() == QEvent::KeyRelease && mCle && !mRelachee
            && static_cast<QKeyEvent *>(evenement)->key() == mCle) {
            mRelachee = true;
            return true;
        }
        return false;
    }

private:
    int mCle = 0;
    bool mRelachee = false;
};

// A window with a menu bar ("&Bases"), two fields and two shortcuts (Ctrl+L, F2) that move the focus to the second
// one.
class OrdreTouches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Accessibilite::GarderOrdreTouches();
        mMenu = mFenetre.menuBar()->addMenu(u"&Bases"_s);
        mMenu->addAction(u"Dossiers clients…"_s);
        auto *centre = new QWidget;
        auto *colonne = new QVBoxLayout(centre);
        colonne->addWidget(mPremier = new QLineEdit);
        colonne->addWidget(mSecond = new QLineEdit);
        mFenetre.setCentralWidget(centre);
        auto *suivant = new QAction(&mFenetre);
        suivant->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
        QObject::connect(suivant, &QAction::triggered, mSecond, [this] { mSecond->setFocus(); });
        mFenetre.addAction(suivant);
        // A shortcut without a modifier: the key before it is the last one typed.
        auto *aller = new QAction(&mFenetre);
        aller->setShortcut(QKeySequence(Qt::Key_F2));
        QObject::connect(aller, &QAction::triggered, mSecond, [this] { mSecond->setFocus(); });
        mFenetre.addAction(aller);
        mFenetre.show();
        mFenetre.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mFenetre));
        mPremier->setFocus();
    }
    void TearDown() override
    {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    }

    // Waits until the bridge has handed over every key it holds.
    static void ToutRemis(const PontLent &pont)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return pont.Vide(); }));
    }

    // Types what `avant` types, then Alt+B, while the reader answers each key 20 ms late, and waits until the
    // bridge has handed every key over and the window has taken them.
    static void AltBApres(const std::function<void()> &avant)
    {
        PontLent pont;
        pont.Retarder(20);
        avant();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        ToutRemis(pont);
        QCoreApplication::processEvents();
    }

    QMainWindow mFenetre;
    QMenu *mMenu = nullptr;
    QLineEdit *mPremier = nullptr;
    QLineEdit *mSecond = nullptr;
};

TEST_F(OrdreTouches, MenuOpenedByAltLetterStaysOpen)
{
    // Alt, then B while Alt is held: the bridge still holds the Alt press when B would open the menu; handed over
    // after it, it would reach the open menu, which closes on Alt.
    PontLent pont;
    QTest::keyClick(mPremier, Qt::Key_B, Qt::AltModifier);
    ToutRemis(pont);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), mMenu);
}

TEST_F(OrdreTouches, TextTypedBeforeAShortcutStaysInItsField)
{
    PontLent pont;
    QTest::keyClicks(mPremier, u"ab"_s);
    QTest::keyClick(mPremier, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(mSecond, u"c"_s);
    ToutRemis(pont);
    QCoreApplication::processEvents();
    EXPECT_EQ(mPremier->text(), u"ab"_s);
    EXPECT_EQ(mSecond->text(), u"c"_s);
    EXPECT_TRUE(mSecond->hasFocus());
}

TEST_F(OrdreTouches, KeyKeptByTheReaderHoldsNoShortcutUp)
{
    // The reader keeps a key for itself (one of its own commands): the bridge never hands it over, and the
    // shortcut typed after it still runs.
    PontLent pont;
    pont.GarderLaProchaine();
    QTest::keyClick(mPremier, Qt::Key_B, Qt::AltModifier);
    ToutRemis(pont);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activePopupWidget() == mMenu; }));
}

// The keys typed after a shortcut kept for the key before it (which the reader took) wait behind it: typed for the
// menu it opens, they never reach the field.
TEST_F(OrdreTouches, KeysAfterAKeptShortcutWaitBehindIt)
{
    PontLent pont;
    pont.GarderLaProchaine();
    QTest::keyClick(mPremier, Qt::Key_B, Qt::AltModifier);
    QTest::keyClicks(mPremier, u"x"_s);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activePopupWidget() == mMenu; }));
    ToutRemis(pont);
    QCoreApplication::processEvents();
    EXPECT_EQ(mPremier->text(), QString());
}

// A kept shortcut runs as soon as the key before it has reached its field, not once a bound has passed, also when
// a letter typed just before it is the shortcut's own: a letter is not taken for its shortcut.
TEST_F(OrdreTouches, ALetterIsNotTakenForItsShortcut)
{
    AltBApres([this] { QTest::keyClicks(mPremier, u"ab"_s); });
    EXPECT_EQ(QApplication::activePopupWidget(), mMenu);
    EXPECT_EQ(mPremier->text(), u"ab"_s);
}

// A shortcut typed behind one still kept (F2, which moves the focus, then Alt+B) waits for the same key: both run as
// soon as it has reached its field.
TEST_F(OrdreTouches, AShortcutBehindAKeptOneWaitsForTheSameKey)
{
    AltBApres([this] {
        QTest::keyClicks(mPremier, u"a"_s);
        QTest::keyClick(mPremier, Qt::Key_F2);
    });
    EXPECT_EQ(QApplication::activePopupWidget(), mMenu);
    EXPECT_EQ(mPremier->text(), u"a"_s);
    EXPECT_EQ(mSecond->text(), QString());
}

// A press handed over by the bridge that never reaches its control (dropped by a wait after a failed save) leaves
// the presses after it counted: the text typed next stays in its field and Alt+B, typed right after it while the
// reader is slow, opens the menu after it.
TEST_F(OrdreTouches, KeyDroppedOnItsWayLeavesLaterKeysInOrder)
{
    PontLent pont;
    {
        PerteEnRoute perte;
        QTest::keyClick(mPremier, Qt::Key_X);
        ToutRemis(pont);
        ASSERT_TRUE(QTest::qWaitFor([&perte] { return perte.Perdue(); }));
    }
    pont.Retarder(50);
    QTest::keyClicks(mPremier, u"ab"_s);
    QTest::keyClick(mPremier, Qt::Key_B, Qt::AltModifier);
    ToutRemis(pont);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activePopupWidget() == mMenu; }));
    EXPECT_EQ(mPremier->text(), u"ab"_s);
}

// A key the bridge hands over while it still holds a later one is no new press: the later one is still the key
// before a shortcut typed next, which runs once that key has reached its field.
TEST_F(OrdreTouches, AKeyHandedOverWhileALaterOneIsHeldIsNoNewPress)
{
    PontLent pont;
    QTest::keyClick(mPremier, Qt::Key_K);
    pont.Retarder(200);
    QTest::keyClick(mPremier, Qt::Key_X);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mPremier->text() == u"k"_s; }));
    QTest::keyClick(mPremier, Qt::Key_F2);
    ToutRemis(pont);
    EXPECT_TRUE(QTest::qWaitFor([this] { return mSecond->hasFocus(); }));
    EXPECT_EQ(mPremier->text(), u"kx"_s);
    EXPECT_EQ(mSecond->text(), QString());
}

// While a shortcut's press is kept for the key before it, the program goes on: its timers run and the objects it
// let go are deleted, before the shortcut runs.
TEST_F(OrdreTouches, AKeptShortcutHoldsNothingElseUp)
{
    PontLent pont;
    pont.GarderLaProchaine();
    pont.Retarder(200);
    QPointer<QObject> laisse = new QObject;
    bool minuterie = false;
    QTimer::singleShot(0, [&laisse, &minuterie] {
        laisse->deleteLater();
        QTimer::singleShot(0, [&minuterie] { minuterie = true; });
    });
    QTest::keyClick(mPremier, Qt::Key_B, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return laisse.isNull() && minuterie; }));
    // The shortcut waits for the bridge to hand it over.
    EXPECT_NE(QApplication::activePopupWidget(), mMenu);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activePopupWidget() == mMenu; }));
}

// A key the reader took for itself holds up no shortcut typed right after it (F2, with no modifier pressed
// between): once the bridge hands the shortcut over, the key before it is known to be taken, and waited for no more.
TEST_F(OrdreTouches, AKeyTheReaderTookIsForgottenOnceALaterKeyIsHandedOver)
{
    PontLent pont;
    pont.GarderLaProchaine();
    QTest::keyClick(mPremier, Qt::Key_Z);
    QTest::keyClick(mPremier, Qt::Key_F2);
    ToutRemis(pont);
    QCoreApplication::processEvents();
    EXPECT_TRUE(mSecond->hasFocus());
    EXPECT_EQ(mPremier->text(), QString());
}

// A press the reader kept for itself long ago is waited for no more: a shortcut typed later runs as soon as it is
// handed over.
TEST_F(OrdreTouches, AKeyLostLongAgoHoldsNoShortcut)
{
    PontLent pont;
    pont.GarderLaProchaine();
    QTest::keyClick(mPremier, Qt::Key_Z);
    ToutRemis(pont);
    QTest::qWait(2100);
    QTest::keyClick(mPremier, Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(mSecond->hasFocus());
    ToutRemis(pont);
}

// A key that a control takes for itself rather than as a shortcut (Ctrl+A selects a field's text), handed over by
// the bridge, is no new press on its way through: the shortcut typed next, right after a letter, still waits for
// that letter.
TEST_F(OrdreTouches, AKeyHandedOverIsNoNewPress)
{
    PontLent pont;
    pont.Retarder(50);
    QTest::keyClicks(mPremier, u"ab"_s);
    QTest::keyClick(mPremier, Qt::Key_A, Qt::ControlModifier);
    ToutRemis(pont);
    QTest::keyClicks(mPremier, u"x"_s);
    QTest::keyClick(mPremier, Qt::Key_B, Qt::AltModifier);
    ToutRemis(pont);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activePopupWidget() == mMenu; }));
    EXPECT_EQ(mPremier->text(), u"x"_s);
}

} // namespace

// Keys typed behind a shortcut that opens a dialog (Tab, Ctrl+O, then a name) reach that dialog's field, in order,
// while it is open: none waits behind the shortcut's call for the dialog to close, to land in the window behind.
TEST_F(OrdreTouches, KeysBehindAShortcutReachTheDialogItOpens)
{
    QString tapeDansLeDialogue;
    bool ferme = false;
    auto *ouvrir = new QAction(&mFenetre);
    ouvrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QObject::connect(ouvrir, &QAction::triggered, &mFenetre, [&] {
        QDialog dialogue(&mFenetre);
        auto *nom = new QLineEdit(&dialogue);
        nom->setFocus();
        QObject::connect(nom, &QLineEdit::textChanged, &dialogue, [&dialogue](const QString &texte) {
            if (texte.size() == 3)
                dialogue.accept();
        });
        QTimer::singleShot(5000, &dialogue, &QDialog::reject);
        dialogue.exec();
        tapeDansLeDialogue = nom->text();
        ferme = true;
    });
    mFenetre.addAction(ouvrir);
    PontLent pont;
    pont.Retarder(20);
    QTest::keyClick(mPremier, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"rel"_s);
    ASSERT_TRUE(QTest::qWaitFor([&ferme] { return ferme; }, 10000));
    ToutRemis(pont);
    QCoreApplication::processEvents();
    EXPECT_EQ(tapeDansLeDialogue, u"rel"_s);
    EXPECT_EQ(mPremier->text(), QString());
    EXPECT_EQ(mSecond->text(), QString());
}
