#include "ui/common/ToucheEntree.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <utility>

namespace ToucheEntree {

namespace {

// Watches the field's focus and keys for ProtegerChamp; owned by the field.
class GardeChamp : public QObject
{
public:
    GardeChamp(QLineEdit *champ, QPushButton *fermer, std::function<void()> entree)
        : QObject(champ)
        , mFermer(fermer)
        , mEntree(std::move(entree))
    {
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::FocusIn:
            if (mFermer && mFermer->isDefault()) {
                mFermer->setDefault(false);
                mCache = true;
            }
            break;
        case QEvent::FocusOut:
            Rendre();
            break;
        case QEvent::KeyPress:
            // Another default button, set while the field had the focus, keeps Return.
            if (EstEntree(static_cast<QKeyEvent *>(evenement))
                && ((mCache && !AutreParDefaut()) || (mFermer && mFermer->isDefault()))) {
                if (mEntree)
                    mEntree();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(objet, evenement);
    }

private:
    // "Fermer" is the default again once the focus has left the field, unless another button took that role
    // meanwhile.
    void Rendre()
    {
        if (!mCache)
            return;
        mCache = false;
        if (mFermer && !AutreParDefaut())
            mFermer->setDefault(true);
    }

    // True when a button of the window other than "Fermer" is its default one.
    bool AutreParDefaut() const
    {
        if (!mFermer)
            return false;
        for (const QPushButton *bouton : mFermer->window()->findChildren<QPushButton *>()) {
            if (bouton != mFermer && bouton->isDefault() && bouton->window() == mFermer->window())
                return true;
        }
        return false;
    }

    QPointer<QPushButton> mFermer;
    std::function<void()> mEntree;
    bool mCache = false;
};

// Hands Return on to the window's default button for PasserAuBoutonParDefaut; owned by the control.
class PasseEntree : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() != QEvent::KeyPress || !EstEntree(static_cast<QKeyEvent *>(evenement)))
            return QObject::eventFilter(objet, evenement);
        // A held key presses the button once.
        if (static_cast<QKeyEvent *>(evenement)->isAutoRepeat())
            return true;
        QWidget *fenetre = static_cast<QWidget *>(objet)->window();
        for (QPushButton *bouton : fenetre->findChildren<QPushButton *>()) {
            if (bouton->isDefault() && bouton->window() == fenetre && bouton->isVisible()
                && bouton->isEnabled()) {
                bouton->click();
                return true;
            }
        }
        return QObject::eventFilter(objet, evenement);
    }
};

} // namespace

void PasserAuBoutonParDefaut(QWidget *controle)
{
    controle->installEventFilter(new PasseEntree(controle));
}

void PreparerBouton(QPushButton *bouton)
{
    // An auto-default button answers Enter itself while it has the focus; outside a dialog the toolkit leaves the
    // property off, so it is set on every button alike.
    bouton->setAutoDefault(true);
    bouton->setFocusPolicy(Qt::StrongFocus);
}

bool EstEntree(const QKeyEvent *evenement)
{
    const int touche = evenement->key();
    return (touche == Qt::Key_Return || touche == Qt::Key_Enter)
        && (evenement->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void ProtegerChamp(QLineEdit *champ, QPushButton *fermer, std::function<void()> entree)
{
    champ->installEventFilter(new GardeChamp(champ, fermer, std::move(entree)));
}

} // namespace ToucheEntree
