// A window's read of the database: never shown before it is read, never shown as empty when it failed, and read
// again by itself until it succeeds.
#include "ui/common/attente/LectureSansAttente.h"

#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Transaction.h"
#include "support/BaseTemporaire.h"
#include "ui/common/accessibilite/Accessibilite.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Suivi
{
    QList<LectureSansAttente::Etat> Etats;
    QString DerniereErreur;
};

class LectureSansAttenteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFenetre.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mFenetre));
        mLecture.DefinirSuivi([this](LectureSansAttente::Etat etat, const QString &erreur) {
            mSuivi.Etats.append(etat);
            if (!erreur.isEmpty())
                mSuivi.DerniereErreur = erreur;
        });
    }

    void Ajouter(const QString &nom)
    {
        Dossier dossier;
        dossier.RaisonSociale = nom;
        dossier.CompteAttente = u"471000"_s;
        ASSERT_TRUE(DossierRepository(mBase.Base()).Enregistrer(&dossier));
    }

    // Reads the client files' names; the answers shown are appended to mMontrees, whether each came late to
    // mTardives.
    bool LireNoms()
    {
        return mLecture.Lire<QStringList>(
            [base = mBase.Base()] {
                QStringList noms;
                for (const Dossier &dossier : DossierRepository(base).ListerTous())
                    noms.append(dossier.RaisonSociale);
                return noms;
            },
            [this](const QStringList &noms, bool tardive) {
                mMontrees.append(noms);
                mTardives.append(tardive);
            });
    }

    TestSupport::BaseTemporaire mBase;
    QWidget mFenetre;
    LectureSansAttente mLecture {&mFenetre};
    Suivi mSuivi;
    QList<QStringList> mMontrees;
    QList<bool> mTardives;
};

} // namespace

// This program's own worker (a run's save, the start-up's purge) holds the shared connection through its whole
// transaction: the window's read neither waits for it on the window's thread nor shows anything before the
// worker's commit, and then shows what it committed.
TEST_F(LectureSansAttenteTest, LeTravailleurDuProgrammeTientLaConnexionLaFenetreNAttendPas)
{
    Ajouter(u"SARL Dupont"_s);
    std::promise<void> tenue;
    std::promise<void> relacher;
    std::shared_future<void> relache = relacher.get_future().share();
    std::thread travailleur([base = mBase.Base(), &tenue, relache] {
        Transaction transaction(*base);
        base->Executer(
            "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('SARL Martin', '471000')");
        tenue.set_value();
        // Let go from the window's loop; should the window's thread wait on the connection instead, the test
        // ends all the same.
        relache.wait_for(std::chrono::seconds(3));
        transaction.Valider();
    });
    tenue.get_future().wait();

    EXPECT_FALSE(LireNoms());
    EXPECT_TRUE(mMontrees.isEmpty());
    EXPECT_TRUE(mLecture.EnCours());
    // Without the worker in the way, an answer is shown in time, before Lire returns.
    {
        LectureSansAttente autre(&mFenetre);
        QList<bool> tardives;
        EXPECT_TRUE(
            autre.Lire<int>([] { return 1; }, [&tardives](int, bool tardive) { tardives.append(tardive); }));
        EXPECT_EQ(tardives, QList({false}));
    }
    QTimer::singleShot(700, [&relacher] { relacher.set_value(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mMontrees.isEmpty(); }, 10000));
    travailleur.join();
    ASSERT_EQ(mMontrees.size(), 1);
    EXPECT_EQ(mMontrees.first(), QStringList({u"SARL Dupont"_s, u"SARL Martin"_s}));
    EXPECT_EQ(mTardives, QList({true}));
    // Past half a second the window was told that the read waits, then that it is answered.
    EXPECT_EQ(mSuivi.Etats, QList({LectureSansAttente::Etat::EnCours, LectureSansAttente::Etat::Lue}));
    EXPECT_FALSE(mLecture.EnCours());
}

// A read that fails is never shown as an empty answer: the window keeps what it showed, hears why, and the read is
// made again by itself until it succeeds, the answer then shown once.
TEST_F(LectureSansAttenteTest, UneLectureEchoueeNEstPasMontreeEtEstRefaiteJusquAReussir)
{
    Ajouter(u"SARL Dupont"_s);
    const QString chemin = mBase.Chemin();
    mBase.Base()->Fermer();

    EXPECT_FALSE(LireNoms());
    EXPECT_TRUE(mMontrees.isEmpty());
    EXPECT_TRUE(mLecture.EnCours());
    EXPECT_FALSE(mLecture.Erreur().isEmpty());
    EXPECT_EQ(mSuivi.Etats, QList({LectureSansAttente::Etat::Echec}));
    EXPECT_TRUE(mSuivi.DerniereErreur.contains(u"la base de données est fermée"_s))
        << mSuivi.DerniereErreur.toStdString();

    // Still failing at the next try: still nothing shown.
    QTest::qWait(LectureSansAttente::kDelaiRelecture + 500);
    EXPECT_TRUE(mMontrees.isEmpty());
    mBase.Base()->Rouvrir(chemin);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !mMontrees.isEmpty(); }, 3 * LectureSansAttente::kDelaiRelecture));
    ASSERT_EQ(mMontrees.size(), 1);
    EXPECT_EQ(mMontrees.first(), QStringList({u"SARL Dupont"_s}));
    // The repeat answered in place, from the window's loop, long after the window went on: the answer says it is
    // late, so that the window moves neither the focus nor the choices the user made meanwhile.
    EXPECT_EQ(mTardives, QList({true}));
    EXPECT_EQ(mSuivi.Etats.last(), LectureSansAttente::Etat::Lue);
    EXPECT_FALSE(mLecture.EnCours());
    EXPECT_TRUE(mLecture.Erreur().isEmpty());

    // Once answered, nothing more comes.
    QTest::qWait(LectureSansAttente::kDelaiRelecture + 200);
    EXPECT_EQ(mMontrees.size(), 1);
}

