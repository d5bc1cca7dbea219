#include "import/OfxParser.h"

#include "LectureReleve.h"
#include "import/FormatReleve.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::CheminFixture;
using TestSupport::DossierTemporaire;
using TestSupport::LireFixture;

namespace {

const QString kSansTransaction = u"Ce fichier ne contient aucune transaction OFX.\n"
                                 u"Vérifiez qu'il s'agit bien d'un relevé au format OFX."_s;
const QString kAucune = u"Aucune opération exploitable n'a été trouvée dans ce fichier."_s;

Lecture LireFichier(const QString &chemin)
{
    return LireAvec<OfxParser>(chemin);
}

Lecture LireTexte(const QString &texte)
{
    return LireTexteAvec<OfxParser>(u"releve.ofx"_s, texte);
}

// One transaction block made of the given lines (joined by LF), starting on line 2.
Lecture LireBloc(const QString &lignes)
{
    return LireTexte(u"<OFX>\n<STMTTRN>\n"_s + lignes + u"\n</STMTTRN>\n</OFX>\n"_s);
}

} // namespace

// The OFX 1 fixture (SGML, Windows-1252, CR LF, no closing tags) and the OFX 2 fixture (XML, UTF-8 with a
// byte-order mark, LF, closing tags) hold the same four transactions.
TEST(OfxParser, MainRoadInBothVersions)
{
    // Their lines are each version's own (below).
    const QList<OperationAttendue> attendus = {
        {u"2024-01-15"_s, 4520, true, u"CB CARREFOUR CARTE 1234"_s, u"123456"_s, QString(), 0},
        {u"2024-01-16"_s, 125000, false, u"VIR SEPA SOCIÉTÉ GÉNÉRALE"_s, u"R-778"_s, QString(), 0},
        {u"2024-01-18"_s, 12000, false, u"CHEQUE"_s, u"F-779"_s, u"0001234"_s, 0},
        {u"2024-01-20"_s, 890, true, u"BOULANGERIE DU MARCHÉ"_s, QString(), QString(), 0},
    };
    const struct
    {
        QString fixture;
        qint64 lignes[4];
    } fichiers[] = {
        {u"ofx1_simple.ofx"_s, {40, 48, 55, 64}},
        {u"ofx2_simple.ofx"_s, {19, 27, 34, 43}},
    };
    for (const auto &f : fichiers) {
        const Lecture l = LireFichier(CheminFixture(f.fixture));
        SCOPED_TRACE(f.fixture.toStdString());
        EXPECT_EQ(l.erreur, QString());
        // The cheque: its positive amount stays a credit whatever its type.
        EXPECT_EQ(l.avertissements,
            QStringList {
                u"ligne %1 : type CHECK sur un montant positif : lu comme un crédit, selon son signe"_s.arg(
                    f.lignes[2])});
        QList<OperationAttendue> lues = attendus;
        for (qsizetype i = 0; i < lues.size(); ++i)
            lues[i].ligne = f.lignes[i];
        VerifierOperations(l.operations, lues);
    }
    EXPECT_EQ(OfxParser().NomFormat(), u"OFX"_s);
}

TEST(OfxParser, LineEndsGiveTheSameLines)
{
    QByteArray lf = LireFixture(u"ofx1_simple.ofx"_s);
    ASSERT_FALSE(lf.isEmpty());
    lf.replace("\r\n", "\n");
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    DossierTemporaire dossier;
    for (const QByteArray &octets : {lf, cr}) {
        const Lecture l = LireFichier(dossier.Ecrire(u"r.ofx"_s, octets));
        ASSERT_EQ(l.operations.size(), 4);
        EXPECT_EQ(l.operations[3].LigneSource, 64);
        EXPECT_EQ(l.operations[3].Libelle, u"BOULANGERIE DU MARCHÉ"_s);
    }
}

