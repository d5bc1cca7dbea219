/*
 * Checks the QIF statement reader by reading either fixture files or text written to a temporary
 * file under a ".qif" name. Each test compares the resulting Lecture: its fatal error, its ordered
 * warnings tagged with line numbers, and its operations. The tests cover decoding, line ends,
 * dates, amounts, label assembly, record boundaries and header detection. A final test checks that
 * one reader reused across Analyser calls keeps no warnings or error from the previous file.
 */
#include "import/QifParser.h"

#include "LectureReleve.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using TestSupport::CheminFixture;
using TestSupport::DossierTemporaire;
using TestSupport::LireFixture;

namespace {

// Fatal error expected whenever no usable QIF header or headerless record is found; it is compared
// verbatim, including the line break.
const QString kEnTeteAbsent = u"Ce fichier ne commence pas par un en-tête QIF (!Type:...).\n"
                              u"Vérifiez qu'il s'agit bien d'un relevé au format QIF."_s;
// Fatal error expected when the header is present but every record was dropped, so the reader
// returns no operations.
const QString kAucune = u"Aucune opération n'a été trouvée dans ce fichier."_s;

Lecture LireFichier(const QString &chemin)
{
    return LireAvec<QifParser>(chemin);
}

Lecture LireTexte(const QString &texte)
{
    return LireTexteAvec<QifParser>(u"releve.qif"_s, texte);
}

} // namespace

TEST(QifParser, MainRoad)
{
    const Lecture l = LireFichier(CheminFixture(u"qif_simple.qif"_s));
    EXPECT_EQ(l.erreur, QString());
    EXPECT_EQ(l.avertissements, QStringList());
    // The last value of each row is the source line the record starts on, and the value before it
    // is the cheque number taken from an N field.
    VerifierOperations(l.operations,
        {
            {u"2024-01-15"_s, 4520, true, u"CB CARREFOUR"_s, QString(), QString(), 2},
            {u"2024-02-01"_s, 125000, false, u"VIR SEPA SALAIRE JANVIER 2024"_s, QString(), QString(), 6},
            {u"2024-02-03"_s, 12000, true, u"CHEQUE"_s, QString(), u"0001234"_s, 11},
            // Lower-case codes; the memo is already in the label (case ignored); no closing "^".
            {u"2024-02-05"_s, 100, true, u"prlv edf"_s, QString(), QString(), 17},
        });
    EXPECT_EQ(QifParser().NomFormat(), u"QIF"_s);
}

TEST(QifParser, EncodingsGiveTheSameLabels)
{
    // The three fixtures hold the same statement, so the expected labels hold only if the reader
    // decodes UTF-8 with and without a BOM and also Windows-1252 correctly.
    for (const QString &nom : {u"qif_utf8.qif"_s, u"qif_utf8_bom.qif"_s, u"qif_windows1252.qif"_s}) {
        const Lecture l = LireFichier(CheminFixture(nom));
        EXPECT_EQ(l.erreur, QString()) << nom.toStdString();
        ASSERT_EQ(l.operations.size(), 2) << nom.toStdString();
        EXPECT_EQ(l.operations[0].Libelle, u"PRLV ÉLECTRICITÉ DE FRANCE Échéance février"_s)
            << nom.toStdString();
        // The amounts are in cents, so 6235 stands for 62,35.
        EXPECT_EQ(l.operations[0].MontantCts, 6235);
        EXPECT_EQ(l.operations[1].Libelle, u"VIR REÇU SOCIÉTÉ GÉNÉRALE"_s) << nom.toStdString();
        EXPECT_EQ(l.operations[1].MontantCts, 120000);
        EXPECT_FALSE(l.operations[1].EstDebit);
    }
}

