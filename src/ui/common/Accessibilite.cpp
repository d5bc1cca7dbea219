#include "ui/common/Accessibilite.h"

#include "ui/common/AccessibiliteChamps.h"
#include "ui/common/AccessibiliteMenus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the description and the name that announcements replaced on a control, and puts them back once the focus
// has left it: at the next turn of the event loop, after the focus event of the control that took the focus, so
// that the reader, gone to that control, has read it and does not read it there again later. Ends with the
// putting back.
class Restitution : public QObject
{
public:
    static void Garder(QWidget *controle)
    {
        if (!controle->findChild<Restitution *>(NomObjet, Qt::FindDirectChildrenOnly))
            new Restitution(controle);
    }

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
        : QObject(controle)
        , mControle(controle)
        , mDescription(controle->accessibleDescription())
        , mNom(controle->accessibleName())
    {
        setObjectName(NomObjet);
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

    QPointer<QWidget> mControle;
    const QString mDescription;
    const QString mNom;
};

// Where a window says what it only paints while the focus stays where it is. Up to Qt 6.7: a window of its own,
// a tool tip of one pixel over the corner of the window, that paints nothing, takes no focus and is presented to
// assistive technology as a notification named by the text, shown for it. A reader says a notification as it
// appears, with its name; one inside the dialog it is about would have the dialog read again whole, and as a
// window it is listed by the application, its parent. From Qt 6.8 the toolkit tells an announcement itself.
// Either way the text lasts until the user acts (a key, a click: a step left, a field corrected), the program's
// outermost window it was said in goes, or after a while; the notification then leaves the tree. A dialog that
// says its outcome as it closes (a wizard's completion) is not its outermost window: the text outlives it.
constexpr QLatin1StringView NomAnnonce = "AnnonceLecteur"_L1;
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
        delete gCourante;
        gCourante = new Annonce(fenetre, texte);
    }
    static QString EnCours() { return gCourante && !gCourante->mFini ? gCourante->mTexte : QString(); }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent *>(evenement)->isAutoRepeat())
                FinirApresLecture();
            break;
        case QEvent::MouseButtonPress:
            FinirApresLecture();
            break;
        case QEvent::Hide:
            if (objet == mFenetre)
                Finir();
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
        // The toolkit tells no tool tip's appearance (a reader elsewhere would read it twice): this one is told.
        QAccessibleEvent apparition(porte, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&apparition);
        mPorte = porte;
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
    QElapsedTimer mDepuis;
    bool mFini = false;
};

} // namespace

namespace Accessibilite {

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

void Installer()
{
    // Factories installed last are asked first: these come before the toolkit's own, made with the application.
    if (InterfaceMenu::Necessaire(QVersionNumber::fromString(QString::fromLatin1(qVersion()))))
        QAccessible::installFactory(&InterfaceMenu::Fabriquer);
    QAccessible::installFactory(&InterfaceChamp::Fabriquer);
    QAccessible::installFactory(&FabriquerPanneau);
    QAccessible::installFactory(&FabriquerAnnonce);
}

void Annoncer(QWidget *porteur, const QString &texte)
{
    if (!porteur || texte.isEmpty())
        return;
    if (porteur->hasFocus()) {
        Annonce::Montrer(porteur->window(), texte);
        return;
    }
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
