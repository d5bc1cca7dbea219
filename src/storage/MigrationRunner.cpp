#include "storage/MigrationRunner.h"

#include "storage/ScriptsSchema.h"

using namespace Qt::Literals::StringLiterals;

MigrationRunner::MigrationRunner(std::shared_ptr<Connexion> base, Trace journal)
    : RepositoryBase(std::move(base), u"MigrationRunner"_s)
    , mJournal(std::move(journal))
{
}

bool MigrationRunner::Appliquer()
{
    EffacerErreur();
    const qint64 courante = VersionCourante();
    const qint64 cible = ScriptsSchema::VersionSchemaCible();

    if (courante == cible) {
        Tracer(u"Schéma déjà en version "_s + QString::number(courante) + u"."_s);
        CompleterIndex();
        CompleterCompteurLots();
        return true;
    }
    if (courante > cible) {
        mDerniereErreur = u"La base est en version "_s + QString::number(courante)
            + u", alors que cette version de Quillmare ne connaît que la version "_s + QString::number(cible)
            + u"."_s + u"\n"_s + u"Installez une version plus récente de l'application."_s;
        TracerErreur(mDerniereErreur);
        return false;
    }

    // Each list is asked for just before its version runs.
    using Script = QStringList (*)();
    static constexpr Script scripts[] = {ScriptsSchema::ScriptVersion1, ScriptsSchema::ScriptVersion2,
        ScriptsSchema::ScriptVersion3, ScriptsSchema::ScriptVersion4};
    bool portee = false;
    for (qint64 version = 1; version <= cible; ++version) {
        if (courante >= version)
            continue;
        bool appliquee = false;
        if (!AppliquerEtape(version, scripts[version - 1](), appliquee))
            return false;
        portee = portee || appliquee;
    }

    // Another workstation opening the same database may have brought it up meanwhile.
    Tracer((portee ? u"Schéma porté en version "_s : u"Schéma déjà en version "_s) + QString::number(cible)
        + u"."_s);
    CompleterIndex();
    CompleterCompteurLots();
    return true;
}

qint64 MigrationRunner::VersionCourante()
{
    try {
        return VersionLue();
    } catch (const ErreurBaseDeDonnees &e) {
        TracerErreur(u"Lecture de schema_version impossible : "_s + e.Message());
        return 0;
    }
}

qint64 MigrationRunner::VersionLue()
{
    if (!TableExiste(u"schema_version"_s))
        return 0;
    Requete q = mBase->Selectionner("SELECT MAX(version) AS v FROM schema_version");
    if (!q.Suivante() || q.EstNul("v"))
        return 0;
    return q.Entier("v");
}

bool MigrationRunner::AppliquerEtape(qint64 version, const QStringList &instructions, bool &appliquee)
{
    appliquee = false;
    try {
        EnTransaction(
            [&] {
                // Read again under the write lock: another workstation opening the same database may have applied
                // this version since it was first read, and its statements would now fail half-way.
                if (VersionLue() >= version)
                    return;
                Tracer(u"Application du schéma version "_s + QString::number(version) + u" ("_s
                    + QString::number(instructions.size()) + u" instructions)."_s);
                appliquee = true;
                for (const QString &instruction : instructions)
                    mBase->Executer(instruction);
            },
            [this](const ErreurBaseDeDonnees &erreurAnnulation) {
                TracerErreur(u"Annulation de la transaction impossible : "_s + erreurAnnulation.Message());
            });
        return true;
    } catch (const ErreurBaseDeDonnees &e) {
        mDerniereErreur = u"La création du schéma version "_s + QString::number(version)
            + u" a échoué et a été intégralement annulée."_s + u"\n\n"_s + u"Détail : "_s + e.Message();
        TracerErreur(mDerniereErreur);
        return false;
    }
}

bool MigrationRunner::IndexExiste(const QString &nom)
{
    Requete q = mBase->Selectionner(
        "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'index' AND name = ?", nom);
    return q.Suivante() && q.Entier("n") > 0;
}

bool MigrationRunner::CompteurLotsComplet()
{
    Requete q = mBase->Selectionner(ScriptsSchema::CompteurLots::SqlComplet());
    return q.Suivante() && q.Entier("complet") == 1;
}

void MigrationRunner::CompleterIndex()
{
    // Looked up first, so that opening a database that has them writes nothing and takes no write lock.
    for (const ScriptsSchema::IndexOuverture &index : ScriptsSchema::IndexAOuverture()) {
        try {
            if (IndexExiste(index.Nom))
                continue;
        } catch (const ErreurBaseDeDonnees &) {
            // The creation below says whether the database can be used.
        }
        // Looked up again under the write lock: of several workstations opening the database together, only the
        // one that creates it says so. A database without the index still works, only more slowly: its failure
        // is logged, not fatal.
        try {
            bool cree = false;
            EnTransaction(
                [&] {
                    if (IndexExiste(index.Nom))
                        return;
                    mBase->Executer(index.Creation);
                    cree = true;
                },
                [this](const ErreurBaseDeDonnees &erreurAnnulation) {
                    TracerErreur(
                        u"Annulation de la transaction impossible : "_s + erreurAnnulation.Message());
                });
            if (cree)
                Tracer(u"Index "_s + index.Nom + u" ajouté."_s);
        } catch (const ErreurBaseDeDonnees &e) {
            TracerErreur(u"Création de l'index "_s + index.Nom + u" impossible : "_s + e.Message());
        }
    }
}

void MigrationRunner::CompleterCompteurLots()
{
    // Looked up first, like the indexes: an opening that finds the counter whole writes nothing.
    try {
        if (CompteurLotsComplet())
            return;
    } catch (const ErreurBaseDeDonnees &) {
        // The creation below says whether the database can be used.
    }
    // The table, its triggers and its filling commit together, so no writer ever sees the counts without the
    // triggers that keep them; looked up again under the write lock, so that another workstation's counts, added
    // meanwhile, are neither built again nor announced twice. Without them the journal lists count the batches
    // themselves: logged, not fatal.
    try {
        bool ajoute = false;
        EnTransaction(
            [&] {
                if (CompteurLotsComplet())
                    return;
                for (const QString &instruction : ScriptsSchema::CompteurLots::Creation())
                    mBase->Executer(instruction);
                ajoute = true;
            },
            [this](const ErreurBaseDeDonnees &erreurAnnulation) {
                TracerErreur(u"Annulation de la transaction impossible : "_s + erreurAnnulation.Message());
            });
        if (ajoute)
            Tracer(u"Décompte des traitements par journal ajouté."_s);
    } catch (const ErreurBaseDeDonnees &e) {
        TracerErreur(u"Création du décompte des traitements par journal impossible : "_s + e.Message());
    }
}

bool MigrationRunner::TableExiste(const QString &nom)
{
    try {
        Requete q = mBase->Selectionner(
            "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?", nom);
        return q.Suivante() && q.Entier("n") > 0;
    } catch (const ErreurBaseDeDonnees &) {
        return false;
    }
}

void MigrationRunner::Tracer(const QString &message)
{
    if (mJournal)
        mJournal(0, message);
}

void MigrationRunner::TracerErreur(const QString &message)
{
    if (mJournal)
        mJournal(2, message);
}
