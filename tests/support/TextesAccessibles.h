#pragma once

#include <QAccessible>
#include <QAccessibleEvent>
#include <QObject>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Every text that the toolkit's accessibility events carry while the object lives (or until Arreter), each as
// "objectName: text": the text inserted, removed or replaced, a new value, and what a reader reads back from the
// control as the event reaches it (its value, its whole text, the word at its caret). The object is the toolkit's
// update handler meanwhile, in the place of any other; the toolkit sends the events only while its accessibility is
// on (AnnoncesFocus switches it on).
class TextesAccessibles
{
public:
    TextesAccessibles()
    {
        Courant() = this;
        QAccessible::installUpdateHandler(&Noter);
    }
    ~TextesAccessibles() { Arreter(); }
    TextesAccessibles(const TextesAccessibles &) = delete;
    TextesAccessibles &operator=(const TextesAccessibles &) = delete;

    void Arreter()
    {
        if (Courant() != this)
            return;
        QAccessible::installUpdateHandler(nullptr);
        Courant() = nullptr;
    }
    const QStringList &Textes() const { return mTextes; }

private:
    static TextesAccessibles *&Courant()
    {
        static TextesAccessibles *courant = nullptr;
        return courant;
    }

    static void Noter(QAccessibleEvent *evenement)
    {
        if (!Courant())
            return;
        QStringList &textes = Courant()->mTextes;
        const QString objet = evenement->object() ? evenement->object()->objectName() : QString();
        const auto noter = [&](const QString &texte) {
            if (!texte.isEmpty())
                textes.append(objet + QStringLiteral(": ") + texte);
        };
        switch (evenement->type()) {
        case QAccessible::TextInserted:
            noter(static_cast<QAccessibleTextInsertEvent *>(evenement)->textInserted());
            break;
        case QAccessible::TextRemoved:
            noter(static_cast<QAccessibleTextRemoveEvent *>(evenement)->textRemoved());
            break;
        case QAccessible::TextUpdated:
            noter(static_cast<QAccessibleTextUpdateEvent *>(evenement)->textRemoved());
            noter(static_cast<QAccessibleTextUpdateEvent *>(evenement)->textInserted());
            break;
        case QAccessible::ValueChanged:
            noter(static_cast<QAccessibleValueChangeEvent *>(evenement)->value().toString());
            break;
        default:
            break;
        }
        if (QAccessibleInterface *interface = evenement->accessibleInterface()) {
            noter(interface->text(QAccessible::Value));
            if (QAccessibleTextInterface *texte = interface->textInterface()) {
                noter(texte->text(0, texte->characterCount()));
                int debut = 0;
                int fin = 0;
                noter(texte->textAtOffset(-2, QAccessible::WordBoundary, &debut, &fin));
            }
        }
    }

    QStringList mTextes;
};

} // namespace TestSupport
