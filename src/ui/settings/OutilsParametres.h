#pragma once

#include <QString>
#include <functional>

class ParametreRepository;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// What the settings window's pages share: the folder diagnosis's texts, the display of a path, the write of the
// settings row on a worker, and the way each page stacks its controls.
namespace OutilsParametres {

extern const QString TexteInexistant;

// The diagnosis of a folder that refused the probe (`erreur`, an errno): full, or closed to writing.
QString TexteRefus(int erreur);

// A write of the settings row asked by the user, run off the window's thread: behind a commit that holds the
// database (a busy disk, another workstation, this program's own workers) the window repaints meanwhile, the
// user's input of the meanwhile dropped. The write is given the repository and nothing of the window; false and the
// repository's text in `erreur` when it failed.
bool EcrireSurFil(
    QWidget *fenetre, QString &erreur, const std::function<bool(ParametreRepository &)> &ecriture);

// A group's heading: the interface font at 18 points, bold, in the theme's accent colour.
void AppliquerTitre(QLabel *titre);
// A field's caption: in the settings window, the 12-point help style.
void AppliquerLibelle(QLabel *libelle);

// Names `page` and gives it the column its controls are stacked in, without margins or spacing, headed by its
// title (named `nomTitre`, as wide as the page, left in `titre`).
QVBoxLayout *CommencerPage(QWidget *page, const QString &nom, int largeur, const QString &nomTitre,
    const QString &texteTitre, QLabel **titre);
// Adds `controle` under the previous one in `colonne`, `avant` pixels lower, at the left, keeping the size it was
// created with.
void Empiler(QBoxLayout *colonne, QWidget *controle, int avant = 0);
// A caption whose control stands two pixels higher than the caption's end (a field beside its taller "Choisir…"
// button): its text keeps its place, two pixels of its top held as a margin.
void EmpilerAuDessus(QBoxLayout *colonne, QLabel *libelle, int avant = 0);
// A path field and its "Choisir…" button on one row, the field centred on the button's height.
void EmpilerChemin(QBoxLayout *colonne, QWidget *champ, QWidget *bouton, int avant = 0);

} // namespace OutilsParametres
