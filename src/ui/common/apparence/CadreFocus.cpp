/*
 * Marks each top-level widget window with the keyboard-focus-change attribute when it is shown. It
 * does this through one application-wide event filter, held by a guarded static pointer. The
 * filter calls Marquer, which acts only on plain windows and dialogs.
 */
#include "ui/common/apparence/CadreFocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class FiltreCadreFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        // A window is told of its showing before its first paint.
        if (evenement->type() == QEvent::Show && objet->isWidgetType()) {
            auto *fenetre = static_cast<QWidget *>(objet);
            if (fenetre->isWindow())
                CadreFocus::Marquer(fenetre);
        }
        return false;
    }
};

QPointer<FiltreCadreFocus> &Filtre()
{
    // Turns null once the filter is deleted, by Retirer or with the application, so Installer can
    // install it again.
    static QPointer<FiltreCadreFocus> filtre;
    return filtre;
}

} // namespace

namespace CadreFocus {

void Installer()
{
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Skips non-widget applications and a filter already in place.
    if (!application || Filtre())
        return;
    // Owned by the application, and gone with it.
    Filtre() = new FiltreCadreFocus(application);
    application->installEventFilter(Filtre());
}

void Retirer()
{
    delete Filtre().data();
}

void Marquer(QWidget *controle)
{
    if (!controle)
        return;
    QWidget *fenetre = controle->window();
    const Qt::WindowType genre = fenetre->windowType();
    // Menus, pop-ups and tooltips have other window types and are left unmarked.
    if (genre != Qt::Window && genre != Qt::Dialog)
        return;
    fenetre->setAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace CadreFocus
