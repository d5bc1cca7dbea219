#pragma once

#include <QString>
#include <functional>

class ParametreRepository;
class QWidget;

// What the settings window's parts share: the folder diagnosis's texts, the display of a path and the write of the
// settings row on a worker.
namespace OutilsParametres {

extern const QString TexteInexistant;

// The diagnosis of a folder that refused the probe (`erreur`, an errno): full, or closed to writing.
QString TexteRefus(int erreur);

QString CheminNatif(const QString &chemin);

// A write of the settings row asked by the user, run off the window's thread: behind a commit that holds the
// database (a busy disk, another workstation, this program's own workers) the window repaints meanwhile, the
// user's input of the meanwhile dropped. The write is given the repository and nothing of the window; false and the
// repository's text in `erreur` when it failed.
bool EcrireSurFil(
    QWidget *fenetre, QString &erreur, const std::function<bool(ParametreRepository &)> &ecriture);

} // namespace OutilsParametres
