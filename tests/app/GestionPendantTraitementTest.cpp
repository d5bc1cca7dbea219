// A management window saving a client file while a processing run is saving its batch: the save waits for the
// run's transaction on the shared connection and is never part of it, whether the run then commits or fails.

#include "processing/ConversionService.h"
#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "records/Parametre.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/Logger.h"
#include "support/BaseTemporaire.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The hook that holds a run at its save step: a trigger on the batch table calls tenir_enregistrement(), which
// blocks the worker (inside the run's transaction, connection held) until the test releases it, then lets the
// insert go on or makes it fail.
struct Verrou
{
    std::mutex m;
    std::condition_variable cv;
    bool tenu = false;   // the worker is inside the function
    bool libere = false; // the test let it go on
    bool faireEchouer = false;
    std::atomic<bool> liberationFaite = false; // set just before the release, read by the saving thread
};

Verrou *gVerrou = nullptr;

void TenirEnregistrement(sqlite3_context *contexte, int, sqlite3_value **)
{
    Verrou *v = gVerrou;
    if (!v) {
        sqlite3_result_null(contexte);
        return;
    }
    std::unique_lock verrou(v->m);
    v->tenu = true;
    v->cv.notify_all();
    v->cv.wait(verrou, [v] { return v->libere; });
    if (v->faireEchouer)
        sqlite3_result_error(contexte, "enregistrement interrompu", -1);
    else
        sqlite3_result_null(contexte);
}

int EnregistrerFonction(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function(
        db, "tenir_enregistrement", 0, SQLITE_UTF8, nullptr, &TenirEnregistrement, nullptr, nullptr);
}

// While installed, every connection opened knows the function (the program's connection gives no access to
// its handle, so the function is given to it as it opens).
void (*PointEntree())()
{
    return reinterpret_cast<void (*)()>(reinterpret_cast<void *>(&EnregistrerFonction));
}

class GestionPendantTraitement : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_auto_extension(PointEntree()), SQLITE_OK);
        gVerrou = &mVerrou;
        mBase = std::make_unique<TestSupport::BaseTemporaire>();
        ASSERT_TRUE(mBase->Base());

        mDossier.RaisonSociale = u"SARL Martin"_s;
        mDossier.CompteAttente = u"471000"_s;
        DossierRepository dossiers(mBase->Base());
        ASSERT_TRUE(dossiers.Enregistrer(&mDossier)) << dossiers.DerniereErreur().toStdString();
        mJournal.DossierId = mDossier.Id;
        mJournal.NomJournal = u"Banque"_s;
        mJournal.CodeJournal = u"BQ"_s;
        mJournal.CompteBanque = u"512000"_s;
        JournalBanqueRepository journaux(mBase->Base());
        ASSERT_TRUE(journaux.Enregistrer(&mJournal)) << journaux.DerniereErreur().toStdString();
        mParametres.RaisonSociale = u"Cabinet"_s;

        mBase->Base()->Executer("CREATE TEMP TRIGGER tenir AFTER INSERT ON main.lot_traitement "
                                "BEGIN SELECT tenir_enregistrement(); END");
    }

    void TearDown() override
    {
        Liberer();
        if (mWorker.joinable())
            mWorker.join();
        if (mLiberateur.joinable())
            mLiberateur.join();
        mBase.reset();
        sqlite3_cancel_auto_extension(PointEntree());
        gVerrou = nullptr;
    }

    void Liberer()
    {
        std::lock_guard verrou(mVerrou.m);
        mVerrou.liberationFaite = true;
        mVerrou.libere = true;
        mVerrou.cv.notify_all();
    }

    bool AttendreTenu()
    {
        std::unique_lock verrou(mVerrou.m);
        return mVerrou.cv.wait_for(verrou, 30s, [this] { return mVerrou.tenu; });
    }

    std::unique_ptr<TestSupport::BaseTemporaire> mBase;
    Verrou mVerrou;
    Dossier mDossier;
    JournalBanque mJournal;
    Parametre mParametres;
    std::thread mWorker;
    std::thread mLiberateur;
};

TEST_P(GestionPendantTraitement, ClientFileSaveWaitsForTheRunAndStaysOutOfItsTransaction)
{
    const bool runEchoue = GetParam();
    mVerrou.faireEchouer = runEchoue;
    const QString releve = TestSupport::CheminFixture(u"pipeline_releve.qif"_s);
    ASSERT_TRUE(QFile::exists(releve)) << releve.toStdString();

    auto service = std::make_shared<ConversionService>(
        mBase->Base(), std::make_shared<Logger>(mBase->Dossier().Chemin(), u"trace"_s));
    std::atomic<bool> resultatRun = false;
    mWorker = std::thread(
        [&] { resultatRun = service->Executer(releve, &mDossier, &mJournal, &mParametres, true, false); });
    ASSERT_TRUE(AttendreTenu()) << "the run never reached its save step: "
                                << service->EtapeCourante().toStdString();
    EXPECT_EQ(service->EtapeCourante(), u"Enregistrement"_s);

    // The run is now inside its transaction, holding the connection. The save below, on this (the window's)
    // thread, must not return before the run is let go; the release comes a moment after the save started.
    std::atomic<bool> sauvegardeCommencee = false;
    mLiberateur = std::thread([&] {
        while (!sauvegardeCommencee)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(300ms);
        Liberer();
    });

    Dossier nouveau;
    nouveau.RaisonSociale = u"EURL Dupont"_s;
    nouveau.CompteAttente = u"471000"_s;
    DossierRepository dossiers(mBase->Base());
    sauvegardeCommencee = true;
    const bool sauve = dossiers.Enregistrer(&nouveau);
    EXPECT_TRUE(mVerrou.liberationFaite.load())
        << "the client file was saved while the run held its transaction";
    EXPECT_TRUE(sauve) << dossiers.DerniereErreur().toStdString();

    mWorker.join();
    mLiberateur.join();
    EXPECT_EQ(resultatRun.load(), !runEchoue) << service->DerniereErreur().toStdString();

    // Read back through a connection of its own: what is stored, not what the shared connection holds.
    auto lecture = Connexion::Ouvrir(mBase->Chemin());
    auto compter = [&](const char *sql) {
        auto q = lecture->Selectionner(sql);
        return q.Suivante() ? q.Entier("n") : -1;
    };
    EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM dossier WHERE raison_sociale = 'EURL Dupont'"), 1);
    EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM dossier"), 2);
    EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM lot_traitement"), runEchoue ? 0 : 1);
    if (runEchoue)
        EXPECT_EQ(compter("SELECT COUNT(*) AS n FROM ecriture_lot"), 0);
    else
        EXPECT_GT(compter("SELECT COUNT(*) AS n FROM ecriture_lot"), 0);
}

INSTANTIATE_TEST_SUITE_P(Run, GestionPendantTraitement, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &cas) { return std::string(cas.param ? "Fails" : "Commits"); });

} // namespace
