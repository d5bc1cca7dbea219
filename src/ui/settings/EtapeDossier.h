#pragma once

#include "records/Dossier.h"
#include "ui/settings/EtapeAssistant.h"

// The wizard's first client file: its company name and its suspense account, both required.
class EtapeDossier : public EtapeAssistant
{
public:
    explicit EtapeDossier(QWidget *parent);

    QLineEdit *ChampRaisonSociale() const { return mChampRaisonSociale; }
    QLineEdit *ChampCompteAttente() const { return mChampCompteAttente; }

    void PreparerTextes() override;

    // The client file typed, trimmed and active; not stored yet.
    Dossier DossierSaisi() const;

private:
    QLineEdit *mChampRaisonSociale;
    QLineEdit *mChampCompteAttente;
    QLabel *mAideDossier;
};
