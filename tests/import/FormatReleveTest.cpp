/*
 * Tests the statement-format helpers on small files written to a temporary folder. DetecterFormat
 * looks for markers in the file's first 512 bytes, then falls back on the extension, and yields
 * Inconnu for an empty path, a missing file or a folder. LireFichierTexte decodes a whole file and
 * makes every line end CR LF, throwing ErreurEntreeSortie on failure, while LireDebutFichier
 * returns the head unchanged. The remaining tests cover format names and codes, extensions, line
 * splitting, space collapsing and the last-occurrence search.
 */
#include "import/FormatReleve.h"

#include "records/Erreurs.h"
#include "support/DossierTemporaire.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace FormatReleve;
using TestSupport::DossierTemporaire;

// Content decides first, case-insensitively: "!TYPE:" gives Qif, "<?xml" gives Ofx2, "OFXHEADER:",
// "DATA:OFXSGML" or "<OFX>" give Ofx. Without a marker the extension decides, also
// case-insensitively: qif, ofc or ofx, ofx2 or xml.
TEST(FormatReleve, DetectionByContentThenExtension)
{
    struct Cas
    {
        const char *nom;
        QByteArray contenu;
        Formats attendu;
    };
    // Holds no marker, so only the extension can choose.
    const QByteArray texteSansMarque = "Relevé du mois\r\n15/01/2024;CB;-45,20\r\n";
    // The marker starts at byte 520, past the 512 bytes examined.
    const QByteArray loin = QByteArray(520, ' ') + "!Type:Bank\r\n";
    // In the cut case 15 header bytes and 496 letters make 511, so the lead byte 0xC3 is the 512th
    // and its continuation byte falls outside the head.
    const Cas cas[] = {
        {"a.txt", "!type:Bank\r\nD15/01/2024\r\n", Formats::Qif},
        {"releve.ofx", "\r\n!Type:Bank\r\n", Formats::Qif},
        // "!TYPE:" wins over every other marker, even one that comes first.
        {"b.ofx", "<OFX>\r\n!Type:Bank\r\n", Formats::Qif},
        {"c.qif", "<?xml version=\"1.0\"?><catalogue/>", Formats::Ofx2},
        {"d.ofx", "<?OFX OFXHEADER=\"200\" VERSION=\"220\"?>\n<OFX>\n", Formats::Ofx2},
        {"e.txt", "OFXHEADER:100\r\nDATA:OFXSGML\r\n", Formats::Ofx},
        {"f.txt", "data:ofxsgml\r\n", Formats::Ofx},
        {"g.qif", "\r\n<ofx>\r\n", Formats::Ofx},
        {"x.qif", texteSansMarque, Formats::Qif},
        {"x.OFC", texteSansMarque, Formats::Ofx},
        {"x.ofx", texteSansMarque, Formats::Ofx},
        {"x.Ofx2", texteSansMarque, Formats::Ofx2},
        {"x.xml", texteSansMarque, Formats::Ofx2},
        {"x.csv", texteSansMarque, Formats::Inconnu},
        {"x", texteSansMarque, Formats::Inconnu},
        {"vide.qif", "", Formats::Qif},
        {"vide", "", Formats::Inconnu},
        // Markers beyond the first 512 bytes are not seen.
        {"loin.txt", loin, Formats::Inconnu},
        // The 512th byte cuts a two-byte character: the head is then decoded as Windows-1252, and the
        // ASCII markers are still found.
        {"coupe.txt", "OFXHEADER:100\r\n" + QByteArray(496, 'a') + "\xC3\xA9", Formats::Ofx},
        {"bom.txt", "\xEF\xBB\xBF<?xml version=\"1.0\"?>", Formats::Ofx2},
    };
    DossierTemporaire dossier;
    for (const Cas &c : cas) {
        // The names are ASCII, so Latin-1 converts them exactly.
        const QString chemin = dossier.Ecrire(QString::fromLatin1(c.nom), c.contenu);
        EXPECT_EQ(DetecterFormat(chemin), c.attendu) << c.nom;
    }
    // Unlike LireFichierTexte and LireDebutFichier, detection reports Inconnu instead of throwing.
    EXPECT_EQ(DetecterFormat(QString()), Formats::Inconnu);
    EXPECT_EQ(DetecterFormat(dossier.Fichier(u"absent.qif"_s)), Formats::Inconnu);
    // A folder named like a statement cannot be read as one.
    EXPECT_EQ(DetecterFormat(dossier.Chemin()), Formats::Inconnu);
}