TEST(OfxParser, EveryWarning)
{
    const Lecture l = LireFichier(CheminFixture(u"ofx1_avertissements.ofx"_s));
    EXPECT_EQ(l.erreur, QString());
    const QStringList attendus = {
        u"ligne 8 : date au format inattendu : 2024011"_s,
        u"ligne 6 : opération ignorée : date absente ou illisible"_s,
        u"ligne 14 : date invalide : 20241301"_s,
        u"ligne 12 : opération ignorée : date absente ou illisible"_s,
        // A day that February does not have.
        u"ligne 19 : date invalide : 20240231"_s,
        u"ligne 18 : opération ignorée : date absente ou illisible"_s,
        u"ligne 23 : transaction sans montant"_s,
        u"ligne 23 : opération à montant nul ignorée (décision Q-05)"_s,
        u"ligne 27 : montant illisible : EUR"_s,
        u"ligne 27 : opération à montant nul ignorée (décision Q-05)"_s,
        u"ligne 32 : opération à montant nul ignorée (décision Q-05)"_s,
        // A block that the next one opens before it is closed is left out, and said so.
        u"ligne 38 : opération ignorée : transaction non terminée"_s,
        u"ligne 43 : type SRVCHG sur un montant positif : lu comme un crédit, selon son signe"_s,
    };
    EXPECT_EQ(l.avertissements, attendus);
    ASSERT_EQ(l.operations.size(), 2);
    EXPECT_EQ(l.operations[0].Libelle, u"COMMISSION"_s);
    EXPECT_EQ(l.operations[0].MontantCts, 250);
    EXPECT_FALSE(l.operations[0].EstDebit);
    // The last block is not closed: the end of the file closes it.
    EXPECT_EQ(l.operations[1].Libelle, u"NON FERME"_s);
    EXPECT_EQ(l.operations[1].MontantCts, 3000);
    EXPECT_FALSE(l.operations[1].EstDebit);
    EXPECT_EQ(l.operations[1].LigneSource, 49);
}

TEST(OfxParser, DirectionFromSignThenType)
{
    struct Cas
    {
        QString type; // empty: no TRNTYPE line
        QString montant;
        bool debit;
        bool avertissement;
    };
    const Cas cas[] = {
        {u"DEBIT"_s, u"45.20"_s, false, true},
        {u"debit"_s, u"45.20"_s, false, true},
        {u"PAYMENT"_s, u"+45.20"_s, false, true},
        {u"DIRECTDEBIT"_s, u"45.20"_s, false, true},
        {u"POS"_s, u"45.20"_s, false, false},
        {u"ATM"_s, u"45.20"_s, false, false},
        {u"XFER"_s, u"45.20"_s, false, false},
        {u"OTHER"_s, u"45.20"_s, false, false},
        {QString(), u"45.20"_s, false, false},
        {u"CREDIT"_s, u"-45.20"_s, true, false},
        {u"DEBIT"_s, u"-45.20"_s, true, false},
        {u"CREDIT"_s, u"(45.20)"_s, true, false},
    };
    for (const Cas &c : cas) {
        const QString type = c.type.isEmpty() ? QString() : u"<TRNTYPE>"_s + c.type + u"\n"_s;
        const Lecture l = LireBloc(type + u"<DTPOSTED>20240115\n<TRNAMT>"_s + c.montant + u"\n<NAME>X"_s);
        SCOPED_TRACE(QString(c.type + u" "_s + c.montant).toStdString());
        ASSERT_EQ(l.operations.size(), 1);
        EXPECT_EQ(l.operations[0].MontantCts, 4520);
        EXPECT_EQ(l.operations[0].EstDebit, c.debit);
        if (c.avertissement)
            EXPECT_EQ(l.avertissements,
                QStringList {u"ligne 2 : type "_s + c.type.toUpper()
                    + u" sur un montant positif : lu comme un crédit, selon son signe"_s});
        else
            EXPECT_EQ(l.avertissements, QStringList());
    }
}

