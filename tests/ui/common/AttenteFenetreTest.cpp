#include "ui/common/attente/AttenteFenetre.h"

#include "ui/common/accessibilite/Accessibilite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

// The application's end (its quit, or SIGTERM, which quits it) ends every event loop, the wait's own included: the
// wait still returns only once its work has ended, since the work uses the caller's frame. The work ends only once
// the quit was asked.
TEST(AttenteFenetre, QuitterPendantLAttenteAttendQueLeTravailSoitFini)
{
    QWidget fenetre;
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    std::atomic<bool> commence {false};
    bool fini = false;
    auto quitte = std::make_shared<std::promise<void>>();
    QTimer::singleShot(0, [quitte] {
        QCoreApplication::quit();
        quitte->set_value();
    });
    AttenteFenetre::AttendreSurFil(&fenetre, [&commence, &fini, fait = quitte->get_future()] {
        commence = true;
        fait.wait();
        fini = true;
    });
    EXPECT_TRUE(commence);
    EXPECT_TRUE(fini);
    // The application's loop, which the quit also marked as ended, runs again for the next tests.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// What the user types into a window while it waits on its worker is held and delivered to it once the window's
// code after the wait has run, in order, to the control that has the focus then (here the field that the end of the
// work emptied and focused); clicks on it meanwhile are dropped; another window takes its keys at once.
TEST(AttenteFenetre, LesTouchesTapeesPendantLAttenteArriventApresEtLesClicsSontEcartes)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    champ->setText(u"606100"_qs);
    auto *suivant = new QLineEdit(&fenetre);
    suivant->move(0, 30);
    int clics = 0;
    auto *bouton = new QPushButton(u"Enregistrer"_qs, &fenetre);
    bouton->move(0, 60);
    QObject::connect(bouton, &QPushButton::clicked, [&clics] { ++clics; });
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    suivant->setFocus();
    // Another window of the program takes its keys meanwhile.
    QLineEdit autre;
    autre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&autre));
    auto tape = std::make_shared<std::promise<void>>();
    QTimer::singleShot(0, [suivant, bouton, &autre, tape] {
        QTest::keyClicks(suivant, u"ab"_qs);
        QTest::mouseClick(bouton, Qt::LeftButton);
        QTest::keyClick(&autre, Qt::Key_Z);
        QTest::keyClick(suivant, Qt::Key_Tab);
        QTest::keyClick(suivant, Qt::Key_C);
        tape->set_value();
    });
    AttenteFenetre::AttendreSurFil(&fenetre, [fait = tape->get_future()] { fait.wait(); });
    EXPECT_EQ(autre.text(), u"z"_qs);
    // The window's code after the wait: nothing has reached it yet.
    EXPECT_EQ(suivant->text(), QString());
    champ->clear();
    champ->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([champ] { return !champ->text().isEmpty(); }));
    QCoreApplication::processEvents();
    // "ab" went to the field focused after the wait; the click was dropped, and the keys typed after it (Tab, "c",
    // aimed where the click led) with it, which is said.
    EXPECT_EQ(champ->text(), u"ab"_qs);
    EXPECT_EQ(suivant->text(), QString());
    EXPECT_EQ(clics, 0);
    EXPECT_EQ(QToolTip::text(),
        u"Les touches tapées après un clic pendant l'attente n'ont pas été prises en compte."_qs);
    // Once delivered, input reaches the window at once again.
    QTest::keyClick(suivant, Qt::Key_Y);
    EXPECT_EQ(suivant->text(), u"y"_qs);
}

