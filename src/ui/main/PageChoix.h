#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
namespace FormatReleve {
enum class Formats : qint64;
}

// The choice page of the main window: the client file, one of its bank journals and the statement file, each with
// its label and the button beside it, then the statement's error line and the line that says what is still
// missing. It holds the lists the window has read and the statement taken; it reads no database itself. Its
// buttons and the change of client file are said through its signals; the window opens the dialogs and reads.
class PageChoix : public QWidget
{
    Q_OBJECT

public:
    explicit PageChoix(QWidget *parent = nullptr);

    // Fonts and colours of the current light or dark theme.
    void AppliquerTheme();
    // Each button grows to its caption when the theme's font needs more than the layout's width, keeping its left
    // edge (its distance to the page's right edge).
    void AjusterLargeurs();
    // The page's stops, in tab order.
    QList<QWidget *> OrdreTabulation() const;
    // Where the focus goes when the page is shown: the first choice still missing (client file, journal,
    // statement file), or "Parcourir…" when all are made but the window cannot go on (`suivantPret` false);
    // nullptr when the window's forward button is next.
    QWidget *PremierControle(bool suivantPret) const;

    // The client files read: `lignes` the menu's rows (its placeholder first), the file at `place` chosen (-1 for
    // none), without the menu's signal.
    void AfficherDossiers(QList<Dossier> dossiers, const QStringList &lignes, qsizetype place);
    const QList<Dossier> &Dossiers() const { return mDossiers; }
    // A list of client files has been shown (it may be empty).
    bool DossiersLus() const { return mDossiersLus; }
    // No client file chosen: the journal menu asks for one first.
    void AfficherSansDossier();
    // The active journals of the client file `idDossier`, the one whose `Id` is `journalVoulu` chosen. False, and
    // nothing shown, when another client file is chosen now.
    bool AfficherJournaux(qint64 idDossier, QList<JournalBanque> journaux, qint64 journalVoulu);
    // The journal menu says that the chosen client file's journals are read, unless it shows them already.
    void MontrerLectureJournaux();
    // The client file whose journals the journal menu shows; 0 for none.
    qint64 JournauxDe() const { return mJournauxDe; }
    std::optional<Dossier> DossierChoisi() const;
    // None while the journals shown are not the chosen client file's.
    std::optional<JournalBanque> JournalChoisi() const;

    // The statement file taken (an empty text forgets it): its name shown, or why it cannot be used. Answers the
    // recognised format (Inconnu when the file is missing or not a statement).
    FormatReleve::Formats RetenirFichier(const QString &fichier);
    const std::optional<QString> &Fichier() const { return mFichier; }
    // A statement file is taken, still exists and has a recognised format.
    bool FichierPret() const;

    // The state of the window's reads that the page waits for.
    struct Lectures
    {
        QString Echec;            // why a read failed, when one did
        bool Parametrage = false; // the settings are read
        bool Dossiers = false;    // the client files are read
    };
    // The line that says what is still missing, or why the page waits; true when nothing is missing.
    bool MettreAJourEtat(const Lectures &lectures);

    // Why the statement file taken is refused, as the page shows it; empty when it is not.
    QString RefusFichier() const;
    // The menu's choice said with its label ("Dossier client : …"); empty when the menu shows no row.
    QString TexteChoixDossier() const;
    QString TexteChoixJournal() const;

Q_SIGNALS:
    // The user, or a new list, changed the chosen client file; the chosen journal changed.
    void DossierChange();
    void JournalChange();
    void CreationDossierDemandee();
    void CreationJournalDemandee();
    void FichierDemande();

private:
    // Interface font, 14 points, secondary text colour.
    static void AppliquerLibelle(QLabel *libelle);
    // The label over its field, the button beside the field in the last column.
    void AjouterChoix(int rangee, QLabel *libelle, QWidget *champ, QPushButton *bouton);

    QGridLayout *mGrille = nullptr;
    QLabel *LibelleDossier = nullptr;
    QComboBox *ChoixDossier = nullptr;
    QPushButton *BoutonCreerDossier = nullptr;
    QLabel *LibelleJournal = nullptr;
    QComboBox *ChoixJournal = nullptr;
    QPushButton *BoutonCreerJournal = nullptr;
    QLabel *LibelleFichier = nullptr;
    QLineEdit *ChampFichier = nullptr;
    QPushButton *BoutonParcourir = nullptr;
    QLabel *ErreurFichier = nullptr;
    QLabel *MessageManquant = nullptr;

    QList<Dossier> mDossiers;
    bool mDossiersLus = false;
    QList<JournalBanque> mJournaux;
    qint64 mJournauxDe = 0;
    std::optional<QString> mFichier;
    bool mFormatValide = false;
};
