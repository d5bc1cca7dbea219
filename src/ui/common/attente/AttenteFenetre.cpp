#include "ui/common/attente/AttenteFenetre.h"

#include "platform/OutilsDonnees.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/attente/TouchesTenues.h"
#include "ui/common/attente/TravailAttendu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPoint>
#include <QScopeGuard>
#include <QStringBuilder>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// True for a widget of `fenetre` (a window), or of a popup it opened; a shortcut counts as its widget's. The toolkit
// hands each key and click on from the window system's window to the widget, where it is judged.
bool DeLaFenetre(const QObject *objet, const QWidget *fenetre)
{
    if (!fenetre)
        return false;
    const QWidget *widget = qobject_cast<const QWidget *>(objet);
    // A shortcut or an action is the widget's it belongs to.
    if (!widget && !objet->isWindowType())
        widget = qobject_cast<const QWidget *>(objet->parent());
    if (!widget)
        return false;
    const QWidget *sienne = widget->window();
    while (sienne != fenetre && sienne->windowType() == Qt::Popup && sienne->parentWidget())
        sienne = sienne->parentWidget()->window();
    return sienne == fenetre;
}

// A click on `fenetre` was dropped during its wait: the keys typed after it go with it (SaisieRetenue).
void ClicEcarte(const QWidget *fenetre);

// Drops the clicks on a window while it waits on its worker: a click meanwhile was aimed at a window that is about
// to change (an error shown, a list read again). Only that window's clicks go: its own popups (a menu's list) with
// it, while every other window, and a dialog or a question shown during the wait (a message box over it included),
// answers as ever. Its keys are held (SaisieRetenue). A close of the waiting window asked meanwhile (its close box)
// is kept for the wait's end: the window's code that waits is still on the stack.
class SaisieEcartee : public QObject
{
public:
    explicit SaisieEcartee(QWidget *fenetre)
        : mFenetre(fenetre)
    {
    }

    bool FermetureDemandee() const { return mFermetureDemandee; }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::Close:
            if (objet != mFenetre)
                return false;
            mFermetureDemandee = true;
            evenement->ignore();
            return true;
        case QEvent::MouseButtonPress:
            if (!DeLaFenetre(objet, mFenetre))
                return false;
            ClicEcarte(mFenetre);
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return DeLaFenetre(objet, mFenetre);
        default:
            return false;
        }
    }

private:
    QWidget *mFenetre;
    bool mFermetureDemandee = false;
};

// A wait under way on the window's thread, and the act kept for its end.
struct AttenteOuverte
{
    QWidget *Fenetre;
    std::function<void()> Acte;
};

// The waits under way, the innermost last; only ever used on the window's thread.
std::vector<AttenteOuverte> &AttentesOuvertes()
{
    static std::vector<AttenteOuverte> attentes;
    return attentes;
}

// The saves under way, the innermost last; only ever used on the window's thread.
std::vector<AttenteFenetre::Enregistrement *> &EnregistrementsOuverts()
{
    static std::vector<AttenteFenetre::Enregistrement *> enregistrements;
    return enregistrements;
}

bool FenetreAttend(const QWidget *fenetre)
{
    return std::ranges::any_of(
        AttentesOuvertes(), [fenetre](const AttenteOuverte &attente) { return attente.Fenetre == fenetre; });
}

// True when every save under way of `fenetre` has said it succeeded.
bool EnregistrementsReussis(const QWidget *fenetre)
{
    return std::ranges::all_of(
        EnregistrementsOuverts(), [fenetre](const AttenteFenetre::Enregistrement *enregistrement) {
            return enregistrement->Fenetre() != fenetre || enregistrement->ReussiDit();
        });
}

bool FenetreEnregistre(const QWidget *fenetre)
{
    return std::ranges::any_of(
        EnregistrementsOuverts(), [fenetre](const AttenteFenetre::Enregistrement *enregistrement) {
            return enregistrement->Fenetre() == fenetre;
        });
}

