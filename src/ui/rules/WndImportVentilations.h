#pragma once

#include "records/Dossier.h"
#include "records/RegleVentilation.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/TacheFond.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class LectureSansAttente;
class ModeleListeTexte;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTimer;
class QTreeView;

// Copies chosen keyword rules of one client file (the source) to another (the target), after the target's rules,
// under a policy for keywords the target already holds. Modal; it chooses its source and target itself (the first
// and second client file at opening) and gives nothing back. The copy is one transaction of the repository; a
// failure is shown with the repository's own text and leaves the target unchanged.
//
// The source's rules are read and the copy is written on the window's worker (TacheFond), one at a time, so that the
// window keeps answering whatever the number and length of the rules; a progress bar in place of the help line
// follows the rules read or copied. Choosing another source drops a read under way; a source chosen during a copy
// is read once the copy is over. The window's thread never uses the database while the worker does, nor while the
// work that an earlier copy window left on closing still runs (its opening waits for that work with its event
// loop turning).
class WndImportVentilations : public QDialog
{
public:
    explicit WndImportVentilations(QWidget *parent = nullptr);
    ~WndImportVentilations() override;

    // True while the client files or the source's rules are read, or a copy runs, on the window's worker.
    bool TravailEnCours() const;

    // A close asked while a copy is being written is done only once the copy is stored: its result is said, then
    // the window closes; after a failure the window stays open, says why and keeps the choices. Otherwise closing
    // never waits for the work: a read or the copy's preparation is stopped and left to end on its own thread.
    // Should the window go away during a copy all the same (the program's end), the copy is rolled back whole, or,
    // had it inserted its last rule, committed, its result then said over the window beneath (the log line is
    // written either way).
    void done(int resultat) override;

    // True while the work that a closed copy window left (a copy rolled back or committed) still runs. The next
    // copy window waits for it as it opens, with its event loop turning.
    static bool TravauxLaissesEnCours();

protected:
    void showEvent(QShowEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void ConstruireFenetre();

    QLabel *LibelleSource() const;
    QLabel *LibelleCible() const;
    QComboBox *ChoixSource() const;
    QComboBox *ChoixCible() const;
    QLabel *LibellePolitique() const;
    QComboBox *ChoixPolitique() const;
    QPushButton *BoutonToutCocher() const;
    QPushButton *BoutonToutDecocher() const;
    QLabel *Compteur() const;
    QTreeView *Liste() const;
    QLabel *AideListe() const;
    QPushButton *BoutonCopier() const;
    QPushButton *BoutonFermer() const;
    QProgressBar *Progression() const;

    void ChoixSource_SelectionChanged();
    void ChoixCible_SelectionChanged();
    void BoutonToutCocher_Pressed();
    void BoutonToutDecocher_Pressed();
    void Liste_DoublePressed();
    // Toggles the check mark of the row and updates the counter; a row out of the list does nothing.
    void BasculerCoche(int ligne);
    void BoutonCopier_Pressed();
    void BoutonFermer_Pressed();
    void Event_Opening();

    void AppliquerTheme();
    void AppliquerLibelle(QLabel *libelle);
    void PreparerListe();
    void PreparerPolitique();
    void ChargerDossiers();
    std::optional<Dossier> DossierDe(const QComboBox *choix) const;
    void ChargerRegles();
    void Rafraichir();
    void MettreAJourCompteur();
    qint64 NombreCochees() const;
    void Copier();
    // Once the target's rules are counted: the question, then the copy on the worker.
    void ConfirmerEtCopier(
        const Dossier &source, const Dossier &cible, QList<RegleVentilation> selection, qint64 existantes);

    // The source's rules read on the worker; their end fills the list.
    void LancerLecture(qint64 dossierId);
    // A successful copy: the result message, the counter.
    void SignalerCopie(qint64 copiees, qint64 nombre);
    // Closing: the work under way is left to its thread, and a copy is told where to say its result.
    void LaisserTravail(QWidget *dessous);
    // Starts a work on the worker with the progress bar's text (the worker sets the total); the end runs on the
    // window's thread once the work is over, unless the window dropped it. False while another work runs.
    bool LancerTravail(
        const QString &texte, std::function<void()> travail, std::function<void(std::exception_ptr)> fin);
    // The bar and the cursor follow the worker: shown while it runs, the help line otherwise.
    void MettreAJourTravail();
    void SuivreProgression();

    QList<Dossier> mDossiers;
    // The source's rules in stored order; a rule's rank is its position plus 1.
    QList<RegleVentilation> mRegles;
    // Position for position with mRegles: whether the rule is checked for copying.
    QList<bool> mCochees;

    ModeleListeTexte *mModele = nullptr;
    bool mOuverte = false;

    // What the worker does and how far it is: written by the worker, read by the bar's timer.
    struct Avancement
    {
        std::atomic<qint64> Faites {0};
        std::atomic<qint64> Total {0};
    };
    std::shared_ptr<Avancement> mAvancement = std::make_shared<Avancement>();
    // The bar's text while it counts the work under way.
    QString mFormat;
    std::unique_ptr<TacheFond> mTache;
    // The copy on the worker, shared with it; null otherwise.
    struct EtatCopie;
    std::shared_ptr<EtatCopie> mCopie;
    QTimer *mSuivi = nullptr;
    QElapsedTimer mDepuisDebut;
    // The client files' read at the opening, on a worker of its own while a commit holds the database.
    std::unique_ptr<LectureSansAttente> mLectureDossiers;
    // True until the client files are read: the menus are empty, and say why.
    bool mDossiersEnLecture = false;
    // True while the worker reads the source's rules (a new choice of source drops that read).
    bool mLectureEnCours = false;
    // True when the source changed during a copy: its rules are read once the copy is over.
    bool mRelireApresCopie = false;
    // A close asked during the copy, done once the copy is stored.
    bool mFermetureDemandee = false;
    // What a work of over half a second says beside the focus and to a screen reader.
    std::unique_ptr<AttenteFenetre::AttenteDite> mAttenteDite;
};
