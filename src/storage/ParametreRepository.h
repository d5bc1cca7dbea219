#pragma once

#include "records/Parametre.h"
#include "storage/RepositoryBase.h"

#include <QString>
#include <memory>
#include <optional>

// The firm's settings: row 1 of table parametre, which the schema creates and nothing inserts or deletes
// afterwards. Every write also stamps modifie_le with the time of the write.
//
// Failures are reported by the results (false, std::nullopt) with the French reason in DerniereErreur(); only
// database errors are caught. The updates do not look at how many rows they changed.
class ParametreRepository : public RepositoryBase
{
public:
    // A null connection raises ErreurObjetNul "ParametreRepository : la base ne peut pas être Nil.".
    explicit ParametreRepository(std::shared_ptr<Connexion> base);

    // The settings row, or std::nullopt when it is missing or cannot be read.
    virtual std::optional<Parametre> Charger();
    // The settings row read through its own repository, with the reason of a failed read, as a window's read on
    // a worker hands it back.
    struct Lecture
    {
        std::optional<Parametre> Parametrage;
        QString Erreur;
    };
    static Lecture Lire(std::shared_ptr<Connexion> base);
    // Stores the firm's settings (texts trimmed, a blank centralisation label stored as the default one); the
    // password columns and the wizard mark are left alone and the record itself is not changed. Refuses a null
    // record and an invalid one, writing nothing.
    virtual bool Enregistrer(const Parametre *parametre);
    // Stores the password's hash and salt exactly as given; refuses a blank one, writing nothing.
    virtual bool EnregistrerMotDePasse(const QString &hash, const QString &sel);
    // Marks the first-run wizard as completed, for good.
    virtual bool MarquerAssistantTermine();
    // Removes the administration password.
    virtual bool SupprimerMotDePasse();
};
