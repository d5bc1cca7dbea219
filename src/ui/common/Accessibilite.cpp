#include "ui/common/Accessibilite.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace Accessibilite {

namespace {

// The label tied to a control: a sibling label whose buddy it is.
QLabel *LibelleDe(const QWidget *controle)
{
    const QWidget *parent = controle->parentWidget();
    if (!parent)
        return nullptr;
    for (QObject *enfant : parent->children()) {
        auto *libelle = qobject_cast<QLabel *>(enfant);
        if (libelle && libelle->buddy() == controle)
            return libelle;
    }
    return nullptr;
}

// A combo box as the toolkit shows it (its open list and its editing field as children, "showMenu" and "press"
// to open and close the list), named by its label rather than by its current choice.
class MenuAccessible : public QAccessibleWidget
{
public:
    explicit MenuAccessible(QComboBox *menu)
        : QAccessibleWidget(menu, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text quoi) const override
    {
        switch (quoi) {
        case QAccessible::Name: {
            if (!Menu()->accessibleName().isEmpty())
                return Menu()->accessibleName();
            if (const QLabel *libelle = LibelleDe(Menu()))
                return NomDuLibelle(libelle->text());
            return Valeur();
        }
        case QAccessible::Value:
            return Valeur();
        default:
            return QAccessibleWidget::text(quoi);
        }
    }

    int childCount() const override { return Menu()->lineEdit() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Menu()->view());
        if (index == 1 && Menu()->lineEdit())
            return QAccessible::queryAccessibleInterface(Menu()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *enfant) const override
    {
        if (!enfant)
            return -1;
        if (enfant->object() == Menu()->view())
            return 0;
        if (Menu()->lineEdit() && enfant->object() == Menu()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State etat = QAccessibleWidget::state();
        etat.expandable = true;
        etat.expanded = Menu()->view()->isVisible();
        etat.collapsed = !etat.expanded;
        etat.editable = Menu()->isEditable();
        return etat;
    }

    QStringList actionNames() const override
    {
        return QStringList {showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            if (Menu()->view()->isVisible())
                Menu()->hidePopup();
            else
                Menu()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == showMenuAction() || action == pressAction())
            return {};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QComboBox *Menu() const { return static_cast<QComboBox *>(widget()); }

    QString Valeur() const
    {
        return Menu()->isEditable() ? Menu()->lineEdit()->text() : Menu()->currentText();
    }
};

QAccessibleInterface *Fabrique(const QString &classe, QObject *objet)
{
    if (classe == "QComboBox"_L1 && objet && objet->isWidgetType())
        return new MenuAccessible(static_cast<QComboBox *>(objet));
    return nullptr;
}

} // namespace

QString NomDuLibelle(const QString &texte)
{
    QString nom;
    nom.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i) != u'&')
            nom += texte.at(i);
        else if (i + 1 < texte.size() && texte.at(i + 1) == u'&')
            nom += texte.at(++i);
    }
    nom = nom.trimmed();
    if (nom.endsWith(u':'))
        nom.chop(1);
    return nom.trimmed();
}

void LierLibelle(QLabel *libelle, QWidget *controle)
{
    libelle->setBuddy(controle);
    controle->setAccessibleName(NomDuLibelle(libelle->text()));
}

void Installer()
{
    static bool installe = false;
    if (installe)
        return;
    installe = true;
    QAccessible::installFactory(&Fabrique);
}

} // namespace Accessibilite
