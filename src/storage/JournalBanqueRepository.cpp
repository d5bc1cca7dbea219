/*
 * Reads and writes the rows of journal_banque through the helpers of RepositoryBase. Each public
 * method first clears the last error, so DerniereErreur speaks only of its own call. Enregistrer
 * checks the code with the same query CodeJournalExiste runs before writing. Batch counts come
 * either from the table nombre_lots_journal or from a count over lot_traitement, and
 * ComptesStockes reads the schema on every call to choose between them.
 */
#include "storage/JournalBanqueRepository.h"

#include "storage/ScriptsSchema.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Leaves out the row whose id is the third parameter, so a stored journal keeping its own code
// does not count as a duplicate; an id matching no row excludes nothing.
constexpr const char *kSqlCodeJournalExiste = "SELECT COUNT(*) AS n FROM journal_banque WHERE dossier_id = ? "
                                              "AND code_journal = ? COLLATE NOCASE AND id <> ?";

// Serves both for the refusal after the pre-check and, handed to NoterErreurEcriture, for a write
// the database rejects; the code appears trimmed.
QString TexteDoublon(const QString &codeJournal)
{
    return u"Ce dossier possède déjà un journal portant le code "_s + codeJournal + u"."_s + u"\n"_s
        + u"Deux journaux de même code produiraient des écritures inimputables "_s
        + u"à l'import dans Coala."_s;
}

} // namespace

JournalBanqueRepository::JournalBanqueRepository(std::shared_ptr<Connexion> base)
    : RepositoryBase(std::move(base), u"JournalBanqueRepository"_s)
{
}

std::optional<JournalBanque> JournalBanqueRepository::ChargerParId(qint64 id)
{
    EffacerErreur();
    return LireUn(
        u"Lecture du journal impossible : "_s, Mapper, "SELECT * FROM journal_banque WHERE id = ?", id);
}

bool JournalBanqueRepository::CodeJournalExiste(qint64 dossierId, const QString &codeJournal, qint64 idExclu)
{
    EffacerErreur();
    // Trimmed as Enregistrer trims before storing, so " BQ1 " is compared with the stored "BQ1".
    return Tenter(u"Contrôle du code journal impossible : "_s, false,
        [&] { return Compter(kSqlCodeJournalExiste, dossierId, codeJournal.trimmed(), idExclu) > 0; });
}

qint64 JournalBanqueRepository::CompterLots(qint64 journalId)
{
    EffacerErreur();
    // The -1 given to Tenter is the answer on a database error; the lambda gives -1 too when the
    // query returns no row.
    return Tenter(u"Décompte des traitements impossible : "_s, qint64 {-1}, [&] {
        // The stored count when the database keeps it, read in time independent of the journal's history; else
        // a count over the batches' journal index.
        Requete q = ComptesStockes()
            ? mBase->Selectionner("SELECT COALESCE((SELECT nombre FROM nombre_lots_journal "
                                  "WHERE journal_banque_id = ?), 0) AS n",
                journalId)
            : mBase->Selectionner(
                "SELECT COUNT(*) AS n FROM lot_traitement WHERE journal_banque_id = ?", journalId);
        // Both queries return one row: COALESCE turns a missing counter row into 0 rather than no
        // row.
        return q.Suivante() ? q.Entier("n") : qint64 {-1};
    });
}

bool JournalBanqueRepository::DefinirActif(qint64 journalId, bool actif)
{
    EffacerErreur();
    return Ecrire(u"Changement d'état du journal impossible : "_s,
        "UPDATE journal_banque SET actif = ? WHERE id = ?", actif, journalId);
}

