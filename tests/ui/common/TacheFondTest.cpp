#include "ui/common/TacheFond.h"

#include "ui/common/Accessibilite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int PrioriteDuFil()
{
    errno = 0;
    const int priorite = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_EQ(errno, 0);
    return priorite;
}

} // namespace

// When every processor is busy, the window's thread must be served before its own long work: the work runs below
// the window's priority, and the window's thread keeps its own.
TEST(TacheFond, LeTravailPasseApresLeFilDeLaFenetre)
{
    QObject fenetre;
    TacheFond tache(&fenetre);
    const int prioriteFenetre = PrioriteDuFil();
    int prioriteTravail = prioriteFenetre;
    bool fini = false;
    ASSERT_TRUE(
        tache.Lancer([&] { prioriteTravail = PrioriteDuFil(); }, [&](std::exception_ptr) { fini = true; }));
    tache.Terminer();
    EXPECT_TRUE(fini);
    if (prioriteFenetre >= 19)
        GTEST_SKIP() << "the tests already run at the lowest priority";
    EXPECT_GT(prioriteTravail, prioriteFenetre);
    EXPECT_EQ(PrioriteDuFil(), prioriteFenetre);
}

// A share of nothing whose deleter does some work (removing a file) is handed over like an object: that work runs
// on the freeing thread, never on the caller's.
TEST(TacheFond, UnPartageSansObjetVaAussiSurLeFilDeLiberation)
{
    auto fil = std::make_shared<std::promise<std::thread::id>>();
    std::future<std::thread::id> ou = fil->get_future();
    TacheFond::Liberer(
        std::shared_ptr<void>(nullptr, [fil](void *) { fil->set_value(std::this_thread::get_id()); }));
    ASSERT_EQ(ou.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(ou.get(), std::this_thread::get_id());
}

// The application's end (its quit, or SIGTERM, which quits it) ends every event loop, the wait's own included: the
// wait still returns only once its work has ended, since the work uses the caller's frame.
TEST(TacheFond, QuitterPendantLAttenteAttendQueLeTravailSoitFini)
{
    QWidget fenetre;
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    std::atomic<bool> commence {false};
    bool fini = false;
    QTimer::singleShot(50, [] { QCoreApplication::quit(); });
    TacheFond::AttendreSurFil(&fenetre, [&commence, &fini] {
        commence = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        fini = true;
    });
    EXPECT_TRUE(commence);
    EXPECT_TRUE(fini);
    // The application's loop, which the quit also marked as ended, runs again for the next tests.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// What the user types or clicks while a window waits on its worker (a save) is dropped: it is never delivered to
// the window afterwards, where it would land in a field or answer a question shown by the work's end.
TEST(TacheFond, LaSaisieFaitePendantLAttenteEstEcartee)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    champ->setText(u"606100"_qs);
    int clics = 0;
    auto *bouton = new QPushButton(u"Enregistrer"_qs, &fenetre);
    bouton->move(0, 40);
    QObject::connect(bouton, &QPushButton::clicked, [&clics] { ++clics; });
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    champ->setFocus();
    // Another window of the program takes its keys meanwhile.
    QLineEdit autre;
    autre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&autre));
    auto ecarte = std::make_shared<std::promise<void>>();
    QTimer::singleShot(0, [champ, bouton, &autre, ecarte] {
        QTest::keyClick(champ, Qt::Key_X);
        QTest::mouseClick(bouton, Qt::LeftButton);
        QTest::keyClick(&autre, Qt::Key_Z);
        ecarte->set_value();
    });
    TacheFond::AttendreSurFil(&fenetre, [fait = ecarte->get_future()] { fait.wait(); });
    EXPECT_EQ(champ->text(), u"606100"_qs);
    EXPECT_EQ(clics, 0);
    EXPECT_EQ(autre.text(), u"z"_qs);
    // Once the wait is over, input reaches the window again.
    QTest::keyClick(champ, Qt::Key_Y);
    EXPECT_EQ(champ->text(), u"606100y"_qs);
}

// A close of the window asked during the wait (its close box) waits for the wait's end, then closes it.
TEST(TacheFond, UneFermetureDemandeePendantLAttenteSeFaitApres)
{
    QWidget fenetre;
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    bool visibleALaFin = false;
    QTimer::singleShot(50, [&fenetre] { fenetre.close(); });
    TacheFond::AttendreSurFil(&fenetre, [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    visibleALaFin = fenetre.isVisible();
    EXPECT_TRUE(visibleALaFin);
    EXPECT_TRUE(QTest::qWaitFor([&fenetre] { return !fenetre.isVisible(); }));
}

// An act asked for a window during its wait (a dialog's end asked by a timer) runs from the event loop once the
// wait is over, the last one asked; outside a wait nothing is kept. The wait answers what its work answers.
TEST(TacheFond, UnActeDemandePendantLAttenteSeFaitApresEtLeDernierCompte)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    EXPECT_FALSE(TacheFond::ApresAttente(&fenetre, [] {}));
    QList<int> faits;
    QList<bool> gardes;
    QTimer::singleShot(50, [&] {
        // Asked through a control of the window: the wait is the window's.
        gardes.append(TacheFond::ApresAttente(champ, [&faits] { faits.append(1); }));
        gardes.append(TacheFond::ApresAttente(&fenetre, [&faits] { faits.append(2); }));
    });
    const int reponse = TacheFond::AttendreSurFil(&fenetre, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 42;
    });
    EXPECT_EQ(reponse, 42);
    EXPECT_EQ(gardes, (QList<bool> {true, true}));
    EXPECT_TRUE(faits.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&faits] { return !faits.isEmpty(); }));
    QTest::qWait(20);
    EXPECT_EQ(faits, QList<int> {2});
    EXPECT_FALSE(TacheFond::ApresAttente(&fenetre, [] {}));
}

