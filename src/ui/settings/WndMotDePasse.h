#pragma once

#include "records/Parametre.h"
#include "ui/common/fenetres/DialogueOuvrant.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The administration password prompt shown before the settings window. The caller creates one per request, hands
// it the settings row just loaded (Preparer), shows it modally and opens the settings only when Autorise() is true.
// It verifies the entry exactly as typed against the row's hash and salt, logs every grant and refusal (attempt
// numbers only), and from the third wrong attempt on makes the user wait 5, 10, 20, 40, then 60 seconds, counted
// down by a one-second timer. The count and the wait live only as long as the window.
class WndMotDePasse : public DialogueOuvrant
{
public:
    explicit WndMotDePasse(QWidget *parent = nullptr);
    ~WndMotDePasse() override;

    QLabel *TitreEcran() const;
    QLabel *Explication() const;
    QLabel *LibelleSaisie() const;
    QLineEdit *ChampSaisie() const;
    QLabel *MessageErreur() const;
    QPushButton *BoutonValider() const;
    QPushButton *BoutonAnnuler() const;

    void BoutonValider_Pressed(QPushButton *bouton);
    void BoutonAnnuler_Pressed(QPushButton *bouton);
    // Title, background, theme and focus; run once when the window is first shown.
    void Event_Opening() override;

    void Preparer(const Parametre &parametrage);
    bool Autorise() const { return mAutorise; }

    // The timer's action, one tick of the wait (tests call it directly instead of waiting).
    void MinuteurAction(QTimer *minuteur);
    // The timer of the running wait, null when no wait runs.
    QTimer *Minuteur() const { return mMinuteur; }

protected:
    void done(int resultat) override;

private:
    void AppliquerTheme();
    void Valider();
    void Echouer(const QString &message);
    void DemarrerAttente();
    void AfficherAttente();
    void ArreterAttente();

    std::optional<Parametre> mParametrage;
    bool mAutorise = false;
    qint64 mEchecs = 0;
    qint64 mSecondesRestantes = 0;
    QTimer *mMinuteur = nullptr;
};
