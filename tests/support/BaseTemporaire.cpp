/*
 * Creates, migrates and then alters a throwaway database for tests, turning each error into a test
 * failure instead of an exception. mDossier is declared before mBase, so its folder exists when
 * the constructor opens the file; when opening throws, mBase stays empty and the other methods
 * check for that. FaireEchouer numbers its triggers with a counter, which Retablir walks from 1
 * and then resets.
 */
#include "BaseTemporaire.h"

#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/MigrationRunner.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace TestSupport {

BaseTemporaire::BaseTemporaire()
{
    try {
        QString erreurPragma;
        mBase = Connexion::OuvrirBase(mDossier.Chemin(), &erreurPragma);
        EXPECT_TRUE(erreurPragma.isEmpty()) << erreurPragma.toStdString();
        MigrationRunner migration(mBase);
        EXPECT_TRUE(migration.Appliquer()) << migration.DerniereErreur().toStdString();
    } catch (const Erreur &e) {
        ADD_FAILURE() << "base temporaire impossible : " << e.Message().toStdString();
    }
}

BaseTemporaire::~BaseTemporaire() = default;

QString BaseTemporaire::Chemin() const
{
    return Connexion::CheminBase(mDossier.Chemin());
}

void BaseTemporaire::FaireEchouer(
    const QString &table, const QString &operation, const QString &condition, const QString &message)
{
    if (!mBase) {
        ADD_FAILURE() << "pas de base temporaire";
        return;
    }
    // Test input only: the names and the condition are the test's own SQL.
    QString messageSql = message;
    // Doubles each quote for the SQL literal: l'écriture becomes l''écriture.
    messageSql.replace(u'\'', u"''"_s);
    // The counter rises even when creating the trigger fails; the IF EXISTS in Retablir skips such
    // gaps.
    const QString nom = u"echec_provoque_%1"_s.arg(++mNombreDeclencheurs);
    const QString quand = condition.isEmpty() ? QString() : u" WHEN "_s + condition;
    // With table ecritures, INSERT and condition NEW.montant < 0, this reads CREATE TEMP TRIGGER
    // echec_provoque_1 BEFORE INSERT ON main.ecritures WHEN NEW.montant < 0 BEGIN SELECT
    // RAISE(ABORT, ...); END; a TEMP trigger belongs to this connection only.
    const QString sql
        = u"CREATE TEMP TRIGGER %1 BEFORE %2 ON main.%3%4 BEGIN SELECT RAISE(ABORT, '%5'); END"_s.arg(
            nom, operation, table, quand, messageSql);
    try {
        mBase->Executer(sql);
    } catch (const Erreur &e) {
        ADD_FAILURE() << "déclencheur impossible : " << e.Message().toStdString();
    }
}

void BaseTemporaire::Retablir()
{
    if (!mBase)
        return;
    for (int i = 1; i <= mNombreDeclencheurs; ++i) {
        try {
            mBase->Executer(u"DROP TRIGGER IF EXISTS temp.echec_provoque_%1"_s.arg(i));
        } catch (const Erreur &e) {
            ADD_FAILURE() << "suppression du déclencheur impossible : " << e.Message().toStdString();
        }
    }
    mNombreDeclencheurs = 0;
}

qint64 BaseTemporaire::NombreLignes(const QString &table) const
{
    if (!mBase)
        return -1;
    try {
        auto q = mBase->Selectionner(u"SELECT COUNT(*) AS n FROM "_s + table);
        return q.Suivante() ? q.Entier("n") : 0;
    } catch (const Erreur &) {
        return -1;
    }
}

} // namespace TestSupport
