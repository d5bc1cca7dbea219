#pragma once

#include "ui/settings/EtapeAssistant.h"

// The wizard's optional administration password, typed twice: both fields empty go on without one.
class EtapeMotDePasse : public EtapeAssistant
{
public:
    explicit EtapeMotDePasse(QWidget *parent);

    QLineEdit *ChampMdp() const { return mChampMdp; }
    QLineEdit *ChampConfirmation() const { return mChampConfirmation; }
    QLabel *AideMdp() const { return mAideMdp; }

    void PreparerTextes() override;
    // A password too short or made of spaces is refused; two entries that differ are both cleared.
    RefusEtape Refus() override;

    // The password as typed; empty: none.
    QString MotDePasseSaisi() const;

private:
    QLineEdit *mChampMdp;
    QLineEdit *mChampConfirmation;
    QLabel *mAideMdp;
};
