#include "ui/common/AccessibiliteMenus.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

InterfaceMenu::InterfaceMenu(QComboBox *menu)
    : QAccessibleWidget(menu, QAccessible::ComboBox)
{
}

namespace {

// The list of a closed menu follows the menu's choice as a letter is typed on it, and a list reports its current
// item to assistive technology as focused: a reader would go into the hidden list. So the list follows its current
// item only while it is open (its own handling of a new current item, which only scrolls and repaints it then).
class ListeOuverteSeulement : public QObject
{
public:
    explicit ListeOuverteSeulement(QComboBox *menu)
        : QObject(menu)
        , mVue(menu->view())
        , mListe(menu->view()->window())
    {
        mListe->installEventFilter(this);
        Suivre(mListe->isVisible());
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (objet == mListe && (evenement->type() == QEvent::Show || evenement->type() == QEvent::Hide))
            Suivre(evenement->type() == QEvent::Show);
        return false;
    }

private:
    void Suivre(bool suivre)
    {
        // The menu's list goes before it as the menu is destroyed.
        QItemSelectionModel *selection = mVue ? mVue->selectionModel() : nullptr;
        if (!selection)
            return;
        if (suivre)
            connect(selection, SIGNAL(currentChanged(QModelIndex, QModelIndex)), mVue,
                SLOT(currentChanged(QModelIndex, QModelIndex)), Qt::UniqueConnection);
        else
            disconnect(selection, SIGNAL(currentChanged(QModelIndex, QModelIndex)), mVue,
                SLOT(currentChanged(QModelIndex, QModelIndex)));
    }

    QPointer<QAbstractItemView> mVue;
    QWidget *mListe; // compared only: gone before this object as the menu is destroyed
};

} // namespace

QAccessibleInterface *InterfaceMenu::Fabriquer(const QString &classe, QObject *objet)
{
    // The menus of the windows, not those the toolkit makes for its own dialogs (a file dialog's folder menu, of a
    // class of its own, keeps the toolkit's interface).
    auto *menu = qobject_cast<QComboBox *>(objet);
    if (classe != "QComboBox"_L1 || !menu || menu->isEditable()
        || QLatin1StringView(objet->metaObject()->className()) != "QComboBox"_L1)
        return nullptr;
    new ListeOuverteSeulement(menu);
    // A new choice is told as the menu's new text, the whole of it: the reader says it when it has the focus.
    QObject::connect(menu, &QComboBox::currentIndexChanged, menu, [menu] {
        const QString texte = menu->currentText();
        if (!QAccessible::isActive() || texte.isEmpty())
            return;
        QAccessibleTextInsertEvent evenement(menu, 0, texte);
        QAccessible::updateAccessibility(&evenement);
    });
    return new InterfaceMenu(menu);
}

QComboBox *InterfaceMenu::Menu() const
{
    return static_cast<QComboBox *>(widget());
}

void *InterfaceMenu::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString InterfaceMenu::text(QAccessible::Text quoi) const
{
    switch (quoi) {
    case QAccessible::Name: {
        const QString nom = widget()->accessibleName();
        return nom.isEmpty() ? Menu()->currentText() : nom;
    }
    case QAccessible::Value:
        return Menu()->currentText();
    default:
        return QAccessibleWidget::text(quoi);
    }
}

QAccessible::State InterfaceMenu::state() const
{
    QAccessible::State etat = QAccessibleWidget::state();
    etat.expandable = true;
    etat.expanded = Menu()->view()->isVisible();
    return etat;
}

int InterfaceMenu::childCount() const
{
    return 1;
}

QAccessibleInterface *InterfaceMenu::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(Menu()->view()) : nullptr;
}

int InterfaceMenu::indexOfChild(const QAccessibleInterface *enfant) const
{
    return enfant && enfant->object() == Menu()->view() ? 0 : -1;
}

QStringList InterfaceMenu::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void InterfaceMenu::doAction(const QString &action)
{
    if (action == showMenuAction() || action == pressAction()) {
        if (Menu()->view()->isVisible())
            Menu()->hidePopup();
        else
            Menu()->showPopup();
    }
}

void InterfaceMenu::selection(int index, int *debut, int *fin) const
{
    const bool choix = index == 0 && selectionCount() == 1;
    *debut = 0;
    *fin = choix ? characterCount() : 0;
}

int InterfaceMenu::selectionCount() const
{
    return characterCount() > 0 ? 1 : 0;
}

void InterfaceMenu::addSelection(int, int) { }

void InterfaceMenu::removeSelection(int) { }

void InterfaceMenu::setSelection(int, int, int) { }

int InterfaceMenu::cursorPosition() const
{
    return 0;
}

void InterfaceMenu::setCursorPosition(int) { }

QString InterfaceMenu::text(int debut, int fin) const
{
    const QString texte = Menu()->currentText();
    debut = qBound(0, debut, static_cast<int>(texte.size()));
    fin = fin < 0 ? static_cast<int>(texte.size()) : qBound(debut, fin, static_cast<int>(texte.size()));
    return texte.mid(debut, fin - debut);
}

int InterfaceMenu::characterCount() const
{
    return static_cast<int>(Menu()->currentText().size());
}

QRect InterfaceMenu::characterRect(int) const
{
    return {};
}

int InterfaceMenu::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void InterfaceMenu::scrollToSubstring(int, int) { }

QString InterfaceMenu::attributes(int, int *debut, int *fin) const
{
    *debut = 0;
    *fin = characterCount();
    return {};
}
