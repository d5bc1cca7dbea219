#include "platform/EcritureAtomique.h"

#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"
#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

QStringList Fichiers(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString Raison(int erreur)
{
    return QString::fromStdString(std::generic_category().message(erreur));
}

} // namespace

TEST(EcritureAtomique, RemplaceLeFichierEnGardantSesDroits)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"f.txt"_s, "ancien");
    ASSERT_EQ(::chmod(QFile::encodeName(chemin).constData(), 0640), 0);

    QString raison = u"?"_s;
    ASSERT_TRUE(EcritureAtomique::EcrireFichier(chemin, "nouveau", raison));
    EXPECT_EQ(raison, QString());
    EXPECT_EQ(Lire(chemin), "nouveau");
    struct stat etat
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 07777, 0640u);
    EXPECT_EQ(Fichiers(dossier.Chemin()), QStringList {u"f.txt"_s});
}

TEST(EcritureAtomique, SuitUnLienSymbolique)
{
    TestSupport::DossierTemporaire dossier;
    const QString cible = dossier.Ecrire(u"cible.ini"_s, "ancien");
    const QString lien = dossier.Fichier(u"lien.ini"_s);
    ASSERT_TRUE(QFile::link(cible, lien));
    QString raison;
    ASSERT_TRUE(EcritureAtomique::EcrireFichier(lien, "nouveau", raison)) << raison.toStdString();
    EXPECT_TRUE(QFileInfo(lien).isSymLink());
    EXPECT_EQ(Lire(cible), "nouveau");
}

// A name that already uses the 255 bytes a file name may have still gets its temporary file beside it.
TEST(EcritureAtomique, NomDe255Octets)
{
    TestSupport::DossierTemporaire dossier;
    for (const QString &nom :
        QStringList {QString(255, u'n'), QString(127, u'é') + u"x"_s, u"€"_s.repeated(85)}) {
        ASSERT_EQ(nom.toUtf8().size(), 255);
        const QString chemin = dossier.Fichier(nom);
        QString raison;
        EXPECT_TRUE(EcritureAtomique::EcrireFichier(chemin, "contenu", raison)) << raison.toStdString();
        EXPECT_EQ(Lire(chemin), "contenu");
        EXPECT_EQ(Fichiers(dossier.Chemin()), QStringList {nom});
        QFile::remove(chemin);
    }
}

// Until validated, nothing shows under the final name; abandoned (or destroyed), no temporary file remains.
TEST(EcritureAtomique, AbandonLaisseLeFichierIntact)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"f.txt"_s, "ancien");
    {
        EcritureAtomique ecriture(chemin);
        ASSERT_TRUE(ecriture.Ouvrir());
        ASSERT_TRUE(ecriture.Ecrire("moitié"));
        EXPECT_EQ(Lire(chemin), "ancien");
        EXPECT_EQ(Fichiers(dossier.Chemin()).size(), 2);
    }
    EXPECT_EQ(Lire(chemin), "ancien");
    EXPECT_EQ(Fichiers(dossier.Chemin()), QStringList {u"f.txt"_s});
}

// Each failing step gives the system's reason; the later steps fail with the same reason.
TEST(EcritureAtomique, EchecsAvecLaRaisonDuSysteme)
{
    TestSupport::DossierTemporaire dossier;
    const QString fichier = dossier.Ecrire(u"fichier"_s, "x");

    QString raison;
    EXPECT_FALSE(EcritureAtomique::EcrireFichier(fichier + u"/dessous.txt"_s, "x", raison));
    EXPECT_EQ(raison, Raison(ENOTDIR));
    EXPECT_FALSE(EcritureAtomique::EcrireFichier(dossier.Fichier(u"absent/f.txt"_s), "x", raison));
    EXPECT_EQ(raison, Raison(ENOENT));
    EXPECT_FALSE(EcritureAtomique::EcrireFichier(dossier.Chemin(), "x", raison));
    EXPECT_EQ(raison, Raison(EISDIR));

    // A read-only file stays as it is (root may write it anyway).
    const QString lectureSeule = dossier.Ecrire(u"lecture-seule.txt"_s, "ancien");
    ASSERT_EQ(::chmod(QFile::encodeName(lectureSeule).constData(), 0444), 0);
    if (geteuid() != 0) {
        EXPECT_FALSE(EcritureAtomique::EcrireFichier(lectureSeule, "x", raison));
        EXPECT_EQ(raison, Raison(EACCES));
        EXPECT_EQ(Lire(lectureSeule), "ancien");
    }
    ASSERT_TRUE(QFile::remove(lectureSeule));

    const QString chemin = dossier.Ecrire(u"plein.txt"_s, "ancien");
    EcritureAtomique ecriture(chemin);
    {
        TestSupport::LimiteTailleFichier limite(16);
        ASSERT_TRUE(limite.Active());
        ASSERT_TRUE(ecriture.Ouvrir());
        EXPECT_FALSE(ecriture.Ecrire(QByteArray(64, 'x')));
    }
    EXPECT_EQ(ecriture.Raison(), Raison(EFBIG));
    EXPECT_FALSE(ecriture.Ecrire("y"));
    EXPECT_FALSE(ecriture.Valider());
    EXPECT_EQ(ecriture.Raison(), Raison(EFBIG));
    EXPECT_EQ(Lire(chemin), "ancien");
    EXPECT_EQ(Fichiers(dossier.Chemin()), (QStringList {u"fichier"_s, u"plein.txt"_s}));
}

TEST(SystemeFichiers, CreerDossierRecursif)
{
    TestSupport::DossierTemporaire dossier;
    SystemeFichiers::CreerDossierRecursif(QString());
    const QString profond = dossier.Fichier(u"a/b/c"_s);
    SystemeFichiers::CreerDossierRecursif(profond);
    EXPECT_TRUE(QFileInfo(profond).isDir());
    SystemeFichiers::CreerDossierRecursif(profond);
    const QString fichier = dossier.Ecrire(u"f"_s, "x");
    EXPECT_THROW(SystemeFichiers::CreerDossierRecursif(fichier + u"/g"_s), ErreurEntreeSortie);
}
