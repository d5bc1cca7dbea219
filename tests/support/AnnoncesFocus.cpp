/*
 * Captures the toolkit's accessibility events for a test: the constructor points two file-level
 * pointers at the object's lists, installs Recevoir as the update handler and an empty root-object
 * handler, and switches the platform's accessibility on; the destructor undoes these. Recevoir
 * turns each focus event into an Annonce of a text and the control's window, and passes every
 * other event to NoterChangement, which formats the kinds it knows. The pointers hold the lists of
 * the most recently built object.
 */
#include "AnnoncesFocus.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The toolkit's switch of its accessibility, which only its platform layer holds. Its headers are not installed, so
// the three members used are declared here as the toolkit's library exports them. The headless platform keeps the
// base class's accessibility object, which these reach; the constructor below checks that the switch took.
class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration *platform_integration;
};

namespace TestSupport {
namespace {

// The handlers are plain functions with no state, so they reach the object's lists through these
// pointers; while the pointers are null, events are ignored.
QList<AnnoncesFocus::Annonce> *gAnnonces = nullptr;
QStringList *gChangements = nullptr;

void Activer(bool actif)
{
    // Either step may find nothing to switch; then the call does nothing, and the constructor's
    // check of QAccessible::isActive reports it.
    if (QGuiApplicationPrivate::platform_integration)
        if (QPlatformAccessibility *accessibilite
            = QGuiApplicationPrivate::platform_integration->accessibility())
            accessibilite->setActive(actif);
}

bool Visible(const QWidget *controle)
{
    return controle->isVisible() && controle->window()->isVisible() && !controle->rect().isEmpty();
}

void NoterChangement(QAccessibleEvent *evenement)
{
    QString genre;
    QAccessible::Text quoi = QAccessible::Name;
    switch (evenement->type()) {
    case QAccessible::ValueChanged:
        genre = u"valeur"_s;
        quoi = QAccessible::Value;
        break;
    case QAccessible::NameChanged:
        genre = u"nom"_s;
        break;
    case QAccessible::DescriptionChanged:
        genre = u"description"_s;
        quoi = QAccessible::Description;
        break;
    case QAccessible::Alert:
        genre = u"alerte"_s;
        quoi = QAccessible::Description;
        break;
    case QAccessible::ObjectShow:
        // Only a notification's appearance is said.
        if (!evenement->accessibleInterface()
            || evenement->accessibleInterface()->role() != QAccessible::Notification)
            return;
        genre = u"apparition"_s;
        break;
    case QAccessible::TextInserted: {
        QObject *objet = evenement->object();
        gChangements->append(u"%1 texte: %2"_s.arg(objet ? objet->objectName() : u"(aucun)"_s,
            static_cast<QAccessibleTextInsertEvent *>(evenement)->textInserted()));
        return;
    }
    case QAccessible::TextRemoved: {
        QObject *objet = evenement->object();
        gChangements->append(u"%1 retrait: %2"_s.arg(objet ? objet->objectName() : u"(aucun)"_s,
            static_cast<QAccessibleTextRemoveEvent *>(evenement)->textRemoved()));
        return;
    }
    default:
        return;
    }
    QObject *objet = evenement->object();
    QAccessibleInterface *interface = evenement->accessibleInterface();
    // For example, a control named Choix whose value becomes Mars gives "Choix valeur: Mars"; an
    // event with no interface leaves the text after the colon empty.
    gChangements->append(u"%1 %2: %3"_s.arg(
        objet ? objet->objectName() : u"(aucun)"_s, genre, interface ? interface->text(quoi) : QString()));
}

void Recevoir(QAccessibleEvent *evenement)
{
    if (gChangements && evenement->type() != QAccessible::Focus)
        NoterChangement(evenement);
    if (!gAnnonces || evenement->type() != QAccessible::Focus)
        return;
    QObject *objet = evenement->object();
    auto *controle = qobject_cast<QWidget *>(objet);
    QString texte = objet ? objet->objectName() : u"(aucun)"_s;
    if (texte.isEmpty() && objet)
        texte = QString::fromLatin1(objet->metaObject()->className());
    bool visible = controle && Visible(controle);
    // A non-negative child means the event concerns an item of the control rather than the control
    // itself: a cell at row 2, column 0 of a list named Liste gives "Liste ligne 2, colonne 0".
    if (evenement->child() >= 0) {
        QAccessibleInterface *cellule = evenement->accessibleInterface();
        if (QAccessibleTableCellInterface *table = cellule ? cellule->tableCellInterface() : nullptr) {
            texte += u" ligne %1, colonne %2"_s.arg(table->rowIndex()).arg(table->columnIndex());
        } else {
            texte += u" enfant %1"_s.arg(evenement->child());
        }
        // A cell is seen when it lies within the part of the list that shows rows.
        const auto *liste = qobject_cast<const QAbstractScrollArea *>(controle);
        if (visible && cellule && liste) {
            // The viewport is placed in screen coordinates because the interface's rect is in
            // screen coordinates; this test can only turn a seen cell into an unseen one.
            const QRect vue(liste->viewport()->mapToGlobal(QPoint(0, 0)), liste->viewport()->size());
            visible = vue.intersects(cellule->rect());
        }
    }
    if (!visible)
        texte += u" (hors écran)"_s;
    // A notification is said over a window's controls, and is none of them.
    const bool notification = controle && controle->objectName() == u"AnnonceLecteur"_s;
    // The window is null for a notification or for an object that is no widget, so
    // Annonces(fenetre) leaves such a report out while Annonces() keeps it.
    gAnnonces->append({texte, controle && !notification ? controle->window() : nullptr});
}

// Takes the toolkit's requests to set a root object, which then do nothing.
void Racine(QObject *) { }

} // namespace

AnnoncesFocus::AnnoncesFocus()
{
    // EXPECT rather than ASSERT, so the handlers are still installed and the later check reports
    // whether the switch took.
    EXPECT_EQ(QGuiApplication::platformName(), u"offscreen"_s)
        << "l'accessibilité ne s'active ici qu'hors écran";
    gAnnonces = &mAnnonces;
    gChangements = &mChangements;
    QAccessible::installUpdateHandler(Recevoir);
    QAccessible::installRootObjectHandler(Racine);
    Activer(true);
    EXPECT_TRUE(QAccessible::isActive());
}

QStringList AnnoncesFocus::Annonces(const QWidget *fenetre) const
{
    QStringList textes;
    for (const Annonce &annonce : mAnnonces) {
        if (!fenetre || annonce.Fenetre == fenetre)
            textes.append(annonce.Texte);
    }
    return textes;
}

AnnoncesFocus::~AnnoncesFocus()
{
    Activer(false);
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::installRootObjectHandler(nullptr);
    gAnnonces = nullptr;
    gChangements = nullptr;
}

} // namespace TestSupport
