/*
 * Drives the shared helpers of RepositoryBase through EssaiRepository, a small subclass over the
 * dossier table. The helpers cover clearing the message at each call, a counting guard with a
 * duplicate message, recording engine errors, transactions, and reading lists or single rows.
 * BaseTemporaire injects engine failures with FaireEchouer and lifts them with Retablir, so each
 * path can be reached on a real database. Each test checks both the return value and
 * DerniereErreur.
 */
#include "storage/RepositoryBase.h"

#include "OutilsStockage.h"
#include "support/BaseTemporaire.h"

#include <QList>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace Qt::Literals::StringLiterals;
using TestSupport::BaseTemporaire;

namespace {

// A small repository over the client-file table, written the way the real ones are.
class EssaiRepository : public RepositoryBase
{
public:
    // The name given to RepositoryBase is the one the null-connection message starts with.
    explicit EssaiRepository(std::shared_ptr<Connexion> base)
        : RepositoryBase(std::move(base), u"EssaiRepository"_s)
    {
    }

    virtual bool Enregistrer(const QString &nom)
    {
        // Cleared first, so a success leaves no message from an earlier failure.
        EffacerErreur();
        // Built before the try, so the counting guard and the engine refusal report the same text.
        const QString doublon = u"Un dossier nommé "_s + nom + u" existe déjà."_s;
        try {
            // NOCASE makes "ALPHA" match a stored "Alpha"; Echec sets the message and gives false
            // as the result.
            if (Compter("SELECT COUNT(*) AS n FROM dossier WHERE raison_sociale = ? COLLATE NOCASE", nom) > 0)
                return Echec(doublon);
            mBase->Executer("INSERT INTO dossier (raison_sociale, compte_attente) VALUES (?, '471')", nom);
            return true;
        } catch (const ErreurBaseDeDonnees &e) {
            // When the engine message contains "unique" in any case, the duplicate text is kept;
            // otherwise the prefix is followed by the engine message, as the "disque plein" case
            // shows.
            NoterErreurEcriture(u"Enregistrement du dossier impossible : "_s, doublon, e);
            return false;
        }
    }

    virtual bool EnregistrerPlusieurs(const QStringList &noms)
    {
        EffacerErreur();
        try {
            // A throw from any insert undoes those before it and reaches the catch below, so
            // either every name is stored or none is.
            EnTransaction([&] {
                for (const QString &nom : noms)
                    mBase->Executer(
                        "INSERT INTO dossier (raison_sociale, compte_attente) VALUES (?, '471')", nom);
            });
            return true;
        } catch (const ErreurBaseDeDonnees &e) {
            // The prefix and the engine message are joined with " : ".
            NoterErreur(u"Enregistrement des dossiers impossible"_s, e);
            return false;
        }
    }

    virtual QList<QString> Lister(const char *sql)
    {
        EffacerErreur();
        // Each row goes through RaisonSociale; a failing statement gives an empty list and the
        // prefixed engine message.
        return LireTout(u"Lecture des dossiers impossible : "_s, RaisonSociale, sql);
    }

    virtual std::optional<QString> Charger(qint64 id)
    {
        EffacerErreur();
        // No matching row gives nullopt with no message, which tells it apart from a read error.
        return LireUn(u"Lecture du dossier impossible : "_s, RaisonSociale,
            "SELECT raison_sociale FROM dossier WHERE id = ?", id);
    }

private:
    static QString RaisonSociale(const Requete &ligne) { return ligne.Texte("raison_sociale"); }
};

} // namespace

TEST(RepositoryBase, RefusesANullConnectionAndStartsWithoutError)
{
    TestStorage::AttendreRefusBaseNulle<EssaiRepository>(u"EssaiRepository"_s);
    BaseTemporaire bt;
    EXPECT_EQ(EssaiRepository(bt.Base()).DerniereErreur(), u""_s);
}

