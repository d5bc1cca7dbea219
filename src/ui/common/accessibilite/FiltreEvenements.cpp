#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/accessibilite/ActivationFenetres.h"
#include "ui/common/accessibilite/Annonces.h"
#include "ui/common/accessibilite/CoucheAccessibilite.h"
#include "ui/common/accessibilite/RegionsVivantes.h"
#include "ui/common/accessibilite/VersionQt.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QVersionNumber>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The property of a message box whose text a focus event has carried.
constexpr const char *TexteBoiteDit = "quillmareTexteBoiteDit";

// The toolkit's events of a password field with its characters masked, handed on where the toolkit would have
// handed them: to the handler that was there before (CoucheAccessibilite::HandlerPrecedent), or to the platform's
// bridge to assistive technology.

void Filtrer(QAccessibleEvent *evenement);

void Transmettre(QAccessibleEvent *evenement)
{
    if (QAccessible::UpdateHandler precedent = CoucheAccessibilite::Instance().HandlerPrecedent()) {
        precedent(evenement);
        return;
    }
    // The toolkit hands an event to the platform's bridge only while no handler is installed: this one steps
    // aside for the time of that one event.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(evenement);
    QAccessible::installUpdateHandler(&Filtrer);
}

bool ChampSecret(QObject *objet)
{
    auto *champ = qobject_cast<QLineEdit *>(objet);
    return champ && champ->echoMode() != QLineEdit::Normal;
}

QString Masque(const QString &texte)
{
    return QString(texte.size(), u'*');
}

// True when `a` and `b` are the same control or one holds the other (a spin box and its field).
bool Apparentes(const QObject *a, const QObject *b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    const auto *wa = qobject_cast<const QWidget *>(a);
    const auto *wb = qobject_cast<const QWidget *>(b);
    return wa && wb && (wa->isAncestorOf(wb) || wb->isAncestorOf(wa));
}

// A caret moved or a selection changed is told only of the control whose focus was told last and that still has
// the focus. As a field takes the focus, the toolkit moves its caret and selects its text before it tells the
// focus: the desktop's reader, given the caret of a control that is focused by the time it reads it, moves there
// without a word and then drops the focus event as already known, so the field was never said; and as a field
// loses the focus, its unselected text was said before the next control.
bool CurseurATaire(QObject *objet)
{
    return objet && objet->isWidgetType()
        && (!Apparentes(objet, CoucheAccessibilite::Instance().FocusDit())
            || !Apparentes(objet, QApplication::focusWidget()));
}

// A one-line field's text changed by the program while another control of its active window has the focus (the
// field emptied after a refusal, filled for a change) is not told: the desktop's reader, given the text of a field that has the focus by the time it
// reads it (the program gives it the focus right after), moves there without a word and then drops its focus
// event as already known. The field's whole text is read as its focus is told.
bool TexteATaire(QObject *objet)
{
    const auto *champ = qobject_cast<QLineEdit *>(objet);
    return champ && champ->isVisible() && champ->isActiveWindow()
        && !Apparentes(objet, QApplication::focusWidget());
}

// A message box is said by the focus event of its first focused control too, the box's text as its description.
// A reader says an alert's text as the box is activated, but a reader far behind keeps only the last focus event of
// its queue and drops the activation: the button would be said alone, its message never. The control gets its own
// description back once the focus has left it.
void NommerParLaBoite(QWidget *controle)
{
    auto *boite = qobject_cast<QMessageBox *>(controle ? controle->window() : nullptr);
    if (!boite || boite->property(TexteBoiteDit).toBool())
        return;
    boite->setProperty(TexteBoiteDit, true);
    QString texte = boite->text();
    if (!boite->informativeText().isEmpty())
        texte += u"\n"_s + boite->informativeText();
    if (texte.isEmpty())
        return;
    Restitution::Garder(controle);
    const QScopedValueRollback nommage(CoucheAccessibilite::Instance().Nommage(), true);
    controle->setAccessibleDescription(texte);
}

// The focused control told again after a notification told as the reader's focus; a one-line field, where the
// user types on at once (the next rule's keyword), with the notification's text as its description until the
// focus leaves it: a reader far behind keeps only the last of two focus events in its queue, and the
// notification's would be dropped unsaid.
void ReprendreFocus(QWidget *controle)
{
    const QString &texte = CoucheAccessibilite::Instance().Notices().TexteFocus();
    if (!texte.isEmpty() && qobject_cast<QLineEdit *>(controle)) {
        Restitution::Garder(controle);
        const QScopedValueRollback nommage(CoucheAccessibilite::Instance().Nommage(), true);
        controle->setAccessibleDescription(texte);
    }
    ActivationFenetres::DireFocus(controle);
}

