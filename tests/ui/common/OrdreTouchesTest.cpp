#include "ui/common/accessibilite/OrdreTouches.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQueue>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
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
        QMetaObject::invokeMethod(
            this, [this] { Repondre(); }, Qt::QueuedConnection);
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
};

// A window with a menu bar ("&Bases"), two fields and a shortcut (Ctrl+L) that moves the focus to the second one.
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

} // namespace