// The keys typed into a window while it waits, held for it: from the start of its first wait until they are
// delivered (once the window's code after the wait has run, or the save has succeeded) or dropped (the save
// failed). Every key is held meanwhile, also between two waits of one save and until the delivery, so that none
// passes another; a shortcut acts on none until it is delivered. The auto-repeat of a key held down when the wait
// started is dropped (TouchesEnfoncees); clicks are SaisieEcartee's.
class SaisieRetenue : public QObject
{
public:
    explicit SaisieRetenue(QWidget *fenetre)
        : mFenetre(fenetre)
        , mRetour(fenetre->parentWidget() ? fenetre->parentWidget()->window() : nullptr)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SaisieRetenue() override { DireTouchesApresClic(); }

    // Keys held for a window gone may still go to the one it returned the user to.
    bool RetourPossible() const { return !mRetour.isNull(); }
    // A click was dropped: the keys typed after it are dropped with it (where it was aimed is gone), which is said
    // once the wait is over.
    void ClicEcarte() { mApresClic = true; }

    QWidget *Fenetre() const { return mFenetre; }
    // True when a key (not only a release) is held.
    bool Tapees() const
    {
        return std::ranges::any_of(mEvenements, [](const std::unique_ptr<QEvent> &evenement) {
            return evenement->type() == QEvent::KeyPress || evenement->type() == QEvent::InputMethod;
        });
    }
    bool Vide() const { return mEvenements.empty(); }
    void Ecarter() { mEvenements.clear(); }
    bool EnLivraison() const { return mLivraisons > 0; }

    // Delivers the held keys, in order, to the control that has the window's focus now. A key that starts another
    // wait leaves the next ones held for that wait's outcome (the delivery goes on after it, if it succeeded).
    // Nothing is delivered to a window gone, hidden or under a dialog (the toolkit would deliver nothing there).
    void Livrer()
    {
        if (mLivraisons > 0)
            return;
        ++mLivraisons;
        while (!mEvenements.empty()) {
            if (FenetreAttend(mFenetre))
                break;
            QWidget *boite = BoiteOuverte();
            // Inside a save, only a box it opened once it succeeded takes them before its end.
            if (FenetreEnregistre(mFenetre) && !(boite && EnregistrementsReussis(mFenetre)))
                break;
            const QWidget *modale = QApplication::activeModalWidget();
            // A dialog closed by its save: the keys go to the window it returns the user to, as they would
            // have, typed once it had closed.
            QWidget *fenetre = mFenetre && mFenetre->isVisible() ? mFenetre.data() : Retour();
            if (!fenetre || (modale && modale->window() != fenetre && !boite)) {
                mEvenements.clear();
                break;
            }
            const std::unique_ptr<QEvent> evenement = std::move(mEvenements.front());
            mEvenements.pop_front();
            QWidget *destination = boite ? boite : fenetre;
            QWidget *cible = destination->focusWidget() ? destination->focusWidget() : destination;
            QApplication::sendEvent(cible, evenement.get());
        }
        --mLivraisons;
        // Said once the keys kept are in, which would hide a tip shown before them.
        DireTouchesApresClic();
    }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        const QEvent::Type type = evenement->type();
        // A box of the window shown while keys are held takes them once it is up, as the desktop hands the keys
        // typed ahead to the window that has the focus when they are read.
        if (type == QEvent::Show && !mEvenements.empty() && objet->isWidgetType()
            && static_cast<QWidget *>(objet)->isWindow() && OuvertePar(static_cast<QWidget *>(objet))) {
            QMetaObject::invokeMethod(
                this, [this] { Livrer(); }, Qt::QueuedConnection);
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride
            && type != QEvent::Shortcut && type != QEvent::InputMethod)
            return false;
        if (!DeLaFenetre(objet, mFenetre))
            return false;
        // What is delivered now, and what the toolkit makes of it (the shortcut it tries first), goes through,
        // unless it meets a new wait.
        if (mLivraisons > 0 && !FenetreAttend(mFenetre))
            return false;
        if (mApresClic) {
            // Dropped with the click before them.
            if (type == QEvent::KeyPress || type == QEvent::InputMethod)
                mDireApresClic = true;
            evenement->accept();
            return true;
        }
        switch (type) {
        case QEvent::ShortcutOverride:
            // Accepted, so that no shortcut acts on the key now: it is tried again when the key is delivered.
            evenement->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto &touche = static_cast<const QKeyEvent &>(*evenement);
            if (!TouchesEnfoncees::RepetitionEcartee(touche)) {
                // Delivered as sent by the program, so that the toolkit tries its shortcuts then.
                auto copie = std::make_unique<QKeyEvent>(touche.type(), touche.key(), touche.modifiers(),
                    touche.nativeScanCode(), touche.nativeVirtualKey(), touche.nativeModifiers(),
                    touche.text(), touche.isAutoRepeat(), touche.count());
                copie->setTimestamp(touche.timestamp());
                mEvenements.push_back(std::move(copie));
            }
            return true;
        }
        case QEvent::InputMethod:
            mEvenements.push_back(std::unique_ptr<QEvent>(evenement->clone()));
            return true;
        default:
            return true;
        }
    }

