#include "ui/common/TacheFond.h"

#include "platform/PrioriteFil.h"
#include "ui/common/Accessibilite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QPoint>
#include <QScopeGuard>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The thread that drops what the windows hand to TacheFond::Liberer. It starts at the first object and runs
// until the application ends (its post routine, which runs before the toolkit goes away), then starts again
// with the next object if another application comes.
class Corbeille
{
public:
    static Corbeille &Instance()
    {
        static Corbeille corbeille;
        return corbeille;
    }

    ~Corbeille() { Arreter(); }

    void Deposer(std::shared_ptr<void> objet)
    {
        std::unique_lock verrou(mVerrou);
        if (!mFil.joinable()) {
            // Without an application nobody would wait for the thread before the toolkit goes: dropped here.
            if (!QCoreApplication::instance()) {
                verrou.unlock();
                objet.reset();
                return;
            }
            mFin = false;
            mFil = std::thread([this] {
                PrioriteFil::AbaisserFilCourant();
                Vider();
            });
            qAddPostRoutine(&Corbeille::ArreterInstance);
        }
        mObjets.push_back(std::move(objet));
        mCondition.notify_one();
    }

private:
    static void ArreterInstance() { Instance().Arreter(); }

    // Lets the thread drop what it still holds, then waits for it.
    void Arreter()
    {
        std::thread fil;
        {
            std::lock_guard verrou(mVerrou);
            mFin = true;
            fil = std::move(mFil);
        }
        mCondition.notify_one();
        if (fil.joinable())
            fil.join();
    }

    void Vider()
    {
        std::unique_lock verrou(mVerrou);
        for (;;) {
            mCondition.wait(verrou, [this] { return mFin || !mObjets.empty(); });
            if (mObjets.empty())
                return;
            std::shared_ptr<void> objet = std::move(mObjets.front());
            mObjets.pop_front();
            verrou.unlock();
            objet.reset();
            verrou.lock();
        }
    }

    std::mutex mVerrou;
    std::condition_variable mCondition;
    std::deque<std::shared_ptr<void>> mObjets;
    std::thread mFil;
    bool mFin = false;
};

// A worker that nobody waits for any more, joined where it is dropped (TacheFond::Liberer's thread).
struct FilDelaisse
{
    std::thread Fil;
    ~FilDelaisse()
    {
        if (Fil.joinable())
            Fil.join();
    }
};

// The end of a wait's work, shared by the wait and its worker.
struct FinAttente
{
    std::mutex Verrou;
    std::condition_variable Condition;
    bool Atteinte = false;
};

} // namespace

TacheFond::TacheFond(QObject *fenetre)
    : mFenetre(fenetre)
{
}

TacheFond::~TacheFond()
{
    Abandonner();
}

bool TacheFond::EnCours() const
{
    return mEnCours;
}

