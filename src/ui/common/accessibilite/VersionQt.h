#pragma once

#include <QString>
#include <QVersionNumber>
#include <QtGlobal>

namespace Accessibilite {

// The toolkit's version that runs, not the one built against: every guard of a toolkit version in the
// accessibility layer reads it, since a program built against 6.4 runs on whatever later 6.x the system has.
inline const QVersionNumber &VersionQt()
{
    static const QVersionNumber version = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    return version;
}

} // namespace Accessibilite
