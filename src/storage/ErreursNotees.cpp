/*
 * Live instances form a per-thread stack through mEnglobante; Noter stores the message in each one
 * that has none yet, so each keeps its first.
 */
#include "storage/ErreursNotees.h"

namespace {

thread_local ErreursNotees *tInterieure = nullptr;

} // namespace

ErreursNotees::ErreursNotees()
    : mEnglobante(tInterieure)
{
    tInterieure = this;
}

ErreursNotees::~ErreursNotees()
{
    tInterieure = mEnglobante;
}

void ErreursNotees::Noter(const QString &message)
{
    for (ErreursNotees *notees = tInterieure; notees; notees = notees->mEnglobante) {
        if (notees->mPremiere.isEmpty())
            notees->mPremiere = message.isEmpty() ? QStringLiteral("erreur de la base de données") : message;
    }
}
