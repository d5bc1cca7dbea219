#pragma once

#include "ui/clients/CadreListe.h"
#include "ui/common/Dialogues.h"
#include "ui/common/attente/ReponseFenetre.h"
#include "ui/common/fenetres/DialogueOuvrant.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class LectureSansAttente;
class LignesListe;
class TacheFond;

// A list window of the client files or the bank journals: a list frame (CadreListe), which shows the rows and
// hears the user, and what the window does with it: the opening, the re-reading, the live search, the
// header-click sort, the enabling of the row buttons, the printed list of the rows shown, and which row is
// selected and where the focus goes after an action. Each window gives its texts (Disposition), reads its
// records, writes its cells and carries out its own actions.
//
// The window gives this class its rows (LignesListe), which answer the questions on the records read, searched and
// sorted. Everything runs on the window's thread.
//
// The records are read without holding up the window (LectureSansAttente): while a commit holds the database
// (another workstation's, or a worker of this program: the start-up's purge, a run's save, a copy of rules) the
// read waits on a worker, and the window keeps the rows it shows and takes input meanwhile. The answer is then
// shown with what the user did meanwhile: the search text typed, the sort chosen, the record selected (by its
// identifier, when it is still shown), the focus left where the user put it.
class FenetreListe : public DialogueOuvrant
{
    Q_OBJECT

public:
    // What a window's frame shows and its texts say. The window's sentences name its records by the singular and
    // plural nouns ("Aucun dossier ne correspond à cette recherche.", "Les journaux n'ont pas pu être lus.").
    struct Disposition
    {
        QString Nom; // objectName of the window
        QSize Taille;
        CadreListe::Disposition Cadre;    // the title (also the printed list's), the search, the columns
        QList<double> LargeursImpression; // of the printed list's columns, percent of the usable width
        QString Singulier;                // "dossier", "journal"
        QString Pluriel;                  // "dossiers", "journaux"
        QString AucunEnregistrement;      // first line of the empty-state message when nothing was read
        QString NomPropose;               // by the save-file dialog of the printed list
    };

    ~FenetreListe() override;

    // True while the printed list is being built or saved on the window's worker.
    bool ImpressionEnCours() const;
    // True while a read of the records waits on its worker for the database.
    bool LectureEnCours() const;

protected:
    // `lignes` is asked once the window is built (PreparerListe, the opening), never by this constructor.
    FenetreListe(Disposition disposition, LignesListe &lignes, QWidget *parent);

    // Closing waits for the printed list's worker: a file being saved is finished whole, a document being built is
    // dropped, and nothing more is shown; the answer of a read still waiting on the database is not wanted.
    void done(int resultat) override;

    void ChampRecherche_TextChanged();
    bool Liste_HeaderPressed(qint64 colonne);
    void Liste_SelectionChanged();
    void Liste_DoublePressed();
    virtual void BoutonNouveau_Pressed() = 0;
    void BoutonModifier_Pressed();
    void BoutonSupprimer_Pressed();
    void BoutonImprimer_Pressed();
    void BoutonFermer_Pressed();
    void Event_Opening() override;

    virtual void AppliquerTheme();
    void PreparerListe();
    // The opening's reading: the records (the journals' window reads the client files of its filter first).
    virtual void LireALOuverture() { Recharger(); }
    // Reads the records again, without waiting on the database; a read still under way is dropped.
    void Recharger();
    // Reads the records again after the record `id` was created: an action then selects its row (Agir).
    void RechargerApresCreation(qint64 id);
    void Rafraichir();
    void MettreAJourEtatVide();
    void MettreAJourCompteur();
    virtual void MettreAJourBoutons();
    virtual void Modifier() = 0;
    virtual void Supprimer() = 0;
    // Runs the confirmed deletion `supprimer` on the window's worker; the keys typed meanwhile reach the list once
    // it is done. A failure (`supprimer` answers false, `erreur` gives the repository's reason) is logged and said
    // ("La suppression a échoué.", the keys typed meanwhile dropped and said so); answers whether it succeeded.
    bool SupprimerSurFil(const std::function<bool()> &supprimer, const std::function<QString()> &erreur);
    void Imprimer();

