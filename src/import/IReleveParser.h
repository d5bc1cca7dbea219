#pragma once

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
    // "QIF" or "OFX".
    virtual QString NomFormat() const = 0;

    // Told, on the thread that runs Analyser, the share of the file read so far (0 to 1, never going back),
    // every few thousand lines of a long file. A reader may tell nothing; none is told by default.
    using Progression = std::function<void(double)>;
    virtual void DefinirProgression(Progression progression) { (void)progression; }
};
