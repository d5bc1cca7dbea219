#include "ui/common/accessibilite/Annonces.h"

#include "ui/common/accessibilite/VersionQt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>

bool Restitution::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == mControle && evenement->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] { Restituer(); });
    return false;
}

Restitution::Restitution(QWidget *controle)
    : Suivant(controle)
    , mDescription(controle->accessibleDescription())
    , mNom(controle->accessibleName())
{
    controle->installEventFilter(this);
}

void Restitution::Restituer()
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

namespace {

// Where a window says what it only paints while the focus stays where it is. Up to Qt 6.7: an object of one
// pixel beside the focused control, in its window, that paints nothing, takes no keyboard focus and is presented
// to assistive technology as a notification named by the text, told as the reader's focus; a reader says it with
// its name. A reader far behind (keys typed fast, a wait on a loaded machine) clears its queue of appearances and
// name changes of anything but its current focus, so an appearance could be dropped unsaid; it keeps focus
// events. The control that has the focus is told again as the focus once it changes (its text, caret, value or
// check), so that the reader follows it again, a field with the text as its description (ReprendreFocus): beside
// it, the reader moves there and back within the same window, and says neither the window's title nor its heading
// again (a notification that was a window of its own had both said at each notice). Told as an appearance when no
// control has the focus, or once the window it was told over goes: then a window of its own, a tool tip of one
// pixel over the corner of the outermost window, listed by the application, its parent.
// From Qt 6.8 the toolkit tells an announcement itself.
// Either way the text lasts until the user acts (a key, a click: a step left, a field corrected), the program's
// outermost window it was said in goes, or after a while; the notification then leaves the screen, and the tree
// a while later (Annonce::Finir). A dialog that says its outcome as it closes (a wizard's completion) is not its
// outermost window: the text outlives it.

// The property of a notification told as the reader's focus.
constexpr const char *FocusAnnonce = "quillmareFocusAnnonce";
// Long enough for a reader far behind on a loaded machine to have read the name.
constexpr int DureeAnnonceMs = 30000;
// An action this soon after the text appeared leaves it that long: the reader asks for the name of a notification
// after it appeared, and one gone by then would not be said.
constexpr int DelaiLectureMs = 1500;
// How long an ended notification stays in the tree: a reader on a loaded machine was measured up to 2.2 s behind
// the program, and may be well further behind in a flood.
constexpr int ConservationMs = 15000;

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

} // namespace

QAccessibleInterface *Annonces::Fabriquer(const QString &, QObject *objet)
{
    auto *annonce = qobject_cast<QWidget *>(objet);
    if (!annonce || annonce->objectName() != NomObjet)
        return nullptr;
    return new InterfaceAnnonce(annonce);
}

// The text said for a window, while it holds.
class Annonce : public QObject
{
public:
    Annonce(Annonces &annonces, QWidget *fenetre, const QString &texte, quint64 horodatageTouche);
    ~Annonce() override;

    QString EnCours() const { return mFini ? QString() : mTexte; }

    // Ends the text: the notification leaves the screen and no longer holds the reader's focus, but stays in the
    // tree, named, for a while. A reader far behind still gets to its focus event then, and drops one whose object
    // has left the tree, unsaid; and the control's focus told again after it (ReprendreFocus) is told only while
    // the notification is the focus told last, which a key handed on after the bridge's answer reaches once the
    // event loop has turned.
    void Finir()
    {
        if (mFini)
            return;
        mFini = true;
        if (mPorte) {
            mPorte->setProperty(FocusAnnonce, false);
            mPorte->hide();
        }
        QTimer::singleShot(ConservationMs, this, [this] { deleteLater(); });
    }
    void Retirer(const QString &texte)
    {
        if (!mFini && mTexte == texte)
            FinirApresLecture();
    }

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
        Detacher();
        mPorte->setProperty(FocusAnnonce, false);
        QAccessibleEvent apparition(mPorte, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&apparition);
    }

    // The notification as a window of its own over the corner of the outermost window, which outlives the
    // window it was said over.
    void Detacher()
    {
        const QPoint coin = mFenetre->mapToGlobal(QPoint(0, 0));
        mPorte->setParent(mFenetre, Qt::ToolTip | Qt::FramelessWindowHint);
        mPorte->setGeometry(QRect(coin, QSize(1, 1)));
        mPorte->show();
    }

    void FinirApresLecture()
    {
        const qint64 reste = DelaiLectureMs - mDepuis.elapsed();
        if (reste <= 0)
            Finir();
        else
            QTimer::singleShot(static_cast<int>(reste), this, [this] { Finir(); });
    }

    QPointer<QWidget> mFenetre;
    const QString mTexte;
    QPointer<QWidget> mPorte;
    QPointer<QWidget> mFenetreFocus;
    QElapsedTimer mDepuis;
    const quint64 mHorodatage;
    bool mFini = false;
};

