#pragma once

#include "placement/DecisionDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/VerrouDeplacement.h"
#include "storage/PoigneesSqlite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

class Connexion;

// Moves the database file "quillmare.sqlite" of a data directory into another folder without losing a write.
//
// From the first byte copied until the end the move holds the database's write lock (a transaction begun
// IMMEDIATE on a connection of its own): other programs and workstations can still read, and their writes wait for
// the lock (busy timeout) or fail with the connection's French message; none can be acknowledged in the source and
// then be missing from the copy.
//
// Before its lock the move writes its random identifier into the source (IdentiteBase, the firm's identity made there
// when it has none), committed, so that the source is known at its generation from a backup of it. The copy is
// written under a temporary name in the target folder, flushed with the folder, read back once and compared with the
// digest of the locked source taken while copying; its generation is then raised, in the copy alone, through a
// connection of its own that reads it back; renamed to "quillmare.sqlite.copie-verifiee", beside a receipt that
// carries the move's identifier, the firm and the copy's generation (MarqueDeplacement::EcrireOrigineSansRemplacer). Conclure then: locks the copy with the database's
// own lock, the one earlier versions honour, held until the move ends; checks that the source is still the file
// it set out to move and that no other move's marker stands beside it (as Copier does after waiting for the
// source's lock); leaves in the source's folder the marker naming the target and carrying the same identifier and
// the identity of the source's file, flushed, never in place of another move's; sets the source aside under a name
// that nobody opens ("quillmare.sqlite.avant-deplacement"), never in place of a file there, so that every other
// connection's write is refused from then on as a database that moved; checks the copy in under the database's
// name; has the configuration name the target; checks, through the copy's own lock, that the target's database is
// still its copy by file and content (another program's file written in place or renamed over it stays, and the
// source comes back: CibleEtrangere); switches the caller's connection to it; removes the set-aside
// source, then the receipt, and releases the locks. The check-in, the put-back of the source when a step fails and
// the removals are acts of ActesDonnees::Executer, under the rule the start-up's acts follow: a source is never put
// back once the target holds a database (both then stay, and the text says where each is), and the move removes no
// marker but its own. Wherever the move stops, no write can be acknowledged in a database that the configuration
// no longer names: before the marker the source is whole and live; after it, the marker and the verified copy
// describe the move, which the start-up of any workstation offers to follow and finishes (ActesDonnees::Reprendre).
// Whether a file may be the last whole copy is DecisionDonnees's rule alone: nothing is removed unless the receipt
// proves, by the move's identity and the content of the database file itself, that the database in place is that
// move's result. The receipt is written only where none stands and the copy is checked in without replacing a file,
// so that a second move into the same folder is refused instead of taking the first one's copy. A database in WAL
// mode has its changes written into the file and leaves that mode before it is copied, or the move is refused.
//
// Before it takes the lock, Copier checks that the source's folder accepts what Conclure will do there (a probe file
// created, renamed and removed): a folder that refuses is reported at once, before a byte is copied.
//
// Copier, then Conclure, may run on a worker thread (progress and cancellation are read from any thread); the
// caller decides on which thread Conclure's configuration callback writes, or runs Conclure's steps itself with the
// configuration written between them on a thread of its own. Every failure keeps a French text that
// ends with the system's own reason, in Raison().
// From its first step to its last the move also holds its source folder's move lock (VerrouDeplacement): a second
// move of that folder is refused at once (DeplacementEnCours, naming the move at work), and no start-up acts on the
// move's files meanwhile. The marker records the firm and the source's generation, the receipt the copy's. The move
// reads its lock before its connection reopens on the copy (a move that lost it undoes itself), and reads the firm
// and generation again through that connection once reopened: a file swapped in meanwhile sends it back.
// The object releases the locks and removes an unfinished copy when destroyed.
class DeplacementBase
{
public:
    enum class Resultat {
        EnCours,         // Copier has not ended yet, or Conclure has not been called
        CopieVerifiee,   // Copier succeeded: Conclure may go on
        Deplacee,        // everything done
        SourceConservee, // as Deplacee, but the source could not be removed (Raison says why)
        CibleExistante,  // a "quillmare.sqlite", or a checked copy that may be the only whole one, already
                         // stands in the target folder: nothing done
        AncienDossierRefuse, // the source's folder refused the write probe (it could take neither the marker nor
                             // the source set aside): nothing done
        SourceAbsente, // no database file at the source, or no longer the file the move set out to move (another
                       // move took it away; Raison says so): nothing done
        Occupee,       // the write lock could not be had: nothing done
        DeplacementEnCours, // another move works on the source's folder (Raison names it): nothing done
        EchecCopie,         // copy or flush failed: no copy left, source untouched
        CopieIncomplete,    // the copy read back differs from the source: removed, source untouched
        Annulee,            // cancelled before the rename: nothing changed
        EchecMarque, // the marker could not be written beside the source: copy removed, source untouched
        EchecConfiguration, // the configuration could not name the target: copy removed, source put back
        EchecRenommage, // the source could not be set aside or the copy take its name: everything put back
        CibleEtrangere, // another program put or wrote a file under the database's name in the target folder during
                        // the move: that file stays, the source is back in place (Raison names both)
        CibleAutreCabinet, // the target folder holds the trace of another firm's data (Raison says which): nothing
                           // done
        Interrompu, // a step failed and the source could not be put back: the marker and the copy describe the
                    // move, which the next start finishes and offers to follow
    };

