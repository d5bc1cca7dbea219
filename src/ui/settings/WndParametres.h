#pragma once

#include "records/Parametre.h"
#include "ui/common/fenetres/DialogueOuvrant.h"

#include <memory>
#include <optional>

class GroupeDonnees;
class LectureSansAttente;
class PageCabinet;
class PageMotDePasse;
class PageTraitement;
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
//
// Its pages (the firm's name, the password, the data folder, the processing) each hold their controls and their
// work; the window places them in two columns over its footer, hands them the settings row once read, gathers
// their fields into it for its save, and closes.
class WndParametres : public DialogueOuvrant
{
public:
    explicit WndParametres(QWidget *parent = nullptr);
    ~WndParametres() override;

    QLineEdit *ChampRaisonSociale() const;
    QLabel *EtatMotDePasse() const;
    QLineEdit *ChampNouveauMdp() const;
    QLineEdit *ChampConfirmationMdp() const;
    QLabel *ErreurMdp() const;
    QPushButton *BoutonAppliquerMdp() const;
    QPushButton *BoutonSupprimerMdp() const;
    QLabel *AideMdp() const;
    QLineEdit *ChampRepertoireExport() const;
    QPushButton *BoutonChoisirExport() const;
    QLineEdit *ChampRetention() const;
    QCheckBox *CaseIgnorerAccents() const;
    QCheckBox *CaseIgnorerNuls() const;
    QLineEdit *ChampLibelleCentralisation() const;
    QLabel *MessagePied() const;
    QPushButton *BoutonEnregistrer() const;
    QPushButton *BoutonFermer() const;

    void BoutonEnregistrer_Pressed(QPushButton *bouton);
    void BoutonFermer_Pressed(QPushButton *bouton);
    // Title, background, theme, then the settings loaded; run once when the window is first shown.
    void Event_Opening() override;

private:
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();

    void AppliquerTheme();
    void Charger();
    // The settings row read (or why not): the fields filled, the buttons that need it usable.
    void Montrer(const std::optional<Parametre> &parametrage, const QString &erreur);
    // Says in the footer why the settings could not be read, until a read succeeds.
    void MontrerEchecLecture(const QString &erreur);
    // While the settings row is read on a worker: its fields and the buttons that need it wait, and say so.
    void MontrerLecture(bool enCours);
    void EnregistrerParametres();
    void Ecrire(QLabel *libelle, const QString &texte, const QColor &couleur);
    // Clears the footer's success line once a field has changed after the save.
    void EffacerSucces();

    std::optional<Parametre> mParametrage;
    PageCabinet *mCabinet = nullptr;
    PageMotDePasse *mMotDePasse = nullptr;
    // The data folder, its diagnosis and the database's move there.
    GroupeDonnees *mDonnees = nullptr;
    PageTraitement *mTraitement = nullptr;
    QLabel *mPied = nullptr;
    QPushButton *mEnregistrer = nullptr;
    QPushButton *mFermer = nullptr;
    // The settings row's read at the opening, on a worker while a commit holds the database.
    std::unique_ptr<LectureSansAttente> mLecture;
    // The footer's text of a failed read, until a read succeeds.
    QString mTexteEchecLecture;
};
