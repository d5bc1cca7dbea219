#include "platform/EcritureAtomique.h"

#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"
#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Once the new content took the file's name, the write is done: a flush of the folder that fails after the rename
// is reported, never answered as a failure that the caller would undo while every reader finds the new content.
TEST(EcritureAtomique, VidageDuDossierEchoueApresLeRenommage)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"quillmare.ini"_s, "ancien");
    EcritureAtomique::RemplacerSondeVidage([] { return EIO; });
    QString raison;
    const bool ecrit = EcritureAtomique::EcrireFichier(chemin, "nouveau", raison);
    EcritureAtomique::RemplacerSondeVidage(nullptr);
    EXPECT_TRUE(ecrit);
    EXPECT_EQ(Lire(chemin), "nouveau");
    EXPECT_EQ(raison, u"le répertoire n'a pas pu être écrit sur le disque : "_s + Raison(EIO));
    EXPECT_EQ(Fichiers(dossier.Chemin()), QStringList {u"quillmare.ini"_s});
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

// Under a name the program made up, a link planted there is replaced by the file: whatever it points to (a file,
// one the user may not write, a folder, nothing) is neither read, written nor refused.
TEST(EcritureAtomique, RemplaceUnLienPlanteSousUnNomDuProgramme)
{
    TestSupport::DossierTemporaire dossier;
    const QString autre = dossier.Ecrire(u"autre.txt"_s, "précieux");
    const QString protege = dossier.Ecrire(u"protege.txt"_s, "protégé");
    ASSERT_EQ(::chmod(QFile::encodeName(protege).constData(), 0444), 0);
    const QString sousDossier = dossier.Fichier(u"dossier"_s);
    ASSERT_TRUE(QDir().mkpath(sousDossier));
    for (const QString &visee : {autre, protege, sousDossier, dossier.Fichier(u"absent"_s)}) {
        const QString chemin = dossier.Fichier(u"export.xlsx"_s);
        ASSERT_TRUE(QFile::link(visee, chemin));
        QString raison;
        EXPECT_TRUE(
            EcritureAtomique::EcrireFichier(chemin, "nouveau", raison, EcritureAtomique::Lien::Remplace))
            << raison.toStdString();
        EXPECT_FALSE(QFileInfo(chemin).isSymLink()) << visee.toStdString();
        EXPECT_EQ(Lire(chemin), "nouveau");
        ASSERT_TRUE(QFile::remove(chemin));
    }
    EXPECT_EQ(Lire(autre), "précieux");
    EXPECT_EQ(Lire(protege), "protégé");
    EXPECT_TRUE(QDir(sousDossier).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dossier.Fichier(u"absent"_s)));
    EXPECT_EQ(Fichiers(dossier.Chemin()), (QStringList {u"autre.txt"_s, u"protege.txt"_s}));
}

// The temporary file of a write killed before its end goes at the next successful write of the same name; the
// temporary file of a write still running, files of other names or forms and links of that form stay.
TEST(EcritureAtomique, UneEcritureTueeLaisseUnTemporaireQueLaSuivanteRetire)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"f.txt"_s, "ancien");
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        EcritureAtomique ecriture(chemin);
        if (ecriture.Ouvrir() && ecriture.Ecrire("moitié"))
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    ASSERT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL);
    const QStringList apresLaMort = Fichiers(dossier.Chemin());
    ASSERT_EQ(apresLaMort.size(), 2) << apresLaMort.join(u' ').toStdString();
    const QString abandonne = apresLaMort.at(0);
    EXPECT_TRUE(abandonne.startsWith(u".f.txt."_s) && abandonne.endsWith(u".tmp"_s))
        << abandonne.toStdString();

    const QStringList gardes {u".f.txt.ZZ.tmp"_s, u".f.txt..tmp"_s, u".f.txt.abc.tmp.old"_s,
        u"f.txt.abc.tmp"_s, u".g.txt.abc.tmp"_s, u".f.txt.abcdefghijk.tmp"_s, u".f.txt.a-b.tmp"_s};
    for (const QString &nom : gardes)
        dossier.Ecrire(nom, "autre");
    const QString autre = dossier.Ecrire(u"autre"_s, "précieux");
    ASSERT_TRUE(QFile::link(autre, dossier.Fichier(u".f.txt.lien.tmp"_s)));

    EcritureAtomique enCours(chemin);
    ASSERT_TRUE(enCours.Ouvrir());
    QString raison;
    ASSERT_TRUE(EcritureAtomique::EcrireFichier(chemin, "nouveau", raison)) << raison.toStdString();
    EXPECT_EQ(Lire(chemin), "nouveau");
    const QStringList restants = Fichiers(dossier.Chemin());
    EXPECT_FALSE(restants.contains(abandonne));
    for (const QString &nom : gardes + QStringList {u".f.txt.lien.tmp"_s, u"autre"_s})
        EXPECT_TRUE(restants.contains(nom)) << nom.toStdString();
    EXPECT_EQ(restants.size(), gardes.size() + 4); // the link, "autre", "f.txt" and the running write's file
    EXPECT_EQ(Lire(autre), "précieux");

    ASSERT_TRUE(enCours.Ecrire("dernier"));
    ASSERT_TRUE(enCours.Valider()) << enCours.Raison().toStdString();
    EXPECT_EQ(Lire(chemin), "dernier");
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
