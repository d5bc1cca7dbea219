#pragma once

#include "records/Dossier.h"
#include "ui/settings/EtapeAssistant.h"

// The wizard's first client file: its company name and its suspense account, both required.
class EtapeDossier : public EtapeAssistant
{
public:
    explicit EtapeDossier(QWidget *parent);

    QLabel *LibelleRaisonSociale() const { return mLibelleRaisonSociale; }
    QLineEdit *ChampRaisonSociale() const { return mChampRaisonSociale; }
    QLabel *LibelleCompteAttente() const { return mLibelleCompteAttente; }
    QLineEdit *ChampCompteAttente() const { return mChampCompteAttente; }
    QLabel *AideDossier() const { return mAideDossier; }

    void PreparerTextes() override;

    // The client file typed, trimmed and active; not stored yet.
    Dossier DossierSaisi() const;

private:
    QLabel *mLibelleRaisonSociale;
    QLineEdit *mChampRaisonSociale;
    QLabel *mLibelleCompteAttente;
    QLineEdit *mChampCompteAttente;
    QLabel *mAideDossier;
};
