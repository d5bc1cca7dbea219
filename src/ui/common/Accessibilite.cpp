#include "ui/common/Accessibilite.h"

#include "ui/common/AccessibiliteMenus.h"

#include <QAccessible>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the name and description that announcements replaced on a control, and puts them back once the focus has
// left it: at the next turn of the event loop, after the focus event of the control that took the focus, so that
// the reader, gone to that control, does not say the change. Ends with the putting back.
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
        , mNom(controle->accessibleName())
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
        if (mControle->accessibleName() != mNom)
            mControle->setAccessibleName(mNom);
        if (mControle->accessibleDescription() != mDescription)
            mControle->setAccessibleDescription(mDescription);
        deleteLater();
    }

    QPointer<QWidget> mControle;
    const QString mNom;
    const QString mDescription;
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

void InstallerMenus()
{
    // Factories installed last are asked first: this one comes before the toolkit's own, made with the application.
    QAccessible::installFactory(&InterfaceMenu::Fabriquer);
}

void Annoncer(QWidget *porteur, const QString &texte)
{
    if (!porteur || texte.isEmpty())
        return;
    Restitution::Garder(porteur);
    if (porteur->hasFocus()) {
        // A reader says a name only when it differs from the one it last heard there: the same text said again
        // (the same refusal twice) differs by a space at its end every other time.
        const int rang = porteur->property("AnnoncesDites").toInt();
        porteur->setProperty("AnnoncesDites", rang + 1);
        porteur->setAccessibleName(rang % 2 == 0 ? texte : texte + u' ');
        return;
    }
    porteur->setAccessibleDescription(texte);
    porteur->setFocus(Qt::OtherFocusReason);
}

} // namespace Accessibilite
