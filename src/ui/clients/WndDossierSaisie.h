#pragma once

#include "records/Dossier.h"
#include "ui/common/fenetres/DialogueOuvrant.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog that creates a client file or modifies one: company name, suspense account, active state.
// Use: create, Preparer, exec(), then Valide and, when true, DossierSaisi.
//
// The dialog works on its own copy of the client file: the caller's record is never touched, and DossierSaisi
// holds what was saved (its Id set after a creation) only once a save succeeded. A refused save keeps the dialog
// open with the reason under the field concerned; closing never saves.
class WndDossierSaisie : public DialogueOuvrant
{
    Q_OBJECT

public:
    explicit WndDossierSaisie(QWidget *parent = nullptr);

    // No client file: creation of a new one (constructor defaults). A client file: modification of a copy of it.
    void Preparer(const std::optional<Dossier> &dossier);
    // True only when the dialog closed after a successful save.
    bool Valide() const { return mValide; }
    // The client file as saved; read it only when Valide is true.
    Dossier DossierSaisi() const { return mDossier; }

private:
    void BoutonEnregistrer_Pressed();
    void BoutonAnnuler_Pressed();
    void Event_Opening() override;

    void AppliquerTheme();
    void Remplir();
    static void AfficherErreur(QLabel *libelle, const QString &message);
    void EffacerErreurs();
    void Enregistrer();

    QLabel *LibelleRaison;
    QLineEdit *ChampRaison;
    QLabel *ErreurRaison;
    QLabel *LibelleCompte;
    QLineEdit *ChampCompte;
    QLabel *AideCompte;
    QLabel *ErreurCompte;
    QCheckBox *CaseActif;
    QPushButton *BoutonEnregistrer;
    QPushButton *BoutonAnnuler;

    Dossier mDossier;
    bool mCreation = true;
    bool mValide = false;
};
