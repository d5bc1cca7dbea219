#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"
#include "ui/common/fenetres/DialogueOuvrant.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog that creates a bank journal of a client file or modifies one: name, journal code (at most five
// characters, upper case, unique within the client file), bank account and active state. Use: create, Preparer,
// exec(), then Valide and, when true, JournalSaisi.
//
// The dialog works on its own copy of the journal: the caller's record is never touched, and JournalSaisi holds
// what was saved (its Id set after a creation) only once a save succeeded. A refused save keeps the dialog open
// with the reason under the field concerned; closing never saves. Changing a stored journal's bank account is
// confirmed first.
class WndJournalSaisie : public DialogueOuvrant
{
    Q_OBJECT

public:
    explicit WndJournalSaisie(QWidget *parent = nullptr);

    // No journal: creation of a journal of `dossier` (its Id becomes the journal's DossierId). A journal:
    // modification of a copy of it, `dossier` serving only for the name shown (none: "(dossier non identifié)").
    void Preparer(const std::optional<JournalBanque> &journal, const std::optional<Dossier> &dossier);
    // True only when the dialog closed after a successful save.
    bool Valide() const { return mValide; }
    // The journal as saved; read it only when Valide is true.
    JournalBanque JournalSaisi() const { return mJournal; }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void ChampCode_FocusLost();
    void BoutonEnregistrer_Pressed();
    void BoutonAnnuler_Pressed();
    void Event_Opening() override;

    void AppliquerTheme();
    static void AppliquerLibelle(QLabel *libelle);
    static void AppliquerAide(QLabel *libelle);
    static void AppliquerErreur(QLabel *libelle);
    void Remplir();
    static void AfficherErreur(QLabel *libelle, const QString &message);
    void EffacerErreurs();
    void NormaliserCode();
    void Enregistrer();

    QLabel *LibelleDossier;
    QLabel *NomDossier;
    QLabel *LibelleNom;
    QLineEdit *ChampNom;
    QLabel *ErreurNom;
    QLabel *LibelleCode;
    QLineEdit *ChampCode;
    QLabel *AideCode;
    QLabel *ErreurCode;
    QLabel *LibelleCompte;
    QLineEdit *ChampCompte;
    QLabel *AideCompte;
    QLabel *ErreurCompte;
    QCheckBox *CaseActif;
    QPushButton *BoutonEnregistrer;
    QPushButton *BoutonAnnuler;

    JournalBanque mJournal;
    std::optional<Dossier> mDossier;
    bool mCreation = true;
    bool mValide = false;
    QString mCompteBanqueInitial;
};
