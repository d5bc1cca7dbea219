#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class QProgressDialog;

// The window that says what the start-up checks while it reads a data file for its digest (CacheEmpreintes), so
// that a long proof never leaves the screen blank: while an object of this class exists, a reading shows, from
// before its first byte is read, the file it reads and how far it got; the window goes when the reading ends.
//
// Threads: the object lives on the window's thread, which shows the window. A reading on the start-up's worker
// (FilDemarrage) waits until the window is shown before its first byte, then hands its progress over without
// waiting (the window takes the latest from its event loop). A reading on any other thread hands everything over
// without waiting; one on the window's thread shows its progress itself, letting the window repaint between blocks.
class ProgressionVerification
{
public:
    ProgressionVerification();
    ~ProgressionVerification();
    ProgressionVerification(const ProgressionVerification &) = delete;
    ProgressionVerification &operator=(const ProgressionVerification &) = delete;

    // For tests: the time a reading lasts before the window shows (-1 puts back none), and what sees the window
    // each time it shows (nullptr: nothing).
    static void RemplacerDelai(int millisecondes);
    static void RemplacerSonde(std::function<void(QProgressDialog *)> sonde);

private:
    // Where a reading stands, as the reading's thread last said it.
    struct Point
    {
        QString Fichier;
        qint64 Faits = 0;
        qint64 Total = 0;
        qint64 DepuisMs = 0; // since the reading began
    };

    // On the reading's thread.
    void Suivre(const QString &fichier, qint64 faits, qint64 total);
    // On the window's thread.
    void Afficher(const Point &point);

    std::unique_ptr<QProgressDialog> mFenetre;
    QString mFichierAffiche;
    // What the window's event loop has to show next, handed over by a reading on another thread.
    std::mutex mVerrou;
    Point mDernier;         // guarded by mVerrou
    bool mEnvoye = false;   // a notice for mDernier waits in the event loop; guarded by mVerrou
    QElapsedTimer mLecture; // on the reading's thread: since the current reading began
    QObject mContexte;      // receives the notices; goes first, with any still waiting
};
