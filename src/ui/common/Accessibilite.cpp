#include "ui/common/Accessibilite.h"

#include "ui/common/AccessibiliteMenus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the description that announcements replaced on a control, and puts it back once the focus has left it:
// at the next turn of the event loop, after the focus event of the control that took the focus, so that the
// reader, gone to that control, has read it and does not read it there again later. Ends with the putting back.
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
        deleteLater();
    }

    QPointer<QWidget> mControle;
    const QString mDescription;
};

// Where a window says what it only paints while the focus stays where it is: a widget of the window that paints
// nothing and takes no focus, presented to assistive technology as a notification named by the text, and shown for
// it. A reader says a notification as it appears, with its name, after the dialog it is part of, read again whole:
// so it is presented as the application's own, outside any window.
constexpr QLatin1StringView NomAnnonce = "AnnonceLecteur"_L1;
// Long enough for a reader far behind on a loaded machine to have read the name; then nothing of it stays.
constexpr int DureeAnnonceMs = 30000;

class InterfaceAnnonce : public QAccessibleWidget
{
public:
    explicit InterfaceAnnonce(QWidget *annonce)
        : QAccessibleWidget(annonce, QAccessible::Notification)
    {
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
};

QAccessibleInterface *FabriquerAnnonce(const QString &classe, QObject *objet)
{
    auto *annonce = qobject_cast<QWidget *>(objet);
    if (classe != "QWidget"_L1 || !annonce || annonce->objectName() != NomAnnonce)
        return nullptr;
    return new InterfaceAnnonce(annonce);
}

QPointer<QWidget> gAnnonce;

void Notifier(QWidget *fenetre, const QString &texte)
{
    auto *annonce = fenetre->findChild<QWidget *>(NomAnnonce, Qt::FindDirectChildrenOnly);
    if (!annonce) {
        annonce = new QWidget(fenetre);
        annonce->setObjectName(NomAnnonce);
        annonce->setFocusPolicy(Qt::NoFocus);
        annonce->setAttribute(Qt::WA_TransparentForMouseEvents);
        annonce->setGeometry(0, 0, 1, 1);
        annonce->hide();
        auto *fin = new QTimer(annonce);
        fin->setSingleShot(true);
        fin->setInterval(DureeAnnonceMs);
        QObject::connect(fin, &QTimer::timeout, annonce, [annonce] {
            annonce->hide();
            annonce->setAccessibleName(QString());
        });
    }
    // Hidden first, so that it appears again even with the same text: the same refusal twice is said twice.
    annonce->hide();
    annonce->setAccessibleName(texte);
    annonce->show();
    annonce->findChild<QTimer *>()->start();
    gAnnonce = annonce;
}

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
    return gAnnonce && gAnnonce->isVisible() ? gAnnonce->accessibleName() : QString();
}

void Installer()
{
    // Factories installed last are asked first: these come before the toolkit's own, made with the application.
    QAccessible::installFactory(&InterfaceMenu::Fabriquer);
    QAccessible::installFactory(&FabriquerAnnonce);
}

void Annoncer(QWidget *porteur, const QString &texte)
{
    if (!porteur || texte.isEmpty())
        return;
    if (porteur->hasFocus()) {
        Notifier(porteur->window(), texte);
        return;
    }
    Restitution::Garder(porteur);
    porteur->setAccessibleDescription(texte);
    porteur->setFocus(Qt::OtherFocusReason);
}

} // namespace Accessibilite