TEST(OfxParser, Dates)
{
    const QString format = u"date au format inattendu : "_s;
    const QString invalide = u"date invalide : "_s;
    const QList<CasDate> cas = {
        {u"20240115"_s, u"2024-01-15"_s, {}},
        {u"20240115120000.000[-5:EST]"_s, u"2024-01-15"_s, {}},
        {u"2024-01-15"_s, u"2024-01-15"_s, {}},
        {u"20240229"_s, u"2024-02-29"_s, {}},
        {u"22001231"_s, u"2200-12-31"_s, {}},
        {u"2024011"_s, {}, format},
        {u"janvier"_s, {}, format},
        {u"20241301"_s, {}, invalide},
        {u"20240100"_s, {}, invalide},
        {u"00000000"_s, {}, invalide},
        {u"18991231"_s, {}, invalide},
        {u"15/01/2024"_s, {}, invalide},
        {u"20240231"_s, {}, invalide},
        {u"20230229"_s, {}, invalide},
        {u"20240431"_s, {}, invalide},
        {u"9999999999999999999999999999999999"_s, {}, invalide},
    };
    VerifierDates(
        cas,
        [](const QString &valeur) {
            return LireBloc(u"<DTPOSTED>"_s + valeur + u"</DTPOSTED>\n<TRNAMT>-1.00"_s);
        },
        kAucune, 3, 2);
}

TEST(OfxParser, TagsOfABlock)
{
    struct Cas
    {
        QString lignes;
        QString libelle;
        QString reference;
    };
    const Cas cas[] = {
        {u"<REFNUM>R1\n<FITID>F1"_s, u"X"_s, u"F1"_s},
        {u"<FITID>F1\n<REFNUM>R1"_s, u"X"_s, u"F1"_s},
        {u"<REFNUM>R1"_s, u"X"_s, u"R1"_s},
        {u"<FITID>F1\n<FITID>F2"_s, u"X"_s, u"F2"_s},
        {u"<MEMO>LOYER\n<NAME>VIR SEPA"_s, u"VIR SEPA"_s, QString()},
        {u"<NAME>VIR SEPA\n<MEMO>loyer\n<MEMO>vir sepa"_s, u"VIR SEPA loyer"_s, QString()},
        {u"<NAME>AT&amp;T"_s, u"AT&T"_s, QString()},
        {u"<name>  CB \t CARREFOUR  </name>"_s, u"CB CARREFOUR"_s, QString()},
        {u"<Name>VIR</nAME>\n<fItId>F1"_s, u"VIR"_s, u"F1"_s},
        // Blanks past ASCII before ">" end a name like the others.
        {u"<NAME\u2003>VIR\n<FITID\u00A0\t>F1"_s, u"VIR"_s, u"F1"_s},
        // An empty value changes nothing; a tag this reader does not know is skipped.
        {u"<NAME>\n<NAME></NAME>\n<FITID>\n<SIC>5411\n<NAMEX>Y"_s, u"X"_s, QString()},
        {u"<NAME\u00E9>Y\n<NAME1234567>Y\n<CHECKNUMBER>Y\n<NAMEMEMO>Y"_s, u"X"_s, QString()},
        {u"<PAYEE>\n<NAME>BOULANGERIE\n</PAYEE>"_s, u"BOULANGERIE"_s, QString()},
    };
    for (const Cas &c : cas) {
        const Lecture l = LireBloc(u"<NAME>X\n<DTPOSTED>20240115\n<TRNAMT>-1.00\n"_s + c.lignes);
        SCOPED_TRACE(c.lignes.toStdString());
        ASSERT_EQ(l.operations.size(), 1);
        EXPECT_EQ(l.operations[0].Libelle, c.libelle);
        EXPECT_EQ(l.operations[0].Reference, c.reference);
        EXPECT_EQ(l.avertissements, QStringList());
    }
    // A tag is read wherever it stands: the type on the line of "<STMTTRN>" too.
    Lecture l = LireTexte(u"<STMTTRN><TRNTYPE>DEBIT\n<DTPOSTED>20240115\n<TRNAMT>1.00\n</STMTTRN>"_s);
    ASSERT_EQ(l.operations.size(), 1);
    EXPECT_FALSE(l.operations[0].EstDebit);
    EXPECT_EQ(l.avertissements,
        QStringList {u"ligne 1 : type DEBIT sur un montant positif : lu comme un crédit, selon son signe"_s});
}