    // Reads the window's records (the rows before the search) through Lecteur(); once they are loaded, on the
    // window's thread, calls Lue with the repository's reason of a failed read (empty when the read succeeded),
    // the record that was selected before they were loaded and whether the answer came late (after the user went
    // on, see LectureSansAttente::Lire). True when that was done before returning.
    virtual bool Lire() = 0;
    void Lue(const QString &erreur, std::optional<qint64> choisi, bool tardive);
    LectureSansAttente &Lecteur() { return *mLecture; }
    // The record of the selected row, none when no row is selected.
    std::optional<qint64> IdChoisi() const;
    // The empty-state message while no row is shown.
    virtual QString TexteAucuneLigne() const;
    // Why the window's last read failed (it is read again by itself meanwhile); empty when none failed.
    virtual QString EchecLecture() const;
    // Says on the window what its reads wait for, or why one failed: a list emptied by a failed read never says
    // that nothing exists.
    void SuivreLecture(LectureSansAttente &lecture);
    // The printed list's subtitle, and its total line (label, value) when it has one.
    virtual QString SousTitreImpression() const = 0;
    virtual std::optional<std::pair<QString, QString>> TotalImpression() const { return std::nullopt; }
    // After the printed list was saved to `fichier` (its `lignes` rows).
    virtual void DocumentEnregistre(const QString &fichier, qint64 lignes) = 0;

    // A question of a destructive action: "Annuler" shown and the default button; true when the action button
    // was pressed.
    bool Confirmer(
        const QString &message, const QString &explication, Dialogues::Icone icone, const QString &action);

    const Disposition &Dispo() const { return mDisposition; }
    // The list box stops asking the window for its rows (the window's own part is going away).
    void DetacherLignes();
    // A stored name or a path quoted in a message, as the list shows it: no control character breaks its line or
    // reorders its text.
    static QString Affichable(const QString &texte);

    // The frame, made by the constructor.
    CadreListe &Cadre() const { return *mCadre; }

private:
    // Runs an action ("Nouveau", or one on the selected row); when it stored a change (the rows were read again),
    // selects and makes current the row of the record acted on (MontrerCree, SelectionnerApres) and gives the
    // focus to the list, or to the search field when no row is shown.
    void Agir(const std::function<void()> &action);
    // After a re-read that follows "Nouveau": the new record `id` selected, the search cleared first when it hides
    // the record (the counter then says so); no row selected when the record is not shown even so.
    void MontrerCree(qint64 id);
    // True when a row shows the record `id`.
    bool EstAffiche(qint64 id);
    // After a re-read: the first of `enregistrements` (by identifier) that a row shows is selected. When none is
    // shown, the row where the first would stand when it is read but hidden by the search, else the row at
    // `ligne` (the last row when fewer are left); nothing when `ligne` is negative.
    void SelectionnerApres(const QList<qint64> &enregistrements, qsizetype ligne);
    void ChoisirLigne(qsizetype ligne);
    // Shows the answer of a read that waited on the database, with what the user did meanwhile (see the class).
    void MontrerReponseTardive(std::optional<qint64> choisi);
    // Once a read the window showed it waited for has answered, says what the window now shows of its rows, only
    // painted, where the focus is.
    void DireFinLecture();
    // The wait cursor and "Imprimer" follow the printed list's worker; a focus on "Imprimer" waits on the list
    // meanwhile (disabled, the button would hand it on to "Fermer") and comes back once the work is over.
    void MettreAJourImpression();

    // What an action whose re-read waits on the database does once the answer comes (Agir, MontrerReponseTardive):
    // the selection it would have made, unless the user chose another row or searched meanwhile, and the focus it
    // placed, moved on only when the user left it there.
    struct SuiteAction
    {
        QList<qint64> Enregistrements;
        qsizetype Ligne = -1;
        std::optional<qint64> Cree;
        std::optional<qint64> Choisi; // the record selected once the action was over
        QString Recherche;
        FocusPlace Focus;
    };

    Disposition mDisposition;
    LignesListe &mLignes;
    quint64 mLectures = 0;       // how many times the records were read
    std::optional<qint64> mCree; // the record created by the current action, once it was read again
    std::optional<SuiteAction> mSuite;
    bool mLu = false;             // the records' first answer has been shown
    bool mLectureMontree = false; // the window shows that it waits for a read
    // A late answer is being shown: the row buttons wait for its selection, made unannounced (ChoisirLigne).
    bool mReponseTardive = false;
    std::unique_ptr<LectureSansAttente> mLecture;
    std::unique_ptr<TacheFond> mImpression;
    CadreListe *mCadre = nullptr;
};
