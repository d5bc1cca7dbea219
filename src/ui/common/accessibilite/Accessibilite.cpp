#include "ui/common/accessibilite/Accessibilite.h"

#include "ui/common/accessibilite/AccessibiliteChamps.h"
#include "ui/common/accessibilite/AccessibiliteMenus.h"
#include "ui/common/accessibilite/ActivationFenetres.h"
#include "ui/common/accessibilite/OrdreTouches.h"
#include "ui/common/accessibilite/SuiviControle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the description and the name that announcements replaced on a control, and puts them back once the focus
// has left it: at the next turn of the event loop, after the focus event of the control that took the focus, so
// that the reader, gone to that control, has read it and does not read it there again later. Ends with the
// putting back.
class Restitution : public Suivant<Restitution>
{
    friend Suivant;

public:
    static void Garder(QWidget *controle) { Pour(controle); }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (objet == mControle && evenement->type() == QEvent::FocusOut)
            QTimer::singleShot(0, this, [this] { Restituer(); });
        return false;
    }

private:
    static constexpr QLatin1StringView NomObjet = "RestitutionAnnonce"_L1;

    explicit Restitution(QWidget *controle)
        : Suivant(controle)
        , mDescription(controle->accessibleDescription())
        , mNom(controle->accessibleName())
    {
        controle->installEventFilter(this);
    }

    void Restituer()
    {
        // The focus came back meanwhile (given for a new announcement): the text is still to be read there.
        if (!mControle || mControle->hasFocus())
            return;
        mControle->removeEventFilter(this);
        if (mControle->accessibleDescription() != mDescription)
            mControle->setAccessibleDescription(mDescription);
        if (mControle->accessibleName() != mNom)
            mControle->setAccessibleName(mNom);
        deleteLater();
    }

    const QString mDescription;
    const QString mNom;
};

// True while a key the user pressed is handled, until the event loop turns again: what the program does meanwhile
// answers the key, and is told as it comes.
bool gReponseTouche = false;
// The window system's time of the last key pressed, as its events carry it.
quint64 gHorodatageTouche = 0;

void NoterTouche(const QKeyEvent *touche)
{
    gHorodatageTouche = std::max(gHorodatageTouche, touche->timestamp());
    if (gReponseTouche)
        return;
    gReponseTouche = true;
    QTimer::singleShot(0, qApp, [] { gReponseTouche = false; });
}

// A region that changes by itself while the user waits (a progress bar, a run's log) tells assistive technology
// of its changes at most every so often: a reader says each change it is told, and one told a dozen changes a
// second falls behind and drops what it has not said yet, a run's end with them. Changes that come sooner after
// the last one told are kept, and the region is told once, as it then stands, when the interval is over. An
// announcement ends what is kept: the outcome is the last thing said. A region's change that answers a key
// (the user moving in the log) is told at once.
class DebitRegion : public Suivant<DebitRegion>
{
    friend Suivant;

public:
    static constexpr int IntervalleMs = 500;

    // The region's limiter, for a region (a progress bar by what it is, another by Limiter); else none.
    static DebitRegion *De(QObject *objet)
    {
        auto *controle = qobject_cast<QWidget *>(objet);
        if (!controle)
            return nullptr;
        return qobject_cast<QProgressBar *>(controle) ? Pour(controle) : Suivant::De(controle);
    }
    static void Limiter(QWidget *controle) { Pour(controle); }
    // Ends every change kept, the next one told at once.
    static void ToutAbandonner()
    {
        for (const QPointer<DebitRegion> &region : std::as_const(gRegions)) {
            if (!region)
                continue;
            region->mMinuterie.stop();
            region->mValeur = region->mFocus = false;
            region->mDernier.invalidate();
        }
    }

