#pragma once

#include "ui/settings/ConfigurationAssistant.h"

#include <QString>

class QWidget;

// The first-run wizard's completion, given what its steps collected: the password, the client file and its journal
// stored all together, the wizard marked as completed, the data path written into quillmare.ini and, when another
// folder was chosen, the database carried there and the program restarted on it; and the completion without records
// ("Configurer plus tard"). Its waits, questions and messages are shown over `fenetre`, the wizard; it tells the
// wizard what came of it and leaves the wizard's own controls and closing to it.
class ConclusionAssistant
{
public:
    // What the completion came to.
    enum class Issue {
        // Nothing was stored: the wizard stays, shows Echec() and keeps what was typed.
        Echec,
        // Stored, the program staying on the folder it works on: the wizard closes.
        Enregistree,
        // Stored; the user was told what became of the folder chosen: the wizard closes.
        Fermee,
        // Stored, and the program restarted on the folder chosen: the wizard closes and the program quits.
        Relancee,
    };

    // `cheminInitial`: the data folder the program works on.
    ConclusionAssistant(QWidget *fenetre, QString cheminInitial);

    // "Terminer" with the answers of the steps.
    Issue Terminer(ConfigurationAssistant configuration);
    // Why the completion failed, for the wizard's error line; empty unless Terminer answered Echec.
    const QString &Echec() const { return mEchec; }
    // "Configurer plus tard": the wizard marked as completed, the folder the program works on written into
    // quillmare.ini; true when the path is in quillmare.ini.
    bool ConfigurerPlusTard();

private:
    // After the records are stored: the database goes to the chosen folder, then the program restarts there.
    Issue DeplacerPuisRelancer(const QString &chemin);
    Issue ProposerRelance(const QString &chemin);

    QWidget *mFenetre;
    QString mCheminInitial;
    QString mEchec;
};
