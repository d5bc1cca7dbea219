#pragma once

#include "records/RegleVentilation.h"
#include "storage/PolitiqueDoublon.h"
#include "storage/RepositoryBase.h"

#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

// Every statement on the keyword rules of the client files (table ventilation_auto).
//
// Error contract: each public operation clears DerniereErreur() first; a database failure is caught and reported
// by the operation's failure result (false, std::nullopt, the rules read so far, or -1 for a count) with its
// French phrase, " : " and the engine's message in DerniereErreur(). ProchainOrdre is the exception: it answers 1
// on failure. Any other error reaches the caller.
//
// The order of ListerParDossier (ascending ordre, then id) is the order in which the rules are tried, and the
// last matching rule decides: new and copied rules are numbered after every existing rule so they take precedence.
class VentilationRepository : public RepositoryBase
{
public:
    // A null connection raises ErreurObjetNul "VentilationRepository : la base ne peut pas être Nil.".
    explicit VentilationRepository(std::shared_ptr<Connexion> base);

    // The rule with that id; std::nullopt when there is none (DerniereErreur() empty) or when the read failed.
    virtual std::optional<RegleVentilation> ChargerParId(qint64 id);

    // The other rules of the client file whose normalised keyword equals that of `declencheur` (given as typed),
    // rule `idExclu` left out (0 excludes nothing), by order then id. On failure, the rules read so far.
    virtual QList<RegleVentilation> ChercherDoublons(
        qint64 dossierId, const QString &declencheur, qint64 idExclu);

    // What a window's worker gives a long read or copy: the stop it reads at each rule (once it holds, the operation
    // ends as a failure: a copy then writes nothing) and the count of the rules done so far, for a progress bar.
    // Either may be null.
    struct Suivi
    {
        const std::atomic<bool> *Arret = nullptr;
        std::atomic<qint64> *Faites = nullptr;
    };

    // Number of rules of the client file, or -1.
    virtual qint64 Compter(qint64 dossierId);

    // Copies the rules into client file `dossierCible` in one transaction, numbered after every rule the target
    // already holds and in list order; `politique` decides for a keyword the target already holds. Answers the
    // number of rows inserted, or -1 with nothing written: no target, the target's keywords or its next order
    // number unreadable, or any statement of the copy refused (then the whole copy is rolled back).
    virtual qint64 Copier(
        const QList<RegleVentilation> &regles, qint64 dossierCible, PolitiqueDoublon politique);
    // The same, followed: stopped, it answers -1 with "La copie a été interrompue : aucune règle n'a été copiée."
    // and nothing written.
    qint64 Copier(const QList<RegleVentilation> &regles, qint64 dossierCible, PolitiqueDoublon politique,
        const Suivi &suivi);

    // Validates the rule, sets its DeclencheurNormalise, then inserts it (setting its Id) or updates keyword,
    // account and order of the stored row (never its client file). Keyword and account are stored trimmed; the
    // record keeps them as given. False with the reason for a null rule, a rule Valider() refuses (nothing
    // written) or a refused statement.
    virtual bool Enregistrer(RegleVentilation *regle);

    // Gives the rules the order numbers 1 to n in list order, in the database (one transaction) and in the
    // records. False when a statement fails: the database then keeps its previous numbers, but the records
    // renumbered before the failure keep their new Ordre, so the caller reloads its rules.
    virtual bool EnregistrerOrdre(QList<RegleVentilation> &regles);
    // Same result as EnregistrerOrdre, writing only the rows whose number changes: a record's Ordre is taken as
    // its stored number, so the records must be as last read or saved. The records get their new numbers once
    // the transaction is committed; on failure neither the database nor the records change.
    virtual bool EnregistrerOrdreModifie(QList<RegleVentilation> &regles);

    // The rules of the client file in the order they are applied: ascending ordre, then id. On failure, the rules
    // read so far (DerniereErreur() tells a failure from an empty list).
    virtual QList<RegleVentilation> ListerParDossier(qint64 dossierId);
    // The same, followed: stopped, it answers the rules read so far with "Lecture des règles de ventilation
    // interrompue." in DerniereErreur().
    QList<RegleVentilation> ListerParDossier(qint64 dossierId, const Suivi &suivi);

    // The client file's highest order number plus 1 (1 without rules). Answers 1 as well when the read fails,
    // with the reason in DerniereErreur().
    virtual qint64 ProchainOrdre(qint64 dossierId);

    // Deletes the rule; true also when no rule had that id.
    virtual bool Supprimer(qint64 id);

    // Deletes every rule of the client file and answers how many were deleted, or -1.
    virtual qint64 SupprimerParDossier(qint64 dossierId);

private:
    // The distinct normalised keywords stored for the client file; std::nullopt with the reason in the last error
    // when the read fails. Does not clear the last error.
    std::optional<QSet<QString>> DeclencheursNormalises(qint64 dossierId);
    // Highest order number of the client file, 0 without rules. Throws ErreurBaseDeDonnees.
    qint64 OrdreMaximal(qint64 dossierId) const;
    static RegleVentilation Mapper(const Requete &ligne);
};
