#include "storage/IniFile.h"

#include "records/Erreurs.h"
#include "storage/ConfigurationDonnees.h"
#include "support/DossierTemporaire.h"
#include "support/Remplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes a folder refuse new files while its files stay writable: read-only for an ordinary user; for root, whom
// permissions do not stop, the file system's immutable flag. Put back when destroyed.
class DossierFerme
{
public:
    explicit DossierFerme(const QString &dossier)
        : mChemin(QFile::encodeName(dossier))
    {
        if (geteuid() != 0) {
            mFerme = ::chmod(mChemin.constData(), 0555) == 0;
            return;
        }
        const int fd = ::open(mChemin.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int attributs = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &attributs) == 0) {
            mAttributs = attributs;
            attributs |= FS_IMMUTABLE_FL;
            mFerme = ::ioctl(fd, FS_IOC_SETFLAGS, &attributs) == 0;
        }
        ::close(fd);
    }
    ~DossierFerme()
    {
        if (!mFerme)
            return;
        if (geteuid() != 0) {
            ::chmod(mChemin.constData(), 0755);
            return;
        }
        const int fd = ::open(mChemin.constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::ioctl(fd, FS_IOC_SETFLAGS, &mAttributs);
            ::close(fd);
        }
    }
    bool Ferme() const { return mFerme; }

private:
    QByteArray mChemin;
    int mAttributs = 0;
    bool mFerme = false;
};

QByteArray LireOctets(const QString &chemin)
{
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
    return f.readAll();
}

// Loads the bytes as quillmare.ini, saves them back, and answers what was written.
QByteArray Reecrire(const TestSupport::DossierTemporaire &dossier, const QByteArray &octets)
{
    IniFile ini(dossier.Ecrire(u"quillmare.ini"_s, octets));
    ini.Enregistrer();
    return LireOctets(ini.Fichier());
}

} // namespace

TEST(IniFile, EmptyPathIsRefused)
{
    try {
        IniFile ini {QString()};
        FAIL() << "pas d'erreur";
    } catch (const ErreurObjetNul &e) {
        EXPECT_EQ(e.Message(), u"IniFile : le fichier de configuration ne peut pas être Nil."_s);
    }
}

TEST(IniFile, MissingFileAnswersDefaultsAndIsCreatedBySave)
{
    TestSupport::DossierTemporaire dossier;
    IniFile ini(dossier.Fichier(u"quillmare.ini"_s));
    EXPECT_FALSE(ini.Existe());
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"DONNEES"_s, u"défaut"_s), u"défaut"_s);
    ini.Enregistrer();
    EXPECT_TRUE(ini.Existe());
    EXPECT_EQ(LireOctets(ini.Fichier()), QByteArray());
}

TEST(IniFile, EmptyAndBomOnlyFilesGiveEmptyConfiguration)
{
    for (const QByteArray &octets : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        TestSupport::DossierTemporaire dossier;
        IniFile ini(dossier.Ecrire(u"quillmare.ini"_s, octets));
        EXPECT_EQ(ini.Lire(QString(), QString(), u"d"_s), u"d"_s);
        ini.Enregistrer();
        EXPECT_EQ(LireOctets(ini.Fichier()), QByteArray());
    }
}