TEST(FormatReleve, DetectionOfFixtures)
{
    EXPECT_EQ(DetecterFormat(TestSupport::CheminFixture(u"qif_simple.qif"_s)), Formats::Qif);
    EXPECT_EQ(DetecterFormat(TestSupport::CheminFixture(u"qif_windows1252.qif"_s)), Formats::Qif);
    EXPECT_EQ(DetecterFormat(TestSupport::CheminFixture(u"ofx1_simple.ofx"_s)), Formats::Ofx);
    EXPECT_EQ(DetecterFormat(TestSupport::CheminFixture(u"ofx2_simple.ofx"_s)), Formats::Ofx2);
    EXPECT_EQ(DetecterFormat(TestSupport::CheminFixture(u"ofx2_non_ofx.xml"_s)), Formats::Ofx2);
}

// Values outside the enum, 7 and -1, are named and coded as 0 is; OFX and OFX 2 share the code
// OFX.
TEST(FormatReleve, NamesAndCodes)
{
    const struct
    {
        qint64 valeur;
        QString libelle;
        QString code;
    } cas[] = {
        {0, u"inconnu"_s, u"CSV"_s},
        {1, u"QIF"_s, u"QIF"_s},
        {2, u"OFX"_s, u"OFX"_s},
        {3, u"OFX 2"_s, u"OFX"_s},
        {7, u"inconnu"_s, u"CSV"_s},
        {-1, u"inconnu"_s, u"CSV"_s},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(LibelleFormat(static_cast<Formats>(c.valeur)), c.libelle) << c.valeur;
        EXPECT_EQ(CodeFormatSource(static_cast<Formats>(c.valeur)), c.code) << c.valeur;
    }
}

// The suffix after the last dot of the file name, lowercased; empty when the name ends with a dot
// or the only dot is in a folder, and ".ofx" alone still gives "ofx".
TEST(FormatReleve, ExtensionOfName)
{
    EXPECT_EQ(ExtensionFichier(u"/tmp/RELEVE.QIF"_s), u"qif"_s);
    EXPECT_EQ(ExtensionFichier(u"banque.2024.ofx"_s), u"ofx"_s);
    EXPECT_EQ(ExtensionFichier(u"releve."_s), QString());
    EXPECT_EQ(ExtensionFichier(u".ofx"_s), u"ofx"_s);
    EXPECT_EQ(ExtensionFichier(u"/tmp/dossier.v2/releve"_s), QString());
    EXPECT_EQ(ExtensionFichier(QString()), QString());
}

TEST(FormatReleve, ReadingWholeFile)
{
    DossierTemporaire dossier;
    // Byte-order mark dropped, line ends of every kind made CR LF.
    EXPECT_EQ(LireFichierTexte(dossier.Ecrire(u"a.txt"_s,
                  "\xEF\xBB\xBF"
                  "caf\xC3\xA9\rb\nc\r\n")),
        u"café\r\nb\r\nc\r\n"_s);
    // Not UTF-8: Windows-1252.
    EXPECT_EQ(LireFichierTexte(dossier.Ecrire(u"b.txt"_s, "caf\xE9 \x80\n")), u"café €\r\n"_s);
    EXPECT_EQ(LireFichierTexte(dossier.Ecrire(u"c.txt"_s, "")), QString());

    // Returns the error's message, or a sentinel when no error was thrown, so each case is a
    // simple comparison.
    const auto messageDe = [](const QString &chemin) {
        try {
            LireFichierTexte(chemin);
        } catch (const ErreurEntreeSortie &e) {
            return e.Message();
        }
        return u"pas d'erreur"_s;
    };
    EXPECT_EQ(messageDe(QString()), u"Fichier introuvable."_s);
    EXPECT_EQ(messageDe(dossier.Fichier(u"absent.txt"_s)), u"Fichier introuvable."_s);
    // A folder exists but cannot be read: the system's message comes through.
    const QString dossierLu = messageDe(dossier.Chemin());
    EXPECT_NE(dossierLu, u"pas d'erreur"_s);
    EXPECT_NE(dossierLu, u"Fichier introuvable."_s);
}

