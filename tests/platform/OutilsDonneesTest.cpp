/*
 * Tests the data-folder helpers of OutilsDonnees: a write probe that must answer for folders and
 * files and leave its witness file behind in no case, the sorting of disk-full errno values, the
 * turning of system reasons into sentences, and the comparison, cleaning and one-line display of
 * paths.
 */
#include "platform/OutilsDonnees.h"

#include "support/DossierTemporaire.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <system_error>

using namespace Qt::Literals::StringLiterals;

TEST(OutilsDonnees, WriteProbeAnswersAndLeavesNothing)
{
    const TestSupport::DossierTemporaire dossier;
    const QString fichier = dossier.Ecrire(u"fichier.txt"_s, "x");
    const struct
    {
        const char *Nom;
        QString Chemin;
        bool ExigerDossier;
        bool Attendu;
        // Expected errno reported by the probe; 0 where the case expects none.
        int Erreur;
    } cas[] = {
        {"writable folder", dossier.Chemin(), true, true, 0},
        {"empty path", QString(), false, false, 0},
        {"missing folder", dossier.Fichier(u"absent"_s), false, false, 0},
        {"file where a folder is required", fichier, true, false, 0},
        // Not asked to be a folder, the file is probed and the system's refusal is kept.
        {"file probed as a folder", fichier, false, false, ENOTDIR},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        // Starts at -1 so that an expected 0 proves the probe wrote the value rather than left it
        // untouched.
        int erreur = -1;
        EXPECT_EQ(OutilsDonnees::AccessibleEnEcriture(c.Chemin, c.ExigerDossier, &erreur), c.Attendu);
        EXPECT_EQ(erreur, c.Erreur);
    }
    // After all five probes the witness file named by NomTemoin must be gone, and the folder must
    // hold only the file made at the start.
    EXPECT_FALSE(QFile::exists(dossier.Fichier(OutilsDonnees::NomTemoin())));
    EXPECT_EQ(QDir(dossier.Chemin()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList {u"fichier.txt"_s});
}

TEST(OutilsDonnees, SystemReasonsAndSentences)
{
    // ENOSPC and EDQUOT (quota exceeded) both count as full; a permission error or 0 does not.
    EXPECT_TRUE(OutilsDonnees::EstPlein(ENOSPC));
    EXPECT_TRUE(OutilsDonnees::EstPlein(EDQUOT));
    EXPECT_FALSE(OutilsDonnees::EstPlein(EACCES));
    EXPECT_FALSE(OutilsDonnees::EstPlein(0));
    EXPECT_EQ(OutilsDonnees::MessageSysteme(ENOSPC),
        QString::fromStdString(std::generic_category().message(ENOSPC)));

    // EnPhrase only capitalises the first character, so text starting with spaces comes back
    // unchanged; PhraseComplete also trims and adds a final period unless the text already ends
    // with one or with a question mark.
    const struct
    {
        QString Raison;
        QString EnPhrase;
        QString Complete;
    } cas[] = {
        {QString(), QString(), QString()},
        {u"no space left on device"_s, u"No space left on device"_s, u"No space left on device."_s},
        {u"élément absent."_s, u"Élément absent."_s, u"Élément absent."_s},
        {u"vraiment ?"_s, u"Vraiment ?"_s, u"Vraiment ?"_s},
        {u"  accès refusé  "_s, u"  accès refusé  "_s, u"Accès refusé."_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Raison.toStdString());
        EXPECT_EQ(OutilsDonnees::EnPhrase(c.Raison), c.EnPhrase);
        EXPECT_EQ(OutilsDonnees::PhraseComplete(c.Raison), c.Complete);
    }
}

TEST(OutilsDonnees, PathsComparedCleanedAndQuotedOnOneLine)
{
    // Trailing slashes and dot segments do not make paths differ, letter case does, and two empty
    // paths count as the same.
    const struct
    {
        QString A;
        QString B;
        bool Meme;
    } cas[] = {
        {u"/srv/donnees"_s, u"/srv/donnees/"_s, true},
        {u"/srv/./autre/../donnees"_s, u"/srv/donnees"_s, true},
        {u"/srv/Donnees"_s, u"/srv/donnees"_s, false},
        {QString(), QString(), true},
        {QString(), u"/srv"_s, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(QString(c.A + u" | "_s + c.B).toStdString());
        EXPECT_EQ(OutilsDonnees::MemeChemin(c.A, c.B), c.Meme);
    }
    // The double slash collapses, b/.. cancels out and the trailing slash goes: /srv//a/b/../c/
    // becomes /srv/a/c.
    EXPECT_EQ(OutilsDonnees::CheminNettoye(u"/srv//a/b/../c/"_s), u"/srv/a/c"_s);
    EXPECT_TRUE(OutilsDonnees::CheminNettoye(QString()).isEmpty());

    // A line separator or a direction override in a folder name must not break or reorder the message.
    const QString affiche = OutilsDonnees::CheminAffiche(u"/srv/a\u2028b/\u202Eexe.txt"_s);
    EXPECT_FALSE(affiche.contains(QChar(0x2028)));
    EXPECT_FALSE(affiche.contains(QChar(0x202E)));
    EXPECT_TRUE(affiche.startsWith(u"/srv/a"_s));
}