TEST(IniFile, DecodesBomUtf8AndWindows1252)
{
    struct Cas
    {
        const char *nom;
        QByteArray octets;
        QString valeur;
    };
    const Cas cas[] = {
        {"marque UTF-8", "\xEF\xBB\xBF[S]\r\nK=\xC3\xA9t\xC3\xA9\r\n", u"été"_s},
        {"UTF-8 sans marque", "[S]\nK=\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n", u"été €"_s},
        {"octet E9 seul", "[S]\nK=caf\xE9 \x80\n", u"café €"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TestSupport::DossierTemporaire dossier;
        IniFile ini(dossier.Ecrire(u"quillmare.ini"_s, c.octets));
        EXPECT_EQ(ini.Lire(u"S"_s, u"K"_s), c.valeur);
        ini.Enregistrer();
        EXPECT_EQ(LireOctets(ini.Fichier()), "[S]\r\nK=" + c.valeur.toUtf8() + "\r\n");
    }
}

TEST(IniFile, ReadsTheLineFormatAndRewritesItNormalised)
{
    // CR, LF and CR LF line ends mixed; comments; notes after values; blanks around names; a repeated section
    // and key in other letter cases; ignored lines.
    const QByteArray source = "cle libre = avant\r"
                              "  ; commentaire\n"
                              "#commentaire\r\n"
                              "[ Chemins ]\r"
                              "DONNEES = /srv/données ; note\n"
                              "  Autre = a = b \r\n"
                              "Cite=\"entre guillemets\"\n"
                              "Note=v ; remarque\n"
                              "ligne sans egal\n"
                              "= sans cle\n"
                              "[MISEAJOUR] ; note\n"
                              "Apres=reste dans Chemins\n"
                              "[MiseAJour]\n"
                              "VersionEcartee=2.1.0.0\n"
                              "[vide]\n"
                              "[CHEMINS]\n"
                              "donnees=/srv/nouveau\n"
                              "Nouvelle=x\n";
    TestSupport::DossierTemporaire dossier;
    IniFile ini(dossier.Ecrire(u"quillmare.ini"_s, source));

    EXPECT_EQ(ini.Lire(u"chemins"_s, u" Donnees "_s), u"/srv/nouveau"_s);
    EXPECT_EQ(ini.Lire(QString(), u"CLE LIBRE"_s), u"avant"_s);
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"autre"_s), u"a = b"_s);
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"cite"_s), u"\"entre guillemets\""_s);
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"apres"_s), u"reste dans Chemins"_s);
    EXPECT_EQ(ini.Lire(u"  miseajour "_s, u"VERSIONECARTEE"_s), u"2.1.0.0"_s);
    EXPECT_EQ(ini.Lire(u"MISEAJOUR"_s, u"Apres"_s, u"absent"_s), u"absent"_s);

    ini.Enregistrer();
    EXPECT_EQ(LireOctets(ini.Fichier()),
        QByteArray("cle libre=avant\r\n"
                   "\r\n"
                   "[Chemins]\r\n"
                   "DONNEES=/srv/nouveau\r\n"
                   "Autre=a = b\r\n"
                   "Cite=\"entre guillemets\"\r\n"
                   "Note=v ; remarque\r\n"
                   "Apres=reste dans Chemins\r\n"
                   "Nouvelle=x\r\n"
                   "\r\n"
                   "[MiseAJour]\r\n"
                   "VersionEcartee=2.1.0.0\r\n"
                   "\r\n"
                   "[vide]\r\n"));
}

TEST(IniFile, KeysBeforeAnyHeaderComeFirstWithoutHeader)
{
    TestSupport::DossierTemporaire dossier;
    // An unnamed section opened further down ("[]") is written at the top, where a later read gives its keys
    // back to it rather than to the section above.
    EXPECT_EQ(Reecrire(dossier, "[A]\nx=1\n[]\ny=2\n"), QByteArray("y=2\r\n\r\n[A]\r\nx=1\r\n"));
    IniFile relu(dossier.Fichier(u"quillmare.ini"_s));
    EXPECT_EQ(relu.Lire(QString(), u"y"_s), u"2"_s);
    EXPECT_EQ(relu.Lire(u"A"_s, u"y"_s, u"-"_s), u"-"_s);
}

TEST(IniFile, WritesKeepFirstNamesAndPlaces)
{
    TestSupport::DossierTemporaire dossier;
    IniFile ini(dossier.Ecrire(u"quillmare.ini"_s, "[CHEMINS]\r\nDONNEES=/a\r\nAUTRE=\r\n"));
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"AUTRE"_s, u"défaut"_s), u"défaut"_s);
    ini.Ecrire(u"chemins"_s, u"donnees"_s, u"/b"_s);
    ini.Ecrire(u"chemins"_s, u"Vide"_s, QString());
    ini.Ecrire(u"chemins"_s, u"Blancs"_s, u"  "_s);
    ini.Ecrire(u"MISEAJOUR"_s, u"VersionEcartee"_s, u" 2.0.1.0 "_s);
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"Blancs"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(ini.Lire(u"MISEAJOUR"_s, u"VersionEcartee"_s), u" 2.0.1.0 "_s);
    ini.Enregistrer();
    EXPECT_EQ(LireOctets(ini.Fichier()),
        QByteArray("[CHEMINS]\r\n"
                   "DONNEES=/b\r\n"
                   "AUTRE=\r\n"
                   "Vide=\r\n"
                   "Blancs=  \r\n"
                   "\r\n"
                   "[MISEAJOUR]\r\n"
                   "VersionEcartee= 2.0.1.0 \r\n"));
}

TEST(IniFile, ChargerDiscardsUnsavedChanges)
{
    TestSupport::DossierTemporaire dossier;
    IniFile ini(dossier.Ecrire(u"quillmare.ini"_s, "[S]\nK=disque\n"));
    ini.Ecrire(u"S"_s, u"K"_s, u"mémoire"_s);
    EXPECT_EQ(ini.Lire(u"S"_s, u"K"_s), u"mémoire"_s);
    ini.Charger();
    EXPECT_EQ(ini.Lire(u"S"_s, u"K"_s), u"disque"_s);
}

