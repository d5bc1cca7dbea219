#pragma once

#include "records/JournalBanque.h"
#include "ui/settings/EtapeAssistant.h"

// The wizard's first bank journal of the client file typed before: its name, its code and its bank account, all
// required.
class EtapeJournal : public EtapeAssistant
{
public:
    explicit EtapeJournal(QWidget *parent);

    QLabel *RappelDossier() const { return mRappelDossier; }
    QLineEdit *ChampNomJournal() const { return mChampNomJournal; }
    QLineEdit *ChampCodeJournal() const { return mChampCodeJournal; }
    QLineEdit *ChampCompteBanque() const { return mChampCompteBanque; }

    void AppliquerTheme() override;
    void PreparerTextes() override;

    // Reminds which client file the journal is for.
    void RappelerDossier(const QString &raisonSociale);
    // The journal typed, trimmed, its code in capitals, active; its client file is set when it is stored.
    JournalBanque JournalSaisi() const;

private:
    QLabel *mRappelDossier;
    QLineEdit *mChampNomJournal;
    QLineEdit *mChampCodeJournal;
    QLineEdit *mChampCompteBanque;
};
