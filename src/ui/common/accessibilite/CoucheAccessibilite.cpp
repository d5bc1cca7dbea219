#include "ui/common/accessibilite/CoucheAccessibilite.h"

#include "ui/common/accessibilite/ActivationFenetres.h"
#include "ui/common/accessibilite/Annonces.h"
#include "ui/common/accessibilite/RegionsVivantes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// Follows every dialog of the program as it is hidden, to give its parent window the activation back, and the
// windows' activations, to tell the ones the toolkit left told as lost; notes each key pressed.
class FiltreDialogues : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        CoucheAccessibilite &couche = CoucheAccessibilite::Instance();
        if (evenement->type() == QEvent::KeyPress)
            couche.NoterTouche(*static_cast<QKeyEvent *>(evenement));
        if (!objet->isWidgetType())
            return false;
        if ((evenement->type() == QEvent::WindowActivate || evenement->type() == QEvent::Hide)
            && static_cast<QWidget *>(objet)->isWindow())
            couche.Activations().Verifier();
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

} // namespace

CoucheAccessibilite &CoucheAccessibilite::Instance()
{
    static QPointer<CoucheAccessibilite> couche;
    if (!couche)
        couche = new CoucheAccessibilite(QCoreApplication::instance());
    return *couche;
}

CoucheAccessibilite::CoucheAccessibilite(QObject *parent)
    : QObject(parent)
    , mActivations(new ActivationFenetres(this))
    , mAnnonces(new Annonces(mRegions, this))
{
    // The one filter of parts 1 to 3, whichever is needed first.
    parent->installEventFilter(this);
    mParties.at(static_cast<std::size_t>(Partie::Annonces)) = mAnnonces;
}

void CoucheAccessibilite::Activer(Partie partie, QObject *filtre)
{
    if (partie == Partie::Pont)
        return;
    QPointer<QObject> &place = mParties.at(static_cast<std::size_t>(partie));
    if (!place)
        place = filtre;
}

void CoucheAccessibilite::SuivreDialogues()
{
    if (!Active(Partie::Dialogues))
        Activer(Partie::Dialogues, new FiltreDialogues(this));
}

bool CoucheAccessibilite::eventFilter(QObject *objet, QEvent *evenement)
{
    for (std::size_t n = 0; n < mParties.size(); ++n) {
        QObject *filtre = mParties.at(n);
        if (!filtre)
            continue;
        Temoin(static_cast<Partie>(n));
        if (filtre->eventFilter(objet, evenement))
            return true;
    }
    return false;
}

void CoucheAccessibilite::NoterTouche(const QKeyEvent &touche)
{
    mHorodatageTouche = std::max(mHorodatageTouche, touche.timestamp());
    if (mReponseTouche)
        return;
    mReponseTouche = true;
    QTimer::singleShot(0, this, [this] { mReponseTouche = false; });
}