TEST(IniFile, ValueWithLineBreakIsRefused)
{
    TestSupport::DossierTemporaire dossier;
    IniFile ini(dossier.Ecrire(u"quillmare.ini"_s, "[CHEMINS]\r\nDONNEES=/a\r\n"));
    for (const QString &valeur : {u"/b\n[AUTRE]"_s, u"/b\rX=1"_s, u"/b\r\n"_s}) {
        EXPECT_THROW(ini.Ecrire(u"CHEMINS"_s, u"DONNEES"_s, valeur), ErreurEntreeSortie);
        EXPECT_THROW(ini.Ecrire(u"CHEMINS"_s, u"Nouvelle"_s, valeur), ErreurEntreeSortie);
    }
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"DONNEES"_s), u"/a"_s);
    ini.Enregistrer();
    EXPECT_EQ(LireOctets(ini.Fichier()), QByteArray("[CHEMINS]\r\nDONNEES=/a\r\n"));
}

TEST(IniFile, FailedLoadKeepsDefaultsAndNeverOverwritesTheFile)
{
    TestSupport::DossierTemporaire dossier;
    // A folder in place of the file cannot be read, whoever runs the test.
    const QString chemin = dossier.Fichier(u"quillmare.ini"_s);
    ASSERT_TRUE(QDir().mkdir(chemin));
    IniFile ini(chemin);
    EXPECT_TRUE(ini.Existe());
    EXPECT_THROW(ini.Charger(), ErreurEntreeSortie);
    // Marked loaded: no second attempt, defaults answered.
    EXPECT_EQ(ini.Lire(u"CHEMINS"_s, u"DONNEES"_s, u"d"_s), u"d"_s);
    ini.Ecrire(u"CHEMINS"_s, u"DONNEES"_s, u"/x"_s);

    // Even once the obstacle is gone, the save that would replace the unread content is refused...
    ASSERT_TRUE(QDir().rmdir(chemin));
    try {
        ini.Enregistrer();
        FAIL() << "enregistrement accepté";
    } catch (const ErreurEntreeSortie &e) {
        EXPECT_TRUE(e.Message().contains(u"n'est pas remplacé"_s)) << e.what();
    }
    EXPECT_FALSE(ini.Existe());

    // ...until a new load succeeds.
    ini.Charger();
    ini.Ecrire(u"CHEMINS"_s, u"DONNEES"_s, u"/x"_s);
    ini.Enregistrer();
    EXPECT_EQ(LireOctets(chemin), QByteArray("[CHEMINS]\r\nDONNEES=/x\r\n"));
}

// A name the system cannot look up may hide a configuration: it is a failed read with the system's reason, never
// an absent file that the next save would create over it.
TEST(IniFile, ANameThatCannotBeLookedUpIsAFailedLoad)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Fichier(u"quillmare.ini"_s);
    ASSERT_EQ(::symlink("quillmare.ini", QFile::encodeName(chemin).constData()), 0);
    IniFile ini(chemin);
    try {
        ini.Charger();
        FAIL() << "chargé comme un fichier absent";
    } catch (const ErreurEntreeSortie &e) {
        EXPECT_EQ(e.Message(), QString::fromStdString(std::generic_category().message(ELOOP)));
    }
    ini.Ecrire(u"CHEMINS"_s, u"DONNEES"_s, u"/x"_s);
    EXPECT_THROW(ini.Enregistrer(), ErreurEntreeSortie);
    EXPECT_TRUE(QFileInfo(chemin).isSymLink());
}

TEST(IniFile, ImplicitLoadFailureReachesTheCaller)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Fichier(u"quillmare.ini"_s);
    ASSERT_TRUE(QDir().mkdir(chemin));
    IniFile ini(chemin);
    EXPECT_THROW(ini.Lire(u"S"_s, u"K"_s), ErreurEntreeSortie);
    EXPECT_EQ(ini.Lire(u"S"_s, u"K"_s, u"d"_s), u"d"_s);
}

TEST(IniFile, FailedSaveLeavesTheOldFileAndTheMemory)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"quillmare.ini"_s, "[S]\r\nK=1\r\n");
    IniFile ini(chemin);
    ini.Ecrire(u"S"_s, u"K"_s, u"2"_s);
    // The file's place taken by a non-empty folder: it can be neither replaced nor written.
    ASSERT_TRUE(QFile::remove(chemin));
    ASSERT_TRUE(QDir().mkpath(chemin + u"/occupe"_s));
    EXPECT_THROW(ini.Enregistrer(), ErreurEntreeSortie);
    EXPECT_EQ(ini.Lire(u"S"_s, u"K"_s), u"2"_s);
    EXPECT_TRUE(QDir(chemin).exists(u"occupe"_s));
}

