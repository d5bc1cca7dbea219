/*
 * Tests DossierDonnees, the helpers for the folder that holds the data file. They check whether a
 * folder already holds the database entry, which paths are refused for the configuration file, and
 * how the full-folder message is built. They also check folder creation, which either succeeds or
 * removes what it made. Expected system texts come from OutilsDonnees, so the checks follow the
 * platform's wording rather than fixed strings.
 */
#include "storage/DossierDonnees.h"

#include "platform/OutilsDonnees.h"
#include "support/DossierTemporaire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(DossierDonnees, HoldsTheDatabaseByItsEntryName)
{
    const TestSupport::DossierTemporaire sans;
    const TestSupport::DossierTemporaire avecFichier;
    // ContientBase looks only at the entry name: an empty file and even a folder called
    // quillmare.sqlite both count, while a longer name does not.
    avecFichier.Ecrire(u"quillmare.sqlite"_s, "");
    const TestSupport::DossierTemporaire avecDossier;
    ASSERT_TRUE(QDir(avecDossier.Chemin()).mkdir(u"quillmare.sqlite"_s));
    const TestSupport::DossierTemporaire autreNom;
    autreNom.Ecrire(u"quillmare.sqlite.deplacee"_s, "{}");

    EXPECT_FALSE(DossierDonnees::ContientBase(QString()));
    EXPECT_FALSE(DossierDonnees::ContientBase(sans.Chemin()));
    EXPECT_FALSE(DossierDonnees::ContientBase(sans.Fichier(u"absent"_s)));
    EXPECT_TRUE(DossierDonnees::ContientBase(avecFichier.Chemin()));
    EXPECT_TRUE(DossierDonnees::ContientBase(avecDossier.Chemin()));
    EXPECT_FALSE(DossierDonnees::ContientBase(autreNom.Chemin()));
}

TEST(DossierDonnees, PathsRefusedForTheConfigurationFile)
{
    const struct
    {
        QString Chemin;
        bool Refuse;
    } cas[] = {
        {u"/srv/données partagées"_s, false},
        {u"/srv/a\tb"_s, true},
        {u"/srv/a\nb"_s, true},
        {u" /srv/a"_s, true},
        {u"/srv/a "_s, true},
        {QString(), false},
    };
    // Tabs, newlines and leading or trailing spaces are refused, while accents and inner spaces
    // pass; an empty path is not refused by this check.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        EXPECT_EQ(!DossierDonnees::RaisonCheminRefuse(c.Chemin).isEmpty(), c.Refuse);
    }
}

TEST(DossierDonnees, FullFolderEndsWithTheSystemsReason)
{
    const QString texte = DossierDonnees::TextePlein(ENOSPC);
    EXPECT_TRUE(texte.startsWith(u"Ce répertoire est plein : la base ne peut pas y être placée. "_s));
    // The text must end with the system's message for ENOSPC, made into a full sentence by
    // PhraseComplete.
    EXPECT_TRUE(texte.endsWith(OutilsDonnees::PhraseComplete(OutilsDonnees::MessageSysteme(ENOSPC))));
}

// A folder made with its parents; when one of them cannot be made, those made meanwhile go again and the reason is
// the system's.
TEST(DossierDonnees, CreatesTheFolderOrLeavesNothing)
{
    const TestSupport::DossierTemporaire racine;
    QString raison;
    EXPECT_TRUE(DossierDonnees::CreerDossier(racine.Fichier(u"a/b/c"_s), raison));
    EXPECT_TRUE(QFileInfo(racine.Fichier(u"a/b/c"_s)).isDir());
    EXPECT_TRUE(raison.isEmpty());
    // Creating a folder that already exists succeeds again.
    EXPECT_TRUE(DossierDonnees::CreerDossier(racine.Fichier(u"a/b/c"_s), raison));

    const struct
    {
        QString Chemin;
        int Erreur;
    } cas[] = {
        // A file in the way.
        {racine.Fichier(u"fichier/dessous"_s), ENOTDIR},
        {racine.Fichier(u"fichier"_s), ENOTDIR},
        // Two folders made, then a name too long for the system.
        {racine.Fichier(u"neuf/plus/"_s + QString(300, u'n')), ENAMETOOLONG},
    };
    // The file is written before the loop, so the first two cases meet a regular file where a
    // folder is needed.
    racine.Ecrire(u"fichier"_s, "");
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        EXPECT_FALSE(DossierDonnees::CreerDossier(c.Chemin, raison));
        EXPECT_EQ(raison, OutilsDonnees::MessageSysteme(c.Erreur));
    }
    // No trace of neuf remains, so the folders created before the failure were removed.
    EXPECT_FALSE(QFileInfo::exists(racine.Fichier(u"neuf"_s)));
}