TEST(QifParser, LineEndsGiveTheSameLines)
{
    const QByteArray crlf = LireFixture(u"qif_simple.qif"_s);
    ASSERT_FALSE(crlf.isEmpty());
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    // Every kind of line end in one file.
    QByteArray melange;
    int k = 0;
    // The file is rebuilt from the LF version's lines, so it keeps the same number of lines as the
    // fixture.
    for (const QByteArray &ligne : lf.split('\n')) {
        if (!melange.isEmpty())
            melange += (k++ % 3 == 0) ? "\n" : (k % 3 == 1) ? "\r" : "\r\n";
        melange += ligne;
    }

    // The untouched CRLF fixture is the reference, so equal LigneSource values show that every
    // kind of line end counts lines the same way.
    const Lecture reference = LireFichier(CheminFixture(u"qif_simple.qif"_s));
    DossierTemporaire dossier;
    for (const auto &[nom, octets] :
        {std::pair {"lf", lf}, std::pair {"cr", cr}, std::pair {"melange", melange}}) {
        const Lecture l = LireFichier(dossier.Ecrire(QString::fromLatin1(nom) + u".qif"_s, octets));
        ASSERT_EQ(l.operations.size(), reference.operations.size()) << nom;
        for (qsizetype i = 0; i < l.operations.size(); ++i) {
            EXPECT_EQ(l.operations[i].LigneSource, reference.operations[i].LigneSource) << nom;
            EXPECT_EQ(l.operations[i].Libelle, reference.operations[i].Libelle) << nom;
            EXPECT_EQ(l.operations[i].DateOperation, reference.operations[i].DateOperation) << nom;
        }
    }
}

TEST(QifParser, EveryWarning)
{
    const Lecture l = LireFichier(CheminFixture(u"qif_avertissements.qif"_s));
    EXPECT_EQ(l.erreur, QString());
    const QStringList attendus = {
        // The account block before the header names the account: no record of its lines.
        u"ligne 6 : date invalide : 31/13/2024"_s,
        u"ligne 6 : opération ignorée : date absente ou illisible"_s,
        u"ligne 11 : montant illisible : abc"_s,
        u"ligne 10 : opération à montant nul ignorée (décision Q-05)"_s,
        u"ligne 14 : date au format inattendu : 1/15"_s,
        u"ligne 14 : opération ignorée : date absente ou illisible"_s,
        // Days that their month does not have.
        u"ligne 17 : date invalide : 31/02/2024"_s,
        u"ligne 17 : opération ignorée : date absente ou illisible"_s,
        u"ligne 20 : date invalide : 29/02/2023"_s,
        u"ligne 20 : opération ignorée : date absente ou illisible"_s,
        u"ligne 23 : opération à montant nul ignorée (décision Q-05)"_s,
        u"ligne 27 : date au format inattendu : "_s,
        u"ligne 27 : opération ignorée : date absente ou illisible"_s,
        // Date parts longer than any integer.
        u"ligne 30 : date invalide : 00000000000000000000000000015/000000000000000000000001/"
        u"99999999999999999999999999"_s,
        u"ligne 30 : opération ignorée : date absente ou illisible"_s,
    };
    EXPECT_EQ(l.avertissements, attendus);
    ASSERT_EQ(l.operations.size(), 1);
    EXPECT_EQ(l.operations[0].Libelle, u"BONNE"_s);
    EXPECT_EQ(l.operations[0].DateOperation, u"2024-02-29"_s);
    EXPECT_EQ(l.operations[0].LigneSource, 33);
}

