#pragma once

#include "production/AnalyseRegles.h"
#include "records/Dossier.h"
#include "records/RegleVentilation.h"
#include "ui/rules/EtatListeRegles.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;
class TacheFond;
class TexteEnLignes;

// The tools around the rules window's list: the overlap report and the copy to another client file above it, the
// moves and the order reminder beside it, and the modification, deletion, purge and printed list beneath it. They
// own their buttons, lay them out and chain them in the Tab order, enable them from the list's state, ask their
// confirmations and run the overlap analysis and the printed list on their worker; what changes the stored rules is
// asked of the window through the signals. They know the list only by the state it gives as it changes
// (DefinirListe, on the list's EtatChange). Their controls are children of `fenetre`, which places their three groups.
class ActionsRegles : public QObject
{
    Q_OBJECT

public:
    explicit ActionsRegles(QWidget *fenetre);
    ~ActionsRegles() override;

    QPushButton *BoutonConflits() const { return mConflits; }
    QPushButton *BoutonCopierVers() const { return mCopierVers; }
    QPushButton *BoutonMonter() const { return mMonter; }
    QPushButton *BoutonDescendre() const { return mDescendre; }
    QLabel *AideOrdre() const { return mAideOrdre; }
    QPushButton *BoutonModifier() const { return mModifier; }
    QPushButton *BoutonSupprimer() const { return mSupprimer; }
    QPushButton *BoutonPurger() const { return mPurger; }
    QPushButton *BoutonImprimer() const { return mImprimer; }

    // The client file chosen in the window, none while none is: told by the window at each choice, before the
    // list shows its rules.
    void DefinirDossier(std::optional<Dossier> dossier) { mDossier = std::move(dossier); }

    void AppliquerTheme();
    // The tools' three groups, for the window's layout: the overlap and copy buttons for the filter's band, the
    // moves and the order reminder for the column beside the list, the modification, deletion, purge and printed
    // list for the bottom row.
    struct Disposition
    {
        QLayout *Filtre;
        QLayout *Colonne;
        QLayout *Bas;
    };
    Disposition Disposer();
    // The tools' part of the window's Tab order: the filter field, the overlap and copy buttons, the list, the
    // moves, the label-test field, the modification, deletion, purge and printed list, then `apres`.
    void OrdonnerTabulation(QWidget *filtre, QWidget *liste, QWidget *test, QWidget *apres);

    // What the tools act on, as the list shows it.
    using EtatListe = EtatListeRegles;
    // The list's rules and selection, taken from the list's EtatChange at each change of the list; the buttons
    // follow on MettreAJourBoutons.
    void DefinirListe(EtatListe etat);
    // Enables the buttons from the selection, the numbers of rules and the worker.
    void MettreAJourBoutons();
    // After a move: the pressed button keeps the focus while it can move the rule further, else the list has it.
    void RendreFocusApresDeplacement(qint64 pas);

    // True while the overlap report or the printed list is worked out or saved on the worker.
    bool TravailEnCours() const;
    // The analysis stops and is dropped, a save under way ends complete, nothing more is shown.
    void Abandonner();

    // The overlap analysis that "Détecter les conflits" runs on the worker, given the rules and the worker's stop;
    // AnalyseRegles::ConstruireRapportConflits unless replaced (an empty function puts back the usual one).
    using Analyse = std::function<AnalyseRegles::RapportConflits(
        const QList<RegleVentilation> &regles, const std::atomic<bool> &arret)>;
    static void RemplacerAnalyse(Analyse analyse);

    void BoutonConflits_Pressed();
    void BoutonCopierVers_Pressed();
    void BoutonMonter_Pressed();
    void BoutonDescendre_Pressed();
    void BoutonModifier_Pressed();
    void BoutonSupprimer_Pressed();
    void BoutonPurger_Pressed();
    void BoutonImprimer_Pressed();

Q_SIGNALS:
    void CopieDemandee();
    void ModificationDemandee();
    // A move of the selected rule asked with no filter (-1 up, +1 down).
    void DeplacementDemande(qint64 pas);
    // Confirmed by the user: the rule, every rule of the client file.
    void SuppressionConfirmee(const RegleVentilation &regle);
    void PurgeConfirmee(const Dossier &dossier);
    // After a move that left its button disabled: the list takes the focus, on the moved rule.
    void FocusListeDemande();

private:
    std::optional<RegleVentilation> RegleSelectionnee() const;
    void DeplacerSelection(qint64 pas);
    void SupprimerRegle();
    void Purger();
    void Imprimer();
    void DetecterConflits();
    // The overlap report of a finished analysis, on the window's thread: the count of pairs and the explanation,
    // already cut into lines.
    void AfficherConflits(
        qint64 nombre, const QString &explication, const std::shared_ptr<const TexteEnLignes> &lignes);
    // An analysis that failed (for want of memory or otherwise): said over the window and logged.
    void SignalerEchecConflits(const std::exception_ptr &erreur);
    static Analyse &AnalyseCourante();
    // The wait cursor and the buttons that start work on the worker.
    void MettreAJourTravail();

    QWidget *mFenetre;
    EtatListe mEtat;
    // The client file chosen in the window, none while none is (DefinirDossier).
    std::optional<Dossier> mDossier;
    QPushButton *mConflits = nullptr;
    QPushButton *mCopierVers = nullptr;
    QPushButton *mMonter = nullptr;
    QPushButton *mDescendre = nullptr;
    QLabel *mAideOrdre = nullptr;
    QPushButton *mModifier = nullptr;
    QPushButton *mSupprimer = nullptr;
    QPushButton *mPurger = nullptr;
    QPushButton *mImprimer = nullptr;
    // The overlap analysis and the printed list run here, one at a time.
    std::unique_ptr<TacheFond> mTache;
    // The button that had the keyboard focus when the worker disabled it, given it back afterwards.
    QPointer<QWidget> mFocusRendu;
};