// Keys typed while a dialog saves reach, once the save has succeeded and closed the dialog, the window the user is
// returned to, as they would have, typed once the dialog had closed.
TEST(AttenteFenetre, LesTouchesTapeesPendantLEnregistrementDUnDialogueVontALaFenetreRetrouvee)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    champ->setFocus();
    {
        QDialog dialogue(&fenetre);
        auto *raison = new QLineEdit(&dialogue);
        QTimer::singleShot(0, &dialogue, [&dialogue, raison] {
            raison->setFocus();
            AttenteFenetre::Enregistrement enregistrement(&dialogue);
            auto tape = std::make_shared<std::promise<void>>();
            QTimer::singleShot(0, [raison, tape] {
                QTest::keyClicks(raison, u"xy"_qs);
                tape->set_value();
            });
            AttenteFenetre::AttendreSurFil(&dialogue, [fait = tape->get_future()] { fait.wait(); });
            enregistrement.Reussi();
            dialogue.accept();
        });
        QTimer::singleShot(10000, &dialogue, [&dialogue] { dialogue.reject(); });
        EXPECT_EQ(dialogue.exec(), QDialog::Accepted);
        EXPECT_EQ(raison->text(), QString());
    }
    EXPECT_TRUE(QTest::qWaitFor([champ] { return !champ->text().isEmpty(); }));
    EXPECT_EQ(champ->text(), u"xy"_qs);
}

// Inside a save, the keys typed during its waits are delivered once it has succeeded; after a failure they are
// dropped, and the failure's text says so. A key held down when the wait starts (the Return that started the save)
// repeats nothing, during the wait or after it, until it is released.
TEST(AttenteFenetre, LesTouchesTapeesPendantUnEnregistrementSuiventSonIssue)
{
    const QString ecartees
        = u"Les touches tapées pendant l'enregistrement n'ont pas été prises en compte."_qs;
    for (const bool reussi : {false, true}) {
        SCOPED_TRACE(reussi);
        QWidget fenetre;
        auto *champ = new QLineEdit(&fenetre);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        champ->setFocus();
        // Return goes down before the save starts, and stays down.
        QTest::keyPress(champ, Qt::Key_Return);
        QString texteEchec;
        {
            AttenteFenetre::Enregistrement enregistrement(champ);
            EXPECT_EQ(enregistrement.TexteEchec(u"Refusé."_qs), u"Refusé."_qs);
            auto tape = std::make_shared<std::promise<void>>();
            QTimer::singleShot(0, [champ, tape] {
                QTest::simulateEvent(champ, true, Qt::Key_Return, Qt::NoModifier, u"\r"_qs, true);
                QTest::keyClicks(champ, u"urssaf"_qs);
                tape->set_value();
            });
            AttenteFenetre::AttendreSurFil(champ, [fait = tape->get_future()] { fait.wait(); });
            // A second wait of the same save keeps them held.
            AttenteFenetre::AttendreSurFil(champ, [] {});
            QCoreApplication::processEvents();
            EXPECT_EQ(champ->text(), QString());
            if (reussi)
                enregistrement.Reussi();
            else
                // A reason without its full stop gets one before the sentence that follows it.
                texteEchec = enregistrement.TexteEchec(u"Refusé"_qs);
        }
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(champ->text(), reussi ? u"urssaf"_qs : QString());
        if (!reussi) {
            EXPECT_EQ(texteEchec, u"Refusé. "_qs + ecartees);
        }
        // The key still repeats after the save, then is released: nothing of it arrives.
        QTest::simulateEvent(champ, true, Qt::Key_Return, Qt::NoModifier, u"\r"_qs, true);
        QTest::keyRelease(champ, Qt::Key_Return);
        QTest::keyClick(champ, Qt::Key_A);
        EXPECT_EQ(champ->text(), reussi ? u"urssafa"_qs : u"a"_qs);
    }
}