    // Whether `evenement` is handed on now; otherwise the change is kept to be told later.
    bool Laisser(QAccessibleEvent *evenement)
    {
        bool *enAttente = nullptr;
        switch (evenement->type()) {
        case QAccessible::ValueChanged:
            enAttente = &mValeur;
            break;
        case QAccessible::Focus:
        case QAccessible::Selection:
        case QAccessible::SelectionAdd:
        case QAccessible::SelectionRemove:
        case QAccessible::SelectionWithin:
            enAttente = &mFocus;
            break;
        default:
            return true;
        }
        if (mDire || gReponseTouche || !mDernier.isValid() || mDernier.elapsed() >= IntervalleMs) {
            mDernier.start();
            *enAttente = false;
            // The interval starts again from this change: what is still kept is told at its end.
            if (mValeur || mFocus)
                mMinuterie.start(IntervalleMs);
            else
                mMinuterie.stop();
            return true;
        }
        *enAttente = true;
        if (!mMinuterie.isActive())
            mMinuterie.start(static_cast<int>(std::max<qint64>(1, IntervalleMs - mDernier.elapsed())));
        return false;
    }

private:
    static constexpr QLatin1StringView NomObjet = "DebitRegion"_L1;

    explicit DebitRegion(QWidget *controle)
        : Suivant(controle)
    {
        mMinuterie.setSingleShot(true);
        connect(&mMinuterie, &QTimer::timeout, this, [this] { Dire(); });
        gRegions.removeAll(nullptr);
        gRegions.append(this);
    }

    // The region told as it now stands, for the changes kept.
    void Dire()
    {
        if (!mControle)
            return;
        const QScopedValueRollback dire(mDire, true);
        if (mValeur) {
            QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(mControle);
            if (QAccessibleValueInterface *valeur = interface ? interface->valueInterface() : nullptr) {
                QAccessibleValueChangeEvent changement(mControle, valeur->currentValue());
                QAccessible::updateAccessibility(&changement);
            }
        }
        // A list's new current row matters to a reader only while the list has the focus.
        if (mFocus && mControle->hasFocus())
            ActivationFenetres::DireFocus(mControle);
        mValeur = mFocus = false;
    }

    static inline QList<QPointer<DebitRegion>> gRegions;
    QElapsedTimer mDernier;
    QTimer mMinuterie;
    bool mValeur = false;
    bool mFocus = false;
    bool mDire = false;
};

// Where a window says what it only paints while the focus stays where it is. Up to Qt 6.7: a window of its own,
// a tool tip of one pixel over the corner of the window, that paints nothing, takes no keyboard focus and is
// presented to assistive technology as a notification named by the text, told as the reader's focus; a reader
// says it with its name. A reader far behind (keys typed fast, a wait on a loaded machine) clears its queue of
// appearances and name changes of anything but its current focus, so an appearance could be dropped unsaid; it
// keeps focus events. The control that has the focus is told again as the focus once it changes (its text, caret,
// value or check), so that the reader follows it again, a field with the text as its description (ReprendreFocus).
// Told as an appearance when no control has the focus, or once the window it was told over goes. One inside the
// dialog it is about would have the dialog read again whole, and as a window it is listed by the application, its
// parent.
// From Qt 6.8 the toolkit tells an announcement itself.
// Either way the text lasts until the user acts (a key, a click: a step left, a field corrected), the program's
// outermost window it was said in goes, or after a while; the notification then leaves the tree. A dialog that
// says its outcome as it closes (a wizard's completion) is not its outermost window: the text outlives it.
constexpr QLatin1StringView NomAnnonce = "AnnonceLecteur"_L1;
// The text of the last notification told as the reader's focus.
QString gTexteFocusAnnonce;
// The property of a message box whose text a focus event has carried.
constexpr const char *TexteBoiteDit = "quillmareTexteBoiteDit";
// The property of a notification told as the reader's focus.
constexpr const char *FocusAnnonce = "quillmareFocusAnnonce";
// Long enough for a reader far behind on a loaded machine to have read the name.
constexpr int DureeAnnonceMs = 30000;
// An action this soon after the text appeared leaves it that long: the reader asks for the name of a notification
// after it appeared, and one gone by then would not be said.
constexpr int DelaiLectureMs = 1500;

class InterfaceAnnonce : public QAccessibleWidget
{
public:
    explicit InterfaceAnnonce(QWidget *annonce)
        : QAccessibleWidget(annonce, QAccessible::Notification)
    {
    }
    // Focused while shown, as told: a reader drops a focus event whose control is no longer focused.
    QAccessible::State state() const override
    {
        QAccessible::State etat = QAccessibleWidget::state();
        etat.focusable = true;
        etat.focused = widget()->isVisible() && widget()->property(FocusAnnonce).toBool();
        return etat;
    }
};