private:
    // The window the user is returned to once this one (a dialog) has closed, when it is on screen.
    QWidget *Retour() const
    {
        return mRetour && mRetour->isVisible() && !FenetreAttend(mRetour) && !FenetreEnregistre(mRetour)
            ? mRetour.data()
            : nullptr;
    }
    void DireTouchesApresClic()
    {
        if (!std::exchange(mDireApresClic, false))
            return;
        // Where the window's input goes now.
        QWidget *fenetre = mFenetre && mFenetre->isVisible() ? mFenetre.data() : Retour();
        QWidget *focus
            = fenetre && fenetre->focusWidget() ? fenetre->focusWidget() : QApplication::focusWidget();
        if (!focus)
            return;
        const QString texte
            = u"Les touches tapées après un clic pendant l'attente n'ont pas été prises en compte."_s;
        QToolTip::showText(focus->mapToGlobal(QPoint(0, focus->height())), texte, focus);
        Accessibilite::Annoncer(focus, texte);
    }

    // True for a dialog opened over the window (a box its code shows after a wait).
    bool OuvertePar(const QWidget *boite) const
    {
        return mFenetre && boite != mFenetre && boite->parentWidget()
            && boite->parentWidget()->window() == mFenetre;
    }
    // The box opened over the window that has the input now, null when none has.
    QWidget *BoiteOuverte() const
    {
        QWidget *modale = QApplication::activeModalWidget();
        return modale && modale->isVisible() && OuvertePar(modale) ? modale : nullptr;
    }

    QPointer<QWidget> mFenetre;
    QPointer<QWidget> mRetour;
    std::deque<std::unique_ptr<QEvent>> mEvenements;
    int mLivraisons = 0;
    bool mApresClic = false;
    bool mDireApresClic = false;
};

// The windows' held keys; only ever used on the window's thread.
std::vector<std::unique_ptr<SaisieRetenue>> &Retenues()
{
    static std::vector<std::unique_ptr<SaisieRetenue>> retenues;
    return retenues;
}

SaisieRetenue *RetenueDe(const QWidget *fenetre)
{
    for (const std::unique_ptr<SaisieRetenue> &retenue : Retenues()) {
        if (retenue->Fenetre() == fenetre)
            return retenue.get();
    }
    return nullptr;
}

void ClicEcarte(const QWidget *fenetre)
{
    if (SaisieRetenue *retenue = RetenueDe(fenetre))
        retenue->ClicEcarte();
}

// Lets go of what holds no key any more, once no wait or save of its window is under way.
void Nettoyer()
{
    std::erase_if(Retenues(), [](const std::unique_ptr<SaisieRetenue> &retenue) {
        if (retenue->EnLivraison())
            return false;
        if (!retenue->Fenetre())
            return retenue->Vide() || !retenue->RetourPossible();
        return retenue->Vide() && !FenetreAttend(retenue->Fenetre())
            && !FenetreEnregistre(retenue->Fenetre());
    });
}

