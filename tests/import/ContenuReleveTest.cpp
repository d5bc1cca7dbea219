#include "import/ContenuReleve.h"

#include "import/FormatReleve.h"
#include "records/Erreurs.h"
#include "support/DossierTemporaire.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::Literals::StringLiterals;
using TestSupport::DossierTemporaire;

namespace {

// The lines as the readers saw them before: the whole file decoded, its line ends made CR LF, then split.
QStringList LignesDuTexteEntier(const QByteArray &octets)
{
    DossierTemporaire dossier;
    return FormatReleve::DecouperLignes(FormatReleve::LireFichierTexte(dossier.Ecrire(u"f"_s, octets)));
}

// The lines as the readers walk them now, read in blocks of the given size.
QStringList LignesParcourues(const QByteArray &octets, qsizetype tailleBloc = ContenuReleve::kTailleBloc)
{
    DossierTemporaire dossier;
    const ContenuReleve contenu = ContenuReleve::Lire(dossier.Ecrire(u"f"_s, octets), tailleBloc);
    ContenuReleve::Lignes lignes(contenu);
    QStringList resultat;
    QStringView ligne;
    while (lignes.Suivante(ligne)) {
        resultat.append(ligne.toString());
        EXPECT_EQ(lignes.Numero(), resultat.size());
    }
    EXPECT_FALSE(lignes.Suivante(ligne));
    return resultat;
}

} // namespace

TEST(ContenuReleve, SameLinesAsTheWholeDecodedText)
{
    const QByteArray marque = "\xEF\xBB\xBF";
    const QByteArray cas[] = {
        "",
        "a",
        "a\r\n",
        "a\rb\nc\r\n",
        "\r\r\n\n\r",
        "\n\n\nx",
        "sans fin de ligne",
        // UTF-8, with a character outside the basic plane.
        "caf\xC3\xA9\n\xC3\xBC\r\n\xF0\x90\x90\x80\r",
        // Windows-1252.
        "caf\xE9\r\n\x80\x9C\n\xA0\xFF",
        // A byte-order mark alone, then before UTF-8; two bytes of a mark are not a mark.
        marque,
        marque + "ent\xC3\xAAte\nligne",
        "\xEF\xBB",
        // A second mark at the start, one at a line start, and marks inside UTF-8 that has no first one.
        marque + marque + "a\n" + marque + "b",
        "x" + marque + "\n" + marque + "y",
        // Marked UTF-8 that is not valid, decoded whole.
        marque + "a\xE2\x82\n\xC3\r\n\xFF\x62",
    };
    // Blocks of one to a few bytes cut every line end, byte-order mark and UTF-8 sequence somewhere.
    for (const QByteArray &octets : cas) {
        const QStringList attendu = LignesDuTexteEntier(octets);
        for (const qsizetype bloc : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(4096),
                 ContenuReleve::kTailleBloc})
            EXPECT_EQ(LignesParcourues(octets, bloc), attendu)
                << octets.toHex().toStdString() << " @" << bloc;
    }

    // Random mixtures of line ends, ASCII, UTF-8 sequences (whole or cut), marks and stray bytes.
    const QByteArray morceaux[] = {"\r", "\n", "\r\n", "ab", " ", "\xC3\xA9", "\xE2\x82\xAC",
        "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\xC3", "\x80", "\xE9", "\xFF", QByteArray("\0", 1), "<STMTTRN>"};
    std::mt19937 alea(36);
    for (int essai = 0; essai < 400; ++essai) {
        QByteArray octets;
        const unsigned n = alea() % 40;
        for (unsigned i = 0; i < n; ++i) {
            // Mostly valid pieces, so that all three decodings are met.
            const unsigned k = alea() % (essai % 3 == 0 ? std::size(morceaux) : 9);
            octets += morceaux[k];
        }
        if (essai % 5 == 0)
            octets.prepend("\xEF\xBB\xBF");
        const qsizetype bloc = 1 + qsizetype(alea() % 9);
        EXPECT_EQ(LignesParcourues(octets, bloc), LignesDuTexteEntier(octets))
            << octets.toHex().toStdString() << " @" << bloc;
    }
}

TEST(ContenuReleve, LongRunsOfEveryLineEnd)
{
    // Thousands of lines of each kind of line end, alone and mixed, in bytes and in a marked file that is not
    // valid UTF-8 (decoded whole), read with blocks of 1 to 4,096 bytes: the same lines as the whole file.
    std::mt19937 alea(43);
    const QByteArray fins[] = {"\n", "\r\n", "\r"};
    for (int sorte = 0; sorte < 4; ++sorte) {
        QByteArray octets;
        for (int i = 0; i < 3000; ++i) {
            octets += QByteArray("D15/01/2024 caf\xC3\xA9").left(qsizetype(alea() % 17));
            octets += fins[sorte < 3 ? sorte : alea() % 3];
        }
        const QByteArray marque = "\xEF\xBB\xBF";
        for (const QByteArray &variante : {octets, QByteArray(marque + octets + "\xFF")}) {
            const QStringList attendu = LignesDuTexteEntier(variante);
            ASSERT_GT(attendu.size(), 2000);
            for (const qsizetype bloc : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(64),
                     qsizetype(1000), qsizetype(4096), 1 + qsizetype(alea() % 4096)})
                EXPECT_EQ(LignesParcourues(variante, bloc), attendu) << sorte << " @" << bloc;
        }
    }
}