TEST(OfxParser, FilesWithoutTransactions)
{
    EXPECT_EQ(
        LireTexte(u"<OFX><BANKTRANLIST><DTSTART>20240115</BANKTRANLIST></OFX>"_s).erreur, kSansTransaction);
    EXPECT_EQ(LireTexte(u"<OFX>\n<STMTTRNRS>\n<STMTTRN\n</OFX>"_s).erreur, kSansTransaction);
    EXPECT_EQ(LireFichier(CheminFixture(u"ofx2_non_ofx.xml"_s)).erreur, kSansTransaction);
    EXPECT_EQ(LireFichier(CheminFixture(u"qif_simple.qif"_s)).erreur, kSansTransaction);
    EXPECT_EQ(LireTexte(QString()).erreur, kSansTransaction);

    // Transactions with amounts but no dates: one warning each, then the reader's own message.
    const Lecture l
        = LireTexte(u"<STMTTRN>\n<TRNAMT>-1.00\n</STMTTRN>\n<STMTTRN>\n<TRNAMT>-2.00\n</STMTTRN>"_s);
    EXPECT_EQ(l.erreur, kAucune);
    EXPECT_EQ(l.avertissements,
        (QStringList {u"ligne 1 : opération ignorée : date absente ou illisible"_s,
            u"ligne 4 : opération ignorée : date absente ou illisible"_s}));
    // "</STMTTRN>" outside a block and lines outside blocks do nothing.
    EXPECT_EQ(LireTexte(u"</STMTTRN>\n<NAME>X\n<STMTTRN>\n</STMTTRN>"_s).avertissements,
        (QStringList {u"ligne 3 : transaction sans montant"_s,
            u"ligne 3 : opération ignorée : date absente ou illisible"_s}));

    DossierTemporaire dossier;
    EXPECT_EQ(LireFichier(QString()).erreur, u"Le fichier est introuvable."_s);
    EXPECT_EQ(LireFichier(dossier.Fichier(u"absent.ofx"_s)).erreur, u"Le fichier est introuvable."_s);
    EXPECT_TRUE(LireFichier(dossier.Chemin()).erreur.startsWith(u"Le fichier n'a pas pu être lu : "_s));
}

TEST(OfxParser, LongestLabel)
{
    OfxParser lecteur;
    EXPECT_EQ(lecteur.LongueurLibelleMaximale(), 0);
    DossierTemporaire dossier;
    const auto lire
        = [&](const QString &blocs) { lecteur.Analyser(dossier.Ecrire(u"r.ofx"_s, blocs.toUtf8())); };
    const QString libelle31(31, u'A');
    lire(u"<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-1.00\n<NAME>"_s + libelle31 + u"\n</STMTTRN>"_s);
    EXPECT_EQ(lecteur.LongueurLibelleMaximale(), 31);
    EXPECT_FALSE(lecteur.LibellesTronques());
    // A label of 32 characters on a transaction without a date still counts; one whose amount is unreadable
    // or missing does not.
    lire(u"<STMTTRN>\n<TRNAMT>-1.00\n<NAME>"_s + QString(32, u'B')
        + u"\n</STMTTRN>\n"_s
          u"<STMTTRN>\n<TRNAMT>?\n<NAME>"_s
        + QString(40, u'C')
        + u"\n</STMTTRN>\n"_s
          u"<STMTTRN>\n<NAME>"_s
        + QString(50, u'D') + u"\n</STMTTRN>"_s);
    EXPECT_EQ(lecteur.LongueurLibelleMaximale(), 32);
    EXPECT_TRUE(lecteur.LibellesTronques());
    // It grows over the reader's life, never back.
    lire(u"<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-1.00\n<NAME>E\n</STMTTRN>"_s);
    EXPECT_EQ(lecteur.LongueurLibelleMaximale(), 32);

    // Characters are counted, not UTF-16 units: 16 characters outside the basic plane make 16.
    OfxParser autre;
    QString emojis;
    for (int i = 0; i < 16; ++i)
        emojis += u"\U0001F600"_s;
    autre.Analyser(dossier.Ecrire(
        u"e.ofx"_s, (u"<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-1.00\n<NAME>"_s + emojis).toUtf8()));
    EXPECT_EQ(autre.LongueurLibelleMaximale(), 16);
    EXPECT_FALSE(autre.LibellesTronques());
}