TEST(QifParser, Dates)
{
    // Each date alone in its file: a date that exists in one order only decides the file's order; one that exists
    // in both is read day first, which a warning says.
    const QString format = u"date au format inattendu : "_s;
    const QString invalide = u"date invalide : "_s;
    const QString suppose
        = u"ordre du jour et du mois non établi par les dates du fichier : dates lues le jour en "
          u"premier"_s;
    const struct
    {
        QString valeur;
        QString date;
        QString avertissement; // the refusal's first words, or the warning of an accepted date
    } cas[] = {
        {u"1/2/24"_s, u"2024-02-01"_s, suppose},
        {u"01.02.99"_s, u"1999-02-01"_s, suppose},
        {u"01-02-70"_s, u"1970-02-01"_s, suppose},
        {u"01/02/69"_s, u"2069-02-01"_s, suppose},
        {u"1/2/0"_s, u"2000-02-01"_s, suppose},
        {u"5/ 1/2024"_s, u"2024-01-05"_s, suppose},
        {u"1/1/2024"_s, u"2024-01-01"_s, {}},
        {u"15/01/2200"_s, u"2200-01-15"_s, {}},
        {u"15/01/1900"_s, u"1900-01-15"_s, {}},
        {u"29/02/2024"_s, u"2024-02-29"_s, {}},
        {u"31/12/2024"_s, u"2024-12-31"_s, {}},
        {u"12/31/2024"_s, u"2024-12-31"_s, {}},
        {u"2024-01-15"_s, u"2024-01-15"_s, {}},
        {u"1/15'24"_s, u"2024-01-15"_s, {}},
        {u"04/08'2008"_s, u"2008-08-04"_s, suppose},
        {u"8/31' 0"_s, u"2000-08-31"_s, {}},
        {u"15/01/1899"_s, {}, invalide},
        {u"15/01/2201"_s, {}, invalide},
        {u"15/01/024"_s, {}, invalide},
        {u"0/01/2024"_s, {}, invalide},
        {u"00/00/0000"_s, {}, invalide},
        {u"15/0/2024"_s, {}, invalide},
        {u"31/04/2024"_s, {}, invalide},
        {u"31/02/2024"_s, {}, invalide},
        {u"29/02/1900"_s, {}, invalide},
        {u"2024-02-30"_s, {}, invalide},
        {u"99999999999999999999/1/2024"_s, {}, invalide},
        {u"1/2/3/4"_s, {}, format},
        {u"15/01/"_s, {}, format},
        {u"a/b/c"_s, {}, format},
        {u"15012024"_s, {}, format},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.valeur.toStdString());
        // The nonzero amount keeps the record from being dropped as a zero amount, so only the
        // date decides its fate.
        const Lecture l = LireTexte(u"!Type:Bank\nD"_s + c.valeur + u"\nT-1,00\nPX\n^\n"_s);
        if (!c.date.isEmpty()) {
            ASSERT_EQ(l.operations.size(), 1);
            EXPECT_EQ(l.operations[0].DateOperation, c.date);
            EXPECT_EQ(l.avertissements,
                c.avertissement.isEmpty() ? QStringList() : QStringList {u"ligne 2 : "_s + c.avertissement});
        } else {
            EXPECT_TRUE(l.operations.isEmpty());
            EXPECT_EQ(l.erreur, kAucune);
            // A refused date yields two warnings: the reason followed by the trimmed value, then
            // the record's rejection. For example, "15/01/" gives "date au format inattendu :
            // 15/01/".
            EXPECT_EQ(l.avertissements,
                (QStringList {u"ligne 2 : "_s + c.avertissement + c.valeur.trimmed(),
                    u"ligne 2 : opération ignorée : date absente ou illisible"_s}));
        }
    }
}

// Traced: 15/01/2024 is kept because 31/13 has no month 13; U2,50 then replaces T-1,00, giving 250
// cents as a credit; "xyz" is refused, so 250 stays.
TEST(QifParser, LaterDateOrAmountOfTheRecord)
{
    // A refused date leaves the earlier one; U after T wins; a refused amount leaves the earlier one.
    const Lecture l = LireTexte(u"!Type:Bank\nD15/01/2024\nD31/13/2024\nT-1,00\nU2,50\nTxyz\n^"_s);
    ASSERT_EQ(l.operations.size(), 1);
    EXPECT_EQ(l.operations[0].DateOperation, u"2024-01-15"_s);
    EXPECT_EQ(l.operations[0].MontantCts, 250);
    EXPECT_FALSE(l.operations[0].EstDebit);
    EXPECT_EQ(l.avertissements,
        (QStringList {u"ligne 3 : date invalide : 31/13/2024"_s, u"ligne 6 : montant illisible : xyz"_s}));
}

