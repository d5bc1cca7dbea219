#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace TestSupport {

// The focus changes that the toolkit reports to assistive technology (a screen reader announces each), recorded in
// order while an object lives: the control's objectName, followed for a cell of a list by " ligne r, colonne c",
// and " (hors écran)" when the control or the cell cannot be seen at that moment.
//
// The headless platform of the tests has no screen reader, so the toolkit sends no such report unless its
// accessibility is switched on: the object switches it on for its life (and off again), which only the headless
// platform allows. The toolkit reports through QAccessible::updateAccessibility, not through the application's
// focusChanged signal: a cell made current in a list, or a control focused while its window is not active, reach
// one and not the other.
class AnnoncesFocus
{
public:
    AnnoncesFocus();
    ~AnnoncesFocus();
    AnnoncesFocus(const AnnoncesFocus &) = delete;
    AnnoncesFocus &operator=(const AnnoncesFocus &) = delete;

    // The reports so far, in order; with `fenetre`, only those of its controls (a notification said over them is
    // none).
    QStringList Annonces(const QWidget *fenetre = nullptr) const;
    void Effacer()
    {
        mAnnonces.clear();
        mChangements.clear();
    }

    // The other reports that a screen reader says, in order: a change of value (a menu's new choice), of name or
    // of description, an alert, a notification's appearance, a text inserted and a text removed, each as
    // "objectName kind: text", the kind being "valeur", "nom", "description", "alerte", "apparition", "texte" or
    // "retrait" and the text what the control then says for it (its value, name or description, the
    // notification's name, the text inserted or removed).
    QStringList Changements() const { return mChangements; }

    struct Annonce
    {
        QString Texte;
        const QWidget *Fenetre = nullptr; // the window of the control reported
    };

private:
    QList<Annonce> mAnnonces;
    QStringList mChangements;
};

} // namespace TestSupport