TEST(FormatReleve, HeadOfFile)
{
    DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"t.txt"_s, "ab\r\ncd\nef");
    // Five characters of ASCII text: a, b, CR, LF, c; CR LF counts as two.
    EXPECT_EQ(LireDebutFichier(chemin, 5), u"ab\r\nc"_s);
    // Shorter file: all of it, line ends untouched.
    EXPECT_EQ(LireDebutFichier(chemin, 512), u"ab\r\ncd\nef"_s);
    EXPECT_THROW(LireDebutFichier(dossier.Fichier(u"absent"_s), 512), ErreurEntreeSortie);
}

TEST(FormatReleve, SplittingLines)
{
    // A trailing CR LF leaves an empty last element, and an empty text gives one empty line.
    EXPECT_EQ(DecouperLignes(u"a\r\nb\r\nc\r\n"_s), (QStringList {u"a"_s, u"b"_s, u"c"_s, QString()}));
    EXPECT_EQ(DecouperLignes(u"a\r\n\r\nb"_s), (QStringList {u"a"_s, QString(), u"b"_s}));
    // A lone CR or LF is not a separator here (LireFichierTexte has already made every line end CR LF).
    EXPECT_EQ(DecouperLignes(u"a\rb\nc\r\r\n"_s), (QStringList {u"a\rb\nc\r"_s, QString()}));
    EXPECT_EQ(DecouperLignes(QString()), QStringList {QString()});
    // The bytes a, CR, b, LF, c, CR, LF once read.
    DossierTemporaire dossier;
    EXPECT_EQ(DecouperLignes(LireFichierTexte(dossier.Ecrire(u"l.txt"_s, "a\rb\nc\r\n"))),
        (QStringList {u"a"_s, u"b"_s, u"c"_s, QString()}));
}

// Runs of spaces and tabs become one space and the ends are trimmed; a no-break space and CR LF
// are kept, and only whitespace gives an empty result.
TEST(FormatReleve, CollapsingSpaces)
{
    const std::pair<QString, QString> cas[] = {
        {u"  Carte \t\t CB  "_s, u"Carte CB"_s},
        {u"\t\tVIR  SEPA\t"_s, u"VIR SEPA"_s},
        {u"a\u00A0 b"_s, u"a\u00A0 b"_s},
        {u"a\r\n  b"_s, u"a\r\n b"_s},
        {u" \t "_s, QString()},
        {QString(), QString()},
    };
    for (const auto &[texte, attendu] : cas)
        EXPECT_EQ(NormaliserEspaces(texte), attendu) << texte.toStdString();
}

TEST(FormatReleve, LastPosition)
{
    // Index of the last occurrence, compared without regard to case ("bc" is found at 4 in
    // "abcABC"); -1 for an empty or longer needle or no match.
    EXPECT_EQ(DernierePosition(u"1.234,56", u","), 5);
    EXPECT_EQ(DernierePosition(u"1.234,56", u""), -1);
    EXPECT_EQ(DernierePosition(u"ab", u"abc"), -1);
    EXPECT_EQ(DernierePosition(u"abcABC", u"bc"), 4);
    EXPECT_EQ(DernierePosition(u"abcabc", u"abc"), 3);
    EXPECT_EQ(DernierePosition(u"abc", u"abc"), 0);
    EXPECT_EQ(DernierePosition(u"abc", u"x"), -1);
}
