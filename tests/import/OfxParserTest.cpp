#include "import/OfxParser.h"

#include "LectureReleve.h"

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
    struct Attendu
    {
        QString date;
        qint64 montant;
        bool debit;
        QString libelle;
        QString reference;
        QString cheque;
    };
    const Attendu attendus[] = {
        {u"2024-01-15"_s, 4520, true, u"CB CARREFOUR CARTE 1234"_s, u"123456"_s, QString()},
        {u"2024-01-16"_s, 125000, false, u"VIR SEPA SOCIÉTÉ GÉNÉRALE"_s, u"R-778"_s, QString()},
        {u"2024-01-18"_s, 12000, true, u"CHEQUE"_s, u"F-779"_s, u"0001234"_s},
        {u"2024-01-20"_s, 890, true, u"BOULANGERIE DU MARCHÉ"_s, QString(), QString()},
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
        // The cheque: its positive amount becomes a debit by its type.
        EXPECT_EQ(l.avertissements,
            QStringList {
                u"ligne %1 : type CHECK sur un montant positif : sens déduit du type"_s.arg(f.lignes[2])});
        ASSERT_EQ(l.operations.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const OperationBancaire &op = l.operations[i];
            EXPECT_EQ(op.DateOperation, attendus[i].date) << i;
            EXPECT_EQ(op.MontantCts, attendus[i].montant) << i;
            EXPECT_EQ(op.EstDebit, attendus[i].debit) << i;
            EXPECT_EQ(op.Libelle, attendus[i].libelle) << i;
            EXPECT_EQ(op.Reference, attendus[i].reference) << i;
            EXPECT_EQ(op.NumeroCheque, attendus[i].cheque) << i;
            EXPECT_EQ(op.LigneSource, f.lignes[i]) << i;
            EXPECT_FALSE(op.Ignoree);
        }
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
        u"ligne 32 : type FEE sur un montant positif : sens déduit du type"_s,
        u"ligne 32 : opération à montant nul ignorée (décision Q-05)"_s,
        // A block that the next one opens before it is closed is left out, and said so.
        u"ligne 38 : opération ignorée : transaction non terminée"_s,
        u"ligne 43 : type SRVCHG sur un montant positif : sens déduit du type"_s,
    };
    EXPECT_EQ(l.avertissements, attendus);
    ASSERT_EQ(l.operations.size(), 2);
    EXPECT_EQ(l.operations[0].Libelle, u"COMMISSION"_s);
    EXPECT_EQ(l.operations[0].MontantCts, 250);
    EXPECT_TRUE(l.operations[0].EstDebit);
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
        {u"DEBIT"_s, u"45.20"_s, true, true},
        {u"debit"_s, u"45.20"_s, true, true},
        {u"PAYMENT"_s, u"+45.20"_s, true, true},
        {u"DIRECTDEBIT"_s, u"45.20"_s, true, true},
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
                    + u" sur un montant positif : sens déduit du type"_s});
        else
            EXPECT_EQ(l.avertissements, QStringList());
    }
}

TEST(OfxParser, Dates)
{
    struct Cas
    {
        QString valeur;
        QString date; // empty when refused
        QString avertissement;
    };
    const QString format = u"date au format inattendu : "_s;
    const QString invalide = u"date invalide : "_s;
    const Cas cas[] = {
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
    for (const Cas &c : cas) {
        const Lecture l = LireBloc(u"<DTPOSTED>"_s + c.valeur + u"</DTPOSTED>\n<TRNAMT>-1.00"_s);
        SCOPED_TRACE(c.valeur.toStdString());
        if (!c.date.isEmpty()) {
            ASSERT_EQ(l.operations.size(), 1);
            EXPECT_EQ(l.operations[0].DateOperation, c.date);
            EXPECT_EQ(l.avertissements, QStringList());
        } else {
            EXPECT_TRUE(l.operations.isEmpty());
            EXPECT_EQ(l.erreur, kAucune);
            EXPECT_EQ(l.avertissements,
                (QStringList {u"ligne 3 : "_s + c.avertissement + c.valeur,
                    u"ligne 2 : opération ignorée : date absente ou illisible"_s}));
        }
    }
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
        {u"<NAME>AT&amp;T"_s, u"AT&amp;T"_s, QString()},
        {u"<name>  CB \t CARREFOUR  </name>"_s, u"CB CARREFOUR"_s, QString()},
        // An empty value changes nothing; a tag this reader does not know is skipped.
        {u"<NAME>\n<NAME></NAME>\n<FITID>\n<SIC>5411\n<NAMEX>Y"_s, u"X"_s, QString()},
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
    // Only the start of a line counts: the type on the line of "<STMTTRN>" is not read, and a block of one
    // line is not closed by its own "</STMTTRN>".
    Lecture l = LireTexte(u"<STMTTRN><TRNTYPE>DEBIT\n<DTPOSTED>20240115\n<TRNAMT>1.00\n</STMTTRN>"_s);
    ASSERT_EQ(l.operations.size(), 1);
    EXPECT_FALSE(l.operations[0].EstDebit);
    EXPECT_EQ(l.avertissements, QStringList());
}

TEST(OfxParser, FilesWithoutTransactions)
{
    EXPECT_EQ(LireTexte(u"<OFX><STMTTRN><DTPOSTED>20240115<TRNAMT>-1.00</STMTTRN></OFX>"_s).erreur,
        kSansTransaction);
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