    // The points a test seam sees, each once its step is done (Copie after each block of the copy).
    enum class Etape {
        Essai,
        Verrou,
        Copie,
        Vidage,
        Verification,
        Validation,
        MarquePreparee, // the marker whole under its staging name, before it takes its own
        Marque,
        Retrait,
        Renommage,
        Configuration,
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

    // After a successful Copier: the marker, the source set aside, the verified copy renamed, then
    // `ecrireConfiguration(dossier, raison)` names the folder in the configuration (false with a reason stops the
    // move and puts everything back; it is called again with the source's folder when the failure came after a
    // write), `base` (may be null) is switched to the moved file, the set-aside source is removed and the locks
    // released. Answers Deplacee, SourceConservee, SourceAbsente, EchecMarque, EchecConfiguration, EchecRenommage or
    // Interrompu.
    //
    // The one form of the move's end, by its steps: Installer, then while ConfigurationDemandee names a folder, the
    // configuration written and Poursuivre. Each step runs through `surFil` when given (a caller whose configuration
    // belongs to its own thread runs each step on a worker and waits for it there, so that no thread waits on
    // another), here otherwise; the configuration is always written on the calling thread, between two steps.
    // Installer, after a successful Copier: the marker, the source set aside, the verified copy under the
    // database's name; the configuration must then name the target. Poursuivre takes whether the folder asked
    // for was named (with the reason when it was not) and goes on: with the target named, to the move's end; with
    // it refused, to the move undone. A move undone after the configuration named the target asks again for the
    // source's folder first (ConfigurationDemandee), then Poursuivre undoes the rest. The caller goes on to the
    // end: a move left between two steps stays described by its marker and its copy, for the next start.
    using SurFil = std::function<void(const std::function<void()> &etape)>;
    Resultat Conclure(const std::function<bool(const QString &dossier, QString &raison)> &ecrireConfiguration,
        Connexion *base, const SurFil &surFil = {});

    Resultat Installer();
    // The folder the configuration must name before Poursuivre; empty when nothing is asked.
    const std::optional<QString> &ConfigurationDemandee() const { return mConfigurationDemandee; }
    void Poursuivre(bool configurationEcrite, const QString &raison, Connexion *base);

    Resultat Etat() const { return mEtat.load(); }
    const QString &Raison() const { return mRaison; }
    const QString &Source() const { return mSource; }
    const QString &Cible() const { return mCible; }

    // Name of the checked copy in the target folder, until it takes the database's name.
    static QString NomCopieVerifiee();
    // Name of the source, set aside in its folder until the move ends.
    static QString NomSourceEcartee();

