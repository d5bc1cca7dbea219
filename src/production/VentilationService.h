#pragma once

#include "production/RechercheMotsCles.h"
#include "records/OperationBancaire.h"
#include "records/RegleVentilation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

// The ventilation: gives each bank operation an account by the keyword rules of one client file. A rule
// recognises a label when its keyword, normalised under the accent flag, occurs anywhere in the label
// normalised the same way, case ignored; among the rules that recognise a label the last in rule order decides,
// and a label that no rule recognises goes to the suspense account. A keyword that normalises to an empty text
// recognises nothing. Validates nothing and reports nothing; one engine per processing run, on one thread.
class VentilationService
{
public:
    // Keeps the rules in the given order; the suspense account is trimmed. Keywords are normalised here only.
    VentilationService(
        const QList<RegleVentilation> &regles, const QString &compteAttente, bool ignorerAccents);
    virtual ~VentilationService() = default;

    // Sets CompteAffecte (trimmed account of the deciding rule, else the suspense account) and Ventilee of every
    // operation not marked Ignoree, and recounts NbVentilees and NbEnAttente. Ignored operations are left as
    // they were and counted in neither. Notes on the way which rules recognised some label, for
    // ReglesInactivesDuDernierAppliquer.
    virtual void Appliquer(QList<OperationBancaire> &operations);
    virtual QString CompteAttente() const;
    // Operations left on the suspense account by the last Appliquer; 0 before the first.
    virtual qint64 NbEnAttente() const;
    virtual qint64 NbRegles() const;
    // Operations given their account by a rule in the last Appliquer; 0 before the first.
    virtual qint64 NbVentilees() const;
    // The rule that decides the account for this label, or nothing when no rule recognises it.
    virtual std::optional<RegleVentilation> RegleApplicable(const QString &libelle) const;
    // The rules, in rule order, that recognise the label of no operation (ignored operations left out), even
    // those whose account a later rule overrides. Reads and changes nothing of the operations' ventilation.
    virtual QList<RegleVentilation> ReglesInactives(const QList<OperationBancaire> &operations) const;
    // The same answer for the operations of the last Appliquer, as they were then, without searching their
    // labels again; every rule before the first Appliquer.
    virtual QList<RegleVentilation> ReglesInactivesDuDernierAppliquer() const;

private:
    // Index of the deciding rule for a label, -1 when none recognises it.
    qsizetype IndexRegleApplicable(const QString &libelle) const;
    // The rules whose entry is false, in rule order.
    QList<RegleVentilation> ReglesNonTrouvees(const std::vector<bool> &trouvees) const;
    // The text in which the keywords are searched for a label: its normal form under the accent flag, or the
    // label itself when that gives the same answers for less work.
    QString TexteRecherche(const QString &libelle) const;

    QList<RegleVentilation> mRegles;
    QStringList mDeclencheurs; // each rule's keyword in the engine's normal form, same index as its rule
    QStringList mComptesAffectation; // each rule's account, trimmed
    QString mCompteAttente;
    bool mIgnorerAccents = true;
    qint64 mNbVentilees = 0;
    qint64 mNbAttente = 0;
    // For each rule, whether it recognised a label in the last Appliquer.
    std::vector<bool> mTrouveesDernierAppliquer;
    // One multi-keyword search over the normalised label replaces one substring search per rule: the
    // deciding rule is the highest index among the keywords found, so results are the same.
    RechercheMotsCles mRecherche;
};
