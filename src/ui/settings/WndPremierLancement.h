#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The first-run wizard: five steps on a page panel (data directory, optional administration password, first client
// file, first bank journal, recapitulation) under a frame that stays the same. "Terminer" stores the password, the
// client file and the journal, marks the wizard as completed, writes the data path into quillmare.ini and, when
// another directory was chosen, carries the database there and restarts the program; "Configurer plus tard" only
// marks the wizard as completed. The close box stores nothing. Created for one showing, shown modally.
class WndPremierLancement : public QDialog
{
public:
    explicit WndPremierLancement(QWidget *parent = nullptr);

    QLabel *TitreEcran() const;
    QLabel *Compteur() const;
    QLabel *SousTitre() const;
    QStackedWidget *PanneauEtapes() const;
    QLabel *LibelleChemin() const;
    QLineEdit *ChampChemin() const;
    QPushButton *BoutonChoisirChemin() const;
    QLabel *Diagnostic() const;
    QLabel *AideDonnees() const;
    QLabel *LibelleMdp() const;
    QLineEdit *ChampMdp() const;
    QLabel *LibelleConfirmation() const;
    QLineEdit *ChampConfirmation() const;
    QLabel *AideMdp() const;
    QLabel *LibelleRaisonSociale() const;
    QLineEdit *ChampRaisonSociale() const;
    QLabel *LibelleCompteAttente() const;
    QLineEdit *ChampCompteAttente() const;
    QLabel *AideDossier() const;
    QLabel *RappelDossier() const;
    QLabel *LibelleNomJournal() const;
    QLineEdit *ChampNomJournal() const;
    QLabel *LibelleCodeJournal() const;
    QLineEdit *ChampCodeJournal() const;
    QLabel *LibelleCompteBanque() const;
    QLineEdit *ChampCompteBanque() const;
    QLabel *AideJournal() const;
    QLabel *Recapitulatif() const;
    QLabel *MessageErreur() const;
    QPushButton *BoutonPlusTard() const;
    QPushButton *BoutonPrecedent() const;
    QPushButton *BoutonSuivant() const;

    void BoutonChoisirChemin_Pressed(QPushButton *bouton);
    void BoutonPlusTard_Pressed(QPushButton *bouton);
    void BoutonPrecedent_Pressed(QPushButton *bouton);
    void BoutonSuivant_Pressed(QPushButton *bouton);
    // Title, background, theme, texts and defaults, then step 0; run once when the window is first shown.
    void Event_Opening();
    // True once the completion has stored everything.
    bool Termine() const { return mTermine; }

    // One line of the recapitulation: the caption padded with spaces to 18 characters, " : ", the value, a line break.
    static QString Ligne(const QString &libelle, const QString &valeur);

protected:
    void showEvent(QShowEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;

private:
    void _Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();

    void AppliquerTheme();
    void AppliquerLibelle(QLabel *libelle);
    void AppliquerAide(QLabel *libelle);
    void AppliquerBouton(QPushButton *bouton);
    void PreparerTextes();
    void AllerA(qint64 etape);
    bool EtapeValide();
    void Terminer();
    // Marks the wizard as completed, then writes the data path; true when the path is in quillmare.ini.
    bool MarquerAssistantFait(const QString &chemin);
    // Writes the data path into quillmare.ini (`baseVide`: a folder without a database, where the next start
    // creates one); false (with a warning in the log, and the reason in `raison` when given) when it could not.
    bool EcrireCheminDonnees(
        const QString &chemin, QString *raison = nullptr, bool baseVide = false, const QString &quitte = {});
    void ProposerRelance(const QString &chemin);
    void Diagnostiquer();
    void RappelerDossier();
    void RemplirRecapitulatif();
    void Echouer(const QString &message);
    void EchecFinal(const QString &message);
    // Said to a screen reader: the completion's failure, and what it stored when the wizard closes on it.
    void DireEchecFinal(bool surTerminer);
    void DireEnregistrement(const QString &dossier, const QString &journal);
    void ConfigurerPlusTard();
    // The proposed data path: the chosen folder, else the start-up one.
    QString CheminPropose() const;
    // After the records are stored: the database goes to the chosen folder, then the program restarts there.
    void DeplacerPuisRelancer(const QString &chemin);

    qint64 mEtape = 0;
    bool mTermine = false;
    QString mCheminInitial;
    QString mRepertoireChoisi; // empty: no folder
    bool mOuverte = false;
};
