#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;

// The window that says what the start-up checks while it reads a data file for its digest (CacheEmpreintes), so
// that a long proof never leaves the screen blank: while an object of this class exists, a reading on the
// application's thread shows, from before its first byte is read, the file it reads and how far it got; the window
// goes when the reading ends. Readings on other threads are not shown here.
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
    void Suivre(const QString &fichier, qint64 faits, qint64 total);

    std::unique_ptr<QProgressDialog> mFenetre;
    QElapsedTimer mLecture;
};
