#pragma once

#include "import/CompteReleve.h"
#include "records/OperationBancaire.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A statement reader. A caller creates one reader per statement file, calls Analyser once, then reads
// DerniereErreur and Erreurs. Readers never raise for a missing or unreadable file; a reader object is used
// by one thread at a time.
class IReleveParser
{
public:
    virtual ~IReleveParser() = default;

    // The file's operations in file order, each dated and of non-zero amount. Empties the warnings and the
    // last error first. Returns an empty list, with the reason in DerniereErreur, when the file gives
    // nothing.
    virtual QList<OperationBancaire> Analyser(const QString &fichier) = 0;
    // Empty exactly when the last Analyser returned at least one operation; otherwise the French reason.
    virtual QString DerniereErreur() const = 0;
    // The warnings of the last Analyser in the order met, each "ligne " + number + " : " + message: records
    // and fields left out, directions deduced. The reader's own list, emptied by the next Analyser.
    virtual const QStringList &Erreurs() const = 0;
    // Of the warnings of the last Analyser: how many say that an operation was left out, and how many there were
    // in all (those past the ones kept in Erreurs included).
    virtual qsizetype NbEcartees() const { return Erreurs().size(); }
    virtual qsizetype NbAvertissements() const { return Erreurs().size(); }
    // "QIF" or "OFX".
    virtual QString NomFormat() const = 0;

    // A file may hold the statements of several accounts, which are never read as one list. When the last Analyser
    // found operations for more than one account and none was chosen, it returned nothing and the accounts are
    // here, in file order, for the caller to choose one (ChoisirCompte) and read again; empty otherwise.
    virtual const QList<CompteReleve> &Comptes() const
    {
        static const QList<CompteReleve> kAucun;
        return kAucun;
    }
    // The account whose operations the next Analyser reads (a CompteReleve::Cle); empty: the file's only one.
    virtual void ChoisirCompte(const QString &cle) { (void)cle; }

    // Told, on the thread that runs Analyser, the share of the file read so far (0 to 1, never going back),
    // every few thousand lines of a long file. A reader may tell nothing; none is told by default.
    using Progression = std::function<void(double)>;
    virtual void DefinirProgression(Progression progression) { (void)progression; }
};
