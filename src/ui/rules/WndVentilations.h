#pragma once

#include "records/Dossier.h"
#include "records/RegleVentilation.h"
#include "ui/common/attente/ReponseFenetre.h"
#include "ui/common/fenetres/DialogueOuvrant.h"
#include "ui/rules/ActionsRegles.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class EnregistrementsRegles;
class ListeRegles;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SaisieRegle;
class LectureSansAttente;

// The keyword rules of one client file, chosen in the window: list in the order of application with a live
// filter, add and modify, label test, moves, overlap report, deletion, purge, printed list and the opening of the
// copy window. Modal; it takes nothing from its opener and gives nothing back. Every change goes through a
// VentilationRepository on Environnement::Base and is followed by a reload of the list; a failure is shown with the
// repository's own text.
//
// The window is a frame around three parts, each of its own class with its own controls and checks: the rule
// entry (SaisieRegle), which stores the rule typed, the list with its filter (ListeRegles), which says the rules
// stored, and the tools around the list (ActionsRegles), which take the list's state from it; the tools' stores
// are EnregistrementsRegles'. The frame places the parts and chains them, chooses the client file, reads its
// rules, and runs the label test.
class WndVentilations : public DialogueOuvrant
{
public:
    // Opened on client file `dossierId` (the one the opener is working on) with the keyboard focus in the keyword
    // field; without one (0, or a client file no longer listed), on the first client file with the focus on the
    // client-file menu, so that the user chooses before typing.
    explicit WndVentilations(QWidget *parent = nullptr, qint64 dossierId = 0);
    ~WndVentilations() override;

    // True while the overlap report or the printed list is worked out or saved on the window's worker.
    bool TravailEnCours() const;

    // Closing stops the worker and waits for it: the overlap analysis and a printed list being built stop within a
    // few milliseconds and are dropped; a printed list being saved is completed.
    void done(int resultat) override;

    // The overlap analysis of "Détecter les conflits", replaced by the tests to watch it or make it fail (an empty
    // function puts back the usual one). Only while no window runs an analysis.
    using Analyse = ActionsRegles::Analyse;
    static void RemplacerAnalyse(Analyse analyse) { ActionsRegles::RemplacerAnalyse(std::move(analyse)); }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void ConstruireFenetre();
    // The controls of the window, of its entry, its list and its tools placed in the window's layout.
    void Disposer();

    QLabel *LibelleDossier() const;
    QComboBox *ChoixDossier() const;
    QLabel *Compteur() const;
    QLabel *LibelleTest() const;
    QLineEdit *ChampTest() const;
    QLabel *ResultatTest() const;
    QPushButton *BoutonFermer() const;

    void ChoixDossier_SelectionChanged();
    // A client file chosen by the user (a pick in the open list, a letter or an arrow on the closed menu).
    void ChoixDossier_Activated();
    void ChampTest_TextChanged();
    void BoutonFermer_Pressed();
    void Event_Opening() override;

    void AppliquerTheme();
    void AppliquerLibelle(QLabel *libelle);
    void AppliquerBouton(QPushButton *bouton);
    void CopierVersUnAutreDossier();
    // The client files read into the menu, the asked one chosen. While a commit holds the database they are read
    // on a worker: the window says so and places its opening focus where the answer will want it.
    void ChargerDossiers();
    std::optional<Dossier> DossierCourant() const;
    // How the rules are read: on a thread while the window waits (its input dropped); or first without waiting,
    // and while the database is held on a worker, the list keeping what it shows until they come, the first try on
    // a thread while the window waits (SansAttente) or in place, the window never holding its input (SansRetenir).
    enum class Lecture { EnAttendant, SansAttente, SansRetenir };
    // The chosen client file's rules read again, the list shown again.
    void Recharger(Lecture lecture = Lecture::EnAttendant);
    // The counter, the empty-state message and the tools' buttons, after the list was rebuilt.
    void Rafraichie();
    void MettreAJourEtatVide();
    void MettreAJourCompteur();
    // At each validation of the entry: a rule may be validated when a client file is chosen, or the one asked for at
    // the opening is still being read; else it is refused with the focus on the client-file menu.
    void SaisiePossible();
    // Stores the rule the entry has validated for the chosen client file, or holds it while the client files are
    // read.
    void EnregistrerSaisie(const RegleVentilation &saisie);
    void PasserEnModification();
    // A move of the selected rule shown, then stored; what follows a deletion and a purge stored.
    void DeplacerSelection(qint64 pas);
    void RegleSupprimee(const RegleVentilation &regle);
    void ReglesPurgees();
    std::optional<RegleVentilation> RegleApplicable(const QString &libelle) const;
    // Stores the rule typed while the client files were read, once they are.
    void EnregistrerSaisieEnAttente();

    QList<Dossier> mDossiers;
    // The client file asked for at the opening, 0 for none; whether the menu shows it once the list is read.
    qint64 mDossierDemande = 0;
    bool mDossierDemandeTrouve = false;
    // True from the opening until the list of client files has come.
    bool mDossiersEnLecture = false;
    // A rule typed and asked for while the client files were read, for the client file asked for at the opening:
    // stored once they are read.
    bool mSaisieEnAttente = false;
    // The keyword and account of a rule, its validation and its editing mode.
    SaisieRegle *mSaisie = nullptr;
    // The rules listed and filtered, and the tools around them.
    ListeRegles *mListe = nullptr;
    ActionsRegles *mActions = nullptr;
    EnregistrementsRegles *mEnregistrements = nullptr;
    // True from the showing of the open list of client files until a choice, or a key or wheel turn on the closed
    // menu: a choice announced meanwhile was made in the list.
    bool mChoixParLaListe = false;
    std::unique_ptr<LectureSansAttente> mLecture;
    // The client files' read, apart from the rules' own, which would drop its answer.
    std::unique_ptr<LectureSansAttente> mLectureDossiers;
    // Where the opening put the focus: the client files' late answer moves it from there only.
    FocusPlace mFocusOuverture;
};