// Character references decoded in the values of both versions, after the file's charset: the five entities,
// numeric references in both forms; the unknown or malformed ones kept as written, with a warning when they
// stand in the label.
TEST(OfxParser, CharacterReferencesInValues)
{
    struct Cas
    {
        QString valeur;
        QString libelle;
        QString nonDecodee; // quoted in the warning; empty: no warning
    };
    const Cas cas[] = {
        {u"CB H&amp;M PARIS"_s, u"CB H&M PARIS"_s, {}},
        {u"A &lt;B&gt; &quot;C&quot; L&apos;EST"_s, u"A <B> \"C\" L'EST"_s, {}},
        {u"CAF&#201; &#xC9;T&#XC9;"_s, u"CAFÉ ÉTÉ"_s, {}},
        {u"SOURIRE &#x1F600; &#128512;"_s, u"SOURIRE \U0001F600 \U0001F600"_s, {}},
        {u"AT&AMP;T"_s, u"AT&T"_s, {}},
        // Decoded once: the "&" it gives starts nothing.
        {u"&amp;lt;"_s, u"&lt;"_s, {}},
        // A line break or a tab inside a label reads as a space.
        {u"VIR&#10;&#13;SEPA&#9;X"_s, u"VIR SEPA X"_s, {}},
        {u"&#32;&#32;"_s, u"X"_s, {}},
        {u"A&nbsp;B"_s, u"A&nbsp;B"_s, u"&nbsp;"_s},
        {u"CB H&M PARIS"_s, u"CB H&M PARIS"_s, u"&"_s},
        {u"AT&amp T &amp;"_s, u"AT&amp T &"_s, u"&"_s},
        {u"X&#xZZ;"_s, u"X&#xZZ;"_s, u"&#xZZ;"_s},
        {u"X&#0;"_s, u"X&#0;"_s, u"&#0;"_s},
        {u"X&#1;"_s, u"X&#1;"_s, u"&#1;"_s},
        {u"X&#xD800;"_s, u"X&#xD800;"_s, u"&#xD800;"_s},
        {u"X&#x110000;&amp;"_s, u"X&#x110000;&"_s, u"&#x110000;"_s},
        {u"X&#;&#x;"_s, u"X&#;&#x;"_s, u"&#;"_s},
        {u"X&#000000000000000065;"_s, u"X&#000000000000000065;"_s, u"&"_s},
        // The numbers 128 to 159 are Windows-1252 bytes; controls and noncharacters never reach a label.
        {u"PRIX 5&#128; &#150; &#x9C;UVRE"_s, u"PRIX 5€ – œUVRE"_s, {}},
        {u"X&#129;"_s, u"X&#129;"_s, u"&#129;"_s},
        {u"X&#127;"_s, u"X&#127;"_s, u"&#127;"_s},
        {u"X&#xFFFF;"_s, u"X&#xFFFF;"_s, u"&#xFFFF;"_s},
        {u"X&#xFDD0;"_s, u"X&#xFDD0;"_s, u"&#xFDD0;"_s},
        {u"X&#x10FFFE;"_s, u"X&#x10FFFE;"_s, u"&#x10FFFE;"_s},
    };
    for (const bool ofx2 : {false, true}) {
        for (const Cas &c : cas) {
            const QString nom = u"<NAME>"_s + c.valeur + (ofx2 ? u"</NAME>"_s : QString());
            const Lecture l = LireBloc(u"<DTPOSTED>20240115\n<TRNAMT>-1.00\n<NAME>X\n"_s + nom);
            SCOPED_TRACE(QString(c.valeur + (ofx2 ? u" (OFX 2)"_s : u" (OFX 1)"_s)).toStdString());
            ASSERT_EQ(l.operations.size(), 1);
            EXPECT_EQ(l.operations[0].Libelle, c.libelle);
            EXPECT_EQ(l.avertissements,
                c.nonDecodee.isEmpty()
                    ? QStringList()
                    : QStringList {u"ligne 6 : entité non décodée, gardée telle quelle : "_s + c.nonDecodee});
        }
    }

    // Every value is decoded, the memo too, and the memo's test against the label is made on the decoded texts;
    // a reference kept as written outside the label is not reported.
    const Lecture l
        = LireBloc(u"<DTPOSTED>2024&#48;115\n<TRNAMT>&#45;1.00\n<NAME>B&amp;B HOTELS\n"
                   u"<MEMO>b&#38;b hotels\n<MEMO>&lt;NUIT&gt;\n<FITID>A&amp;B&nbsp;\n<CHECKNUM>&#x31;2"_s);
    ASSERT_EQ(l.operations.size(), 1);
    EXPECT_EQ(l.operations[0].DateOperation, u"2024-01-15"_s);
    EXPECT_TRUE(l.operations[0].EstDebit);
    EXPECT_EQ(l.operations[0].Libelle, u"B&B HOTELS <NUIT>"_s);
    EXPECT_EQ(l.operations[0].Reference, u"A&B&nbsp;"_s);
    EXPECT_EQ(l.operations[0].NumeroCheque, u"12"_s);
    EXPECT_EQ(l.avertissements, QStringList());

    // The charset first: a Windows-1252 file whose label holds "É" as a byte and as a reference.
    DossierTemporaire dossier;
    const Lecture cp1252 = LireFichier(dossier.Ecrire(u"r.ofx"_s,
        "OFXHEADER:100\r\n<OFX>\r\n<STMTTRN>\r\n<DTPOSTED>20240115\r\n<TRNAMT>-1.00\r\n"
        "<NAME>CAF\xC9 &amp; TH&#201; &#233;\r\n</STMTTRN>\r\n"));
    ASSERT_EQ(cp1252.operations.size(), 1);
    EXPECT_EQ(cp1252.operations[0].Libelle, u"CAFÉ & THÉ é"_s);

    // The length of a label counts its characters as read: 31 once decoded, 35 as written.
    OfxParser lecteur;
    const auto lire = [&](const QString &nom) {
        lecteur.Analyser(dossier.Ecrire(u"l.ofx"_s,
            (u"<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-1.00\n<NAME>"_s + nom + u"\n</STMTTRN>"_s).toUtf8()));
    };
    lire(u"CB METRO CASH&amp;CARRY 25/11 PARIS"_s);
    EXPECT_EQ(lecteur.LongueurLibelleMaximale(), 31);
    EXPECT_FALSE(lecteur.LibellesTronques());
    lire(u"CB METRO CASH&amp;CARRY 25/11 PARIS&#33;"_s);
    EXPECT_EQ(lecteur.LongueurLibelleMaximale(), 32);
    EXPECT_TRUE(lecteur.LibellesTronques());
}

