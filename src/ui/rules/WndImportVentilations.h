#pragma once

#include "records/Dossier.h"
#include "records/RegleVentilation.h"

#include <QDialog>
#include <QList>
#include <optional>

class ModeleListeTexte;
class QComboBox;
class QLabel;
class QPushButton;
class QShowEvent;
class QTreeView;

// Copies chosen keyword rules of one client file (the source) to another (the target), after the target's rules,
// under a policy for keywords the target already holds. Modal; it chooses its source and target itself (the first
// and second client file at opening) and gives nothing back. The copy is one transaction of the repository; a
// failure is shown with the repository's own text and leaves the target unchanged.
class WndImportVentilations : public QDialog
{
public:
    explicit WndImportVentilations(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void ConstruireFenetre();

    QLabel *LibelleSource() const;
    QLabel *LibelleCible() const;
    QComboBox *ChoixSource() const;
    QComboBox *ChoixCible() const;
    QLabel *LibellePolitique() const;
    QComboBox *ChoixPolitique() const;
    QPushButton *BoutonToutCocher() const;
    QPushButton *BoutonToutDecocher() const;
    QLabel *Compteur() const;
    QTreeView *Liste() const;
    QLabel *AideListe() const;
    QPushButton *BoutonCopier() const;
    QPushButton *BoutonFermer() const;

    void ChoixSource_SelectionChanged();
    void ChoixCible_SelectionChanged();
    void BoutonToutCocher_Pressed();
    void BoutonToutDecocher_Pressed();
    void Liste_DoublePressed();
    // Toggles the check mark of the row and updates the counter; a row out of the list does nothing.
    void BasculerCoche(int ligne);
    void BoutonCopier_Pressed();
    void BoutonFermer_Pressed();
    void Event_Opening();

    void AppliquerTheme();
    void AppliquerLibelle(QLabel *libelle);
    void PreparerListe();
    void PreparerPolitique();
    void ChargerDossiers();
    std::optional<Dossier> DossierDe(const QComboBox *choix) const;
    void ChargerRegles();
    void Rafraichir();
    void MettreAJourCompteur();
    qint64 NombreCochees() const;
    void Copier();

    QList<Dossier> mDossiers;
    // The source's rules in stored order; a rule's rank is its position plus 1.
    QList<RegleVentilation> mRegles;
    // Position for position with mRegles: whether the rule is checked for copying.
    QList<bool> mCochees;

    ModeleListeTexte *mModele = nullptr;
    bool mOuverte = false;
};