QAccessibleInterface *FabriquerAnnonce(const QString &, QObject *objet)
{
    auto *annonce = qobject_cast<QWidget *>(objet);
    if (!annonce || annonce->objectName() != NomAnnonce)
        return nullptr;
    return new InterfaceAnnonce(annonce);
}

// A panel of pages (QStackedWidget) is presented as any other container, a plain area: the reader says the
// toolkit's "layered pane" on the way to each control it holds, each time its window gets the focus back.
QAccessibleInterface *FabriquerPanneau(const QString &, QObject *objet)
{
    auto *panneau = qobject_cast<QStackedWidget *>(objet);
    return panneau ? new QAccessibleWidget(panneau, QAccessible::Client) : nullptr;
}

// The text said for a window, while it holds; one at a time, the last one said.
class Annonce : public QObject
{
public:
    static void Montrer(QWidget *fenetre, const QString &texte)
    {
        DebitRegion::ToutAbandonner();
        delete gCourante;
        gCourante = new Annonce(fenetre, texte);
    }
    static QString EnCours() { return gCourante && !gCourante->mFini ? gCourante->mTexte : QString(); }
    static void Retirer(const QString &texte)
    {
        if (gCourante && !gCourante->mFini && gCourante->mTexte == texte)
            gCourante->FinirApresLecture();
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::KeyPress: {
            // A key pressed since the text appeared: not the one that made it appear, handed on again later (a
            // key kept in order, a shortcut's key sent again), which would end it before a reader got to it.
            const auto *touche = static_cast<QKeyEvent *>(evenement);
            if (!touche->isAutoRepeat() && (touche->timestamp() == 0 || touche->timestamp() > mHorodatage))
                FinirApresLecture();
            break;
        }
        case QEvent::MouseButtonPress:
            FinirApresLecture();
            break;
        case QEvent::Hide:
            if (objet == mFenetre)
                Finir();
            else if (objet == mFenetreFocus)
                DireApparition();
            break;
        default:
            break;
        }
        return false;
    }

private:
    Annonce(QWidget *fenetre, const QString &texte)
        : QObject(Proprietaire(fenetre))
        , mFenetre(Proprietaire(fenetre))
        , mTexte(texte)
        , mHorodatage(gHorodatageTouche)
    {
        mDepuis.start();
        QTimer::singleShot(DureeAnnonceMs, this, [this] { Finir(); });
        qApp->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QAccessibleAnnouncementEvent evenement(fenetre, texte);
        QAccessible::updateAccessibility(&evenement);
#else
        auto *porte = new QWidget(mFenetre, Qt::ToolTip | Qt::FramelessWindowHint);
        porte->setObjectName(NomAnnonce);
        porte->setFocusPolicy(Qt::NoFocus);
        porte->setAttribute(Qt::WA_TransparentForMouseEvents);
        porte->setAttribute(Qt::WA_ShowWithoutActivating);
        porte->setGeometry(QRect(fenetre->mapToGlobal(QPoint(0, 0)), QSize(1, 1)));
        porte->setAccessibleName(texte);
        porte->show();
        mPorte = porte;
        const bool commeFocus = QApplication::focusWidget() != nullptr;
        porte->setProperty(FocusAnnonce, commeFocus);
        if (commeFocus) {
            gTexteFocusAnnonce = texte;
            mFenetreFocus = QApplication::focusWidget()->window();
        }
        // The toolkit tells no tool tip's appearance (a reader elsewhere would read it twice): this one is told.
        QAccessibleEvent apparition(porte, commeFocus ? QAccessible::Focus : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&apparition);
#endif
    }

    ~Annonce() override
    {
        if (mPorte) {
            mPorte->hide();
            delete mPorte;
        }
    }

    static QWidget *Proprietaire(QWidget *fenetre)
    {
        while (fenetre->parentWidget())
            fenetre = fenetre->parentWidget()->window();
        return fenetre;
    }

    // The window whose focus the text was told over goes (a dialog that says its outcome as it closes): a reader
    // drops a focus event of a window left before it got to it, and says a notification's appearance wherever
    // the focus is. The text is told so, once, and no longer as the focus.
    void DireApparition()
    {
        mFenetreFocus = nullptr;
        if (!mPorte || mFini)
            return;
        mPorte->setProperty(FocusAnnonce, false);
        QAccessibleEvent apparition(mPorte, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&apparition);
    }

    void FinirApresLecture()
    {
        const qint64 reste = DelaiLectureMs - mDepuis.elapsed();
        if (reste <= 0)
            Finir();
        else
            QTimer::singleShot(static_cast<int>(reste), this, [this] { Finir(); });
    }

    void Finir()
    {
        if (mFini)
            return;
        mFini = true;
        qApp->removeEventFilter(this);
        if (mPorte)
            mPorte->hide();
        deleteLater();
    }

    static inline QPointer<Annonce> gCourante;
    QPointer<QWidget> mFenetre;
    const QString mTexte;
    QPointer<QWidget> mPorte;
    QPointer<QWidget> mFenetreFocus;
    QElapsedTimer mDepuis;
    const quint64 mHorodatage;
    bool mFini = false;
};

