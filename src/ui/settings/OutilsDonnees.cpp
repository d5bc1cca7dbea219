/*
 * Handles the database file on disk without widgets: a write probe, path comparison, the check of
 * a path meant for quillmare.ini, and a move carried out as copy, verify, configure, then delete.
 * Each step of DeplacerBase that fails after the copy removes the copy, so only the original
 * remains. The file copy goes through a replaceable function held in one static, which
 * RemplacerCopie sets for every later move.
 */
#include "ui/settings/OutilsDonnees.h"

#include "storage/Connexion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace OutilsDonnees {

namespace {

std::function<bool(const QString &, const QString &, QString &)> &Copie()
{
    // Empty until RemplacerCopie sets it; while it is empty, CopierFichier uses QFile::copy.
    static std::function<bool(const QString &, const QString &, QString &)> copie;
    return copie;
}

bool CopierFichier(const QString &source, const QString &cible, QString &raison)
{
    if (const auto &copie = Copie())
        return copie(source, cible, raison);
    QFile fichier(source);
    // QFile::copy writes into a temporary file beside the target and renames it at the end, so a failed copy
    // leaves no partial target.
    if (!fichier.copy(cible)) {
        raison = fichier.errorString();
        return false;
    }
    return true;
}

bool MemeContenu(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    if (fa.size() != fb.size())
        return false;
    // Files are compared in 1 MiB blocks (1 << 20 = 1048576 bytes): a 2.5 MiB file takes three
    // reads, of 1, 1 and 0.5 MiB.
    constexpr qint64 bloc = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray ba = fa.read(bloc);
        const QByteArray bb = fb.read(bloc);
        // An empty read before the end is treated as a difference; it also keeps a failing read
        // from looping forever.
        if (ba.isEmpty() || ba != bb)
            return false;
    }
    // Both files must be used up together: the comparison of sizes alone does not prove b was read
    // to its end.
    return fb.atEnd();
}

} // namespace

QString NomTemoin()
{
    return u"quillmare_temoin.tmp"_s;
}

bool AccessibleEnEcriture(const QString &dossier, bool exigerDossier)
{
    if (dossier.isEmpty())
        return false;
    const QFileInfo info(dossier);
    if (!info.exists() || (exigerDossier && !info.isDir()))
        return false;
    QFile temoin(QDir(dossier).filePath(NomTemoin()));
    // Truncate overwrites a probe left by an earlier run, so a stale probe does not make the test
    // fail.
    if (!temoin.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const bool ecrit = temoin.write("x", 1) == 1 && temoin.flush();
    temoin.close();
    // Errors from flush or close count too. The probe is then removed and the folder is refused.
    if (!ecrit || temoin.error() != QFileDevice::NoError) {
        temoin.remove();
        return false;
    }
    if (temoin.exists())
        temoin.remove();
    return true;
}

bool ContientBase(const QString &dossier)
{
    if (dossier.isEmpty())
        return false;
    return QFileInfo::exists(QDir(dossier).filePath(Connexion::NomFichierBase()));
}

QString CheminNettoye(const QString &chemin)
{
    if (chemin.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath());
}

bool MemeChemin(const QString &a, const QString &b)
{
    return CheminNettoye(a) == CheminNettoye(b);
}

QString RaisonCheminRefuse(const QString &chemin)
{
    bool controle = false;
    for (const QChar c : chemin) {
        if (c.category() == QChar::Other_Control)
            controle = true;
    }
    // Example: " /data" differs from its trimmed form and is refused; a path holding a tab is
    // refused for its control character.
    if (controle || chemin != chemin.trimmed())
        return u"Ce chemin ne peut pas être inscrit dans quillmare.ini : il contient un caractère de "
               u"contrôle "
               u"ou commence ou finit par un espace. Choisissez un autre répertoire."_s;
    return {};
}

Deplacement DeplacerBase(const QString &source, const QString &dossierCible,
    const std::function<bool(QString &)> &ecrireConfiguration, QString &raison)
{
    raison.clear();
    const QString cible = QDir(dossierCible).filePath(QFileInfo(source).fileName());
    // An existing target stops the move before anything is copied.
    if (QFileInfo::exists(cible))
        return Deplacement::CibleExistante;
    // A journal or log beside the file means its last writes may not all be in it yet: copying it alone would
    // lose them.
    for (const QString &suffixe : {u"-journal"_s, u"-wal"_s}) {
        if (QFileInfo::exists(source + suffixe))
            return Deplacement::FermetureIncomplete;
    }
    // The copy is removed after a failed copy, a failed verification or a failed configuration
    // write, so each of those failures leaves only the original.
    if (!CopierFichier(source, cible, raison)) {
        QFile::remove(cible);
        return Deplacement::EchecCopie;
    }
    if (!QFileInfo::exists(cible) || !MemeContenu(source, cible)) {
        QFile::remove(cible);
        return Deplacement::CopieIncomplete;
    }
    // A null callback skips the configuration step; the move then goes straight to removing the
    // source.
    if (ecrireConfiguration && !ecrireConfiguration(raison)) {
        QFile::remove(cible);
        return Deplacement::EchecConfiguration;
    }
    QFile fichier(source);
    // At this point the target and the configuration both name the new folder; a source that
    // cannot be removed is reported, but the move still counts as done.
    if (!fichier.remove()) {
        raison = fichier.errorString();
        return Deplacement::SourceConservee;
    }
    return Deplacement::Deplacee;
}

void RemplacerCopie(std::function<bool(const QString &, const QString &, QString &)> copie)
{
    Copie() = std::move(copie);
}

} // namespace OutilsDonnees
