#pragma once

#include "records/Dossier.h"
#include "storage/RepositoryBase.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The client files of the firm (table dossier). Deleting one lets the database's cascades remove its bank
// journals, keyword rules, batches and entry lines.
//
// Failures are reported by the results (false, std::nullopt, the rows read so far, -1) with the French reason in
// DerniereErreur(); only database errors are caught.
class DossierRepository : public RepositoryBase
{
public:
    // A null connection raises ErreurObjetNul "DossierRepository : la base ne peut pas être Nil.".
    explicit DossierRepository(std::shared_ptr<Connexion> base);

    // The client file, or std::nullopt: with an empty DerniereErreur() when no row has this id.
    virtual std::optional<Dossier> ChargerParId(qint64 id);
    // Number of entry lines stored over all the batches of a client file; -1 on a database error.
    virtual qint64 CompterEcrituresHistoriques(qint64 dossierId);
    // Inserts a new client file (its Id then holds the new id) or updates a stored one, texts trimmed in the
    // row but not in the record. Refuses a null record, an invalid one and a company name another client file
    // holds (letters A to Z compared without case), writing nothing.
    virtual bool Enregistrer(Dossier *dossier);
    // The active client files, by company name without regard to case.
    virtual QList<Dossier> ListerActifs();
    // Every client file (or the active ones only) with NbJournaux and NbRegles, by company name.
    virtual QList<Dossier> ListerAvecComptages(bool inclureInactifs);
    // Every client file, by company name without regard to case.
    virtual QList<Dossier> ListerTous();
    // True when a client file other than `idExclu` holds this name (trimmed; A to Z compared without case);
    // false also on a database error.
    virtual bool RaisonSocialeExiste(const QString &raisonSociale, qint64 idExclu);
    // Deletes the client file and, by the cascades, everything that belongs to it; true also for an unknown id.
    virtual bool Supprimer(qint64 id);

private:
    // Runs one list statement; with the counts, also reads nb_journaux and nb_regles.
    QList<Dossier> Lister(const TexteSql &sql, bool avecComptages = false);
    static Dossier Mapper(const Requete &ligne);
};
