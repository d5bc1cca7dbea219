#include "ui/common/ToucheEntree.h"

#include <QKeyEvent>
#include <QPushButton>

namespace ToucheEntree {

void PreparerBouton(QPushButton *bouton)
{
    // An auto-default button answers Enter itself while it has the focus; outside a dialog the toolkit leaves the
    // property off, so it is set on every button alike.
    bouton->setAutoDefault(true);
    bouton->setFocusPolicy(Qt::StrongFocus);
}

bool EstEntree(const QKeyEvent *evenement)
{
    const int touche = evenement->key();
    return (touche == Qt::Key_Return || touche == Qt::Key_Enter)
        && (evenement->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace ToucheEntree