// Blank runs in labels are collapsed and trimmed. A memo is appended after a space unless the
// label already contains it, ignoring case, and a blank memo adds nothing. A P line that comes
// after a memo replaces it, as "MLOYER\nPVIR" shows.
TEST(QifParser, LabelsAndMemos)
{
    const std::pair<QString, QString> cas[] = {
        {u"PVIR SEPA\nMLOYER JANVIER"_s, u"VIR SEPA LOYER JANVIER"_s},
        {u"PCB CARREFOUR\nMcarrefour"_s, u"CB CARREFOUR"_s},
        {u"MLOYER\nPVIR"_s, u"VIR"_s},
        {u"MLOYER\nMJANVIER\nMloyer"_s, u"LOYER JANVIER"_s},
        {u"P  CB \t CARREFOUR  "_s, u"CB CARREFOUR"_s},
        {u"PCB\nM   "_s, u"CB"_s},
        {u"pcb\nmfacture 12"_s, u"cb facture 12"_s},
        // Case is ignored for letters outside the basic plane too (Deseret capital and small long I).
        {u"PVIR \U00010400\nM\U00010428"_s, u"VIR \U00010400"_s},
    };
    for (const auto &[champs, libelle] : cas) {
        const Lecture l = LireTexte(u"!Type:Bank\nD15/01/2024\nT-1,00\n"_s + champs + u"\n^"_s);
        ASSERT_EQ(l.operations.size(), 1) << champs.toStdString();
        EXPECT_EQ(l.operations[0].Libelle, libelle) << champs.toStdString();
    }
}

TEST(QifParser, RecordStructure)
{
    // "^ fin" ends a record; a "!Type:" line inside a record neither ends nor splits it; ignored codes (C, L,
    // S, E, A) and unknown ones are skipped.
    const Lecture l = LireTexte(u"!Type:Bank\n\nLCategorie\nD15/01/2024\n!Type:Bank\nT-1,00\nCX\nZ?\n^ fin\n"
                                u"\n\nD16/01/2024\nN  42  \nT-2,00\n"_s);
    EXPECT_EQ(l.avertissements, QStringList());
    ASSERT_EQ(l.operations.size(), 2);
    EXPECT_EQ(l.operations[0].LigneSource, 3);
    EXPECT_EQ(l.operations[0].MontantCts, 100);
    EXPECT_EQ(l.operations[1].LigneSource, 12);
    EXPECT_EQ(l.operations[1].NumeroCheque, u"42"_s);
}

// Up to six non-blank lines may precede the header, and a seventh makes the file refused; blank
// lines are not counted, so ten blanks are fine. The header is matched ignoring case and
// surrounding spaces.
TEST(QifParser, HeaderPosition)
{
    struct Cas
    {
        QString avant; // lines before the header
        bool lu;
    };
    const Cas cas[] = {
        {QString(), true},
        {u"1\n2\n3\n4\n5\n6\n"_s, true},
        {u"1\n2\n3\n4\n5\n6\n7\n"_s, false},
        {u"1\n2\n3\n4\n5\n6\n\n\n"_s, true},
        {u"\n\n\n\n\n\n\n\n\n\n"_s, true},
        {u"!Option:AutoSwitch\n!Account\n"_s, true},
    };
    for (const Cas &c : cas) {
        const Lecture l = LireTexte(c.avant + u"  !tYPE:CCard  \nD15/01/2024\nT-1,00\n^\n"_s);
        if (c.lu) {
            EXPECT_FALSE(l.operations.isEmpty()) << c.avant.toStdString();
        } else {
            EXPECT_TRUE(l.operations.isEmpty());
            EXPECT_EQ(l.erreur, kEnTeteAbsent) << c.avant.toStdString();
            EXPECT_EQ(l.avertissements, QStringList());
        }
    }
    EXPECT_EQ(LireFichier(CheminFixture(u"qif_sans_entete.qif"_s)).erreur, kEnTeteAbsent);
    // Empty text is treated as lacking a header, not as a file with no operations.
    EXPECT_EQ(LireTexte(QString()).erreur, kEnTeteAbsent);
    // Without any header, records that are plainly records are read, and said to be; text that merely starts with
    // field letters is not.
    const Lecture sansEnTete = LireTexte(u"D15/01/2024\nT-1,00\n^\n"_s);
    EXPECT_EQ(sansEnTete.operations.size(), 1);
    EXPECT_EQ(sansEnTete.avertissements,
        QStringList {u"ligne 1 : en-tête QIF (!Type:...) absent : les lignes sont lues comme des opérations "
                     u"bancaires"_s});
    // Each text lacks something the accepted headerless record above has: a T amount, a readable D
    // date, a readable amount, or the closing "^".
    for (const QString &texte : {u"D15/01/2024\nPX\n^\n"_s, u"Date : 15/01/2024\nT-1,00\n^\n"_s,
             u"D15/01/2024\nTotal\n^\n"_s, u"D15/01/2024\nT-1,00\nPX\n"_s})
        EXPECT_EQ(LireTexte(texte).erreur, kEnTeteAbsent) << texte.toStdString();
    // The OFX reader's fixtures are not QIF.
    EXPECT_EQ(LireFichier(CheminFixture(u"ofx1_simple.ofx"_s)).erreur, kEnTeteAbsent);
}