namespace {

// One tag of a statement and its value (empty for a tag that holds others).
struct Element
{
    QString balise;
    QString valeur;
};

// A statement of three transactions, each met with a warning or two: a type that gives the direction, an
// unreadable date, a label holding an unknown entity, a block that the next one opens before it is closed.
const Element kReleve[] = {
    {u"OFX"_s, {}},
    {u"BANKTRANLIST"_s, {}},
    {u"STMTTRN"_s, {}},
    {u"TRNTYPE"_s, u"DEBIT"_s},
    {u"DTPOSTED"_s, u"20240115120000.000[+1:CET]"_s},
    {u"TRNAMT"_s, u"45.20"_s},
    {u"FITID"_s, u"F1"_s},
    {u"NAME"_s, u"CB H&amp;M PARIS"_s},
    {u"MEMO"_s, u"CARTE 1234"_s},
    {u"/STMTTRN"_s, {}},
    {u"STMTTRN"_s, {}},
    {u"DTPOSTED"_s, u"20241301"_s},
    {u"TRNAMT"_s, u"-1.00"_s},
    {u"STMTTRN"_s, {}},
    {u"DTPOSTED"_s, u"20240116"_s},
    {u"TRNAMT"_s, u"1250.00"_s},
    {u"CHECKNUM"_s, u"0001234"_s},
    {u"NAME"_s, u"VIR SEPA L&#201;ON &amp; FILS&nbsp;"_s},
    {u"/STMTTRN"_s, {}},
    {u"/BANKTRANLIST"_s, {}},
    {u"/OFX"_s, {}},
};

enum class Disposition { UneParLigne, UneLigne, DeuxParLigne, ValeurALaLigneSuivante };

// The statement written in the given layout, in OFX 1 form (no closing tag after a value) or OFX 2 form.
QString Ecrire(Disposition disposition, bool ofx2)
{
    QString texte = ofx2 ? u"<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\" VERSION=\"220\"?>"_s
                         : u"OFXHEADER:100\nDATA:OFXSGML\n\n"_s;
    if (ofx2 && disposition != Disposition::UneLigne)
        texte += u'\n';
    int n = 0;
    for (const Element &e : kReleve) {
        QString element = u'<' + e.balise + u'>';
        if (!e.valeur.isEmpty()) {
            element += (disposition == Disposition::ValeurALaLigneSuivante ? u"\n"_s : QString()) + e.valeur;
            if (ofx2)
                element += u"</"_s + e.balise + u'>';
        }
        texte += element;
        const bool finDeLigne = disposition == Disposition::UneParLigne
            || disposition == Disposition::ValeurALaLigneSuivante
            || (disposition == Disposition::DeuxParLigne && ++n % 2 == 0);
        if (finDeLigne)
            texte += u"\r\n"_s;
    }
    return texte;
}

// A warning's message, without its place.
QString Message(const QString &avertissement)
{
    return avertissement.sliced(avertissement.indexOf(u" : "_s) + 3);
}

} // namespace

