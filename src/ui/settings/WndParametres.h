#pragma once

#include "records/Parametre.h"

#include <QDialog>
#include <memory>
#include <optional>

class GroupeDonnees;
class LectureSansAttente;
class QCheckBox;
class QColor;
class QLabel;
class QLineEdit;
class QPushButton;

// The firm's settings window: the settings row (firm name, export folder, retention, accent folding, label of the
// centralisation lines), the administration password (set or removed at once, apart from "Enregistrer"), the data
// directory with its diagnosis, the move of the database file into another folder, and the data path in
// quillmare.ini with the offer to restart on a new directory. Created for one use and shown modally; it loads the
// settings row itself when it opens and stays open after every outcome except an accepted restart.
class WndParametres : public QDialog
{
public:
    explicit WndParametres(QWidget *parent = nullptr);
    ~WndParametres() override;

    QLabel *TitreCabinet() const;
    QLabel *LibelleRaisonSociale() const;
    QLineEdit *ChampRaisonSociale() const;
    QLabel *TitreSecurite() const;
    QLabel *EtatMotDePasse() const;
    QLabel *LibelleNouveauMdp() const;
    QLineEdit *ChampNouveauMdp() const;
    QLabel *LibelleConfirmationMdp() const;
    QLineEdit *ChampConfirmationMdp() const;
    QLabel *ErreurMdp() const;
    QPushButton *BoutonAppliquerMdp() const;
    QPushButton *BoutonSupprimerMdp() const;
    QLabel *AideMdp() const;
    QLabel *TitreTraitement() const;
    QLabel *LibelleRepertoireExport() const;
    QLineEdit *ChampRepertoireExport() const;
    QPushButton *BoutonChoisirExport() const;
    QLabel *LibelleRetention() const;
    QLineEdit *ChampRetention() const;
    QCheckBox *CaseIgnorerAccents() const;
    QCheckBox *CaseIgnorerNuls() const;
    QLabel *LibelleCentralisation() const;
    QLineEdit *ChampLibelleCentralisation() const;
    QLabel *MessagePied() const;
    QPushButton *BoutonEnregistrer() const;
    QPushButton *BoutonFermer() const;

    void BoutonAppliquerMdp_Pressed(QPushButton *bouton);
    void BoutonSupprimerMdp_Pressed(QPushButton *bouton);
    void BoutonChoisirExport_Pressed(QPushButton *bouton);
    void BoutonEnregistrer_Pressed(QPushButton *bouton);
    void BoutonFermer_Pressed(QPushButton *bouton);
    // Title, background, theme, then the settings loaded; run once when the window is first shown.
    void Event_Opening();

    // Reads a retention in whole months, 0 to 600, digits only (blanks around allowed); false leaves `valeur`.
    static bool EntierDepuisTexte(const QString &texte, qint64 &valeur);

protected:
    void showEvent(QShowEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;
    // Return in either password field, while one of them holds text, applies the password.
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void _Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();

    void AppliquerTheme();
    void AppliquerTitre(QLabel *libelle);
    void AppliquerLibelle(QLabel *libelle);
    void AppliquerBouton(QPushButton *bouton);
    void Charger();
    // The settings row read (or why not): the fields filled, the buttons that need it usable.
    void Montrer(const std::optional<Parametre> &parametrage, const QString &erreur);
    // While the settings row is read on a worker: its fields and the buttons that need it wait, and say so.
    // Says in the footer why the settings could not be read, until a read succeeds.
    void MontrerEchecLecture(const QString &erreur);
    void MontrerLecture(bool enCours);
    void AfficherEtatMotDePasse();
    void SupprimerMotDePasse();
    void AppliquerMotDePasse();
    void EchecMotDePasse(const QString &message);
    // True while either password field holds text that has not been applied.
    bool MotDePasseSaisi() const;
    void EnregistrerParametres();
    void Ecrire(QLabel *libelle, const QString &texte, const QColor &couleur);
    // Clears the footer's success line once a field has changed after the save.
    void EffacerSucces();

    std::optional<Parametre> mParametrage;
    // The data folder, its diagnosis and the database's move there.
    GroupeDonnees *mDonnees = nullptr;
    // The settings row's read at the opening, on a worker while a commit holds the database.
    std::unique_ptr<LectureSansAttente> mLecture;
    // The footer's text of a failed read, until a read succeeds.
    QString mTexteEchecLecture;
    bool mOuverte = false;
};
