#pragma once

#include "GenerateurReleves.h"
#include "records/RegleVentilation.h"

#include <QList>
#include <QSet>
#include <QString>

// `nombre` rules of a client file for the benchmarks of a run: keywords taken from the words of generated labels,
// so that many rules do recognise operations, then made-up keywords that recognise none.
inline QList<RegleVentilation> ReglesGenerees(qint64 dossierId, int nombre)
{
    using namespace Qt::Literals::StringLiterals;
    QList<RegleVentilation> regles;
    QSet<QString> vus;
    for (const QString &libelle : GenerateurReleves::GenererLibelles(20000, 7)) {
        for (const QString &mot : libelle.split(u' ', Qt::SkipEmptyParts)) {
            if (mot.size() < 4 || vus.contains(mot.toLower()))
                continue;
            vus.insert(mot.toLower());
            RegleVentilation r;
            r.DossierId = dossierId;
            r.Declencheur = mot;
            r.CompteAffectation = u"6"_s + QString::number(10000 + regles.size());
            r.Ordre = regles.size() + 1;
            regles.append(r);
            if (regles.size() == nombre)
                return regles;
        }
    }
    while (regles.size() < nombre) {
        RegleVentilation r;
        r.DossierId = dossierId;
        r.Declencheur = u"motcle"_s + QString::number(regles.size());
        r.CompteAffectation = u"658000"_s;
        r.Ordre = regles.size() + 1;
        regles.append(r);
    }
    return regles;
}