// A question shown during a window's wait (the update check's answer, an error report) takes its keys: Return
// answers it, over the waiting window as over another one, and the wait ends once its work has.
TEST(TacheFond, UneQuestionOuvertePendantLAttenteRepondAEntree)
{
    QWidget fenetre;
    QWidget autreFenetre;
    for (QWidget *w : {&fenetre, &autreFenetre}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    for (QWidget *parent : {&fenetre, &autreFenetre}) {
        auto repondu = std::make_shared<std::promise<void>>();
        int reponse = -1;
        QTimer::singleShot(0, parent, [parent, repondu, &reponse] {
            QMessageBox question(QMessageBox::Question, u"Quillmare"_qs,
                u"Une nouvelle version est disponible."_qs, QMessageBox::Ok | QMessageBox::Cancel, parent);
            question.setDefaultButton(QMessageBox::Ok);
            QTimer::singleShot(0, &question, [&question] { QTest::keyClick(&question, Qt::Key_Return); });
            // A question that takes no key is closed after a while, so that the test fails rather than hangs.
            QTimer::singleShot(10000, &question, [&question] { question.done(QMessageBox::Close); });
            reponse = question.exec();
            repondu->set_value();
        });
        TacheFond::AttendreSurFil(&fenetre, [fait = repondu->get_future()] { fait.wait(); });
        EXPECT_EQ(reponse, QMessageBox::Ok);
    }
}

// A close asked during a save's wait is done only once the save has succeeded; after a failure the window stays
// open, what was typed kept. Outside a save, a close asked during a wait is done at its end.
TEST(TacheFond, UneFermetureDemandeePendantUnEnregistrementAttendSonIssue)
{
    for (const bool reussi : {false, true}) {
        SCOPED_TRACE(reussi);
        QWidget fenetre;
        auto *champ = new QLineEdit(&fenetre);
        champ->setText(u"Cabinet Durand"_qs);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        {
            TacheFond::Enregistrement enregistrement(champ);
            auto ferme = std::make_shared<std::promise<void>>();
            QTimer::singleShot(0, &fenetre, [&fenetre, ferme] {
                fenetre.close();
                ferme->set_value();
            });
            const bool enregistre = TacheFond::AttendreSurFil(champ, [reussi, fait = ferme->get_future()] {
                fait.wait();
                return reussi;
            });
            EXPECT_TRUE(enregistrement.FermetureDemandee());
            if (enregistre)
                enregistrement.Reussi();
        }
        // Whatever the event loop does next, the window's fate is settled by the save's outcome.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(fenetre.isVisible(), !reussi);
        EXPECT_EQ(champ->text(), u"Cabinet Durand"_qs);
    }
}

// A wait of over half a second says what it waits for where the user's focus is, on screen and to a screen reader;
// a save's wait says it saves. What was said goes with the wait.
TEST(TacheFond, UneAttenteLongueDitCeQuElleAttend)
{
    for (const bool sauvegarde : {false, true}) {
        SCOPED_TRACE(sauvegarde);
        QWidget fenetre;
        auto *champ = new QLineEdit(&fenetre);
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
        champ->setFocus();
        const QString attendu = sauvegarde ? u"Enregistrement en cours…"_qs : u"Lecture en cours…"_qs;
        // The work ends once the wait has said its text: driven by what is said, not by a time.
        auto dit = std::make_shared<std::promise<void>>();
        QTimer guet;
        QObject::connect(&guet, &QTimer::timeout, [&guet, &attendu, dit] {
            if (QToolTip::text() == attendu && Accessibilite::AnnonceEnCours() == attendu) {
                guet.stop();
                dit->set_value();
            }
        });
        guet.start(20);
        std::optional<TacheFond::Enregistrement> enregistrement;
        if (sauvegarde)
            enregistrement.emplace(&fenetre);
        TacheFond::AttendreSurFil(&fenetre, [fait = dit->get_future()] { fait.wait(); });
        enregistrement.reset();
        EXPECT_FALSE(guet.isActive());
        EXPECT_EQ(QApplication::focusWidget(), champ);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The tip fades out on its own timer.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
}
