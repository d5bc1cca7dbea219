#pragma once

#include "ui/settings/EtapeAssistant.h"

// The wizard's first step: the folder where the firm's data will live, its diagnosis and the choice of another.
// Starts on the data folder in use (none when there is none); the folder chosen is only proposed until "Terminer".
class EtapeDonnees : public EtapeAssistant
{
public:
    explicit EtapeDonnees(QWidget *parent);

    QLineEdit *ChampChemin() const { return mChampChemin; }
    QPushButton *BoutonChoisirChemin() const { return mBoutonChoisirChemin; }
    QLabel *Diagnostic() const { return mDiagnostic; }

    void BoutonChoisirChemin_Pressed(QPushButton *bouton);
    void AppliquerTheme() override;
    void PreparerTextes() override;
    RefusEtape Refus() override;

    // Native path of the data folder in use when the wizard opened, empty without one.
    const QString &CheminInitial() const { return mCheminInitial; }
    // The proposed data path: the chosen folder, else the start-up one.
    QString CheminPropose() const;

private:
    void Diagnostiquer();

    QLineEdit *mChampChemin;
    QPushButton *mBoutonChoisirChemin;
    QLabel *mDiagnostic;
    QString mCheminInitial;
    QString mRepertoireChoisi; // empty: no folder
};
