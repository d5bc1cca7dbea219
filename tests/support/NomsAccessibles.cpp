/*
 * Reads widgets through Qt's accessibility interfaces to tell what a screen reader would name.
 * ControlesSansNom walks depth-first from a window with Parcourir. Each child goes through
 * DoitEtreNomme, and each one with an empty name is described by Description. NomLu joins a
 * control's Label relation with its own name, and NomDuFocus applies NomLu to the focused widget.
 * NomDuRole turns a role into its enum key for every message.
 */
#include "NomsAccessibles.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace TestSupport {

namespace {

QString NomDuRole(QAccessible::Role role)
{
    const char *nom = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    // A role value with no key in the enum is shown as its number.
    return nom ? QString::fromLatin1(nom) : QString::number(role);
}

QString Description(QAccessibleInterface *interface)
{
    QObject *objet = interface->object();
    const QString nom = objet ? objet->objectName() : QString();
    // An interface with no QObject behind it gets "?" as its class.
    const QString classe = objet ? QString::fromLatin1(objet->metaObject()->className()) : u"?"_s;
    return u"%1 (%2, %3)"_s.arg(
        nom.isEmpty() ? u"sans objectName"_s : nom, classe, NomDuRole(interface->role()));
}

// Roles whose items are named by their content: the walk does not go into them.
bool Conteneur(QAccessible::Role role)
{
    return role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree
        || role == QAccessible::ComboBox || role == QAccessible::PageTabList;
}

bool DoitEtreNomme(QAccessibleInterface *interface)
{
    switch (interface->role()) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
        return true;
    default:
        // Any other role needs a name only when its state says it can take the focus.
        return interface->state().focusable;
    }
}

void Parcourir(QAccessibleInterface *interface, QStringList &sansNom, int profondeur)
{
    // The 64-level cap ends the walk on any tree deeper than that, including one that loops back
    // on itself.
    if (profondeur > 64)
        return;
    for (int i = 0; i < interface->childCount(); ++i) {
        QAccessibleInterface *enfant = interface->child(i);
        if (!enfant)
            continue;
        if (DoitEtreNomme(enfant) && enfant->text(QAccessible::Name).trimmed().isEmpty())
            sansNom.append(Description(enfant));
        // A container is still checked above, but the items inside it are never walked.
        if (!Conteneur(enfant->role()))
            Parcourir(enfant, sansNom, profondeur + 1);
    }
}

} // namespace

QStringList ControlesSansNom(QWidget *fenetre)
{
    QStringList sansNom;
    if (QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(fenetre))
        Parcourir(interface, sansNom, 0);
    return sansNom;
}

QString NomAccessible(QWidget *controle)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(controle);
    return interface ? interface->text(QAccessible::Name) : QString();
}

QString NomLu(QWidget *controle)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(controle);
    if (!interface)
        return QString();
    const QString nom = interface->text(QAccessible::Name);
    const auto libelles = interface->relations(QAccessible::Label);
    // With no Label relation, or a null interface in the first one, the control's own name is the
    // answer.
    if (libelles.isEmpty() || !libelles.first().first)
        return nom;
    QString libelle = libelles.first().first->text(QAccessible::Name).trimmed();
    if (libelle.endsWith(u':'))
        libelle = libelle.chopped(1).trimmed();
    // A label "Dossier :" becomes "Dossier". With the name "Nord" the result is "Dossier : Nord";
    // with an empty name, or the name "Dossier", it is just "Dossier".
    return nom == libelle || nom.isEmpty() ? libelle : libelle + u" : "_s + nom;
}

QString NomDuFocus()
{
    QWidget *focus = QApplication::focusWidget();
    // No focused widget, or no interface for it, gives an empty text.
    if (!focus)
        return QString();
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(focus);
    if (!interface)
        return QString();
    return u"%1 (%2)"_s.arg(NomLu(focus), NomDuRole(interface->role()));
}

} // namespace TestSupport
