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
        if (mPorte)
            mPorte->hide();
        deleteLater();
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
    auto *porte = new QWidget(mFenetre, Qt::ToolTip | Qt::FramelessWindowHint);
    porte->setObjectName(Annonces::NomObjet);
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
        annonces.mTexteFocus = texte;
        mFenetreFocus = QApplication::focusWidget()->window();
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
    delete mCourante;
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