    // For tests: called after each step with the step; a non-zero answer is an errno that fails the step as the
    // system would (nullptr puts back the default, which answers 0).
    static void RemplacerSonde(std::function<int(Etape)> sonde);

private:
    bool CopierSousVerrou();
    bool EssayerDossierSource();
    // Writes the changes of a database in WAL mode into its file and leaves that mode; false with the reason when
    // another program keeps it in use.
    bool QuitterWal(QString &raison);
    // Why the source is no longer what this move set out to move (empty: it still is): its file under its name is
    // another, or another move's marker stands beside it.
    QString SourceChangee() const;
    // Why the database of the target is no longer this move's copy (empty: it still is): another file took its
    // name, or its content changed under the move's lock.
    QString CopieChangee() const;
    // Why the move no longer holds its folder's lock whole (empty: it does): its lock file was removed or replaced.
    QString VerrouPerdu() const;
    // Removes from the target folder what older moves of the same firm left there, of a generation below the source
    // (a set-aside source, a checked copy, a receipt), each through ActesDonnees::Executer and logged, so that no
    // start finds them beside the moved database. False, with nothing done, when the folder holds another firm's
    // trace (Resultat::CibleAutreCabinet).
    bool DeblayerCible();
    // False, the move refused (EchecCopie) before anything is done, when the target's file system would be left
    // without room for the database's next saves once the copy is made there.
    bool PlaceSuffisante();
    // Writes this move's identifier into the source (the firm's identity made when it has none), committed before
    // the copy begins; false with the reason.
    bool MarquerSource(QString &raison);
    // Raises the generation in the copy under its temporary name and reads it back; false with the reason.
    bool EleverCopie(QString &raison);
    // What the copy says of itself once raised: the source's firm, one generation above, this move's identifier.
    IdentiteBase::Identite IdentiteCopie() const;
    // The end of the move once the configuration names the target.
    Resultat Achever(Connexion *base);
    // Undoes the move. With the configuration naming the target, the undo first asks for the source's folder to be
    // named again (ConfigurationDemandee) and goes on in Remettre once Poursuivre tells whether it was.
    Resultat Defaire(Resultat resultat, const QString &raison, bool sourceEcartee, bool configurationEcrite);
    // The undo, the configuration naming the source again or not (`configurationRemise`).
    Resultat Remettre(Resultat resultat, const QString &raison, bool sourceEcartee, bool configurationRemise);
    // What the move holds itself, which its acts do not lock again: its folder's move lock, the source's write lock
    // (under either name), the copy's (under either name).
    QStringList Tenus() const;
    // The test seam's answer after the step (0 without one).
    static int AppelerSonde(Etape etape);
    bool Echouer(Resultat resultat, const QString &phrase, int erreur = 0);
    bool Sonder(Etape etape, Resultat siEchec, const QString &phrase);
    void Liberer();
    // Removes the unfinished copy and its receipt; what could not be removed, said (empty when nothing stays).
    QString RetirerCopie();
    void LibererTemporaire();

    QString mSource;
    QString mDossierCible;
    QString mCible;
    QString mIdentifiant;              // random identity of this move, in its marker and its copy's receipt
    bool mOrigineEcrite = false;       // the receipt stands beside the copy, and goes with it
    QByteArray mTemporaire;            // encoded path of the copy while it has no final name
    int mVerrouTemporaire = -1;        // holds the lock of the copy until it is checked in
    QString mIdentiteCopie;            // identity of the copy's file, in its receipt
    PoigneesSqlite::Connexion mVerrou; // holds the write lock of the source
    PoigneesSqlite::Connexion mVerrouCopie; // holds the write lock of the verified copy once it is named
    VerrouDeplacement mVerrouDossier;       // the source folder's move lock, from the first step to the last
    qint64 mTaille = -1;                    // size of the locked source
    // What the locked source says of itself (its firm, its generation, this move's identifier): the marker records
    // it, the receipt records the copy's (one generation above).
    IdentiteBase::Identite mIdentiteBase;
    // The move identifier the source bore before this move wrote its own: its copy's receipt records it, so that
    // only the move back of the move that brought the data here lets that move's marker in the target go.
    QString mRetour;
    // Size and digest of the copy once its generation is raised: nobody of Quillmare writes it under the move's lock,
    // so a change is another program's doing (CopieChangee).
    qint64 mTailleCopie = -1;
    QByteArray mEmpreinteCopie;
    DecisionDonnees::IdentiteFichier mIdentiteSource; // the source's file, as its marker names it
    DecisionDonnees::IdentiteFichier mMarqueAvant;    // the marker beside the source when the move began
    bool mMarqueEcrite = false;                       // this move's marker stands beside the source
    bool mCopieEnPlace = false; // the copy bears the database's name in the target folder (mCible)
    bool mCopieEtrangere
        = false; // the target's database changed under the move's lock: not its copy any more
    // Between the steps of Conclure: the folder the configuration must name now, and the undo that waits for the
    // source's folder to be named again (with whether the caller's connection goes back to the source).
    std::optional<QString> mConfigurationDemandee;
    struct DefaireEnAttente
    {
        Resultat Issue;
        QString Raison;
        bool RouvrirSource = false;
    };
    std::optional<DefaireEnAttente> mDefaireEnAttente;
    std::atomic<Resultat> mEtat {Resultat::EnCours};
    std::atomic<bool> mAnnule {false};
    std::atomic<qint64> mOctetsFaits {0};
    std::atomic<qint64> mOctetsTotal {0};
    QString mRaison;
};
