#include "ui/common/MoletteMenus.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

class FiltreMolette : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::Polish:
            // A menu's default policy takes the focus at a wheel turn, before any filter sees the turn; menus
            // that are polished take the focus by Tab and click only. A menu set to take no focus keeps that.
            if (auto *menu = qobject_cast<QComboBox *>(objet); menu && menu->focusPolicy() == Qt::WheelFocus)
                menu->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            // Left unaccepted, the turn goes on to the menu's parents. A menu's editing field passes the turn to
            // its menu first, which decides here.
            if (auto *menu = qobject_cast<QComboBox *>(objet); menu && !menu->hasFocus()) {
                evenement->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(objet, evenement);
    }
};

} // namespace

void MoletteMenus::Installer()
{
    static bool installe = false;
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (installe || !application)
        return;
    installe = true;
    application->installEventFilter(new FiltreMolette(application));
}
