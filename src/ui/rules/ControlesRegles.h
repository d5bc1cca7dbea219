#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <exception>
#include <initializer_list>

class QLabel;
class QLayout;
class RegleVentilation;
class QLineEdit;
class QPushButton;

// How the two keyword-rule windows create their controls: named after their role, placed at their design
// rectangle or sized for a layout to place, texts in plain text.
namespace ControlesRegles {

// Where a control goes: its design rectangle in the window, or only its size where a layout places it.
struct Place
{
    Place(int gauche, int haut, int largeur, int hauteur)
        : Rect(gauche, haut, largeur, hauteur)
    {
    }
    Place(int largeur, int hauteur)
        : Rect(0, 0, largeur, hauteur)
    {
    }
    QRect Rect;
};

// A control of type T, child of the window, named and placed.
template <typename T> T *NouveauControle(QWidget *fenetre, const QString &nom, const Place &place)
{
    auto *controle = new T(fenetre);
    controle->setObjectName(nom);
    controle->setGeometry(place.Rect);
    return controle;
}

// A label in black, its text shown as typed.
QLabel *NouveauLibelle(QWidget *fenetre, const QString &nom, const Place &place, const QString &texte);
// A text field, black on white in light and dark mode alike, with its hint shown while it is empty.
QLineEdit *NouveauChamp(QWidget *fenetre, const QString &nom, const Place &place, const QString &indication);
// A push button that Return presses while it has the focus; from the other controls Return goes to the window's
// default button.
QPushButton *NouveauBouton(QWidget *fenetre, const QString &nom, const Place &place, const QString &texte);

// The controls keep the size of their design rectangle wherever a layout places them.
void FixerTaille(std::initializer_list<QWidget *> controles);
// `controle` placed `haut` pixels below the top of its band (a label beside a taller field), in a layout of its
// own.
QLayout *Abaisse(QWidget *controle, int haut);

// The text of a rule's cell in a list of rules: its rank (column 0), its keyword (1), its account (2); empty for
// any other column.
QString TexteRegle(const RegleVentilation &regle, qint64 rang, int colonne);

// The reason of an error that a window's worker raised, for the user: `manqueMemoire` for the want of memory, else
// the error's own message.
QString RaisonEchec(const std::exception_ptr &erreur, const QString &manqueMemoire);

} // namespace ControlesRegles
