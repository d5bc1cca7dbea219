#include "app/App.h"

#include "app/Demarrage.h"
#include "app/FabriqueFenetresQt.h"
#include "app/MainMenuBar.h"
#include "app/TraductionsQt.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/MoletteMenus.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/CadreFocus.h"
#include "ui/common/apparence/StyleCases.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QEvent>
#include <QScopeGuard>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The two ends of the pipe through which a signal handler wakes the event loop: a handler may only write a byte.
int gPipeSignaux[2] = {-1, -1};

// The signals that end the program; the terminal's or the session's hang-up like SIGTERM.
constexpr int kSignaux[] = {SIGTERM, SIGINT, SIGHUP};

// Interrupts whatever the thread was doing, a call whose errno is about to be read included: errno is kept.
void GererSignal(int)
{
    const int erreur = errno;
    const char octet = 1;
    // Non-blocking: a full pipe already holds a byte that wakes the loop.
    [[maybe_unused]] const ssize_t ecrit = ::write(gPipeSignaux[0], &octet, 1);
    errno = erreur;
}

// A quit asked of the application while a window waits on its work, ended through App::Terminer.
class FinPendantAttente : public QObject
{
public:
    explicit FinPendantAttente(QObject *application)
        : QObject(application)
    {
        application->installEventFilter(this);
        // The desktop asks for the data to be saved, at a checkpoint of the session as before its end: everything
        // is saved as it goes, so nothing is done then, and the program goes on. The session's end follows as a
        // quit (or a signal), which then ends the program at once through Terminer, whatever a window shows.
        if (auto *graphique = qobject_cast<QGuiApplication *>(application)) {
            connect(graphique, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { mSessionSauvee = true; });
        }
    }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        if (evenement->type() != QEvent::Quit || objet != parent()
            || (!AttenteFenetre::AttenteEnCours() && !mSessionSauvee))
            return false;
        App::Terminer();
        return true;
    }

private:
    bool mSessionSauvee = false;
};

} // namespace

App::App(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(u"Quillmare"_s);
    setApplicationVersion(Environnement::VersionComplete());
    // The toolkit's own texts (standard buttons, file dialogs, context menus) in French, like the rest.
    TraductionsQt::Installer();
    // Check boxes and radio buttons that stay visible on a dark palette.
    StyleCases::Installer();
    // Every window shows where its focus is as it opens, without waiting for a first Tab.
    CadreFocus::Installer();
    // The wheel changes a menu only when the menu has the focus, in every window.
    MoletteMenus::Installer();
    // A screen reader says every menu's label and choice, each new choice, and what a window announces.
    Accessibilite::Installer();
    // Message boxes shown by the start-up must not end the application when they close.
    setQuitOnLastWindowClosed(false);
    mBarreMenus = std::make_unique<MainMenuBar>();
    FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());
    InstallerSignaux();
    InstallerFinPendantAttente();
    QTimer::singleShot(0, this, [this] { Event_Opening(); });
}

App::~App()
{
    // The purge's worker uses the log; it stops after its current slice, before anything goes.
    Demarrage::ArreterPurgeHistorique();
    mFenetrePrincipale.reset();
    mBarreMenus.reset();
    FabriqueFenetres::Installer(nullptr);
}

bool App::notify(QObject *receiver, QEvent *event)
{
    return DistribuerProtege([&] { return QApplication::notify(receiver, event); });
}

bool App::DistribuerProtege(const std::function<bool()> &distribution)
{
    try {
        return distribution();
    } catch (...) {
        const std::exception_ptr erreur = std::current_exception();
        try {
            Event_UnhandledException(erreur);
        } catch (...) {
            // The handling itself failed (no dialog could be shown): nothing is left to report it with, and an
            // error thrown out of the event loop would end the program.
            std::fputs("Quillmare : une erreur non rattrapée n'a pas pu être signalée.\n", stderr);
        }
        return false;
    }
}

bool App::Event_UnhandledException(const std::exception_ptr &erreur)
{
    return Demarrage::TraiterExceptionNonRattrapee(erreur);
}

bool App::Lancer(std::unique_ptr<QWidget> &fenetrePrincipale)
{
    fenetrePrincipale.reset();
    try {
        if (!Demarrage::Demarrer())
            return false;
        fenetrePrincipale = FabriqueFenetres::Courante().CreerFenetrePrincipale();
        // Said once, over the main window, after its own opening.
        if (QWidget *fenetre = fenetrePrincipale.get();
            fenetre && !Demarrage::AvisFenetrePrincipale.isEmpty()) {
            QTimer::singleShot(0, fenetre, [fenetre, avis = Demarrage::AvisFenetrePrincipale] {
                Dialogues::Courant().Message(fenetre, avis);
            });
        }
        return true;
    } catch (...) {
        // Reported like any other unhandled error; the start-up has not completed, so no window opens.
        fenetrePrincipale.reset();
        Event_UnhandledException(std::current_exception());
        return false;
    }
}

void App::Event_Opening()
{
    const bool demarre = Lancer(mFenetrePrincipale);
    if (!demarre) {
        // Asked to end during the start-up, the application ends as it was asked (Terminer).
        if (!Demarrage::DemarrageInterrompu())
            exit(1);
        return;
    }
    if (mFenetrePrincipale) {
        if (!mFenetrePrincipale->isVisible())
            mFenetrePrincipale->show();
    } else if (Environnement::Journal) {
        Environnement::Journal->Avertissement(u"Aucune fenêtre principale n'a été créée."_s);
    }
    // The old entry lines are purged behind the window, which shows at once.
    Demarrage::LancerPurgeHistorique();
    setQuitOnLastWindowClosed(true);
}

QObject *App::InstallerSignaux()
{
    // Non-blocking, so that the handler never waits; closed on exec, so that a program started from here (the
    // relaunch) does not inherit it. Made once for the process.
    if (gPipeSignaux[0] < 0
        && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPipeSignaux) != 0)
        return nullptr;
    auto *notificateur
        = new QSocketNotifier(gPipeSignaux[1], QSocketNotifier::Read, QCoreApplication::instance());
    connect(notificateur, &QSocketNotifier::activated, notificateur, [] { SignalRecu(); });
    struct sigaction action = {};
    action.sa_handler = GererSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignaux)
        sigaction(signal, &action, nullptr);
    // Once the object goes, the signals do what they did before.
    connect(notificateur, &QObject::destroyed, [] {
        for (const int signal : kSignaux)
            std::signal(signal, SIG_DFL);
    });
    return notificateur;
}

void App::SignalRecu()
{
    // Every byte written so far: several signals end the program once.
    char octets[64];
    while (::read(gPipeSignaux[1], octets, sizeof octets) > 0) { }
    Terminer();
}

QObject *App::InstallerFinPendantAttente()
{
    return new FinPendantAttente(QCoreApplication::instance());
}

void App::Terminer()
{
    Environnement::JournaliserInfo(u"Fin demandée par le système : Quillmare se ferme."_s);
    // The program's end comes first, unconditional: every event loop ends now, a wait's own included, and no
    // question or report opened afterwards waits for an answer (its loop ends at once). Each wait then waits for
    // its work, which commits or rolls back. The windows are closed after, none keeping its close for later.
    exit(0);
    AttenteFenetre::Finir(true);
    const auto finie = qScopeGuard([] { AttenteFenetre::Finir(false); });
    closeAllWindows();
}
