#include "ui/common/MoletteMenus.h"

#include <QComboBox>
#include <QEvent>

namespace {

class FiltreMolette : public QObject
{
public:
    explicit FiltreMolette(QComboBox *menu)
        : QObject(menu)
        , mMenu(menu)
    {
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        // Left unaccepted, the turn goes on to the menu's parents.
        if (objet == mMenu && evenement->type() == QEvent::Wheel && !mMenu->hasFocus()) {
            evenement->ignore();
            return true;
        }
        return QObject::eventFilter(objet, evenement);
    }

private:
    QComboBox *mMenu;
};

} // namespace

void MoletteMenus::SeulementAvecFocus(QComboBox *menu)
{
    // A menu's default policy also takes the focus at a wheel turn, before the menu sees the turn.
    menu->setFocusPolicy(Qt::StrongFocus);
    menu->installEventFilter(new FiltreMolette(menu));
}
