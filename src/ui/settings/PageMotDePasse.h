#pragma once

#include "ui/settings/PageParametres.h"

class Parametre;
class QColor;
class QLabel;
class QLineEdit;
class QPushButton;

// The administration password's page of the settings window: whether one is set, the new password and its
// confirmation, stored or removed in the settings row the moment its button succeeds (the window's save never
// writes it), and the help on its rules. The window hands it the settings row once read and follows its changes.
class PageMotDePasse : public PageParametres
{
    Q_OBJECT

public:
    explicit PageMotDePasse(QWidget *parent = nullptr);

    QLabel *EtatMotDePasse() const { return mEtat; }
    QLineEdit *ChampNouveauMdp() const { return mNouveau; }
    QLineEdit *ChampConfirmationMdp() const { return mConfirmation; }
    QLabel *ErreurMdp() const { return mErreur; }
    QPushButton *BoutonAppliquerMdp() const { return mAppliquer; }
    QPushButton *BoutonSupprimerMdp() const { return mSupprimer; }
    QLabel *AideMdp() const { return mAide; }

    void BoutonAppliquerMdp_Pressed(QPushButton *bouton);
    void BoutonSupprimerMdp_Pressed(QPushButton *bouton);

    void AppliquerTheme() override;
    // The settings row as read, or null when it could not be: the state shown once it is.
    void Charger(const Parametre *parametrage);
    // While the settings row is read: the buttons wait and the state line says so.
    void MontrerLecture(bool enCours, const QString &texteLecture);
    // True while either field holds text that has not been applied.
    bool MotDePasseSaisi() const;
    // The focus to the new password, which a save refused while it was typed.
    void Saisir();
    // The line of the last attempt, once the window's save has succeeded.
    void EffacerMessage();

Q_SIGNALS:
    // The password stored (its hash and salt) or removed (both empty).
    void MotDePasseChange(const QString &hash, const QString &sel);

protected:
    // Return in either field, while one of them holds text, applies the password.
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void AfficherEtatMotDePasse();
    void AppliquerMotDePasse();
    void SupprimerMotDePasse();
    void EchecMotDePasse(const QString &message);
    // The password stored (`hash` not empty) or removed: told to the window, the fields cleared, the outcome
    // written under them in `couleur` and said.
    void Changer(const QString &hash, const QString &sel, const QString &texte, const QColor &couleur);
    // Says an outcome, only painted under the fields, where the focus is in the group (else at the first field).
    void Dire(const QString &texte);

    QLabel *mEtat = nullptr;
    QLabel *mLibelleNouveau = nullptr;
    QLineEdit *mNouveau = nullptr;
    QLabel *mLibelleConfirmation = nullptr;
    QLineEdit *mConfirmation = nullptr;
    QLabel *mErreur = nullptr;
    QPushButton *mAppliquer = nullptr;
    QPushButton *mSupprimer = nullptr;
    QLabel *mAide = nullptr;
    // The settings row has been read, and whether it holds a password.
    bool mLu = false;
    bool mDefini = false;
};
