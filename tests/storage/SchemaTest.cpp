/*
 * Checks the file a fresh temporary database ends up with after migrating to version 4, reading
 * straight from SQLite's catalogue. It covers the exact tables and columns, the indexes with their
 * collation and direction, the triggers and foreign keys, and that each foreign key leads an
 * index. It also checks the settings row and recorded versions, the CHECK and UNIQUE rules, and
 * the cascades on delete. TablesAttendues holds the expected layout. Lister turns any query into
 * one '|'-joined string per row, so each comparison is a single EXPECT_EQ of two string lists
 * whose difference names the changed column.
 */
#include "records/Erreurs.h"
#include "storage/Connexion.h"
#include "storage/ScriptsSchema.h"
#include "support/BaseTemporaire.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using TestSupport::BaseTemporaire;

namespace {

struct Colonne
{
    const char *nom;
    // The declared type text as the catalogue gives it, such as "INTEGER".
    const char *type;
    // Declared NOT NULL. An INTEGER PRIMARY KEY id is reported as 0 here, since the catalogue
    // reports only the declared constraint.
    bool nonNul;
    const char *defaut; // as the catalogue reports it; nullptr for none
    int cle;            // position in the primary key, 0 when outside it
};

struct Table
{
    const char *nom;
    // Kept in cid order, the order the columns sit in the table, because the comparison below is
    // ordered.
    std::vector<Colonne> colonnes;
};

// The default expression exactly as the catalogue stores its text, used for every creation and
// change stamp.
const char *const kMaintenant = "datetime('now')";

// The file format a database must have after the migration to version 4, column by column.
const std::vector<Table> &TablesAttendues()
{
    // Built once; the returned reference stays valid for the whole run. Within each table the
    // columns follow their table order, which is why ignorer_accents comes after modifie_le.
    static const std::vector<Table> tables = {
        {"schema_version",
            {{"version", "INTEGER", true, nullptr, 0}, {"applique_le", "TEXT", true, kMaintenant, 0}}},
        {"parametre",
            {{"id", "INTEGER", false, nullptr, 1}, {"raison_sociale", "TEXT", true, "'DEMO'", 0},
                {"mot_de_passe_hash", "TEXT", true, "''", 0}, {"mot_de_passe_sel", "TEXT", true, "''", 0},
                {"mode_reseau", "INTEGER", true, "0", 0}, {"repertoire_export", "TEXT", false, nullptr, 0},
                {"retention_ecritures_mois", "INTEGER", true, "12", 0},
                {"modifie_le", "TEXT", true, kMaintenant, 0}, {"ignorer_accents", "INTEGER", true, "1", 0},
                {"ignorer_montants_nuls", "INTEGER", true, "1", 0},
                {"libelle_centralisation", "TEXT", true, "'Centralisation Banque'", 0},
                {"assistant_termine", "INTEGER", true, "0", 0}}},
        {"dossier",
            {{"id", "INTEGER", false, nullptr, 1}, {"raison_sociale", "TEXT", true, nullptr, 0},
                {"compte_attente", "TEXT", true, nullptr, 0}, {"actif", "INTEGER", true, "1", 0},
                {"cree_le", "TEXT", true, kMaintenant, 0}}},
        {"journal_banque",
            {{"id", "INTEGER", false, nullptr, 1}, {"dossier_id", "INTEGER", true, nullptr, 0},
                {"nom_journal", "TEXT", true, nullptr, 0}, {"code_journal", "TEXT", true, nullptr, 0},
                {"compte_banque", "TEXT", true, nullptr, 0}, {"cree_le", "TEXT", true, kMaintenant, 0},
                {"actif", "INTEGER", true, "1", 0}}},
        {"ventilation_auto",
            {{"id", "INTEGER", false, nullptr, 1}, {"dossier_id", "INTEGER", false, nullptr, 0},
                {"declencheur", "TEXT", true, nullptr, 0}, {"declencheur_normalise", "TEXT", true, "''", 0},
                {"compte_affectation", "TEXT", true, nullptr, 0}, {"ordre", "INTEGER", true, "0", 0},
                {"portee", "TEXT", false, nullptr, 0}, {"type_critere", "TEXT", false, nullptr, 0},
                {"montant_min_cts", "INTEGER", false, nullptr, 0},
                {"montant_max_cts", "INTEGER", false, nullptr, 0}, {"sens", "TEXT", false, nullptr, 0},
                {"date_debut", "TEXT", false, nullptr, 0}, {"date_fin", "TEXT", false, nullptr, 0},
                {"actif", "INTEGER", false, nullptr, 0}, {"cree_le", "TEXT", true, kMaintenant, 0}}},
        {"lot_traitement",
            {{"id", "INTEGER", false, nullptr, 1}, {"reference", "TEXT", true, nullptr, 0},
                {"dossier_id", "INTEGER", true, nullptr, 0},
                {"journal_banque_id", "INTEGER", true, nullptr, 0},
                {"fichier_source", "TEXT", true, nullptr, 0}, {"empreinte_source", "TEXT", false, nullptr, 0},
                {"format_source", "TEXT", true, nullptr, 0}, {"avec_ventilation", "INTEGER", true, "0", 0},
                {"sans_centralisation", "INTEGER", true, "0", 0}, {"nb_operations", "INTEGER", true, "0", 0},
                {"nb_ventilees", "INTEGER", true, "0", 0}, {"total_debit_cts", "INTEGER", true, "0", 0},
                {"total_credit_cts", "INTEGER", true, "0", 0}, {"traite_le", "TEXT", true, kMaintenant, 0}}},
        {"ecriture_lot",
            {{"id", "INTEGER", false, nullptr, 1}, {"lot_id", "INTEGER", true, nullptr, 0},
                {"ligne", "INTEGER", true, nullptr, 0}, {"date_ecriture", "TEXT", true, nullptr, 0},
                {"code_journal", "TEXT", true, nullptr, 0}, {"compte", "TEXT", true, nullptr, 0},
                {"libelle", "TEXT", true, "''", 0}, {"piece", "TEXT", false, nullptr, 0},
                {"debit_cts", "INTEGER", true, "0", 0}, {"credit_cts", "INTEGER", true, "0", 0},
                {"ventilee", "INTEGER", true, "0", 0}}},
        {"nombre_lots_journal",
            {{"journal_banque_id", "INTEGER", false, nullptr, 1}, {"nombre", "INTEGER", true, nullptr, 0}}},
    };
    return tables;
}

// Each row of a query as its columns joined by '|' (NULL shown as such).
template <typename... T>
QStringList Lister(
    Connexion &base, const char *sql, const std::vector<const char *> &colonnes, const T &...valeurs)
{
    // Values bind to the statement's placeholders in order, and columns are read by name. NULL
    // becomes the word NULL so it differs from empty text, and a query with no rows gives an empty
    // list.
    QStringList lignes;
    auto q = base.Selectionner(sql, valeurs...);
    while (q.Suivante()) {
        QStringList champs;
        for (const char *c : colonnes)
            champs << (q.EstNul(c) ? u"NULL"_s : q.Texte(c));
        lignes << champs.join(u'|');
    }
    return lignes;
}

// Returns the first column of the first row, or -1 when the query returns no row, so the caller
// can tell that case from a count of 0.
qint64 Valeur(Connexion &base, const char *sql)
{
    auto q = base.Selectionner(sql);
    return q.Suivante() ? q.Entier(0) : -1;
}

} // namespace

