#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;

// How the two keyword-rule windows create their controls: named after their role, placed at their design
// rectangle, texts in plain text.
namespace ControlesRegles {

// A control of type T, child of the window, named and placed.
template <typename T> T *NouveauControle(QWidget *fenetre, const QString &nom, const QRect &place)
{
    auto *controle = new T(fenetre);
    controle->setObjectName(nom);
    controle->setGeometry(place);
    return controle;
}

// A label in black, its text shown as typed.
QLabel *NouveauLibelle(QWidget *fenetre, const QString &nom, const QRect &place, const QString &texte);
// A text field, black on white in light and dark mode alike, with its hint shown while it is empty.
QLineEdit *NouveauChamp(QWidget *fenetre, const QString &nom, const QRect &place, const QString &indication);
// A push button that Return presses while it has the focus; from the other controls Return goes to the window's
// default button.
QPushButton *NouveauBouton(QWidget *fenetre, const QString &nom, const QRect &place, const QString &texte);

// The reason of an error that a window's worker raised, for the user: `manqueMemoire` for the want of memory, else
// the error's own message.
QString RaisonEchec(const std::exception_ptr &erreur, const QString &manqueMemoire);

} // namespace ControlesRegles
