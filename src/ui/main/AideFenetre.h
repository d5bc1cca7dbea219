#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The Help menu's own actions for the main window: the user manual beside the program, the "about" message and
// the search for an update. Each tells when what it showed has gone (Fini), so that the window places its focus.
class AideFenetre : public QObject
{
    Q_OBJECT

public:
    explicit AideFenetre(QWidget *fenetre);

    void OuvrirManuel();
    void MontrerAPropos();
    // `silencieux`: said only when an update exists (the check at the opening).
    void VerifierMiseAJour(bool silencieux);

Q_SIGNALS:
    void Fini();

private:
    QWidget *mFenetre = nullptr;
};