TEST(Schema, FreshFileHasExactlyTheTablesAndColumnsOfVersion4)
{
    BaseTemporaire bt;
    Connexion &base = *bt.Base();

    QStringList tablesAttendues;
    for (const Table &t : TablesAttendues())
        tablesAttendues << QString::fromUtf8(t.nom);
    // SQLite creates this table itself once any table is declared with AUTOINCREMENT.
    tablesAttendues << u"sqlite_sequence"_s; // kept by the engine for AUTOINCREMENT
    // Sorted to match the ORDER BY name of the query, sqlite_sequence included.
    tablesAttendues.sort();
    EXPECT_EQ(Lister(base, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", {"name"}),
        tablesAttendues);

    for (const Table &t : TablesAttendues()) {
        SCOPED_TRACE(t.nom);
        QStringList attendu;
        for (const Colonne &c : t.colonnes)
            attendu << u"%1|%2|%3|%4|%5"_s.arg(QString::fromUtf8(c.nom), QString::fromUtf8(c.type))
                           .arg(c.nonNul ? 1 : 0)
                           .arg(c.defaut ? QString::fromUtf8(c.defaut) : u"NULL"_s)
                           .arg(c.cle);
        EXPECT_EQ(Lister(base,
                      "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid",
                      {"name", "type", "notnull", "dflt_value", "pk"}, t.nom),
            attendu);
    }
}

TEST(Schema, IndexesAndForeignKeys)
{
    BaseTemporaire bt;
    Connexion &base = *bt.Base();

    // Named indexes: name|unique|columns with their collation and direction.
    const QStringList indexAttendus = {
        u"ix_ecriture_lot|0|lot_id BINARY ASC,ligne BINARY ASC"_s,
        u"ix_journal_dossier|0|dossier_id BINARY ASC"_s,
        u"ix_lot_dossier|0|dossier_id BINARY ASC,traite_le BINARY DESC"_s,
        u"ix_lot_journal|0|journal_banque_id BINARY ASC"_s,
        u"ix_lot_traite_le|0|traite_le BINARY ASC,id BINARY ASC"_s,
        u"ix_ventilation_declencheur|0|dossier_id BINARY ASC,declencheur_normalise BINARY ASC"_s,
        u"ix_ventilation_dossier|0|dossier_id BINARY ASC,ordre BINARY ASC,id BINARY ASC"_s,
        u"ux_dossier_raison_sociale|1|raison_sociale NOCASE ASC"_s,
        u"ux_journal_code|1|dossier_id BINARY ASC,code_journal NOCASE ASC"_s,
    };
    QStringList index;
    {
        auto q = base.Selectionner(
            "SELECT m.name AS nom, l.\"unique\" AS u, l.origin AS origine FROM sqlite_master m "
            "JOIN pragma_index_list(m.tbl_name) l ON l.name = m.name "
            "WHERE m.type = 'index' ORDER BY m.name");
        while (q.Suivante()) {
            if (q.Texte("origine") != u"c"_s) {
                // The only index made by a constraint is the one of the unique batch reference.
                EXPECT_EQ(q.Texte("nom"), u"sqlite_autoindex_lot_traitement_1"_s);
                continue;
            }
            const QString nom = q.Texte("nom");
            const QStringList colonnes = Lister(base,
                "SELECT name || ' ' || coll || ' ' || CASE WHEN \"desc\" THEN 'DESC' ELSE 'ASC' END AS c "
                "FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno",
                {"c"}, nom);
            // For example "ux_dossier_raison_sociale|1|raison_sociale NOCASE ASC".
            index << u"%1|%2|%3"_s.arg(nom).arg(q.Entier("u")).arg(colonnes.join(u','));
        }
    }
    // Both lists are in name order, so an extra, missing or changed index shows up as one
    // differing string.
    EXPECT_EQ(index, indexAttendus);
    // The four triggers, each given as name|table, in name order.
    EXPECT_EQ(Lister(base,
                  "SELECT name || '|' || tbl_name AS c FROM sqlite_master WHERE type = 'trigger' ORDER BY 1",
                  {"c"}),
        (QStringList {u"tr_journal_nombre_suppression|journal_banque"_s,
            u"tr_lot_nombre_changement_journal|lot_traitement"_s, u"tr_lot_nombre_insertion|lot_traitement"_s,
            u"tr_lot_nombre_suppression|lot_traitement"_s}));
    // The constraint index covers reference alone, so a batch reference is unique across all
    // dossiers and journals.
    EXPECT_EQ(
        Lister(base, "SELECT name FROM pragma_index_info(?)", {"name"}, "sqlite_autoindex_lot_traitement_1"),
        QStringList {u"reference"_s});

    // Foreign keys: table|column|parent table|parent column|on delete.
    const QStringList clesAttendues = {
        u"ecriture_lot|lot_id|lot_traitement|id|CASCADE"_s,
        u"journal_banque|dossier_id|dossier|id|CASCADE"_s,
        u"lot_traitement|dossier_id|dossier|id|CASCADE"_s,
        u"lot_traitement|journal_banque_id|journal_banque|id|CASCADE"_s,
        u"ventilation_auto|dossier_id|dossier|id|CASCADE"_s,
    };
    // Ordered by the whole string, so by table, then by column.
    EXPECT_EQ(Lister(base,
                  "SELECT m.name || '|' || f.\"from\" || '|' || f.\"table\" || '|' || f.\"to\" || '|' || "
                  "f.on_delete "
                  "AS c FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
                  "WHERE m.type = 'table' ORDER BY 1",
                  {"c"}),
        clesAttendues);
}

// Every foreign key is the first column of an index, so that a count, a join or a cascade along it reads the
// rows of one parent, never the whole child table.
TEST(Schema, EveryForeignKeyLeadsAnIndex)
{
    BaseTemporaire bt;
    Connexion &base = *bt.Base();
    // A foreign key counts as covered when some index of its table has it at seqno 0; the query
    // lists table.column for each key that is not covered.
    const QStringList sansIndex = Lister(base,
        "SELECT m.name || '.' || f.\"from\" AS c FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
        "WHERE m.type = 'table' AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name) l "
        "JOIN pragma_index_info(l.name) i ON i.seqno = 0 WHERE i.name = f.\"from\") ORDER BY 1",
        {"c"});
    // An empty list means every foreign key passed.
    EXPECT_EQ(sansIndex, QStringList());
}

TEST(Schema, SettingsRowAndVersionsOfAFreshFile)
{
    BaseTemporaire bt;
    Connexion &base = *bt.Base();
    // recent is 1 when the stamp equals now or lies within the last minute.
    auto q = base.Selectionner(
        "SELECT *, modifie_le = datetime('now') OR modifie_le >= datetime('now', '-1 minute') "
        "AS recent FROM parametre");
    ASSERT_TRUE(q.Suivante());
    EXPECT_EQ(q.Entier("id"), 1);
    EXPECT_EQ(q.Texte("raison_sociale"), u"DEMO"_s);
    EXPECT_EQ(q.Texte("mot_de_passe_hash"), u""_s);
    EXPECT_EQ(q.Texte("mot_de_passe_sel"), u""_s);
    EXPECT_EQ(q.Entier("mode_reseau"), 0);
    EXPECT_TRUE(q.EstNul("repertoire_export"));
    EXPECT_EQ(q.Entier("retention_ecritures_mois"), 12);
    EXPECT_EQ(q.Entier("recent"), 1);
    EXPECT_EQ(q.Entier("ignorer_accents"), 1);
    EXPECT_EQ(q.Entier("ignorer_montants_nuls"), 1);
    EXPECT_EQ(q.Texte("libelle_centralisation"), u"Centralisation Banque"_s);
    EXPECT_EQ(q.Entier("assistant_termine"), 0);
    // A fresh file holds exactly one settings row.
    EXPECT_FALSE(q.Suivante());

    // Each migration records its version, so a fresh file has one row per version up to the
    // target.
    EXPECT_EQ(Lister(base, "SELECT version FROM schema_version ORDER BY version", {"version"}),
        (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(ScriptsSchema::VersionSchemaCible(), 4);
    // The number of entries in each migration script; adding or removing a statement in a script
    // means changing its number here.
    EXPECT_EQ(ScriptsSchema::ScriptVersion1().size(), 16);
    EXPECT_EQ(ScriptsSchema::ScriptVersion2().size(), 2);
    EXPECT_EQ(ScriptsSchema::ScriptVersion3().size(), 4);
    EXPECT_EQ(ScriptsSchema::ScriptVersion4().size(), 3);
}

TEST(Schema, ChecksAndUniqueValues)
{
    BaseTemporaire bt;
    Connexion &base = *bt.Base();
    // Rows the cases refer to: two dossiers, one journal "BQ" in dossier 1, and one batch "L1".
    base.Executer("INSERT INTO dossier (id, raison_sociale, compte_attente) VALUES (1, 'Alpha', '471')");
    base.Executer("INSERT INTO dossier (id, raison_sociale, compte_attente) VALUES (2, 'Élan', '471')");
    base.Executer("INSERT INTO journal_banque (id, dossier_id, nom_journal, code_journal, compte_banque) "
                  "VALUES (1, 1, 'Banque', 'BQ', '512')");
    base.Executer("INSERT INTO lot_traitement (id, reference, dossier_id, journal_banque_id, fichier_source, "
                  "format_source) VALUES (1, 'L1', 1, 1, 'a.qif', 'QIF')");

    struct Cas
    {
        const char *sql;
        bool accepte;
    };
    // The cases run in order against the same rows, so an accepted insert is still there for later
    // cases. The "L2" CSV batch makes the later "L2" OFX one a duplicate, while "l2" passes
    // because the reference is compared case-sensitively.
    const Cas cas[] = {
        {"INSERT INTO parametre (id) VALUES (2)", false},
        {"INSERT INTO parametre (id) VALUES (1)", false},
        {"UPDATE parametre SET mode_reseau = 2", false},
        {"UPDATE parametre SET retention_ecritures_mois = -1", false},
        {"UPDATE parametre SET retention_ecritures_mois = 0", true},
        {"INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte) "
         "VALUES (1, 1, '2024-01-01', 'BQ', '512')",
            false},
        {"INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, debit_cts, "
         "credit_cts) "
         "VALUES (1, 1, '2024-01-01', 'BQ', '512', 100, 100)",
            false},
        {"INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, debit_cts) "
         "VALUES (1, 1, '2024-01-01', 'BQ', '512', 100)",
            true},
        {"INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, credit_cts, "
         "ventilee) "
         "VALUES (1, 1, '2024-01-01', 'BQ', '512', 100, 2)",
            false},
        {"INSERT INTO dossier (raison_sociale, compte_attente, actif) VALUES ('Beta', '471', 2)", false},
        {"UPDATE journal_banque SET actif = 2 WHERE id = 1", true},
        {"INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
         "format_source) "
         "VALUES ('L2', 1, 1, 'a.csv', 'qif')",
            false},
        {"INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
         "format_source) "
         "VALUES ('L2', 1, 1, 'a.csv', 'CSV')",
            true},
        {"INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
         "format_source) "
         "VALUES ('l2', 1, 1, 'a.ofx', 'OFX')",
            true},
        {"INSERT INTO lot_traitement (reference, dossier_id, journal_banque_id, fichier_source, "
         "format_source) "
         "VALUES ('L2', 1, 1, 'a.ofx', 'OFX')",
            false},
        {"INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('ALPHA', '471')", false},
        {"INSERT INTO dossier (raison_sociale, compte_attente) VALUES ('éLAN', '471')", true},
        {"INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
         "VALUES (1, 'Autre', 'bq', '512')",
            false},
        {"INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, compte_banque) "
         "VALUES (2, 'Autre', 'BQ', '512')",
            true},
        {"INSERT INTO ventilation_auto (dossier_id, declencheur, compte_affectation) VALUES (NULL, 'loyer', "
         "'613')",
            true},
        {"INSERT INTO ventilation_auto (dossier_id, declencheur, compte_affectation) VALUES (99, 'loyer', "
         "'613')",
            false},
    };
    // What the cases show: a second settings row is refused whatever its id, and retention must
    // not be negative. mode_reseau, ventilee and dossier actif refuse 2, while journal actif takes
    // it. An entry with neither amount or with both is refused, and one with a debit alone passes.
    // Lower-case "qif" is refused as a format. NOCASE folds only ASCII letters, so "éLAN" is not a
    // duplicate of "Élan". A journal code is unique per dossier, whatever its case. A rule may
    // have no dossier but not an unknown one.
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.sql);
        bool accepte = true;
        QString message;
        try {
            base.Executer(c.sql);
        } catch (const ErreurBaseDeDonnees &e) {
            accepte = false;
            message = e.Message();
        }
        EXPECT_EQ(accepte, c.accepte) << message.toStdString();
        // Only for ALPHA must the message name UNIQUE, so that rejection is shown to come from the
        // unique index and not from some other rule.
        if (!accepte && QByteArray(c.sql).contains("ALPHA")) {
            EXPECT_TRUE(message.contains(u"UNIQUE"_s)) << message.toStdString();
        }
    }
}

TEST(Schema, DeletingCascadesToWhatDependsOnTheRow)
{
    BaseTemporaire bt;
    Connexion &base = *bt.Base();
    // Fills dossier 1 with one row of each dependent kind. The ids are fixed, so each scenario
    // empties dossier before this is called again.
    auto remplir = [&] {
        base.Executer("INSERT INTO dossier (id, raison_sociale, compte_attente) VALUES (1, 'Alpha', '471')");
        base.Executer("INSERT INTO journal_banque (id, dossier_id, nom_journal, code_journal, compte_banque) "
                      "VALUES (1, 1, 'Banque', 'BQ', '512')");
        base.Executer("INSERT INTO ventilation_auto (dossier_id, declencheur, compte_affectation) "
                      "VALUES (1, 'loyer', '613')");
        base.Executer(
            "INSERT INTO lot_traitement (id, reference, dossier_id, journal_banque_id, fichier_source, "
            "format_source) VALUES (1, 'L1', 1, 1, 'a.qif', 'QIF')");
        base.Executer(
            "INSERT INTO ecriture_lot (lot_id, ligne, date_ecriture, code_journal, compte, debit_cts) "
            "VALUES (1, 1, '2024-01-01', 'BQ', '512', 100)");
    };
    // Counts in a fixed order: dossier, journal_banque, ventilation_auto, lot_traitement,
    // ecriture_lot, parametre, schema_version.
    auto nombres = [&] {
        return QList<qint64> {bt.NombreLignes(u"dossier"_s), bt.NombreLignes(u"journal_banque"_s),
            bt.NombreLignes(u"ventilation_auto"_s), bt.NombreLignes(u"lot_traitement"_s),
            bt.NombreLignes(u"ecriture_lot"_s), bt.NombreLignes(u"parametre"_s),
            bt.NombreLignes(u"schema_version"_s)};
    };

    remplir();
    // Deleting the journal removes its batch and, through it, the batch's entry; the dossier and
    // the rule stay, giving {1, 0, 1, 0, 0, 1, 4}.
    base.Executer("DELETE FROM journal_banque WHERE id = 1");
    EXPECT_EQ(nombres(), (QList<qint64> {1, 0, 1, 0, 0, 1, 4}));
    // Clears the remaining rows through the cascade from dossier, so the fixed ids can be inserted
    // again.
    base.Executer("DELETE FROM dossier");

    remplir();
    // Deleting the batch removes only its entry.
    base.Executer("DELETE FROM lot_traitement WHERE id = 1");
    EXPECT_EQ(nombres(), (QList<qint64> {1, 1, 1, 0, 0, 1, 4}));
    base.Executer("DELETE FROM dossier");

    remplir();
    // Deleting the dossier reaches all four dependent tables, while the settings row and the four
    // version rows are untouched.
    base.Executer("DELETE FROM dossier WHERE id = 1");
    EXPECT_EQ(nombres(), (QList<qint64> {0, 0, 0, 0, 0, 1, 4}));
    // The settings row keeps its default name after the cascade.
    EXPECT_EQ(Valeur(base, "SELECT COUNT(*) FROM parametre WHERE raison_sociale = 'DEMO'"), 1);
}
