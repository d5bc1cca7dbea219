#include "storage/DossierDonnees.h"

#include "platform/OutilsDonnees.h"
#include "support/DossierTemporaire.h"

#include <QDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(DossierDonnees, HoldsTheDatabaseByItsEntryName)
{
    const TestSupport::DossierTemporaire sans;
    const TestSupport::DossierTemporaire avecFichier;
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
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        EXPECT_EQ(!DossierDonnees::RaisonCheminRefuse(c.Chemin).isEmpty(), c.Refuse);
    }
}

TEST(DossierDonnees, FullFolderEndsWithTheSystemsReason)
{
    const QString texte = DossierDonnees::TextePlein(ENOSPC);
    EXPECT_TRUE(texte.startsWith(u"Ce répertoire est plein : la base ne peut pas y être placée. "_s));
    EXPECT_TRUE(texte.endsWith(OutilsDonnees::PhraseComplete(OutilsDonnees::MessageSysteme(ENOSPC))));
}
