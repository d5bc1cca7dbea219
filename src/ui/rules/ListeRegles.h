#pragma once

#include "records/RegleVentilation.h"
#include "ui/rules/EtatListeRegles.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ModeleListeTexte;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTreeView;
class QWidget;

// The rule list of the rules window: the list of a client file's rules in their order of application, the filter
// field above it and the empty-state message over it. It holds the rules, filters them as the filter is typed, and
// knows the selected rule and each rule's rank; where the rules come from and what is done with them is the
// window's. Its controls are children of `parent`, which places them.
class ListeRegles : public QObject
{
    Q_OBJECT

public:
    explicit ListeRegles(QWidget *parent);

    QTreeView *Liste() const { return mListe; }
    QLineEdit *ChampRecherche() const { return mRecherche; }
    QLabel *MessageVide() const { return mMessageVide; }

    void AppliquerTheme();
    // The list with its empty-state message centred over it, for the window's layout (the filter field is placed
    // by the window, in the band above).
    QGridLayout *Disposer();
    // The three columns' widths.
    void PreparerListe();

    // The client file's rules in stored order, with NormaliserTexte of each one's account, position for position;
    // shown again through the filter.
    void Remplacer(QList<RegleVentilation> regles, QList<QString> comptesNormalises);
    void Vider();
    // The rules dropped at once, the rows left as they are (they show nothing) until the next Rafraichir: a client
    // file left, whose rules must never show under the next one.
    void Oublier();
    // The rules and their accounts rebuilt, the filter applied again: one row per rule that passes, none selected.
    void Rafraichir();

    // Every rule in stored order; a rule's rank is its position here plus 1.
    const QList<RegleVentilation> &Tous() const { return mTous; }
    // The rules shown, as positions in Tous(): row i shows Tous()[Affiches()[i]].
    const QList<qsizetype> &Affiches() const { return mAffiches; }
    // The rule's rank (matched by Id), 0 when absent.
    qint64 RangDe(const RegleVentilation &regle) const;
    std::optional<RegleVentilation> RegleSelectionnee() const;
    // The selected rule's rank, 0 when none is selected.
    qint64 RangSelectionne() const;
    // True while the filter holds more than spaces: rows shown are not the rules' neighbours.
    bool Filtree() const;
    // The rules, the rows shown, the selection and the filter's state, as EtatChange gives them.
    EtatListeRegles Etat() const;

    // Swaps the selected rule with its neighbour `pas` places away (no filter), shows the new order with the moved
    // rule selected, and answers the rule moved; none when it cannot move.
    std::optional<RegleVentilation> DeplacerSelection(qint64 pas);
    // The rules as stored after a move, same rules in the same order.
    void Confirmer(QList<RegleVentilation> regles) { mTous = std::move(regles); }

    // The empty-state message: `texte` shown over the list while no row is, else hidden.
    void MontrerEtatVide(const QString &texte);
    // Return in the filter: the list takes the focus with a row selected.
    void AllerAuxLignes();
    // The focus on the list, after an action on its rules.
    void PrendreFocus();
    // Says `quoi` ("Règle ajoutée"…) and the rule as the list shows it (its rank, when it has one) where the
    // window's focus is.
    void DireRegle(const QString &quoi, const RegleVentilation &regle);

    // The filter typed: Rafraichir. The list's selection: said through SelectionChangee. A double press on a
    // rule: DoublePressee, when a rule is selected.
    void ChampRecherche_TextChanged();
    void Liste_SelectionChanged();
    void Liste_DoublePressed();

Q_SIGNALS:
    // What the list shows changed (its rules dropped or rebuilt, the selection): given before Rafraichie and
    // SelectionChangee, for what acts on the list.
    void EtatChange(const EtatListeRegles &etat);
    // The rows rebuilt (a new client file, its rules read again, the filter changed).
    void Rafraichie();
    void SelectionChangee();
    void DoublePressee();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    // Tells assistive technology which rule is current once the list has the focus; Ensuite, once the toolkit
    // has told the list's own focus.
    void DireCourant();
    void DireCourantEnsuite();
    int LigneSelectionnee() const;

    QTreeView *mListe = nullptr;
    QLineEdit *mRecherche = nullptr;
    QLabel *mMessageVide = nullptr;
    ModeleListeTexte *mModele = nullptr;
    QList<RegleVentilation> mTous;
    // NormaliserTexte of each rule's account, position for position with mTous, worked out once per reload.
    QList<QString> mComptesNormalises;
    QList<qsizetype> mAffiches;
};
