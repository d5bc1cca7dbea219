#pragma once

#include "records/Dossier.h"
#include "ui/clients/ListeAffichee.h"

#include <QDialog>
#include <optional>

class ModeleTableau;
class QLabel;
class QLineEdit;
class QPushButton;
class VueListe;

// The modal window listing every client file, active or not, with its numbers of bank journals and keyword
// rules: live search on the company name and the suspense account, sort by a clicked column, creation and
// modification through the edit dialog (opened by the window factory), deletion with everything that belongs to
// the client file after a confirmation, and the printed list. Create it, exec() it, let it go: every change is
// stored when it is made. Database read failures are shown in a message box and leave the window usable.
class WndDossiers : public QDialog
{
    Q_OBJECT

public:
    explicit WndDossiers(QWidget *parent = nullptr);

    // The records behind the list, for tests and benchmarks: what was read and what is shown, in list order.
    const ListeAffichee<Dossier> &Lignes() const { return mListe; }

protected:
    void showEvent(QShowEvent *evenement) override;

private:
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
    void Recharger();
    void Rafraichir();
    void MettreAJourEtatVide();
    void MettreAJourCompteur();
    void MettreAJourBoutons();
    std::optional<Dossier> DossierSelectionne() const;
    void Modifier();
    void Supprimer();
    void Imprimer();

    // The text of a cell and the sort key of a column (an unknown column sorts as the company name).
    static QString TexteCellule(const Dossier &dossier, int colonne);
    static ListeAffichee<Dossier>::CleTri CleTri(const Dossier &dossier, qint64 colonne);

    QLabel *TitreEcran;
    QLineEdit *ChampRecherche;
    QLabel *Compteur;
    VueListe *Liste;
    QLabel *MessageVide;
    QPushButton *BoutonNouveau;
    QPushButton *BoutonModifier;
    QPushButton *BoutonSupprimer;
    QPushButton *BoutonImprimer;
    QPushButton *BoutonFermer;

    ListeAffichee<Dossier> mListe;
    ModeleTableau *mModele = nullptr;
    bool mOuvert = false;
};
