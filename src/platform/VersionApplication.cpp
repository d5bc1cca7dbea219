/*
 * Gives the version numbers fixed by the QUILLMARE_ macros at build time, or numbers installed by
 * Remplacer. It joins them into the short, complete and build texts.
 */
#include "platform/VersionApplication.h"

#include "platform/Remplacable.h"
#include "platform/RevisionSource.h"

using namespace Qt::Literals::StringLiterals;

namespace VersionApplication {

namespace {

constinit Remplacable<Numeros> gRemplacement;

} // namespace

Numeros Courants()
{
    return gRemplacement.Lire([] {
        return Numeros {QUILLMARE_VERSION_MAJEUR, QUILLMARE_VERSION_MINEUR, QUILLMARE_VERSION_REVISION,
            QUILLMARE_VERSION_NON_PUBLICATION};
    });
}

QString Courte()
{
    const Numeros v = Courants();
    // With numbers 2, 0 and 0 this gives "2.0.0". Each part is printed in full, without padding.
    return QString::number(v.Majeur) + u'.' + QString::number(v.Mineur) + u'.' + QString::number(v.Revision);
}

QString Complete()
{
    return Courte() + u'.' + QString::number(Courants().NonPublication);
}

QString Revision()
{
    return QStringLiteral(QUILLMARE_REVISION_SOURCE);
}

QString Construction()
{
    // This names the build with the short form only: the non-release number is left out.
    return Courte() + u" (révision "_s + Revision() + u')';
}

void Remplacer(std::optional<Numeros> numeros)
{
    gRemplacement.Remplacer(numeros);
}

} // namespace VersionApplication
