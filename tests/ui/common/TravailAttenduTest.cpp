#include "ui/common/attente/TravailAttendu.h"

#include "storage/Connexion.h"
#include "support/BaseTemporaire.h"
#include "support/BaseTenueAilleurs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

// The work runs on a thread of its own; what it hands to the window's thread runs there, from the wait's loop, and
// an error on either side reaches the side that waits: the act's in the work, the work's in the waiting caller.
TEST(TravailAttendu, LesActesPassentAuFilDeLaFenetreEtLesErreursRemontent)
{
    const std::thread::id fenetre = std::this_thread::get_id();
    std::thread::id travail;
    std::thread::id acte;
    bool enCours = false;
    bool dansTravail = false;
    std::string erreurDeLActe;
    EXPECT_FALSE(TravailAttendu::DansTravail());
    EXPECT_THROW(TravailAttendu::Executer([&] {
        travail = std::this_thread::get_id();
        dansTravail = TravailAttendu::DansTravail();
        EXPECT_TRUE(TravailAttendu::SurFenetre([&] {
            acte = std::this_thread::get_id();
            enCours = TravailAttendu::EnCours();
        }));
        try {
            TravailAttendu::SurFenetre([] { throw std::runtime_error("acte"); });
        } catch (const std::runtime_error &erreur) {
            erreurDeLActe = erreur.what();
        }
        throw std::logic_error("travail");
    }),
        std::logic_error);
    EXPECT_NE(travail, fenetre);
    EXPECT_EQ(acte, fenetre);
    EXPECT_TRUE(dansTravail);
    EXPECT_TRUE(enCours);
    EXPECT_EQ(erreurDeLActe, "acte");
    EXPECT_FALSE(TravailAttendu::EnCours());
    // From within a work, a wait runs its work at once, on the same thread.
    std::thread::id interieur;
    EXPECT_TRUE(TravailAttendu::Executer([&] {
        travail = std::this_thread::get_id();
        EXPECT_TRUE(TravailAttendu::Executer([&] { interieur = std::this_thread::get_id(); }));
    }));
    EXPECT_EQ(interieur, travail);
}

// Once the application is asked to end (every event loop ends at once), the wait waits for its work without a loop:
// what the work hands over still runs, but for what would show something to the user, which is not run, and the
// wait says it was ended by the application, raising the work's error all the same.
TEST(TravailAttendu, ALaFinDeLApplicationLeTravailVaASaFinSansRienMontrer)
{
    for (const bool leve : {false, true}) {
        SCOPED_TRACE(leve);
        bool sansMontrer = false;
        bool montre = false;
        bool menees[2] = {false, true};
        const auto travail = [&] {
            TravailAttendu::SurFenetre([] { QCoreApplication::exit(0); });
            menees[0] = TravailAttendu::SurFenetre([&sansMontrer] { sansMontrer = true; });
            menees[1] = TravailAttendu::SurFenetre([&montre] { montre = true; }, true);
            if (leve)
                throw std::runtime_error("travail");
        };
        if (leve)
            EXPECT_THROW(TravailAttendu::Executer(travail), std::runtime_error);
        else
            EXPECT_FALSE(TravailAttendu::Executer(travail));
        EXPECT_TRUE(sansMontrer);
        EXPECT_TRUE(menees[0]);
        EXPECT_FALSE(montre);
        EXPECT_FALSE(menees[1]);
        // The application's loop, which the end also marked as ended, runs again for the next tests.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

// The application asked to end while the work waits for a lock that another workstation holds: its statements stop
// waiting at once and fail (nothing of them is kept), so that the end never waits on another workstation. Each of
// the two reads would otherwise wait out the busy timeout (5 s) in turn.
TEST(TravailAttendu, ALaFinDeLApplicationUnVerrouTenuAilleursNEstPlusAttendu)
{
    TestSupport::BaseTemporaire base;
    TestSupport::BaseTenueAilleurs ailleurs(base.Chemin());
    ailleurs.Tenir();
    int echecs = 0;
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_FALSE(TravailAttendu::Executer([&] {
        TravailAttendu::SurFenetre([] { QCoreApplication::exit(0); });
        for (int i = 0; i < 2; ++i) {
            try {
                base.Base()->Executer("SELECT COUNT(*) FROM dossier");
            } catch (const std::exception &) {
                ++echecs;
            }
        }
    }));
    EXPECT_EQ(echecs, 2);
    EXPECT_LT(chrono.elapsed(), 5000);
    // The application's loop, which the end also marked as ended, runs again for the next tests.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