bool JournalBanqueRepository::Enregistrer(JournalBanque *journal)
{
    EffacerErreur();
    if (!Recevable(journal, u"Aucun journal à enregistrer."_s))
        return false;

    const QString nomJournal = journal->NomJournal.trimmed();
    const QString codeJournal = journal->CodeJournal.trimmed();
    const QString compteBanque = journal->CompteBanque.trimmed();
    // The check and the stored row both use the trimmed texts, while the record's fields keep
    // their spacing; a refusal returns before the try, so nothing is written.
    if (DejaPris(kSqlCodeJournalExiste, journal->DossierId, codeJournal, journal->Id))
        return Echec(TexteDoublon(codeJournal));

    try {
        if (journal->EstNouveau()) {
            journal->Id = mBase
                              ->Executer("INSERT INTO journal_banque (dossier_id, nom_journal, code_journal, "
                                         "compte_banque, actif) VALUES (?, ?, ?, ?, ?)",
                                  journal->DossierId, nomJournal, codeJournal, compteBanque, journal->Actif)
                              .DernierId;
        } else {
            // dossier_id is not in the SET list, so an update leaves the journal in its client
            // file.
            mBase->Executer("UPDATE journal_banque SET nom_journal = ?, code_journal = ?, compte_banque = ?, "
                            "actif = ? WHERE id = ?",
                nomJournal, codeJournal, compteBanque, journal->Actif, journal->Id);
        }
        return true;
    } catch (const ErreurBaseDeDonnees &e) {
        NoterErreurEcriture(u"Enregistrement du journal impossible : "_s, TexteDoublon(codeJournal), e);
        return false;
    }
}

QList<JournalBanque> JournalBanqueRepository::ListerAvecComptages(qint64 dossierId)
{
    EffacerErreur();
    QList<JournalBanque> journaux;
    try {
        // The stored counts when the database keeps them, else a count over the batches' journal index.
        // Assembled from fixed pieces only.
        const bool comptesStockes = ComptesStockes();
        // Built as bytes from literal pieces; the client-file id, the only value, is bound as a
        // parameter.
        QByteArray sql
            = "SELECT j.id, j.dossier_id, j.nom_journal, j.code_journal, j.compte_banque, j.cree_le, "
              "j.actif, ";
        sql += comptesStockes ? "COALESCE((SELECT c.nombre FROM nombre_lots_journal c "
                                "WHERE c.journal_banque_id = j.id), 0) "
                              : "(SELECT COUNT(*) FROM lot_traitement l WHERE l.journal_banque_id = j.id) ";
        sql += "AS nb_lots FROM journal_banque j ";
        // An id below 1 drops both the WHERE clause and its parameter: dossierId 0 runs the query
        // with nothing bound and lists every client file.
        const bool unDossier = dossierId >= 1;
        sql += unDossier ? "WHERE j.dossier_id = ? ORDER BY j.nom_journal COLLATE NOCASE"
                         : "ORDER BY j.nom_journal COLLATE NOCASE";
        Requete q = unDossier ? mBase->Selectionner(sql, dossierId) : mBase->Selectionner(sql);
        while (q.Suivante()) {
            JournalBanque journal = Mapper(q);
            // Read apart because Mapper knows only the journal_banque columns.
            journal.NbLots = q.Entier("nb_lots");
            journaux.append(journal);
        }
    } catch (const ErreurBaseDeDonnees &e) {
        // The journals appended before the error are still returned.
        NoterErreur(u"Lecture des journaux impossible : "_s, e);
    }
    return journaux;
}

QList<JournalBanque> JournalBanqueRepository::ListerParDossier(qint64 dossierId)
{
    EffacerErreur();
    return LireTout(u"Lecture des journaux impossible : "_s, Mapper,
        "SELECT * FROM journal_banque WHERE dossier_id = ? ORDER BY nom_journal COLLATE NOCASE", dossierId);
}

bool JournalBanqueRepository::Supprimer(qint64 journalId)
{
    EffacerErreur();
    return Ecrire(
        u"Suppression du journal impossible : "_s, "DELETE FROM journal_banque WHERE id = ?", journalId);
}

bool JournalBanqueRepository::ComptesStockes()
{
    // Only a row whose complet column equals 1 selects the stored counts; no row or any other
    // value falls back to counting lot_traitement.
    Requete presence = mBase->Selectionner(ScriptsSchema::CompteurLots::SqlComplet());
    return presence.Suivante() && presence.Entier("complet") == 1;
}

// Reads columns by name, so it serves SELECT * as well as the column list of ListerAvecComptages;
// NbLots keeps its default.
JournalBanque JournalBanqueRepository::Mapper(const Requete &ligne)
{
    JournalBanque journal;
    journal.Id = ligne.Entier("id");
    journal.DossierId = ligne.Entier("dossier_id");
    journal.NomJournal = ligne.Texte("nom_journal");
    journal.CodeJournal = ligne.Texte("code_journal");
    journal.CompteBanque = ligne.Texte("compte_banque");
    journal.CreeLe = ligne.Texte("cree_le");
    journal.Actif = ligne.Booleen("actif");
    return journal;
}
