#pragma once

#include "ui/settings/EtapeAssistant.h"

// The wizard's optional administration password, typed twice: both fields empty go on without one.
class EtapeMotDePasse : public EtapeAssistant
{
public:
    explicit EtapeMotDePasse(QWidget *parent);

    QLabel *LibelleMdp() const { return mLibelleMdp; }
    QLineEdit *ChampMdp() const { return mChampMdp; }
    QLabel *LibelleConfirmation() const { return mLibelleConfirmation; }
    QLineEdit *ChampConfirmation() const { return mChampConfirmation; }
    QLabel *AideMdp() const { return mAideMdp; }

    void PreparerTextes() override;
    // A password too short or made of spaces is refused; two entries that differ are both cleared.
    RefusEtape Refus() override;

    // The password as typed; empty: none.
    QString MotDePasseSaisi() const;

private:
    QLabel *mLibelleMdp;
    QLineEdit *mChampMdp;
    QLabel *mLibelleConfirmation;
    QLineEdit *mChampConfirmation;
    QLabel *mAideMdp;
};
