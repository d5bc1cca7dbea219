#pragma once

#include "ui/common/fenetres/DialogueOuvrant.h"

class EtapeAssistant;
class EtapeDonnees;
class EtapeDossier;
class EtapeJournal;
class EtapeMotDePasse;
class EtapeRecapitulatif;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
struct ConfigurationAssistant;

// The first-run wizard: five steps on a page panel (data directory, optional administration password, first client
// file, first bank journal, recapitulation) under a frame that stays the same. Each step is a class of its own that
// owns its controls and checks; the frame goes from step to step, asks the step before leaving it and gathers what
// the steps collected. "Terminer" hands what they collected to the completion (ConclusionAssistant), which stores
// the password, the client file and the journal, marks the wizard as completed, writes the data path into
// quillmare.ini and, when another directory was chosen, carries the database there and restarts the program;
// "Configurer plus tard" only marks the wizard as completed. The close box stores nothing. Created for one showing,
// shown modally.
class WndPremierLancement : public DialogueOuvrant
{
public:
    explicit WndPremierLancement(QWidget *parent = nullptr);
    ~WndPremierLancement() override;

    // The frame's controls.
    QLabel *TitreEcran() const { return mTitreEcran; }
    QLabel *Compteur() const { return mCompteur; }
    QLabel *SousTitre() const { return mSousTitre; }
    QStackedWidget *PanneauEtapes() const { return mPanneauEtapes; }
    QLabel *MessageErreur() const { return mMessageErreur; }
    QPushButton *BoutonPlusTard() const { return mBoutonPlusTard; }
    QPushButton *BoutonPrecedent() const { return mBoutonPrecedent; }
    QPushButton *BoutonSuivant() const { return mBoutonSuivant; }

    // The steps, in their order on the panel.
    EtapeDonnees *PageDonnees() const { return mDonnees; }
    EtapeMotDePasse *PageMotDePasse() const { return mMotDePasse; }
    EtapeDossier *PageDossier() const { return mDossier; }
    EtapeJournal *PageJournal() const { return mJournal; }
    EtapeRecapitulatif *PageRecapitulatif() const { return mRecapitulatif; }

    // The steps' controls by name, for callers outside the wizard; the frame's own work goes through the steps.
    QLineEdit *ChampChemin() const;
    QPushButton *BoutonChoisirChemin() const;
    QLabel *Diagnostic() const;
    QLineEdit *ChampMdp() const;
    QLineEdit *ChampConfirmation() const;
    QLabel *AideMdp() const;
    QLineEdit *ChampRaisonSociale() const;
    QLineEdit *ChampCompteAttente() const;
    QLabel *RappelDossier() const;
    QLineEdit *ChampNomJournal() const;
    QLineEdit *ChampCodeJournal() const;
    QLineEdit *ChampCompteBanque() const;
    QLabel *Recapitulatif() const;

    void BoutonPlusTard_Pressed(QPushButton *bouton);
    void BoutonPrecedent_Pressed(QPushButton *bouton);
    void BoutonSuivant_Pressed(QPushButton *bouton);
    // Title, background, theme, texts and defaults, then step 0; run once when the window is first shown.
    void Event_Opening() override;
    // True once the completion has stored everything.
    bool Termine() const { return mTermine; }

private:
    void _CreateControls0();
    void _CreateControls1();

    void AppliquerTheme();
    void AppliquerBouton(QPushButton *bouton);
    void AllerA(qint64 etape);
    EtapeAssistant *Etape(qint64 etape) const;
    bool EtapeValide();
    // What the steps collected, as "Terminer" stores it.
    ConfigurationAssistant Collecter() const;
    // Hands the answers to the completion, then stays on its failure or closes.
    void Terminer();
    void Echouer(const QString &message);
    void EchecFinal(const QString &message);
    // Said to a screen reader: the completion's failure, and what it stored when the wizard closes on it.
    void DireEchecFinal(bool surTerminer);
    void DireEnregistrement(const QString &dossier, const QString &journal);
    void ConfigurerPlusTard();

    QLabel *mTitreEcran = nullptr;
    QLabel *mCompteur = nullptr;
    QLabel *mSousTitre = nullptr;
    QStackedWidget *mPanneauEtapes = nullptr;
    QLabel *mMessageErreur = nullptr;
    QPushButton *mBoutonPlusTard = nullptr;
    QPushButton *mBoutonPrecedent = nullptr;
    QPushButton *mBoutonSuivant = nullptr;
    EtapeDonnees *mDonnees = nullptr;
    EtapeMotDePasse *mMotDePasse = nullptr;
    EtapeDossier *mDossier = nullptr;
    EtapeJournal *mJournal = nullptr;
    EtapeRecapitulatif *mRecapitulatif = nullptr;

    qint64 mEtape = 0;
    bool mTermine = false;
};
