#include "ui/common/accessibilite/AccessibiliteMenus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>
#include <QVersionNumber>
#include <utility>

using namespace Qt::Literals::StringLiterals;

InterfaceMenu::InterfaceMenu(QComboBox *menu)
    : QAccessibleWidget(menu, QAccessible::ComboBox)
{
}

namespace {

// The list of a closed menu follows the menu's choice as a letter is typed on it, and a list reports its current
// item to assistive technology as focused: a reader would go into the hidden list. So the list follows its current
// item only while it is open (its own handling of a new current item, which only scrolls and repaints it then),
// and says that item as it takes the focus on opening, the item having been made current while it was closed.
// The toolkit ties the two by their names (Qt 6.4): the tie is cut the same way, and a cut that finds no tie (a
// toolkit that ties them otherwise) is logged and left alone, the list then following its item as before.
class ListeOuverteSeulement : public QObject
{
public:
    explicit ListeOuverteSeulement(QComboBox *menu)
        : QObject(menu)
        , mVue(menu->view())
        , mObjetVue(menu->view())
        , mListe(menu->view()->window())
    {
        mListe->installEventFilter(this);
        mVue->installEventFilter(this);
        Suivre(mListe->isVisible());
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (objet == mListe && (evenement->type() == QEvent::Show || evenement->type() == QEvent::Hide))
            Suivre(evenement->type() == QEvent::Show);
        else if (objet == mObjetVue && evenement->type() == QEvent::FocusIn && mListe->isVisible())
            // After the toolkit has told the list's own focus, which the item's then follows.
            QTimer::singleShot(0, this, [this] { DireCourant(); });
        return false;
    }

private:
    void Suivre(bool suivre)
    {
        // The menu's list goes before it as the menu is destroyed.
        QItemSelectionModel *selection = mVue ? mVue->selectionModel() : nullptr;
        if (!selection || !mCoupable)
            return;
        if (suivre) {
            connect(selection, SIGNAL(currentChanged(QModelIndex, QModelIndex)), mVue,
                SLOT(currentChanged(QModelIndex, QModelIndex)), Qt::UniqueConnection);
        } else if (!disconnect(selection, SIGNAL(currentChanged(QModelIndex, QModelIndex)), mVue,
                       SLOT(currentChanged(QModelIndex, QModelIndex)))) {
            mCoupable = false;
            qWarning("Liste d'un menu : le suivi de l'élément courant n'a pas pu être suspendu.");
        }
    }

    // What the list does for a new current item while it has the focus.
    void DireCourant()
    {
        const QModelIndex courant = mVue ? mVue->currentIndex() : QModelIndex();
        if (!courant.isValid() || !mVue->hasFocus() || !QAccessible::isActive())
            return;
        QAccessibleEvent evenement(mVue, QAccessible::Focus);
        evenement.setChild(courant.row() * mVue->model()->columnCount(courant.parent()) + courant.column());
        QAccessible::updateAccessibility(&evenement);
    }

    QPointer<QAbstractItemView> mVue;
    // The list as an object, compared only: the filter also sees the events of its destruction, when it is no
    // longer a list (reading mVue then would take a plain widget for a list).
    const QObject *mObjetVue;
    QWidget *mListe; // compared only: gone before this object as the menu is destroyed
    bool mCoupable = true;
};

// Tells the menu's choice to assistive technology each time the text it shows changes: a new choice, and the
// same menu refilled (an answer that came while it had the focus), even with its signals blocked; the old text
// removed, the new one inserted, so that what a reader holds of the menu's text stays its text.
class SuiviChoix : public QObject
{
public:
    explicit SuiviChoix(QComboBox *menu)
        : QObject(menu)
        , mMenu(menu)
        , mDit(menu->currentText())
    {
        connect(menu, &QComboBox::currentIndexChanged, this, [this] { Dire(); });
        SuivreModele();
    }

private:
    void SuivreModele()
    {
        if (mModele)
            disconnect(mModele, nullptr, this, nullptr);
        mModele = mMenu->model();
        if (!mModele)
            return;
        const auto plusTard = [this] {
            if (!mPrevu) {
                mPrevu = true;
                QTimer::singleShot(0, this, [this] {
                    mPrevu = false;
                    Dire();
                });
            }
        };
        connect(mModele, &QAbstractItemModel::modelReset, this, plusTard);
        connect(mModele, &QAbstractItemModel::rowsInserted, this, plusTard);
        connect(mModele, &QAbstractItemModel::rowsRemoved, this, plusTard);
        connect(mModele, &QAbstractItemModel::dataChanged, this, plusTard);
        connect(mModele, &QAbstractItemModel::layoutChanged, this, plusTard);
    }

    void Dire()
    {
        if (mMenu->model() != mModele)
            SuivreModele();
        const QString texte = mMenu->currentText();
        if (texte == mDit)
            return;
        const QString ancien = std::exchange(mDit, texte);
        if (!QAccessible::isActive())
            return;
        // The new text first, then the old one after it: the reader says the text inserted while it is the
        // selection, and says nothing of a removal that is not of the selection it last saw (one that is, it
        // calls "selection deleted").
        if (!texte.isEmpty()) {
            QAccessibleTextInsertEvent ajout(mMenu, 0, texte);
            QAccessible::updateAccessibility(&ajout);
        }
        if (!ancien.isEmpty()) {
            QAccessibleTextRemoveEvent retrait(mMenu, static_cast<int>(texte.size()), ancien);
            QAccessible::updateAccessibility(&retrait);
        }
    }

    QComboBox *mMenu; // the parent
    QString mDit;
    QPointer<QAbstractItemModel> mModele;
    bool mPrevu = false;
};

// A toolkit's dialog keeps the toolkit's interface for its menus (a file dialog's folder menu, of a class of its
// own, is read by the reader as the toolkit presents it).
bool DansDialogueDuToolkit(const QWidget *menu)
{
    for (const QWidget *parent = menu->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<const QFileDialog *>(parent) || qobject_cast<const QColorDialog *>(parent)
            || qobject_cast<const QFontDialog *>(parent))
            return true;
    return false;
}

} // namespace

bool InterfaceMenu::Necessaire(const QVersionNumber &versionQt)
{
    return versionQt < QVersionNumber(6, 5);
}

QAccessibleInterface *InterfaceMenu::Fabriquer(const QString &, QObject *objet)
{
    // Chosen by what the object is: a menu of a class of its own (given its own meta-object) is read the same.
    auto *menu = qobject_cast<QComboBox *>(objet);
    if (!menu || menu->isEditable() || DansDialogueDuToolkit(menu))
        return nullptr;
    new ListeOuverteSeulement(menu);
    new SuiviChoix(menu);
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