// The held keys of `fenetre` delivered from the event loop, once the code that waited has run.
void LivrerPlusTard(QWidget *fenetre)
{
    // Bound to the held keys rather than to the window: a dialog closed by its save may be gone by then, and its
    // keys go to the window it returned the user to.
    SaisieRetenue *retenue = RetenueDe(fenetre);
    if (!retenue)
        return;
    QMetaObject::invokeMethod(
        retenue,
        [retenue] {
            retenue->Livrer();
            Nettoyer();
        },
        Qt::QueuedConnection);
}

} // namespace

AttenteFenetre::Enregistrement *AttenteFenetre::EnregistrementOuvert(QWidget *fenetre)
{
    std::vector<Enregistrement *> &enregistrements = EnregistrementsOuverts();
    for (auto enregistrement = enregistrements.rbegin(); enregistrement != enregistrements.rend();
         ++enregistrement) {
        if ((*enregistrement)->mFenetre == fenetre)
            return *enregistrement;
    }
    return nullptr;
}

AttenteFenetre::Enregistrement::Enregistrement(QWidget *fenetre)
    : mFenetre(fenetre->window())
{
    EnregistrementsOuverts().push_back(this);
}

AttenteFenetre::Enregistrement::~Enregistrement()
{
    std::vector<Enregistrement *> &enregistrements = EnregistrementsOuverts();
    std::erase(enregistrements, this);
    // An outer save of the same window decides for it.
    if (Enregistrement *englobant = EnregistrementOuvert(mFenetre)) {
        englobant->mFermetureDemandee = englobant->mFermetureDemandee || mFermetureDemandee;
        return;
    }
    // The keys typed meanwhile reach the window once the save has succeeded; after a failure they are dropped (the
    // failure's text said so).
    if (SaisieRetenue *retenue = RetenueDe(mFenetre)) {
        if (!mReussi)
            retenue->Ecarter();
        else if (!retenue->Vide())
            LivrerPlusTard(mFenetre);
        // Nothing held: the keys that come next go to the window as ever.
        Nettoyer();
    }
    // The close is done now the save is over, or dropped after a failure (the window says why and keeps what was
    // typed).
    if (mFermetureDemandee && mReussi)
        QMetaObject::invokeMethod(mFenetre, &QWidget::close, Qt::QueuedConnection);
}

QString AttenteFenetre::Enregistrement::TexteEchec(const QString &raison) const
{
    const SaisieRetenue *retenue = RetenueDe(mFenetre);
    if (!retenue || !retenue->Tapees())
        return raison;
    const QString phrase = u"Les touches tapées pendant l'enregistrement n'ont pas été prises en compte."_s;
    // The reason ends with its full stop before the sentence that follows it.
    return raison.isEmpty() ? phrase : QString(OutilsDonnees::PhraseComplete(raison) % u" "_s % phrase);
}

AttenteFenetre::AttenteDite::AttenteDite(QWidget *fenetre)
    : mFenetre(fenetre)
{
}

void AttenteFenetre::AttenteDite::Dire(const QString &texte)
{
    QWidget *focus = QApplication::focusWidget();
    if (!mFenetre || !focus || focus->window() != mFenetre->window())
        return;
    mTexte = texte;
    QToolTip::showText(focus->mapToGlobal(QPoint(0, focus->height())), texte, focus);
    Accessibilite::Annoncer(focus, texte);
}

void AttenteFenetre::AttenteDite::Taire()
{
    if (mTexte.isEmpty())
        return;
    // Another wait's tip, shown since, stays.
    if (QToolTip::isVisible() && QToolTip::text() == mTexte)
        QToolTip::hideText();
    Accessibilite::Retirer(mTexte);
    mTexte.clear();
}

void AttenteFenetre::Finir(bool fin)
{
    sFin = fin;
    if (fin) {
        for (Enregistrement *enregistrement : EnregistrementsOuverts())
            enregistrement->mFin = true;
    }
}

