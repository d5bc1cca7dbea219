#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace TestSupport {

// What the other workstation of the move's tests reported, one line a save: "OK <n>" when the save of the client
// file "Poste <n>" was acknowledged, "ECHEC <reason>" when it was refused.
struct EcrituresAutrePoste
{
    int Acquittees = 0;
    int Refusees = 0;
};

// Reads that report and checks every line of it: each acknowledged save is among `enBase` (the client files of
// the database that the mover's configuration names afterwards), each refusal says in French that the database
// moved to `cible` or was busy.
inline EcrituresAutrePoste VerifierEcrituresAutrePoste(
    const QByteArray &sortie, const QSet<QString> &enBase, const QString &cible)
{
    using namespace Qt::Literals::StringLiterals;
    EcrituresAutrePoste compte;
    for (const QByteArray &ligne : sortie.split('\n')) {
        const QString texte = QString::fromUtf8(ligne);
        const QStringList champs = texte.split(u' ');
        if (champs.size() < 2)
            continue;
        if (champs[0] == u"OK"_s) {
            ++compte.Acquittees;
            EXPECT_TRUE(enBase.contains(u"Poste "_s + champs[1])) << texte.toStdString();
        } else if (champs[0] == u"ECHEC"_s) {
            ++compte.Refusees;
            EXPECT_TRUE(texte.contains(u"la base de données a été déplacée vers « "_s + cible)
                || texte.contains(u"la base de données est occupée"_s))
                << texte.toStdString();
        }
    }
    return compte;
}

} // namespace TestSupport