TEST(IniFile, WriteAccessTest)
{
    TestSupport::DossierTemporaire dossier;

    IniFile absent(dossier.Fichier(u"quillmare.ini"_s));
    EXPECT_TRUE(absent.EstAccessibleEnEcriture());
    EXPECT_FALSE(absent.Existe());
    EXPECT_EQ(QDir(dossier.Chemin()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());

    IniFile present(dossier.Ecrire(u"quillmare.ini"_s, "[S]\r\nK=1\r\n"));
    EXPECT_TRUE(present.EstAccessibleEnEcriture());
    EXPECT_EQ(LireOctets(present.Fichier()), QByteArray("[S]\r\nK=1\r\n"));

    IniFile dossierAbsent(dossier.Fichier(u"manquant/quillmare.ini"_s));
    EXPECT_FALSE(dossierAbsent.EstAccessibleEnEcriture());
    EXPECT_FALSE(QFileInfo::exists(dossier.Fichier(u"manquant"_s)));

    // A folder of that name cannot be opened for appending.
    const QString occupe = dossier.Fichier(u"occupe.ini"_s);
    ASSERT_TRUE(QDir().mkdir(occupe));
    EXPECT_FALSE(IniFile(occupe).EstAccessibleEnEcriture());
}

// A folder that refuses the temporary file is a failed save with the system's reason, never a write in place:
// the previous file stays whole and the configuration in memory is kept.
TEST(IniFile, DossierRefusantLeFichierTemporaire)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"quillmare.ini"_s, "[S]\r\nK=1\r\n");
    IniFile ini(chemin);
    ini.Ecrire(u"S"_s, u"K"_s, u"2"_s);
    {
        DossierFerme ferme(dossier.Chemin());
        if (!ferme.Ferme())
            GTEST_SKIP() << "le dossier ne peut pas être fermé ici";
        // The file itself could be written, but not saved: the access test says so beforehand.
        EXPECT_FALSE(ini.EstAccessibleEnEcriture());
        try {
            ini.Enregistrer();
            ADD_FAILURE() << "enregistrement accepté";
        } catch (const ErreurEntreeSortie &e) {
            const int attendu = geteuid() == 0 ? EPERM : EACCES;
            EXPECT_EQ(e.Message(),
                u"Écriture du fichier de configuration impossible : "_s
                    + QString::fromStdString(std::generic_category().message(attendu)));
        }
    }
    EXPECT_EQ(LireOctets(chemin), QByteArray("[S]\r\nK=1\r\n"));
    EXPECT_EQ(QDir(dossier.Chemin()).entryList(QDir::Files | QDir::Hidden), QStringList {u"quillmare.ini"_s});
    EXPECT_EQ(ini.Lire(u"S"_s, u"K"_s), u"2"_s);
}

// A disk that fills up during the save (a file-size limit stands for it): the system's reason, the old file whole.
TEST(IniFile, DisquePleinDonneLaRaisonDuSysteme)
{
    TestSupport::DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"quillmare.ini"_s, "[S]\r\nK=1\r\n");
    IniFile ini(chemin);
    ini.Ecrire(u"S"_s, u"K"_s, QString(4000, u'v'));
    QString message;
    {
        TestSupport::LimiteTailleFichier limite(1024);
        ASSERT_TRUE(limite.Active());
        try {
            ini.Enregistrer();
        } catch (const ErreurEntreeSortie &e) {
            message = e.Message();
        }
    }
    EXPECT_EQ(message,
        u"Écriture du fichier de configuration impossible : "_s
            + QString::fromStdString(std::generic_category().message(EFBIG)));
    EXPECT_EQ(LireOctets(chemin), QByteArray("[S]\r\nK=1\r\n"));
}

// The folder a database move leaves is the one noted for the next start to clean, whatever the file named before:
// a folder saved earlier in the same session, or none on a first start.
TEST(IniFile, TheFolderLeftByAMoveIsNotedRatherThanTheOneNamedBefore)
{
    struct Cas
    {
        QString Avant;
        QString Quitte;
        QString Note;
    };
    const QList<Cas> cas {
        {u"/donnees/E"_s, QString(), u"/donnees/E"_s},
        {u"/donnees/F"_s, u"/donnees/E"_s, u"/donnees/E"_s},
        {QString(), u"/donnees/E"_s, u"/donnees/E"_s},
        {QString(), QString(), QString()},
        {u"/donnees/G"_s, QString(), QString()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Avant.toStdString() + " / " + c.Quitte.toStdString());
        TestSupport::DossierTemporaire dossier;
        IniFile ini(dossier.Fichier(u"quillmare.ini"_s));
        if (!c.Avant.isEmpty())
            ini.Ecrire(ConfigurationDonnees::Section(), ConfigurationDonnees::CleDonnees(), c.Avant);
        ConfigurationDonnees::NommerDonnees(ini, u"/donnees/G"_s, false, c.Quitte);
        IniFile relu(ini.Fichier());
        EXPECT_EQ(ConfigurationDonnees::Donnees(relu), u"/donnees/G"_s);
        EXPECT_EQ(ConfigurationDonnees::DonneesPrecedentes(relu), c.Note);
    }
}