bool TacheFond::Lancer(std::function<void()> travail, std::function<void(std::exception_ptr)> fin)
{
    if (mEnCours)
        return false;
    Joindre();
    mPartage->Arret = false;
    mEnCours = true;
    mFin = std::move(fin);
    mPartage->Erreur = nullptr;
    const quint64 generation = ++mGeneration;
    QObject *fenetre = mFenetre;
    std::promise<void> fini;
    mTravailFini = fini.get_future().share();
    // The notice is queued on the window: should the window go away first, Qt drops it with the window, and
    // the window waits for this thread before it goes (its destructor, Terminer or Abandonner), or has left it
    // (Delaisser), after which no notice is sent.
    mFil = std::thread([this, partage = mPartage, fenetre, generation, travail = std::move(travail),
                           fini = std::move(fini)]() mutable {
        PrioriteFil::AbaisserFilCourant();
        try {
            travail();
        } catch (...) {
            partage->Erreur = std::current_exception();
        }
        // What the work held goes before it is said to be over.
        travail = nullptr;
        {
            std::lock_guard verrou(partage->Verrou);
            if (!partage->Delaisse) {
                QMetaObject::invokeMethod(
                    fenetre,
                    [this, generation] {
                        if (generation == mGeneration) {
                            LaisserFilFini();
                            Terminer();
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
        fini.set_value();
    });
    return true;
}

void TacheFond::Terminer()
{
    Joindre();
    if (!mEnCours)
        return;
    mEnCours = false;
    // The end may start another work: it is taken out first.
    const std::function<void(std::exception_ptr)> fin = std::move(mFin);
    mFin = nullptr;
    std::exception_ptr erreur = std::move(mPartage->Erreur);
    mPartage->Erreur = nullptr;
    if (fin)
        fin(erreur);
}

void TacheFond::Abandonner()
{
    mPartage->Arret = true;
    Joindre();
    mEnCours = false;
    mFin = nullptr;
    mPartage->Erreur = nullptr;
}

std::shared_future<void> TacheFond::Delaisser()
{
    if (!mFil.joinable()) {
        Abandonner();
        std::promise<void> aucun;
        aucun.set_value();
        return aucun.get_future().share();
    }
    {
        std::lock_guard verrou(mPartage->Verrou);
        mPartage->Delaisse = true;
    }
    mPartage->Arret = true;
    auto fil = std::make_shared<FilDelaisse>();
    fil->Fil = std::move(mFil);
    Liberer(std::move(fil));
    // The next works get their own share; a notice that the left worker had already sent does nothing.
    mPartage = std::make_shared<Partage>();
    ++mGeneration;
    mEnCours = false;
    mFin = nullptr;
    return std::exchange(mTravailFini, {});
}

void TacheFond::LaisserFilFini()
{
    if (!mFil.joinable())
        return;
    auto fil = std::make_shared<FilDelaisse>();
    fil->Fil = std::move(mFil);
    Liberer(std::move(fil));
}

void TacheFond::Joindre()
{
    if (mFil.joinable())
        mFil.join();
}

namespace {

// Drops the user's input to a window while it waits on its worker: what is typed or clicked meanwhile was meant for
// a window that is about to change (an error shown, a field emptied, a question asked), so it is never delivered
// to it afterwards. Only that window's input goes: its own popups (a menu's list) with it, while every other window,
// and a dialog or a question shown during the wait (a message box over it included), answers as ever. A close of
// the waiting window asked meanwhile (its close box) is kept for the wait's end: the window's code that waits is
// still on the stack.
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
        case QEvent::ShortcutOverride:
            if (!DeLaFenetre(objet))
                return false;
            // Accepted, so that no shortcut acts on the key either.
            evenement->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return DeLaFenetre(objet);
        default:
            return false;
        }
    }

private:
    // True for a widget of the waiting window, or of a popup it opened; a shortcut counts as its widget's. The
    // toolkit hands each key and click on from the window system's window to the widget, where it is judged.
    bool DeLaFenetre(QObject *objet) const
    {
        QWidget *widget = qobject_cast<QWidget *>(objet);
        // A shortcut or an action is the widget's it belongs to.
        if (!widget && !objet->isWindowType())
            widget = qobject_cast<QWidget *>(objet->parent());
        if (!widget)
            return false;
        QWidget *fenetre = widget->window();
        while (fenetre != mFenetre && fenetre->windowType() == Qt::Popup && fenetre->parentWidget())
            fenetre = fenetre->parentWidget()->window();
        return fenetre == mFenetre;
    }

private:
    QWidget *mFenetre;
    bool mFermetureDemandee = false;
};

} // namespace

namespace {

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
std::vector<TacheFond::Enregistrement *> &EnregistrementsOuverts()
{
    static std::vector<TacheFond::Enregistrement *> enregistrements;
    return enregistrements;
}

} // namespace

TacheFond::Enregistrement *TacheFond::EnregistrementOuvert(QWidget *fenetre)
{
    std::vector<Enregistrement *> &enregistrements = EnregistrementsOuverts();
    for (auto enregistrement = enregistrements.rbegin(); enregistrement != enregistrements.rend();
         ++enregistrement) {
        if ((*enregistrement)->mFenetre == fenetre)
            return *enregistrement;
    }
    return nullptr;
}

TacheFond::Enregistrement::Enregistrement(QWidget *fenetre)
    : mFenetre(fenetre->window())
{
    EnregistrementsOuverts().push_back(this);
}

TacheFond::Enregistrement::~Enregistrement()
{
    std::vector<Enregistrement *> &enregistrements = EnregistrementsOuverts();
    std::erase(enregistrements, this);
    // An outer save of the same window decides for it; otherwise the close is done now the save is over, or
    // dropped after a failure (the window says why and keeps what was typed).
    if (!mFermetureDemandee)
        return;
    if (Enregistrement *englobant = EnregistrementOuvert(mFenetre)) {
        englobant->mFermetureDemandee = true;
        return;
    }
    if (mReussi)
        QMetaObject::invokeMethod(mFenetre, &QWidget::close, Qt::QueuedConnection);
}

TacheFond::AttenteDite::AttenteDite(QWidget *fenetre)
    : mFenetre(fenetre)
{
}

void TacheFond::AttenteDite::Dire(const QString &texte)
{
    QWidget *focus = QApplication::focusWidget();
    if (!mFenetre || !focus || focus->window() != mFenetre->window())
        return;
    mTexte = texte;
    QToolTip::showText(focus->mapToGlobal(QPoint(0, focus->height())), texte, focus);
    Accessibilite::Annoncer(focus, texte);
}

void TacheFond::AttenteDite::Taire()
{
    if (mTexte.isEmpty())
        return;
    // Another wait's tip, shown since, stays.
    if (QToolTip::isVisible() && QToolTip::text() == mTexte)
        QToolTip::hideText();
    Accessibilite::Retirer(mTexte);
    mTexte.clear();
}

bool TacheFond::AttenteEnCours()
{
    return !AttentesOuvertes().empty();
}

bool TacheFond::ApresAttente(QWidget *fenetre, std::function<void()> acte)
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

void TacheFond::Attendre(QWidget *fenetre, const std::function<void()> &travail)
{
    if (!fenetre->isVisible()) {
        travail();
        return;
    }
    AttentesOuvertes().push_back({fenetre->window(), {}});
    std::exception_ptr erreur;
    QEventLoop boucle;
    // Told last by the worker, from a share of its own: once it holds, the worker touches nothing of this frame.
    auto fin = std::make_shared<FinAttente>();
    SaisieEcartee ecartee(fenetre->window());
    // At the window's own priority: the window waits for this work, so it must not pass after other work.
    std::thread fil([&travail, &erreur, &boucle, &ecartee, fin] {
        try {
            travail();
        } catch (...) {
            erreur = std::current_exception();
        }
        // The wait's loop is told to end as soon as the work has, whatever was opened meanwhile: a question
        // shown over the windows during the wait (whose loop runs inside this one) answers its keys and, once
        // answered, lets this loop return. The window's input stays dropped until the window's code goes on, so
        // that nothing reaches it while its end is still to run.
        QMetaObject::invokeMethod(
            &ecartee, [&boucle] { boucle.quit(); }, Qt::QueuedConnection);
        const std::lock_guard verrou(fin->Verrou);
        fin->Atteinte = true;
        fin->Condition.notify_all();
    });
    // A wait of over half a second says what it waits for, where the user's focus is, also to a screen reader.
    QTimer dire;
    dire.setSingleShot(true);
    bool curseur = false;
    AttenteDite dite(fenetre);
    QObject::connect(&dire, &QTimer::timeout, &ecartee, [fenetre, &curseur, &dite] {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        curseur = true;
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
    {
        QCoreApplication::instance()->installEventFilter(&ecartee);
        const auto retirer
            = qScopeGuard([&ecartee] { QCoreApplication::instance()->removeEventFilter(&ecartee); });
        boucle.exec();
        // The loop also ends when the application quits (its end, SIGTERM) while the work goes on: the work uses
        // this frame, so it is waited for here, the input still dropped. The work never waits on this thread.
        {
            std::unique_lock verrou(fin->Verrou);
            fin->Condition.wait(verrou, [&fin] { return fin->Atteinte; });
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
    // Only the thread's exit is left, joined off the window's thread (see LaisserFilFini).
    auto delaisse = std::make_shared<FilDelaisse>();
    delaisse->Fil = std::move(fil);
    Liberer(std::move(delaisse));
    if (erreur)
        std::rethrow_exception(erreur);
}

void TacheFond::Liberer(std::shared_ptr<void> objet)
{
    // A share that points at nothing may still own a deleter with work of its own (a file to remove): it goes to
    // the thread too. Only an empty share has nothing to drop.
    if (objet.use_count() > 0)
        Corbeille::Instance().Deposer(std::move(objet));
}
