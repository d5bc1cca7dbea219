#pragma once

#include "records/RegleVentilation.h"

#include <QObject>
#include <QString>
#include <optional>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The rule entry of the rules window: the keyword and account fields with their labels, the add (or save) button,
// the button that leaves the editing of a rule, and the message line beneath them. Its controls are children of
// the window, named as the window knows them and laid out in its band by Disposer. It checks what is typed and
// hands the rule over through RegleValidee; the window answers with the client file to store it in (Enregistrer),
// which the entry does on a thread while the window waits, saying the outcome on its message line.
class SaisieRegle : public QObject
{
    Q_OBJECT

public:
    explicit SaisieRegle(QWidget *fenetre);

    // The button that Return presses while both fields are empty ("Fermer"); the add (or save) button is the
    // default while either holds text, so that a typed rule is never dropped by closing the window.
    void DefinirBoutonSansSaisie(QPushButton *bouton);
    // The Tab order: `avant`, the keyword, the account, the add button, the editing's "Annuler", `apres`.
    void OrdonnerTabulation(QWidget *avant, QWidget *apres);
    void AppliquerTheme();
    // The entry's band, for the window's layout: the captions over their fields, the two buttons beside them, the
    // message line beneath.
    QLayout *Disposer();

    // The control that takes the focus for a rule to be typed (the keyword field).
    QWidget *Entree() const;
    // True while either field holds text.
    bool Remplie() const;
    // The rule under modification, 0 while a new rule is typed.
    qint64 IdEnModification() const { return mIdEnModification; }

    // Validation, as the add (or save) button does: the prerequisite, then a keyword and an account; a refusal is
    // shown on the message line and said through the field that takes the focus for it.
    void ValiderSaisie();
    // The add (or save) button: `ValiderSaisie`. The editing's "Annuler": back to adding, the fields and the
    // message line emptied, the focus in the keyword.
    void BoutonValider_Pressed();
    void BoutonAnnulerEdition_Pressed();
    // Stores `saisie` (as RegleValidee gave it) for client file `dossierId`: a new rule after the client file's
    // last one, or the rule under modification. A close asked meanwhile is done once it is stored; a failure is
    // shown and said on the message line with the rule kept in the fields. Stored, the fields are emptied and the
    // keyword field takes the focus, around the list's reading (RelectureDemandee) and before RegleEnregistree.
    void Enregistrer(qint64 dossierId, const RegleVentilation &saisie);
    // `regle` in the fields for modification, the add button turned into "Enregistrer" and "Annuler" shown.
    void Modifier(const RegleVentilation &regle);
    // Back to the typing of a new rule (the fields keep their text).
    void QuitterModeModification();
    void Vider();
    void PrendreFocus();

    // The message line: a text shown and said where the focus is, shown and said through `controle`, cleared,
    // cleared when it still shows `texte` (a request that no longer stands). Its texts are errors and warnings, in
    // the error's colour.
    void Afficher(const QString &texte);
    void Refuser(const QString &texte, QWidget *controle);
    // A notice that is no error (a rule held until it can be stored), in the text's own colour, shown and said
    // where the window's focus is (at the account field when the window has none).
    void AviserAuFocus(const QString &texte);
    void Effacer();
    void EffacerSi(const QString &texte);

Q_SIGNALS:
    // A validation begins: what must hold before the entry's own checks (a client file chosen) is checked by the
    // window, which refuses through Refuser; the validation then stops there.
    void ValidationDemandee();
    // A rule typed and checked: its keyword and account as typed (trimmed), its Id that of the rule under
    // modification, 0 for a new one.
    void RegleValidee(const RegleVentilation &regle);
    // The client file's rules to be read again: a rule stored, or the rule under modification found gone.
    void RelectureDemandee();
    // A rule stored as `regle`, `quoi` saying how ("Règle ajoutée", "Règle modifiée"), once the focus is back in
    // the keyword field.
    void RegleEnregistree(const QString &quoi, const RegleVentilation &regle);
    // The editing of a rule left by its "Annuler": the fields emptied, before the keyword field takes the focus.
    void ModificationAbandonnee();

private:
    void MettreAJourBoutonParDefaut();
    // The message line's text, in the error's colour or, for a notice, the text's own.
    void Ecrire(const QString &texte, bool avis = false);

    QWidget *mFenetre;
    QLabel *mLibelleMotCle = nullptr;
    QLabel *mLibelleCompte = nullptr;
    QLineEdit *mChampMotCle = nullptr;
    QLineEdit *mChampCompte = nullptr;
    QPushButton *mBoutonValider = nullptr;
    QPushButton *mBoutonAnnuler = nullptr;
    QLabel *mMessage = nullptr;
    QPushButton *mBoutonSansSaisie = nullptr;
    std::optional<QString> mRefus; // what Refuser said since the validation began
    qint64 mIdEnModification = 0;
    // True while the fields hold text and the add button is the default one.
    bool mValiderParDefaut = false;
    // The message line shows a notice, not an error.
    bool mAvis = false;
};