// A key typed during a wait reaches the box the window's code shows after it (a save's outcome), as the desktop
// hands the keys typed ahead to the window that has the focus then: Return answers the box, never the window
// behind it.
TEST(AttenteFenetre, UneToucheTapeePendantLAttenteVaALaBoiteQuiSOuvreApres)
{
    for (const bool dansEnregistrement : {false, true}) {
        SCOPED_TRACE(dansEnregistrement);
        QWidget fenetre;
        auto *champ = new QLineEdit(&fenetre);
        int entreesFenetre = 0;
        QObject::connect(champ, &QLineEdit::returnPressed, [&entreesFenetre] { ++entreesFenetre; });
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        champ->setFocus();
        int reponse = -1;
        {
            std::optional<AttenteFenetre::Enregistrement> enregistrement;
            if (dansEnregistrement)
                enregistrement.emplace(champ);
            auto tape = std::make_shared<std::promise<void>>();
            QTimer::singleShot(0, [champ, tape] {
                QTest::keyClick(champ, Qt::Key_Return);
                tape->set_value();
            });
            AttenteFenetre::AttendreSurFil(champ, [fait = tape->get_future()] { fait.wait(); });
            if (enregistrement)
                enregistrement->Reussi();
            QMessageBox boite(QMessageBox::Information, u"Quillmare"_qs, u"2 règle(s) supprimée(s)."_qs,
                QMessageBox::Ok, &fenetre);
            // A box that takes no key is closed after a while, so that the test fails rather than hangs.
            QTimer::singleShot(10000, &boite, [&boite] { boite.done(QMessageBox::Close); });
            reponse = boite.exec();
        }
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(reponse, QMessageBox::Ok);
        EXPECT_EQ(entreesFenetre, 0);
    }
}

// Return held down on a button that opens a question: the question opens on the press, and the key's repeats, as
// a display sends them (release and press at one time, unmarked), do not answer it; a new press does.
TEST(AttenteFenetre, UneToucheTenueNeRepondPasALaQuestionQuElleAOuverte)
{
    QWidget fenetre;
    auto *bouton = new QPushButton(u"Supprimer TOUTES les règles"_qs, &fenetre);
    bouton->setAutoDefault(true);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    bouton->setFocus();
    static quint64 temps = 2'000'000'000;
    const auto envoyer = [](QWindow *cible, QEvent::Type type) {
        QKeyEvent touche(type, Qt::Key_Return, Qt::NoModifier, u"\r"_qs);
        touche.setTimestamp(temps);
        QCoreApplication::sendEvent(cible, &touche);
    };
    int reponse = -1;
    int repetitions = 0;
    QObject::connect(bouton, &QPushButton::clicked, [&] {
        QMessageBox question(QMessageBox::Question, u"Quillmare"_qs, u"Supprimer les 2 règles ?"_qs,
            QMessageBox::Ok | QMessageBox::Cancel, &fenetre);
        question.setDefaultButton(QMessageBox::Cancel);
        QTimer repete;
        QObject::connect(&repete, &QTimer::timeout, [&] {
            if (!question.windowHandle() || !question.isVisible())
                return;
            temps += 40;
            if (++repetitions <= 5) {
                envoyer(question.windowHandle(), QEvent::KeyRelease);
                envoyer(question.windowHandle(), QEvent::KeyPress);
                return;
            }
            repete.stop();
            temps += 100;
            envoyer(question.windowHandle(), QEvent::KeyRelease);
            QTest::keyClick(&question, Qt::Key_Escape);
        });
        repete.start(20);
        QTimer::singleShot(10000, &question, [&question] { question.done(-2); });
        reponse = question.exec();
    });
    temps += 5000;
    envoyer(fenetre.windowHandle(), QEvent::KeyPress);
    EXPECT_EQ(repetitions, 6);
    // Answered by the Escape typed after the key's release, not by its repeats on the default button.
    EXPECT_EQ(reponse, QMessageBox::Cancel);
    EXPECT_TRUE(fenetre.isVisible());
}

