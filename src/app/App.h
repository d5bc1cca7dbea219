#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>

class MainMenuBar;

// The application object. When its event loop starts it runs the start-up sequence and then opens the main
// window, or quits with status 1 when the start-up failed. An error that escapes an event handler is caught here
// and handed to the unhandled-error handling, so the application keeps running. SIGTERM, SIGINT and SIGHUP end the
// application and close the windows, also during a window's wait; so does a quit asked during a wait or once the
// desktop has asked for the session to be saved (its end of session, the program's own "Quitter"): Terminer, in
// every case.
class App : public QApplication
{
    Q_OBJECT

public:
    App(int &argc, char **argv);
    ~App() override;

    // Delivers the event, catching whatever error its handler lets escape.
    bool notify(QObject *receiver, QEvent *event) override;

    // Runs the delivery, handing any error that escapes it to Event_UnhandledException; false then.
    static bool DistribuerProtege(const std::function<bool()> &distribution);

    // The start-up sequence, then the main window through the window factory (and, once the window has opened, the
    // start-up's notice for it, if any). False when the start-up failed or an error escaped it (reported as an
    // unhandled error); the main window is then never created.
    static bool Lancer(std::unique_ptr<QWidget> &fenetrePrincipale);

    // The default menu bar, kept for the life of the application and shown by no window here.
    MainMenuBar *BarreMenus() const { return mBarreMenus.get(); }
    // The main window, once the start-up has opened it.
    QWidget *FenetrePrincipale() const { return mFenetrePrincipale.get(); }

    // What SIGTERM, SIGINT and SIGHUP do, and a quit asked while a window waits on its work: the application ends,
    // also during a wait, once the work in hand has committed or rolled back, then the windows are closed. Logged.
    static void Terminer();
    // Makes a quit asked while a window waits on its work (a save, a move) end the application through Terminer:
    // the desktop's end of session and QCoreApplication::quit (the program's own "Quitter" once its last window
    // has closed), which the waiting window would refuse since it keeps its close for the wait's end; and every
    // quit once the desktop has asked for the session to be saved (its end follows as a quit), so that the
    // session's end never waits on a window. The request to save itself (a checkpoint) quits nothing. Outside
    // these a quit goes as ever. Installed by the
    // application as it starts; the object answered goes with the application, or before it once deleted.
    static QObject *InstallerFinPendantAttente();
    // Makes SIGTERM, SIGINT and SIGHUP end the application through Terminer, from its event loop (the handler only
    // wakes it). Installed by the application as it starts; once the object answered goes, the signals take their
    // default action again. Null when the signals could not be set up.
    static QObject *InstallerSignaux();

private:
    // Runs once, when the event loop starts: the start-up sequence, then the main window.
    void Event_Opening();
    // An error that no code caught; true when it was handled.
    static bool Event_UnhandledException(const std::exception_ptr &erreur);
    static void SignalRecu();

    std::unique_ptr<MainMenuBar> mBarreMenus;
    std::unique_ptr<QWidget> mFenetrePrincipale;
};
