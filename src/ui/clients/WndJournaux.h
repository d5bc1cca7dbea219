#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "ui/clients/ListeAffichee.h"

#include <QDialog>
#include <QHash>
#include <optional>

class JournalBanqueRepository;
class ModeleTableau;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VueListe;

// The modal window listing the bank journals of one client file, chosen in a pop-up menu, or of all: live search
// on the name, the code and the bank account, sort by a clicked column, creation (for the chosen client file) and
// modification through the edit dialog (opened by the window factory), deletion of a journal without batches or
// deactivation of one with batches, and the printed list. Create it, exec() it, let it go: every change is stored
// when it is made. Database read failures are shown in a message box and leave the window usable.
class WndJournaux : public QDialog
{
    Q_OBJECT

public:
    explicit WndJournaux(QWidget *parent = nullptr);

    // The records behind the list, for tests and benchmarks: what was read and what is shown, in list order.
    const ListeAffichee<JournalBanque> &Lignes() const { return mListe; }

protected:
    void showEvent(QShowEvent *evenement) override;

private:
    void FiltreDossier_SelectionChanged();
    void ChampRecherche_TextChanged();
    bool Liste_HeaderPressed(qint64 colonne);
    void Liste_SelectionChanged();
    void Liste_DoublePressed();
    void BoutonNouveau_Pressed();
    void BoutonModifier_Pressed();
    void BoutonSupprimer_Pressed();
    void BoutonImprimer_Pressed();
    void BoutonFermer_Pressed();
    void Event_Opening();

    void AppliquerTheme();
    void PreparerListe();
    void ChargerDossiers();
    std::optional<Dossier> DossierFiltre() const;
    void Recharger();
    void Rafraichir();
    // The company name of a client file of the filter's list, "(dossier supprimé)" when none has this id.
    QString NomDossier(qint64 dossierId) const;
    void MettreAJourEtatVide();
    void MettreAJourCompteur();
    void MettreAJourBoutons();
    std::optional<JournalBanque> JournalSelectionne() const;
    void Modifier();
    void Supprimer();
    void ProposerDesactivation(
        const JournalBanque &journal, qint64 nombreLots, JournalBanqueRepository &depot);
    void Imprimer();

    QString TexteCellule(const JournalBanque &journal, int colonne) const;
    ListeAffichee<JournalBanque>::CleTri CleTri(const JournalBanque &journal, qint64 colonne) const;

    QLabel *TitreEcran;
    QLabel *LibelleFiltre;
    QComboBox *FiltreDossier;
    QLineEdit *ChampRecherche;
    QLabel *Compteur;
    VueListe *Liste;
    QLabel *MessageVide;
    QPushButton *BoutonNouveau;
    QPushButton *BoutonModifier;
    QPushButton *BoutonSupprimer;
    QPushButton *BoutonImprimer;
    QPushButton *BoutonFermer;

    ListeAffichee<JournalBanque> mListe;
    QList<Dossier> mDossiers;
    // Company name by client-file id, the first client file of mDossiers winning, as the filter's rows show them.
    QHash<qint64, QString> mNomsDossiers;
    // Rank of each client file's name in the ascending order of column 0, and the rank of "(dossier supprimé)":
    // sorting by client file then compares integers.
    QHash<qint64, qint64> mRangsNoms;
    qint64 mRangDossierSupprime = 0;
    ModeleTableau *mModele = nullptr;
    bool mOuvert = false;
};