// The same statement with its tags one per line, all on one line, two to a line, or each value on the line
// after its tag, in both versions: the same operations and the same warnings, each at the true place of its
// tag in that file.
TEST(OfxParser, TagsWhereverTheyStand)
{
    const QStringList messages = {
        u"type DEBIT sur un montant positif : lu comme un crédit, selon son signe"_s,
        u"date invalide : 20241301"_s,
        u"opération ignorée : transaction non terminée"_s,
        u"entité non décodée, gardée telle quelle : &nbsp;"_s,
    };
    for (const bool ofx2 : {false, true}) {
        for (const Disposition d : {Disposition::UneParLigne, Disposition::UneLigne,
                 Disposition::DeuxParLigne, Disposition::ValeurALaLigneSuivante}) {
            const QString texte = Ecrire(d, ofx2);
            SCOPED_TRACE(texte.toStdString());
            const Lecture l = LireTexte(texte);
            EXPECT_EQ(l.erreur, QString());
            ASSERT_EQ(l.operations.size(), 2);
            EXPECT_EQ(l.operations[0].DateOperation, u"2024-01-15"_s);
            EXPECT_EQ(l.operations[0].MontantCts, 4520);
            EXPECT_FALSE(l.operations[0].EstDebit);
            EXPECT_EQ(l.operations[0].Libelle, u"CB H&M PARIS CARTE 1234"_s);
            EXPECT_EQ(l.operations[0].Reference, u"F1"_s);
            EXPECT_EQ(l.operations[1].DateOperation, u"2024-01-16"_s);
            EXPECT_EQ(l.operations[1].MontantCts, 125000);
            EXPECT_FALSE(l.operations[1].EstDebit);
            EXPECT_EQ(l.operations[1].Libelle, u"VIR SEPA LÉON & FILS&nbsp;"_s);
            EXPECT_EQ(l.operations[1].NumeroCheque, u"0001234"_s);
            QStringList lus;
            for (const QString &a : l.avertissements)
                lus.append(Message(a));
            EXPECT_EQ(lus, messages);

            // Each place names a tag: at the start of its line when no column is said, else at that column.
            const QStringList lignes
                = FormatReleve::DecouperLignes(FormatReleve::NormaliserFinsDeLigne(texte));
            // The type and the block left open are said at their block's "<STMTTRN>".
            const QString balises[] = {u"<STMTTRN>"_s, u"<DTPOSTED>"_s, u"<STMTTRN>"_s, u"<NAME>"_s};
            const QList<qint64> sources = {l.operations[0].LigneSource, l.operations[1].LigneSource};
            for (qsizetype i = 0; i < l.avertissements.size(); ++i) {
                const QString &a = l.avertissements[i];
                const QString lieu = a.first(a.indexOf(u" : "_s));
                const qsizetype virgule = lieu.indexOf(u", colonne "_s);
                const qint64 n = lieu.sliced(6, (virgule < 0 ? lieu.size() : virgule) - 6).toLongLong();
                ASSERT_GE(n, 1);
                ASSERT_LE(n, lignes.size());
                const QString ligne = lignes[n - 1].trimmed();
                const qsizetype colonne = virgule < 0 ? 1 : lieu.sliced(virgule + 10).toLongLong();
                EXPECT_TRUE(ligne.sliced(colonne - 1).startsWith(balises[i])) << a.toStdString();
                if (d == Disposition::UneLigne) {
                    EXPECT_EQ(n, lignes.size()) << a.toStdString();
                }
            }
            if (d == Disposition::UneParLigne) {
                const qint64 debut = ofx2 ? 2 : 4;
                EXPECT_EQ(sources, (QList<qint64> {debut + 2, debut + 13}));
                EXPECT_EQ(l.avertissements,
                    (QStringList {u"ligne %1 : "_s.arg(debut + 2) + messages[0],
                        u"ligne %1 : "_s.arg(debut + 11) + messages[1],
                        u"ligne %1 : "_s.arg(debut + 10) + messages[2],
                        u"ligne %1 : "_s.arg(debut + 17) + messages[3]}));
            }
        }
    }
}

// A whole OFX 2 file on one line, as minified XML is written, is recognised and read.
TEST(OfxParser, OneLineOfx2File)
{
    DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"minifie.ofx"_s, Ecrire(Disposition::UneLigne, true).toUtf8());
    EXPECT_EQ(FormatReleve::DetecterFormat(chemin), FormatReleve::Formats::Ofx2);
    const Lecture l = LireFichier(chemin);
    ASSERT_EQ(l.operations.size(), 2);
    EXPECT_EQ(l.operations[1].LigneSource, 1);
    EXPECT_EQ(l.avertissements[0],
        u"ligne 1, colonne 78 : type DEBIT sur un montant positif : lu comme un crédit, selon son signe"_s);
}
