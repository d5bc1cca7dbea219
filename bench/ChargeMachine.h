#pragma once
// Load put beside a benchmark, so that its figures say what a busy workstation sees: twice as many busy loops as
// processors, and two processes that write and flush 256 MB over and over. They are processes (not threads of the
// benchmark) in a session of their own, so the scheduler treats them as it treats another program's work on a
// loaded machine.
//
//     ChargeMachine charge(ChargeMachine::DepuisEnvironnement()); // QUILLMARE_BANC_CHARGE=1 turns it on
//                                                                  // (=processeurs: the busy loops alone)
//     ... measures ...
//     // the children are stopped when `charge` goes
//
// The load average is printed when the load starts and when it stops, so each figure can be stated with it. The
// one-minute average follows a new load slowly: QUILLMARE_BANC_CHARGE_CHAUFFE=<seconds> waits that long once the
// load has started, before the measures, so that a short benchmark's figures stand beside the average of its load.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ChargeMachine
{
public:
    // True when the environment asks for the load (QUILLMARE_BANC_CHARGE set and not "0").
    static bool DepuisEnvironnement()
    {
        const char *valeur = std::getenv("QUILLMARE_BANC_CHARGE");
        return valeur != nullptr && *valeur != '\0' && std::strcmp(valeur, "0") != 0;
    }

    // False when QUILLMARE_BANC_CHARGE=processeurs asks for the busy loops alone, to tell the processors' share of
    // a figure from the disk's.
    static bool EcrivainsDemandes()
    {
        const char *valeur = std::getenv("QUILLMARE_BANC_CHARGE");
        return valeur == nullptr || std::strcmp(valeur, "processeurs") != 0;
    }

    // The one-minute load average, or -1 when /proc cannot be read.
    static double ChargeMoyenne()
    {
        double charge = -1;
        if (FILE *f = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(f, "%lf", &charge) != 1)
                charge = -1;
            std::fclose(f);
        }
        return charge;
    }

    explicit ChargeMachine(bool active, std::string dossierEcriture = {})
    {
        if (!active)
            return;
        if (dossierEcriture.empty()) {
            const char *tmp = std::getenv("TMPDIR");
            dossierEcriture = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        }
        const unsigned processeurs = std::max(1u, std::thread::hardware_concurrency());
        const int ecrivains = EcrivainsDemandes() ? 2 : 0;
        for (int i = 0; i < ecrivains; ++i)
            mFichiers.push_back(dossierEcriture + "/quillmare-banc-charge-" + std::to_string(getpid()) + "-"
                + std::to_string(i));
        // One process leads the load in a session of its own, as another program's work (a build, say) runs on a
        // workstation: the scheduler shares the processors between that session and the benchmark's, instead of
        // counting each loop as one more thread of the benchmark's own session. The leader says once it has made
        // its session and started every child, so that the load is whole when the measures begin.
        int tube[2];
        if (pipe(tube) != 0)
            return;
        const pid_t meneur = fork();
        if (meneur == 0) {
            close(tube[0]);
            setsid();
            for (unsigned i = 0; i < 2 * processeurs; ++i)
                Lancer([] {
                    volatile unsigned long long n = 0;
                    for (;;)
                        n = n + 1;
                });
            for (const std::string &chemin : mFichiers)
                Lancer([chemin] { EcrireEnBoucle(chemin); });
            const char pret = 1;
            (void)!write(tube[1], &pret, 1);
            close(tube[1]);
            for (;;)
                pause();
        }
        close(tube[1]);
        if (meneur > 0) {
            mMeneur = meneur;
            char pret = 0;
            (void)!read(tube[0], &pret, 1);
        }
        close(tube[0]);
        if (const char *chauffe = std::getenv("QUILLMARE_BANC_CHARGE_CHAUFFE"); chauffe != nullptr)
            std::this_thread::sleep_for(std::chrono::seconds(std::max(0, std::atoi(chauffe))));
        std::fprintf(stderr,
            "charge: %u boucles actives, %d écrivains de 256 Mo, dans une session à part ; charge moyenne "
            "%.2f\n",
            2 * processeurs, ecrivains, ChargeMoyenne());
    }

    ChargeMachine(const ChargeMachine &) = delete;
    ChargeMachine &operator=(const ChargeMachine &) = delete;

    ~ChargeMachine()
    {
        if (mMeneur <= 0)
            return;
        std::fprintf(stderr, "charge: arrêt ; charge moyenne %.2f\n", ChargeMoyenne());
        // The whole session's group: the leader and every child it started.
        kill(-mMeneur, SIGKILL);
        waitpid(mMeneur, nullptr, 0);
        for (const std::string &chemin : mFichiers)
            unlink(chemin.c_str());
    }

private:
    // In the leader: starts a child that runs `corps` until it is killed.
    template <typename Corps> static void Lancer(Corps corps)
    {
        if (fork() == 0) {
            // The child only spins or writes: no Qt, no allocation shared with the parent's threads.
            corps();
            _exit(0);
        }
    }

    // Writes 256 MB in 1 MB blocks, flushes them to the disk, and starts again from the file's beginning.
    static void EcrireEnBoucle(const std::string &chemin)
    {
        static char bloc[1 << 20];
        std::memset(bloc, 'q', sizeof bloc);
        const int fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            _exit(1);
        for (;;) {
            for (int i = 0; i < 256; ++i)
                if (pwrite(fd, bloc, sizeof bloc, static_cast<off_t>(i) * static_cast<off_t>(sizeof bloc))
                    < 0)
                    _exit(1);
            fsync(fd);
        }
    }

    pid_t mMeneur = -1;
    std::vector<std::string> mFichiers;
};
