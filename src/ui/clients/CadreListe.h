#pragma once

#include "ui/clients/ModeleTableau.h"
#include "ui/common/attente/ReponseFenetre.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class VueListe;

// The frame of a list window: the screen title, the search field, the counter, the list box with its empty-state
// message over it and the row of buttons "Nouveau", "Modifier", "Supprimer", "Imprimer" and "Fermer", laid out
// and styled. It knows nothing of the records: the window that uses it gives its texts and columns, answers the
// rows (DefinirLignes), hears the user through the signals and says what to show through the calls below. A
// window's own controls (a filter) go at the start of the search row (AjouterFiltre).
class CadreListe : public QWidget
{
    Q_OBJECT

public:
    struct Disposition
    {
        QString Titre; // screen title and the list's accessible name
        QString IndiceRecherche;
        int LargeurRecherche = 0;
        // The counter on a line of its own under the search row, rather than beside the search field.
        bool CompteurSousRecherche = false;
        QSize TailleMessageVide; // centred over the list
        QStringList Entetes;     // the list's columns
        QList<int> Largeurs;     // of the list's columns, percent of its width
    };

    explicit CadreListe(Disposition disposition, QWidget *parent = nullptr);

    // A caption and its control placed before the search field, the control first in the focus order.
    void AjouterFiltre(QLabel *libelle, QWidget *controle);
    void AppliquerTheme();

    // The rows: how many are shown and a cell's text, asked when the list draws them. DetacherLignes stops the
    // asking (what answers is going away); RechargerLignes reads every row again and clears the selection.
    void DefinirLignes(ModeleTableau::NombreLignes nombre, ModeleTableau::TexteCellule texte);
    void DetacherLignes();
    void RechargerLignes();

    QString Recherche() const;
    // Clears the search field; RechercheModifiee follows.
    void EffacerRecherche();

    // The selected row, or -1.
    qsizetype LigneSelectionnee() const;
    void ViderSelection();
    // Selects and makes current a row, as the keyboard does. `discret`: unless the user is in the list, its current
    // row moves unannounced (a screen reader would otherwise say a row the user did not go to).
    void ChoisirLigne(qsizetype ligne, bool discret = false);

    // The empty-state message over the list; none while rows are shown.
    void MontrerMessageVide(const QString &texte);
    void CacherMessageVide();
    // The counter's text, or a failure said in its place (cut on its line, whole in its tooltip and for a reader).
    void AfficherCompteur(const QString &texte);
    void AfficherEchec(const QString &texte);
    // What the frame shows of its rows, whole: the message over an empty list, else the counter or the failure.
    QString EtatAffiche() const;

    void ActiverBoutonsLigne(bool actifs);
    void ActiverNouveau(bool actif);
    void DefinirTexteSupprimer(const QString &texte);
    // "Imprimer" disabled while the printed list is made. A focus on it waits on the list (disabled, the button
    // would hand it on to "Fermer") and comes back once the work is over.
    void SuivreImpression(bool enCours);

    // Where the user goes on after an action: the list, or the search field when no row is shown.
    QWidget *PlaceSuite() const;
    // True when the focus is on "Modifier" or "Supprimer".
    bool FocusSurBoutonLigne() const;

Q_SIGNALS:
    void RechercheModifiee();
    void ColonneCliquee(int colonne);
    void SelectionModifiee();
    void LigneActivee();
    void NouveauPresse();
    void ModifierPresse();
    void SupprimerPresse();
    void ImprimerPresse();
    void FermerPresse();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void Ordonner(QWidget *premier);
    void PlacerMessageVide();

    Disposition mDisposition;
    QLabel *TitreEcran = nullptr;
    QLineEdit *ChampRecherche = nullptr;
    QLabel *Compteur = nullptr;
    VueListe *Liste = nullptr;
    QLabel *MessageVide = nullptr;
    QPushButton *BoutonNouveau = nullptr;
    QPushButton *BoutonModifier = nullptr;
    QPushButton *BoutonSupprimer = nullptr;
    QPushButton *BoutonImprimer = nullptr;
    QPushButton *BoutonFermer = nullptr;
    QHBoxLayout *mLigneRecherche = nullptr;
    ModeleTableau *mModele = nullptr;
    FocusPlace mFocusEnAttente;
};