// The zero-amount case shows that a record dropped for a zero amount warns once, then leaves the
// whole file with the "no operation" error.
TEST(QifParser, FilesWithoutOperations)
{
    Lecture l = LireTexte(u"!Type:Bank\n"_s);
    EXPECT_EQ(l.erreur, kAucune);
    EXPECT_EQ(l.avertissements, QStringList());

    l = LireTexte(u"!Type:Bank\nT-1,00\nPSANS DATE\n^\n"_s);
    EXPECT_EQ(l.erreur, kAucune);
    EXPECT_EQ(l.avertissements, QStringList {u"ligne 2 : opération ignorée : date absente ou illisible"_s});

    l = LireTexte(u"!Type:Bank\nD15/01/2024\nT0,00\n^\n"_s);
    EXPECT_EQ(l.erreur, kAucune);
    EXPECT_EQ(l.avertissements, QStringList {u"ligne 2 : opération à montant nul ignorée (décision Q-05)"_s});

    DossierTemporaire dossier;
    // An empty path is reported like a missing file.
    EXPECT_EQ(LireFichier(QString()).erreur, u"Le fichier est introuvable."_s);
    EXPECT_EQ(LireFichier(dossier.Fichier(u"absent.qif"_s)).erreur, u"Le fichier est introuvable."_s);
    // A directory cannot be read as a file, so the error is the read-failure prefix followed by a
    // nonempty reason.
    const Lecture illisible = LireFichier(dossier.Chemin());
    EXPECT_TRUE(illisible.erreur.startsWith(u"Le fichier n'a pas pu être lu : "_s))
        << illisible.erreur.toStdString();
    EXPECT_GT(illisible.erreur.size(), QStringView(u"Le fichier n'a pas pu être lu : ").size());
}

// Erreurs() is held by reference across later Analyser calls, so the test sees the same list being
// emptied when the next analysis starts.
TEST(QifParser, EachAnalysisStartsAfresh)
{
    QifParser lecteur;
    lecteur.Analyser(CheminFixture(u"qif_avertissements.qif"_s));
    const QStringList &erreurs = lecteur.Erreurs();
    EXPECT_FALSE(erreurs.isEmpty());
    // qif_simple.qif holds the four records that the MainRoad test lists.
    EXPECT_EQ(lecteur.Analyser(CheminFixture(u"qif_simple.qif"_s)).size(), 4);
    EXPECT_TRUE(erreurs.isEmpty());
    EXPECT_EQ(lecteur.DerniereErreur(), QString());
    // The header error must replace the earlier success, and a later successful read must clear it
    // again.
    EXPECT_TRUE(lecteur.Analyser(CheminFixture(u"qif_sans_entete.qif"_s)).isEmpty());
    EXPECT_EQ(lecteur.DerniereErreur(), kEnTeteAbsent);
    EXPECT_TRUE(lecteur.Analyser(CheminFixture(u"qif_simple.qif"_s)).size() == 4);
    EXPECT_EQ(lecteur.DerniereErreur(), QString());
}