// Follows every dialog of the program as it is hidden, to give its parent window the activation back, and the
// windows' activations, to tell the ones the toolkit left told as lost.
class FiltreDialogues : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() == QEvent::KeyPress)
            NoterTouche(static_cast<QKeyEvent *>(evenement));
        if (!objet->isWidgetType())
            return false;
        if ((evenement->type() == QEvent::WindowActivate || evenement->type() == QEvent::Hide)
            && static_cast<QWidget *>(objet)->isWindow())
            ActivationFenetres::Verifier();
        if (evenement->type() != QEvent::Hide)
            return false;
        auto *fenetre = static_cast<QWidget *>(objet);
        if (!fenetre->isWindow() || fenetre->windowType() != Qt::Dialog || !fenetre->parentWidget())
            return false;
        QWidget *parent = fenetre->parentWidget()->window();
        // After the dialog's own handling of its hiding, when the toolkit has moved its activation.
        QTimer::singleShot(0, parent,
            [fenetre = QPointer<QWidget>(parent)] { ActivationFenetres::RendreApresDialogue(fenetre); });
        return false;
    }
};

// The toolkit's events of a password field with its characters masked, handed on where the toolkit would have
// handed them: to the handler that was there before, or to the platform's bridge to assistive technology.
QAccessible::UpdateHandler gPrecedent = nullptr;

void Filtrer(QAccessibleEvent *evenement);