TEST(RepositoryBase, ResultsAndMessagesOfEachOperation)
{
    BaseTemporaire bt;
    EssaiRepository depot(bt.Base());

    // Unique value, first guard: the counting query.
    EXPECT_TRUE(depot.Enregistrer(u"Alpha"_s));
    EXPECT_FALSE(depot.Enregistrer(u"ALPHA"_s));
    EXPECT_EQ(depot.DerniereErreur(), u"Un dossier nommé ALPHA existe déjà."_s);

    // A success clears the message of the failure before it.
    EXPECT_TRUE(depot.Enregistrer(u"Beta"_s));
    EXPECT_EQ(depot.DerniereErreur(), u""_s);

    // Second guard: the engine's refusal, recognised whatever the case of "unique" in its message.
    bt.FaireEchouer(u"dossier"_s, u"INSERT"_s, {}, u"unique constraint failed: dossier.raison_sociale"_s);
    EXPECT_FALSE(depot.Enregistrer(u"Gamma"_s));
    EXPECT_EQ(depot.DerniereErreur(), u"Un dossier nommé Gamma existe déjà."_s);
    bt.Retablir();
    bt.FaireEchouer(u"dossier"_s, u"INSERT"_s, {}, u"disque plein"_s);
    EXPECT_FALSE(depot.Enregistrer(u"Gamma"_s));
    EXPECT_EQ(depot.DerniereErreur(), u"Enregistrement du dossier impossible : disque plein"_s);
    bt.Retablir();

    // A list whose statement fails is empty, not missing, and says why.
    EXPECT_TRUE(depot.Lister("SELECT * FROM absente").isEmpty());
    EXPECT_EQ(depot.DerniereErreur(), u"Lecture des dossiers impossible : no such table: absente"_s);
    EXPECT_EQ(depot.Lister("SELECT raison_sociale FROM dossier ORDER BY id"),
        (QList<QString> {u"Alpha"_s, u"Beta"_s}));
    EXPECT_EQ(depot.DerniereErreur(), u""_s);

    // A load with no matching row is empty without a message.
    EXPECT_EQ(depot.Charger(999), std::nullopt);
    EXPECT_EQ(depot.DerniereErreur(), u""_s);
    EXPECT_EQ(depot.Charger(1), std::optional<QString>(u"Alpha"_s));
}

TEST(RepositoryBase, ATransactionThatFailsOnItsThirdStatementLeavesNothing)
{
    BaseTemporaire bt;
    EssaiRepository depot(bt.Base());
    // The condition makes only the insert of "C" fail, after "A" and "B" have gone in.
    bt.FaireEchouer(u"dossier"_s, u"INSERT"_s, u"NEW.raison_sociale = 'C'"_s);
    EXPECT_FALSE(depot.EnregistrerPlusieurs({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    EXPECT_EQ(depot.DerniereErreur(), u"Enregistrement des dossiers impossible : échec provoqué"_s);
    EXPECT_EQ(bt.NombreLignes(u"dossier"_s), 0);

    // The connection is free again: the next transaction goes through whole.
    bt.Retablir();
    // Succeeds only if the failed transaction was ended and not left open.
    EXPECT_TRUE(depot.EnregistrerPlusieurs({u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(bt.NombreLignes(u"dossier"_s), 3);
}

TEST(RepositoryBase, AClosedConnectionGivesFailureResults)
{
    BaseTemporaire bt;
    EssaiRepository depot(bt.Base());
    bt.Base()->Fermer();
    EXPECT_FALSE(depot.Enregistrer(u"Alpha"_s));
    EXPECT_EQ(
        depot.DerniereErreur(), u"Enregistrement du dossier impossible : la base de données est fermée"_s);
    // Its message is not checked; the Lister call replaces it.
    EXPECT_FALSE(depot.EnregistrerPlusieurs({u"A"_s}));
    EXPECT_TRUE(depot.Lister("SELECT raison_sociale FROM dossier").isEmpty());
    EXPECT_EQ(depot.DerniereErreur(), u"Lecture des dossiers impossible : la base de données est fermée"_s);
}