// A read given its own end for a failure (the run's read of the settings) hears it there, once, and is not made
// again.
TEST_F(LectureSansAttenteTest, UneLectureAvecSaFinDEchecNEstPasRefaite)
{
    mBase.Base()->Fermer();
    QStringList echecs;
    EXPECT_FALSE(mLecture.Lire<QStringList>(
        [base = mBase.Base()] {
            return QStringList {DossierRepository(base).ListerTous().isEmpty() ? u"vide"_s : u"non"_s};
        },
        [this](const QStringList &noms) { mMontrees.append(noms); }, LectureSansAttente::Place::Ici,
        [&echecs](const QString &erreur) { echecs.append(erreur); }));
    QTest::qWait(LectureSansAttente::kDelaiRelecture + 500);
    EXPECT_EQ(echecs.size(), 1);
    EXPECT_TRUE(mMontrees.isEmpty());
    EXPECT_FALSE(mLecture.EnCours());
}

// A read that waits on its worker over half a second says so where the user's focus is, on screen and to a screen
// reader, and what it said goes with its answer. The worker's commit comes once the read has said it: driven by
// what is said, not by a time.
TEST_F(LectureSansAttenteTest, UneLectureQuiAttendLeDitOuEstLeFocus)
{
    Ajouter(u"SARL Dupont"_s);
    auto *champ = new QLineEdit(&mFenetre);
    champ->show();
    QApplication::setActiveWindow(&mFenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mFenetre));
    champ->setFocus();
    mLecture.DefinirTexteAttente(u"Lecture des dossiers…"_s);
    std::promise<void> tenue;
    auto relacher = std::make_shared<std::promise<void>>();
    std::thread travailleur([base = mBase.Base(), &tenue, relache = relacher->get_future()] {
        Transaction transaction(*base);
        base->Executer(
            "INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('SARL Martin', '471000')");
        tenue.set_value();
        relache.wait_for(std::chrono::seconds(30));
        transaction.Valider();
    });
    tenue.get_future().wait();
    QTimer guet;
    bool dit = false;
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if (QToolTip::text() == u"Lecture des dossiers…"_s
            && Accessibilite::AnnonceEnCours() == u"Lecture des dossiers…"_s) {
            dit = true;
            guet.stop();
            relacher->set_value();
        }
    });
    guet.start(20);

    EXPECT_FALSE(LireNoms());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mMontrees.isEmpty(); }, 60000));
    if (guet.isActive()) {
        guet.stop();
        relacher->set_value();
    }
    travailleur.join();
    EXPECT_TRUE(dit);
    EXPECT_EQ(QApplication::focusWidget(), champ);
    EXPECT_EQ(mMontrees.value(0), QStringList({u"SARL Dupont"_s, u"SARL Martin"_s}));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

// Where a read is made is the read's: at once on the window's thread or on a thread while the window waits, the
// answer shown before Lire returns; on a worker of its own, late, even with nothing in the way.
TEST_F(LectureSansAttenteTest, UneLectureSeFaitLaOuElleLeDit)
{
    Ajouter(u"SARL Dupont"_s);
    using Place = LectureSansAttente::Place;
    const struct
    {
        Place Ou;
        bool EnPlace;
    } cas[] = {{Place::Ici, true}, {Place::SurFil, true}, {Place::Travailleur, false}};
    for (const auto &c : cas) {
        SCOPED_TRACE(static_cast<int>(c.Ou));
        const Qt::HANDLE filFenetre = QThread::currentThreadId();
        Qt::HANDLE filLecture = nullptr;
        QList<bool> tardives;
        const bool montre = mLecture.Lire<int>(
            [base = mBase.Base(), &filLecture] {
                filLecture = QThread::currentThreadId();
                return static_cast<int>(DossierRepository(base).ListerTous().size());
            },
            [&tardives](int nombre, bool tardive) {
                EXPECT_EQ(nombre, 1);
                tardives.append(tardive);
            },
            c.Ou);
        EXPECT_EQ(montre, c.EnPlace);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tardives.isEmpty(); }, 10000));
        EXPECT_EQ(tardives, QList({!c.EnPlace}));
        EXPECT_EQ(filLecture == filFenetre, c.Ou == Place::Ici);
    }
}
