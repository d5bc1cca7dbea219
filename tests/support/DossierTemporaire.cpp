/*
 * Implements the temporary folder and the other file helpers the tests share. A QTemporaryDir
 * owned by DossierTemporaire supplies the folder, Fichier builds paths inside it and Ecrire writes
 * through them. Free functions age files, choose the captures folder and read fixtures. Every
 * failure is a non-fatal gtest expectation, so the test goes on after it.
 */
#include "DossierTemporaire.h"

#include <QDir>
#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace TestSupport {

DossierTemporaire::DossierTemporaire()
{
    EXPECT_TRUE(mDossier.isValid()) << "dossier temporaire impossible";
}

void Vieillir(const QStringList &dossiers)
{
    timespec maintenant {};
    ::clock_gettime(CLOCK_REALTIME, &maintenant);
    // Both entries, access time then modification time, are set to ten seconds before now, in
    // whole seconds.
    const timespec temps[2] = {{maintenant.tv_sec - 10, 0}, {maintenant.tv_sec - 10, 0}};
    for (const QString &dossier : dossiers) {
        const QDir repertoire(dossier);
        // Only the entries of the folder itself, hidden ones included, are changed; subfolders are
        // not walked, and a link's own time is set rather than its target's.
        for (const QString &nom : repertoire.entryList(QDir::Files | QDir::Hidden | QDir::System))
            ::utimensat(AT_FDCWD, QFile::encodeName(repertoire.filePath(nom)).constData(), temps,
                AT_SYMLINK_NOFOLLOW);
    }
}

QString DossierTemporaire::Chemin() const
{
    return mDossier.path();
}

QString DossierTemporaire::Fichier(const QString &nom) const
{
    return mDossier.filePath(nom);
}

QString DossierTemporaire::Ecrire(const QString &nom, const QByteArray &octets) const
{
    const QString chemin = Fichier(nom);
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
    EXPECT_EQ(f.write(octets), octets.size());
    return chemin;
}

QString DossierCaptures()
{
    const QString demande = qEnvironmentVariable("QUILLMARE_CAPTURES");
    if (!demande.isEmpty()) {
        EXPECT_TRUE(QDir().mkpath(demande)) << demande.toStdString();
        return demande;
    }
    // Static, so it is made at the first call without the variable, reused by every later call,
    // and removed at program exit.
    static const QTemporaryDir dossier(QDir::temp().filePath(QStringLiteral("quillmare-captures-XXXXXX")));
    EXPECT_TRUE(dossier.isValid()) << "dossier des captures impossible";
    return dossier.path();
}

QString CheminFixture(const QString &nom)
{
#ifdef QUILLMARE_FIXTURES
    return QStringLiteral(QUILLMARE_FIXTURES) + u'/' + nom;
#else
    return nom;
#endif
}

QByteArray LireFixture(const QString &nom)
{
    QFile f(CheminFixture(nom));
    // A missing or unreadable fixture gives an empty array, not a failure; the test decides what
    // that means.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace TestSupport
