#pragma once

#include "ui/settings/EtapeAssistant.h"

struct ConfigurationAssistant;

// The wizard's last step: what "Terminer" will store, one line per value, before anything is.
class EtapeRecapitulatif : public EtapeAssistant
{
public:
    explicit EtapeRecapitulatif(QWidget *parent);

    QLabel *Recapitulatif() const { return mRecapitulatif; }

    void AppliquerTheme() override;
    // Fills the recapitulation, which the keyboard reaches from then on.
    void RemplirRecapitulatif(const ConfigurationAssistant &configuration);

    // One line of the recapitulation: the caption padded with spaces to 18 characters, " : ", the value, a line break.
    static QString Ligne(const QString &libelle, const QString &valeur);

private:
    QLabel *mRecapitulatif;
};
