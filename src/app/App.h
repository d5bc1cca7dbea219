#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>

class MainMenuBar;
class QSocketNotifier;

// The application object. When its event loop starts it runs the start-up sequence and then opens the main
// window, or quits with status 1 when the start-up failed. An error that escapes an event handler is caught here
// and handed to the unhandled-error handling, so the application keeps running. SIGTERM and SIGINT close the
// windows and end the application, also during a window's wait (TerminerSurSignal).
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

    // What SIGTERM and SIGINT do: the windows are closed and the application ends, also during a wait, once the
    // work in hand has committed or rolled back. Logged.
    static void TerminerSurSignal();

private:
    // Runs once, when the event loop starts: the start-up sequence, then the main window.
    void Event_Opening();
    // An error that no code caught; true when it was handled.
    static bool Event_UnhandledException(const std::exception_ptr &erreur);
    void InstallerSignaux();
    void SignalRecu();

    std::unique_ptr<MainMenuBar> mBarreMenus;
    std::unique_ptr<QWidget> mFenetrePrincipale;
    QSocketNotifier *mNotificateurSignaux = nullptr;
};