bool AttenteFenetre::AttenteEnCours()
{
    // The start-up's wait counts too: the application's end is heard the same way during it.
    return !AttentesOuvertes().empty() || TravailAttendu::EnCours();
}

bool AttenteFenetre::ApresAttente(QWidget *fenetre, std::function<void()> acte)
{
    std::vector<AttenteOuverte> &attentes = AttentesOuvertes();
    for (auto attente = attentes.rbegin(); attente != attentes.rend(); ++attente) {
        if (attente->Fenetre == fenetre->window()) {
            attente->Acte = std::move(acte);
            return true;
        }
    }
    return false;
}

void AttenteFenetre::Attendre(QWidget *fenetre, const std::function<void()> &travail)
{
    if (!fenetre->isVisible()) {
        travail();
        return;
    }
    // The key that started the wait, held down, repeats nothing; keys typed meanwhile are held for the window.
    TouchesEnfoncees::EcarterRepetitions();
    if (!RetenueDe(fenetre->window()))
        Retenues().push_back(std::make_unique<SaisieRetenue>(fenetre->window()));
    AttentesOuvertes().push_back({fenetre->window(), {}});
    SaisieEcartee ecartee(fenetre->window());
    // A wait of over half a second says what it waits for, where the user's focus is, also to a screen reader.
    QTimer dire;
    dire.setSingleShot(true);
    bool curseur = false;
    AttenteDite dite(fenetre);
    QObject::connect(&dire, &QTimer::timeout, &ecartee, [fenetre, &curseur, &dite] {
        // A caller that already shows a wait (a move's own wait cursor beside its progress) keeps its cursor:
        // what the pointer shows then does not depend on how long the work has run.
        const QCursor *actuel = QApplication::overrideCursor();
        if (!actuel || (actuel->shape() != Qt::WaitCursor && actuel->shape() != Qt::BusyCursor)) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            curseur = true;
        }
        dite.Dire(
            EnregistrementOuvert(fenetre->window()) ? u"Enregistrement en cours…"_s : u"Lecture en cours…"_s);
    });
    dire.start(500);
    const auto taire = qScopeGuard([&dire, &curseur, &dite] {
        dire.stop();
        dite.Taire();
        if (curseur)
            QApplication::restoreOverrideCursor();
    });
    bool fermer = false;
    std::exception_ptr erreur;
    {
        QCoreApplication::instance()->installEventFilter(&ecartee);
        const auto retirer
            = qScopeGuard([&ecartee] { QCoreApplication::instance()->removeEventFilter(&ecartee); });
        // Whether it was ended by the work or by the application's end, the wait returns once the work has ended,
        // the window's input still dropped until then.
        try {
            TravailAttendu::Executer(travail);
        } catch (...) {
            erreur = std::current_exception();
        }
        fermer = ecartee.FermetureDemandee();
    }
    if (fermer) {
        if (Enregistrement *enregistrement = EnregistrementOuvert(fenetre->window()))
            enregistrement->mFermetureDemandee = true;
        else
            QMetaObject::invokeMethod(fenetre->window(), &QWidget::close, Qt::QueuedConnection);
    }
    if (std::function<void()> acte = std::move(AttentesOuvertes().back().Acte))
        QMetaObject::invokeMethod(fenetre->window(), std::move(acte), Qt::QueuedConnection);
    AttentesOuvertes().pop_back();
    // Outside a save, the keys typed meanwhile reach the window once its code after the wait has run (a work that
    // raised drops them with its error); inside one, the save's outcome decides (Enregistrement).
    if (!FenetreEnregistre(fenetre->window()) && !FenetreAttend(fenetre->window())) {
        if (SaisieRetenue *retenue = RetenueDe(fenetre->window())) {
            if (erreur)
                retenue->Ecarter();
            else if (!retenue->Vide())
                LivrerPlusTard(fenetre->window());
        }
        // Nothing held: the keys that come next go to the window as ever.
        Nettoyer();
    }
    if (erreur)
        std::rethrow_exception(erreur);
}
