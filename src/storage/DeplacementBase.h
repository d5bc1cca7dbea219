#pragma once

#include "storage/PoigneesSqlite.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

class Connexion;

// Moves the database file "quillmare.sqlite" of a data directory into another folder without losing a write.
//
// From the first byte copied until the source is removed the move holds the database's write lock (a transaction
// begun IMMEDIATE on a connection of its own): other programs and workstations can still read, and their writes
// wait for the lock (busy timeout) or fail with the connection's French message; none can be acknowledged in the
// source and then be missing from the copy.
//
// The copy is written under a temporary name in the target folder, flushed with the folder, read back once and
// compared with the digest of the locked source taken while copying (each file is read once), then renamed to
// "quillmare.sqlite.copie-verifiee". The configuration names the target next, the verified copy takes the name
// "quillmare.sqlite", the caller's connection (when given) switches to it, the source is removed and the lock
// released. Wherever the move stops, the configuration names a complete database holding every acknowledged
// write: the untouched source (no "quillmare.sqlite" in the target, only copies under names that nobody opens),
// or the target, whose verified copy Reprendre renames at the next start when the move stopped just before.
//
// Copier, then Conclure, may run on a worker thread (progress and cancellation are read from any thread); the
// caller decides on which thread Conclure's configuration callback writes. Every failure keeps a French text that
// ends with the system's own reason, in Raison().
// The object releases the lock and removes an unfinished copy when destroyed.
class DeplacementBase
{
public:
    enum class Resultat {
        EnCours,            // Copier has not ended yet, or Conclure has not been called
        CopieVerifiee,      // Copier succeeded: Conclure may go on
        Deplacee,           // everything done
        SourceConservee,    // as Deplacee, but the source could not be removed (Raison says why)
        CibleExistante,     // a "quillmare.sqlite" already stands in the target folder: nothing done
        SourceAbsente,      // no database file at the source: nothing done
        Occupee,            // the write lock could not be had: nothing done
        EchecCopie,         // copy or flush failed: no copy left, source untouched
        CopieIncomplete,    // the copy read back differs from the source: removed, source untouched
        Annulee,            // cancelled before the rename: nothing changed
        EchecConfiguration, // the configuration could not name the target: copy removed, source untouched
        EchecRenommage, // the verified copy could not take its name: configuration put back, source untouched
    };

    // The points a test seam sees, each once its step is done (Copie after each block of the copy).
    enum class Etape {
        Verrou,
        Copie,
        Vidage,
        Verification,
        Validation,
        Configuration,
        Renommage,
        Suppression
    };

    // `source` is the database file; `dossierCible` the folder that receives it under the same name.
    DeplacementBase(const QString &source, const QString &dossierCible);
    ~DeplacementBase();
    DeplacementBase(const DeplacementBase &) = delete;
    DeplacementBase &operator=(const DeplacementBase &) = delete;

    // Takes the lock, copies, flushes and checks. True when Conclure may follow; false with Etat() and Raison()
    // set, everything as it was and the lock released.
    bool Copier();
    // Asks a running Copier to stop at its next block (any thread). Without effect once Copier has ended.
    void Annuler();
    qint64 OctetsFaits() const { return mOctetsFaits.load(); }
    qint64 OctetsTotal() const { return mOctetsTotal.load(); }

    // After a successful Copier: `ecrireConfiguration(dossier, raison)` names the folder in the configuration
    // (false with a reason stops the move; it is called again with the source's folder should the final rename
    // fail), the verified copy is renamed, `base` (may be null) is switched to the moved file, the source is
    // removed and the lock released. Answers Deplacee, SourceConservee, EchecConfiguration or EchecRenommage.
    Resultat Conclure(const std::function<bool(const QString &dossier, QString &raison)> &ecrireConfiguration,
        Connexion *base);

    Resultat Etat() const { return mEtat.load(); }
    const QString &Raison() const { return mRaison; }
    const QString &Source() const { return mSource; }
    const QString &Cible() const { return mCible; }

    // Name of the checked copy that waits for the configuration in the target folder.
    static QString NomCopieVerifiee();
    // True for the name of a copy in progress or a checked copy: never a database to open.
    static bool EstNomDeCopie(const QString &nom);
    // At start-up, on the configured data directory: when it holds no "quillmare.sqlite" but a checked copy (the
    // move stopped between the configuration and the rename), the copy takes its name. True when it did.
    static bool Reprendre(const QString &dossier);
    // Removes the copies that an interrupted move left in the folder.
    static void RetirerRestes(const QString &dossier);

    // For tests: called after each step with the step; a non-zero answer is an errno that fails the step as the
    // system would (nullptr puts back the default, which answers 0).
    static void RemplacerSonde(std::function<int(Etape)> sonde);

private:
    bool CopierSousVerrou();
    bool Echouer(Resultat resultat, const QString &phrase, int erreur = 0);
    bool Sonder(Etape etape, Resultat siEchec, const QString &phrase);
    void Liberer();

    QString mSource;
    QString mDossierCible;
    QString mCible;
    QByteArray mTemporaire;            // encoded path of the copy while it has no final name
    PoigneesSqlite::Connexion mVerrou; // holds the write lock of the source
    std::atomic<Resultat> mEtat {Resultat::EnCours};
    std::atomic<bool> mAnnule {false};
    std::atomic<qint64> mOctetsFaits {0};
    std::atomic<qint64> mOctetsTotal {0};
    QString mRaison;
};