void Filtrer(QAccessibleEvent *evenement)
{
    CoucheAccessibilite &couche = CoucheAccessibilite::Instance();
    couche.Temoin(CoucheAccessibilite::Partie::Pont);
    if (couche.Nommage()
        && (evenement->type() == QAccessible::NameChanged
            || evenement->type() == QAccessible::DescriptionChanged))
        return;
    // The focus reaching a region from another control (the run's log as a run starts on a read's answer, with no
    // key pressed) is told at once: kept with the region's changes, it would be dropped by the next announcement
    // (the run's end) and a reader would stay on the control before.
    const bool arrivee = evenement->type() == QAccessible::Focus && evenement->object() != couche.FocusDit();
    if (DebitRegion *region = DebitRegion::De(evenement->object(), couche.Regions());
        region && !arrivee && !region->Laisser(evenement, couche.ReponseTouche()))
        return;
    // A notification beside the focused control is told by its focus event alone: the toolkit's own telling of
    // its appearance would have it said twice.
    if (evenement->type() == QAccessible::ObjectShow && evenement->object()
        && evenement->object()->objectName() == Annonces::NomObjet && evenement->object()->isWidgetType()
        && !static_cast<QWidget *>(evenement->object())->isWindow())
        return;
    if (evenement->type() == QAccessible::Focus) {
        QObject *objet = evenement->object();
        // A cell of a list has no object of its own: its list's.
        for (QAccessibleInterface *interface = evenement->accessibleInterface(); !objet && interface;
             interface = interface->parent())
            objet = interface->object();
        auto *controle = qobject_cast<QWidget *>(objet);
        // A notice is told at once, as ever: told later, after the activation, the control's focus told with the
        // activation would come after it and replace it.
        if (controle && controle->objectName() != Annonces::NomObjet
            && controle->window() == QApplication::activeWindow()
            && couche.Activations().DiteInactive(controle->window())) {
            // The focus given as the program makes active a window told deactivated: a reader would drop it.
            // It is told once the window's activation has been.
            couche.Activations().Verifier();
            return;
        }
        NommerParLaBoite(controle);
        couche.NoterFocusDit(objet);
        Transmettre(evenement);
        return;
    }
    if (evenement->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent *>(evenement)->changedStates().active) {
        if (couche.Activations().DejaDite(evenement))
            return;
        Transmettre(evenement);
        couche.Activations().Noter(evenement);
        return;
    }
    const bool texte = evenement->type() == QAccessible::TextInserted
        || evenement->type() == QAccessible::TextRemoved || evenement->type() == QAccessible::TextUpdated;
    const bool curseur = evenement->type() == QAccessible::TextCaretMoved
        || evenement->type() == QAccessible::TextSelectionChanged;
    // A control whose notification has the reader's focus takes it back as it changes (its text, caret, value,
    // check or choice).
    const bool coche = evenement->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent *>(evenement)->changedStates().checked;
    const bool changement = texte || curseur || coche || evenement->type() == QAccessible::ValueChanged
        || evenement->type() == QAccessible::NameChanged || evenement->type() == QAccessible::SelectionAdd
        || evenement->type() == QAccessible::Selection;
    if (changement && couche.FocusDit() && couche.FocusDit()->objectName() == Annonces::NomObjet
        && evenement->object() == QApplication::focusWidget())
        ReprendreFocus(QApplication::focusWidget());
    if (curseur && CurseurATaire(evenement->object()))
        return;
    if (texte && TexteATaire(evenement->object()))
        return;
    if (evenement->type() == QAccessible::TableModelChanged && !couche.HandlerPrecedent()) {
        // The toolkit has applied it to the table's interface before handing it here, and would apply it again
        // if it were handed back; the bridge of Qt 6.4 does nothing with it.
        if (Accessibilite::VersionQt() < QVersionNumber(6, 5))
            return;
    }
    QObject *objet = evenement->object();
    if (!objet || !ChampSecret(objet)) {
        Transmettre(evenement);
        return;
    }
    switch (evenement->type()) {
    case QAccessible::TextInserted: {
        const auto *insertion = static_cast<QAccessibleTextInsertEvent *>(evenement);
        QAccessibleTextInsertEvent masque(
            objet, insertion->changePosition(), Masque(insertion->textInserted()));
        masque.setCursorPosition(insertion->cursorPosition());
        Transmettre(&masque);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *retrait = static_cast<QAccessibleTextRemoveEvent *>(evenement);
        QAccessibleTextRemoveEvent masque(objet, retrait->changePosition(), Masque(retrait->textRemoved()));
        masque.setCursorPosition(retrait->cursorPosition());
        Transmettre(&masque);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *remplacement = static_cast<QAccessibleTextUpdateEvent *>(evenement);
        QAccessibleTextUpdateEvent masque(objet, remplacement->changePosition(),
            Masque(remplacement->textRemoved()), Masque(remplacement->textInserted()));
        masque.setCursorPosition(remplacement->cursorPosition());
        Transmettre(&masque);
        break;
    }
    case QAccessible::ValueChanged: {
        QAccessibleValueChangeEvent masque(
            objet, Masque(static_cast<QAccessibleValueChangeEvent *>(evenement)->value().toString()));
        Transmettre(&masque);
        break;
    }
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::Focus:
    case QAccessible::StateChanged:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::ObjectCreated:
    case QAccessible::ObjectDestroyed:
    case QAccessible::LocationChanged:
        // Positions, states and the field's own name: no character of its text.
        Transmettre(evenement);
        break;
    default:
        // Any other kind an event of a password field might be: not handed on, it could carry the text.
        break;
    }
}

} // namespace

namespace Accessibilite {

void FiltrerEvenements()
{
    const QAccessible::UpdateHandler precedent = QAccessible::installUpdateHandler(&Filtrer);
    if (precedent != &Filtrer)
        CoucheAccessibilite::Instance().HandlerPrecedent() = precedent;
}

} // namespace Accessibilite
