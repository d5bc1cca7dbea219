/*
 * Starts a detached copy of the running executable, or hands the call to a function installed by
 * Remplacer. `raison` is filled only when the start fails.
 */
#include "platform/Relanceur.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace Relanceur {

namespace {
std::function<bool(QString &)> &Remplacant()
{
    static std::function<bool(QString &)> lanceur;
    return lanceur;
}
} // namespace

bool Relancer(QString &raison)
{
    // It is cleared first, so a reason left from an earlier call never survives a success.
    raison.clear();
    if (const auto &lanceur = Remplacant())
        return lanceur(raison);
    const QString executable = QCoreApplication::applicationFilePath();
    // An empty path or a file that cannot be run is refused before any process is attempted.
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable()) {
        raison = u"l'exécutable du programme est introuvable"_s;
        return false;
    }
    QProcess processus;
    processus.setProgram(executable);
    // The new process starts in the executable's own folder, not in the caller's current
    // directory.
    processus.setWorkingDirectory(QFileInfo(executable).absolutePath());
    if (!processus.startDetached()) {
        raison = processus.errorString();
        return false;
    }
    return true;
}

void Remplacer(std::function<bool(QString &)> lanceur)
{
    Remplacant() = std::move(lanceur);
}

} // namespace Relanceur