Annonce::Annonce(Annonces &annonces, QWidget *fenetre, const QString &texte, quint64 horodatageTouche)
    : QObject(Proprietaire(fenetre))
    , mFenetre(Proprietaire(fenetre))
    , mTexte(texte)
    , mHorodatage(horodatageTouche)
{
    mDepuis.start();
    QTimer::singleShot(DureeAnnonceMs, this, [this] { Finir(); });
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Built against a toolkit that tells announcements, the one that runs tells them too; the guard says so.
    if (Accessibilite::VersionQt() >= QVersionNumber(6, 8)) {
        QAccessibleAnnouncementEvent evenement(fenetre, texte);
        QAccessible::updateAccessibility(&evenement);
        return;
    }
#endif
    QWidget *focus = QApplication::focusWidget();
    // Beside the control, in its window: the reader, whose focus goes there and back again, stays in the same
    // window and container, and says neither the window's title nor its other names again. Made there, before it
    // is named: the bridge and the reader keep the parent they were first told of.
    auto *porte = focus ? new QWidget(focus->isWindow() ? focus : focus->parentWidget())
                        : new QWidget(mFenetre, Qt::ToolTip | Qt::FramelessWindowHint);
    porte->setObjectName(Annonces::NomObjet);
    porte->setFocusPolicy(Qt::NoFocus);
    porte->setAttribute(Qt::WA_TransparentForMouseEvents);
    porte->setAttribute(Qt::WA_ShowWithoutActivating);
    porte->setAccessibleName(texte);
    mPorte = porte;
    const bool commeFocus = focus != nullptr;
    porte->setProperty(FocusAnnonce, commeFocus);
    if (commeFocus) {
        annonces.mTexteFocus = texte;
        mFenetreFocus = focus->window();
        porte->setGeometry(0, 0, 1, 1);
        porte->show();
    } else {
        Detacher();
    }
    // The toolkit tells no tool tip's appearance (a reader elsewhere would read it twice): this one is told.
    QAccessibleEvent apparition(porte, commeFocus ? QAccessible::Focus : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&apparition);
}

Annonce::~Annonce()
{
    if (mPorte) {
        mPorte->hide();
        delete mPorte;
    }
}

Annonces::Annonces(const Regions &regions, QObject *parent)
    : QObject(parent)
    , mRegions(regions)
{
}

Annonces::~Annonces() = default;

void Annonces::Montrer(QWidget *fenetre, const QString &texte, quint64 horodatageTouche)
{
    DebitRegion::ToutAbandonner(mRegions);
    // The text before ends, and goes later on its own: a reader far behind may not have got to it yet.
    if (mCourante)
        mCourante->Finir();
    mCourante = new Annonce(*this, fenetre, texte, horodatageTouche);
}

QString Annonces::EnCours() const
{
    return mCourante ? mCourante->EnCours() : QString();
}

void Annonces::Retirer(const QString &texte)
{
    if (mCourante)
        mCourante->Retirer(texte);
}

bool Annonces::eventFilter(QObject *objet, QEvent *evenement)
{
    return mCourante && mCourante->eventFilter(objet, evenement);
}