TEST(ContenuReleve, SmallFileReadWithoutABlockSizedBuffer)
{
    DossierTemporaire dossier;
    const QByteArray petit = "!Type:Bank\r\nD15/01/2024\r\nT-45,20\r\nPCB CARREFOUR\r\n^\r\n";
    const ContenuReleve contenu = ContenuReleve::Lire(dossier.Ecrire(u"petit.qif"_s, petit));
    // The file and one byte, which lets the first reading take the whole file and the next see its end.
    EXPECT_EQ(contenu.TailleTampon(), petit.size() + 1);
    ContenuReleve::Lignes lignes(contenu);
    QStringView ligne;
    while (lignes.Suivante(ligne))
        EXPECT_EQ(lignes.TailleTampon(), petit.size() + 1);

    // A larger file gets one block, reused from block to block; only a line longer than a block makes the walk's
    // buffer grow.
    const QByteArray grand = QByteArray(10000, 'x') + "\n" + QByteArray(100, 'y');
    const ContenuReleve contenuGrand = ContenuReleve::Lire(dossier.Ecrire(u"grand.qif"_s, grand), 4096);
    EXPECT_EQ(contenuGrand.TailleTampon(), 4096);
    ContenuReleve::Lignes lignesGrand(contenuGrand);
    ASSERT_TRUE(lignesGrand.Suivante(ligne));
    EXPECT_EQ(ligne.size(), 10000);
    EXPECT_EQ(lignesGrand.TailleTampon(), 16384);
}

TEST(ContenuReleve, ReadingErrors)
{
    DossierTemporaire dossier;
    EXPECT_EQ(ContenuReleve::Lire(dossier.Ecrire(u"r.qif"_s, "!Type:Bank\n^\nD1\n^\r\n^")).Taille(), 20);

    // The same errors as reading the whole text.
    const auto messageDe = [](const QString &fichier) {
        try {
            ContenuReleve::Lire(fichier);
        } catch (const ErreurEntreeSortie &e) {
            return e.Message();
        }
        return u"pas d'erreur"_s;
    };
    EXPECT_EQ(messageDe(QString()), u"Fichier introuvable."_s);
    EXPECT_EQ(messageDe(dossier.Fichier(u"absent"_s)), u"Fichier introuvable."_s);
    EXPECT_NE(messageDe(dossier.Chemin()), u"pas d'erreur"_s);

    // A file gone after the first pass fails the walk with the same error.
    const QString disparu = dossier.Ecrire(u"d.qif"_s, "!Type:Bank\n");
    const ContenuReleve contenu = ContenuReleve::Lire(disparu);
    ASSERT_TRUE(QFile::remove(disparu));
    ContenuReleve::Lignes lignes(contenu);
    QStringView ligne;
    EXPECT_THROW(lignes.Suivante(ligne), ErreurEntreeSortie);
}

// Lines longer than a block, walked in pieces cut before a "<": the pieces of each line make the line, each
// after the first starts with "<" and carries the line's number, and the buffer stays one block. A long line
// without "<" after its start is given whole; a marked file that is not UTF-8 (held whole) is never cut.
TEST(ContenuReleve, LongLinesCutBeforeATag)
{
    std::mt19937 alea(7);
    QByteArray octets;
    for (int ligne = 0; ligne < 40; ++ligne) {
        const int nbBalises = int(alea() % 60);
        for (int i = 0; i < nbBalises; ++i)
            octets += "<NAME>" + QByteArray(int(alea() % 12), char('A' + alea() % 26)) + "\xC3\xA9";
        octets += alea() % 3 == 0 ? "\r\n" : alea() % 2 == 0 ? "\n" : "\r";
    }
    octets += QByteArray(100, 'z') + "\n<" + QByteArray(100, 'w');
    DossierTemporaire dossier;
    for (const QByteArray &fichier : {octets, QByteArray("\xEF\xBB\xBF\xFF" + octets)}) {
        const QStringList attendues = LignesDuTexteEntier(fichier);
        const ContenuReleve contenu = ContenuReleve::Lire(dossier.Ecrire(u"f.ofx"_s, fichier), 32);
        ContenuReleve::Lignes lignes(contenu, true);
        QStringList lues;
        QStringView piece;
        bool suite = false;
        int nbCoupees = 0;
        while (lignes.Suivante(piece)) {
            if (suite) {
                EXPECT_TRUE(piece.startsWith(u'<'));
                lues.last() += piece;
            } else {
                lues.append(piece.toString());
            }
            EXPECT_EQ(lignes.Numero(), lues.size());
            suite = lignes.Coupee();
            nbCoupees += suite ? 1 : 0;
        }
        EXPECT_FALSE(suite);
        EXPECT_EQ(lues, attendues);
        if (fichier == octets) {
            EXPECT_GT(nbCoupees, 20);
            // Grown only for the last line, 101 bytes without a "<" after its start.
            EXPECT_EQ(lignes.TailleTampon(), 128);
        } else {
            EXPECT_EQ(nbCoupees, 0);
        }
    }
}