// A close of the window asked during the wait (its close box) waits for the wait's end, then closes it.
TEST(AttenteFenetre, UneFermetureDemandeePendantLAttenteSeFaitApres)
{
    QWidget fenetre;
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    bool visibleALaFin = false;
    auto ferme = std::make_shared<std::promise<void>>();
    QTimer::singleShot(0, [&fenetre, ferme] {
        fenetre.close();
        ferme->set_value();
    });
    AttenteFenetre::AttendreSurFil(&fenetre, [fait = ferme->get_future()] { fait.wait(); });
    visibleALaFin = fenetre.isVisible();
    EXPECT_TRUE(visibleALaFin);
    EXPECT_TRUE(QTest::qWaitFor([&fenetre] { return !fenetre.isVisible(); }));
}

// An act asked for a window during its wait (a dialog's end asked by a timer) runs from the event loop once the
// wait is over, the last one asked; outside a wait nothing is kept. The wait answers what its work answers.
TEST(AttenteFenetre, UnActeDemandePendantLAttenteSeFaitApresEtLeDernierCompte)
{
    QWidget fenetre;
    auto *champ = new QLineEdit(&fenetre);
    fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
    EXPECT_FALSE(AttenteFenetre::ApresAttente(&fenetre, [] {}));
    QList<int> faits;
    QList<bool> gardes;
    auto demande = std::make_shared<std::promise<void>>();
    QTimer::singleShot(0, [&, demande] {
        // Asked through a control of the window: the wait is the window's.
        gardes.append(AttenteFenetre::ApresAttente(champ, [&faits] { faits.append(1); }));
        gardes.append(AttenteFenetre::ApresAttente(&fenetre, [&faits] { faits.append(2); }));
        demande->set_value();
    });
    const int reponse = AttenteFenetre::AttendreSurFil(&fenetre, [fait = demande->get_future()] {
        fait.wait();
        return 42;
    });
    EXPECT_EQ(reponse, 42);
    EXPECT_EQ(gardes, (QList<bool> {true, true}));
    EXPECT_TRUE(faits.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&faits] { return !faits.isEmpty(); }));
    QTest::qWait(20);
    EXPECT_EQ(faits, QList<int> {2});
    EXPECT_FALSE(AttenteFenetre::ApresAttente(&fenetre, [] {}));
}

// A question shown during a window's wait (the update check's answer, an error report) takes its keys: Return
// answers it, over the waiting window as over another one, and the wait ends once its work has.
TEST(AttenteFenetre, UneQuestionOuvertePendantLAttenteRepondAEntree)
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
        AttenteFenetre::AttendreSurFil(&fenetre, [fait = repondu->get_future()] { fait.wait(); });
        EXPECT_EQ(reponse, QMessageBox::Ok);
    }
}

// A close asked during a save's wait is done only once the save has succeeded; after a failure the window stays
// open, what was typed kept. Outside a save, a close asked during a wait is done at its end.
TEST(AttenteFenetre, UneFermetureDemandeePendantUnEnregistrementAttendSonIssue)
{
    for (const bool reussi : {false, true}) {
        SCOPED_TRACE(reussi);
        QWidget fenetre;
        auto *champ = new QLineEdit(&fenetre);
        champ->setText(u"Cabinet Durand"_qs);
        fenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
        {
            AttenteFenetre::Enregistrement enregistrement(champ);
            auto ferme = std::make_shared<std::promise<void>>();
            QTimer::singleShot(0, &fenetre, [&fenetre, ferme] {
                fenetre.close();
                ferme->set_value();
            });
            const bool enregistre
                = AttenteFenetre::AttendreSurFil(champ, [reussi, fait = ferme->get_future()] {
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
TEST(AttenteFenetre, UneAttenteLongueDitCeQuElleAttend)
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
        std::optional<AttenteFenetre::Enregistrement> enregistrement;
        if (sauvegarde)
            enregistrement.emplace(&fenetre);
        AttenteFenetre::AttendreSurFil(&fenetre, [fait = dit->get_future()] { fait.wait(); });
        enregistrement.reset();
        EXPECT_FALSE(guet.isActive());
        EXPECT_EQ(QApplication::focusWidget(), champ);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The tip fades out on its own timer.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
}