void Transmettre(QAccessibleEvent *evenement)
{
    if (gPrecedent) {
        gPrecedent(evenement);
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

// The control the last focus event told of.
QPointer<QObject> gFocusDit;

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
        && (!Apparentes(objet, gFocusDit) || !Apparentes(objet, QApplication::focusWidget()));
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

// True while a control is renamed for the focus event that follows, which reads the name: no change is told.
bool gNommage = false;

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
    const QScopedValueRollback nommage(gNommage, true);
    controle->setAccessibleDescription(texte);
}

// The focused control told again after a notification told as the reader's focus; a one-line field, where the
// user types on at once (the next rule's keyword), with the notification's text as its description until the
// focus leaves it: a reader far behind keeps only the last of two focus events in its queue, and the
// notification's would be dropped unsaid.
void ReprendreFocus(QWidget *controle)
{
    if (!gTexteFocusAnnonce.isEmpty() && qobject_cast<QLineEdit *>(controle)) {
        Restitution::Garder(controle);
        const QScopedValueRollback nommage(gNommage, true);
        controle->setAccessibleDescription(gTexteFocusAnnonce);
    }
    ActivationFenetres::DireFocus(controle);
}

void Filtrer(QAccessibleEvent *evenement)
{
    if (gNommage
        && (evenement->type() == QAccessible::NameChanged
            || evenement->type() == QAccessible::DescriptionChanged))
        return;
    // The focus reaching a region from another control (the run's log as a run starts on a read's answer, with no
    // key pressed) is told at once: kept with the region's changes, it would be dropped by the next announcement
    // (the run's end) and a reader would stay on the control before.
    const bool arrivee = evenement->type() == QAccessible::Focus && evenement->object() != gFocusDit;
    if (DebitRegion *region = DebitRegion::De(evenement->object());
        region && !arrivee && !region->Laisser(evenement))
        return;
    if (evenement->type() == QAccessible::Focus) {
        QObject *objet = evenement->object();
        // A cell of a list has no object of its own: its list's.
        for (QAccessibleInterface *interface = evenement->accessibleInterface(); !objet && interface;
             interface = interface->parent())
            objet = interface->object();
        auto *controle = qobject_cast<QWidget *>(objet);
        if (controle && controle->window() == QApplication::activeWindow()
            && ActivationFenetres::DiteInactive(controle->window())) {
            // The focus given as the program makes active a window told deactivated: a reader would drop it.
            // It is told once the window's activation has been.
            ActivationFenetres::Verifier();
            return;
        }
        NommerParLaBoite(controle);
        gFocusDit = objet;
        Transmettre(evenement);
        return;
    }
    if (evenement->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent *>(evenement)->changedStates().active) {
        if (ActivationFenetres::DejaDite(evenement))
            return;
        Transmettre(evenement);
        ActivationFenetres::Noter(evenement);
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
    if (changement && gFocusDit && gFocusDit->objectName() == NomAnnonce
        && evenement->object() == QApplication::focusWidget())
        ReprendreFocus(QApplication::focusWidget());
    if (curseur && CurseurATaire(evenement->object()))
        return;
    if (texte && TexteATaire(evenement->object()))
        return;
    if (evenement->type() == QAccessible::TableModelChanged && !gPrecedent) {
        // The toolkit has applied it to the table's interface before handing it here, and would apply it again
        // if it were handed back; the bridge of Qt 6.4 does nothing with it.
        if (QVersionNumber::fromString(QString::fromLatin1(qVersion())) < QVersionNumber(6, 5))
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
        gPrecedent = precedent;
}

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
    if (!qobject_cast<QComboBox *>(controle))
        controle->setAccessibleName(NomDuLibelle(libelle->text()));
}

QString AnnonceEnCours()
{
    return Annonce::EnCours();
}

void Retirer(const QString &texte)
{
    Annonce::Retirer(texte);
}

void Installer()
{
    // Factories installed last are asked first: these come before the toolkit's own, made with the application.
    const QVersionNumber versionQt = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    if (InterfaceMenu::Necessaire(versionQt))
        QAccessible::installFactory(&InterfaceMenu::Fabriquer);
    if (InterfaceChamp::Necessaire(versionQt))
        QAccessible::installFactory(&InterfaceChamp::Fabriquer);
    QAccessible::installFactory(&FabriquerPanneau);
    QAccessible::installFactory(&FabriquerAnnonce);
    FiltrerEvenements();
    static QPointer<FiltreDialogues> filtre;
    if (!filtre) {
        filtre = new FiltreDialogues(qApp);
        qApp->installEventFilter(filtre);
    }
    GarderOrdreTouches();
}

void LimiterDebit(QWidget *region)
{
    if (region)
        DebitRegion::Limiter(region);
}

void RendreActivation(QWidget *fenetre)
{
    ActivationFenetres::RendreApresDialogue(fenetre ? fenetre->window() : nullptr);
}

void Annoncer(QWidget *porteur, const QString &texte)
{
    if (!porteur || texte.isEmpty())
        return;
    if (porteur->hasFocus()) {
        Annonce::Montrer(porteur->window(), texte);
        return;
    }
    DebitRegion::ToutAbandonner();
    Restitution::Garder(porteur);
    // The reader says of a text it is given the focus on (a label whose text can be selected) its name alone,
    // never its description: the announcement goes before the name there.
    if (auto *libelle = qobject_cast<QLabel *>(porteur))
        libelle->setAccessibleName(texte + u"\n"_s
            + (libelle->accessibleName().isEmpty() ? libelle->text() : libelle->accessibleName()));
    else
        porteur->setAccessibleDescription(texte);
    porteur->setFocus(Qt::OtherFocusReason);
}

} // namespace Accessibilite
