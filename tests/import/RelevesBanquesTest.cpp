// Statements written after the forms French banks export, each read as its bank meant it: dates in the order the
// file proves, amounts with the sign the bank wrote, one account at a time.
#include "LectureReleve.h"
#include "import/FormatReleve.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using TestSupport::CheminFixture;

namespace {

// An operation as the statement gives it: its date, its signed amount in cents and its label.
struct Attendue
{
    QString date;
    qint64 montantSigne;
    QString libelle;
};

struct CasReleve
{
    QString fichier;
    QList<Attendue> operations;
    QStringList avertissements;
    QString compte; // the account chosen, for a file of several
};

template <typename Lecteur> Lecture Lire(const CasReleve &c, QList<CompteReleve> *comptes = nullptr)
{
    Lecteur lecteur;
    lecteur.ChoisirCompte(c.compte);
    Lecture l;
    l.operations = lecteur.Analyser(CheminFixture(u"banques/"_s + c.fichier));
    l.erreur = lecteur.DerniereErreur();
    l.avertissements = lecteur.Erreurs();
    if (comptes)
        *comptes = lecteur.Comptes();
    return l;
}

void Verifier(const CasReleve &c, const Lecture &l)
{
    SCOPED_TRACE(c.fichier.toStdString());
    EXPECT_EQ(l.erreur, QString());
    EXPECT_EQ(l.avertissements, c.avertissements);
    ASSERT_EQ(l.operations.size(), c.operations.size());
    for (qsizetype i = 0; i < l.operations.size(); ++i) {
        SCOPED_TRACE(i);
        const OperationBancaire &op = l.operations[i];
        EXPECT_EQ(op.DateOperation, c.operations[i].date);
        EXPECT_EQ(op.EstDebit ? -op.MontantCts : op.MontantCts, c.operations[i].montantSigne);
        EXPECT_EQ(op.Libelle, c.operations[i].libelle);
    }
}

} // namespace

TEST(RelevesBanques, QifDatesInTheOrderTheFileProves)
{
    const CasReleve cas[] = {
        // Month first (Crédit Mutuel, ING, LCL's US dates): 11/28 proves it, so 12/01 is the first of December.
        {u"qif_mois_en_premier.qif"_s,
            {{u"2008-11-28"_s, -4520, u"CB CARREFOUR 27/11"_s},
                {u"2008-12-01"_s, 150000, u"VIR SALAIRE DECEMBRE"_s},
                {u"2008-12-03"_s, -1200, u"CHEQUE 1234567"_s},
                {u"2008-12-15"_s, -35000, u"PRLV LOYER REF 2008-12"_s}},
            {}, {}},
        // Years after an apostrophe, as MS Money and Quicken write them.
        {u"qif_annee_apostrophe.qif"_s,
            {{u"2008-12-24"_s, -1999, u"LIBRAIRIE"_s}, {u"2009-01-03"_s, 25000, u"REMISE CHEQUE"_s},
                {u"2009-01-10"_s, -500, u"FRAIS"_s}},
            {}, {}},
        {u"qif_dates_iso.qif"_s,
            {{u"2022-09-23"_s, -6000, u"RETRAIT DAB"_s}, {u"2022-09-30"_s, 120000, u"VIR SALAIRE"_s}}, {},
            {}},
        // Without its "!Type:" line, as BNP's PM5 export writes it.
        {u"qif_sans_type.qif"_s,
            {{u"2009-01-05"_s, -2350, u"CB BOULANGERIE"_s}, {u"2009-01-17"_s, -100000, u"VIR EPARGNE"_s}},
            {u"ligne 1 : en-tête QIF (!Type:...) absent : les lignes sont lues comme des opérations bancaires"_s},
            {}},
    };
    for (const CasReleve &c : cas)
        Verifier(c, Lire<QifParser>(c));
}

TEST(RelevesBanques, QifDatesThatProveNeitherOrder)
{
    struct Cas
    {
        QString dates;
        QStringList lues;
        bool suppose;
    };
    const Cas cas[] = {
        // Day first reads them in order, month first would not: no question.
        {u"05/02/2024 10/02/2024 02/03/2024"_s, {u"2024-02-05"_s, u"2024-02-10"_s, u"2024-03-02"_s}, false},
        // Month first reads them in order, day first would not.
        {u"02/05/2024 02/10/2024 03/02/2024"_s, {u"2024-02-05"_s, u"2024-02-10"_s, u"2024-03-02"_s}, false},
        // Both orders read them in order: day first, said once.
        {u"01/02/2024 03/02/2024 03/04/2024"_s, {u"2024-02-01"_s, u"2024-02-03"_s, u"2024-04-03"_s}, true},
        // Day and month alike: nothing to decide.
        {u"01/01/2024 02/02/2024"_s, {u"2024-01-01"_s, u"2024-02-02"_s}, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.dates.toStdString());
        QString texte = u"!Type:Bank\n"_s;
        for (const QString &date : c.dates.split(u' '))
            texte += u"D"_s + date + u"\nT-1,00\n^\n"_s;
        const Lecture l = LireTexteAvec<QifParser>(u"releve.qif"_s, texte);
        QStringList lues;
        for (const OperationBancaire &op : l.operations)
            lues << op.DateOperation;
        EXPECT_EQ(lues, c.lues);
        EXPECT_EQ(l.avertissements,
            c.suppose
                ? QStringList {u"ligne 2 : ordre du jour et du mois non établi par les dates du fichier : "
                               u"dates lues le jour en premier"_s}
                : QStringList());
    }
}

TEST(RelevesBanques, QifDatesThatContradictEachOtherRefuseTheFile)
{
    const Lecture l = Lire<QifParser>({u"qif_dates_contradictoires.qif"_s, {}, {}, {}});
    EXPECT_TRUE(l.operations.isEmpty());
    EXPECT_EQ(l.erreur,
        u"Les dates de ce fichier ne suivent pas un même ordre : « 28/11/2008 » (ligne 2) place le jour en "
        u"premier, "
        u"« 11/29/2008 » (ligne 10) le mois.\nVérifiez le format de date choisi à l'export du relevé."_s);
}

TEST(RelevesBanques, OfxAmountsKeepTheBanksSign)
{
    const CasReleve signes {u"ofx_signes_banque.ofx"_s,
        {{u"2024-03-04"_s, 29282, u"REMISE CHEQUE 0001234"_s},
            {u"2024-03-04"_s, 221, u"REMBOURSEMENT FRAIS"_s}, {u"2024-03-05"_s, -5000, u"PRLV FREE MOBILE"_s},
            {u"2024-03-05"_s, -12000, u"CHEQUE 0004567"_s}},
        {u"ligne 40 : type CHECK sur un montant positif : lu comme un crédit, selon son signe"_s,
            u"ligne 47 : type DEBIT sur un montant positif : lu comme un crédit, selon son signe"_s},
        {}};
    Verifier(signes, Lire<OfxParser>(signes));

    // A card's purchases all written positive read as the bank wrote them, said once.
    const CasReleve carte {u"ofx_carte_positive.ofx"_s,
        {{u"2024-02-03"_s, 3590, u"CB SUPERMARCHE"_s}, {u"2024-02-10"_s, 1240, u"CB PHARMACIE"_s},
            {u"2024-02-25"_s, 8000, u"CB STATION"_s}},
        {u"ligne 37 : tous les montants de ce relevé sont positifs : s'il s'agit des achats d'une carte, ils "
         u"sont lus comme des crédits"_s},
        {}};
    Verifier(carte, Lire<OfxParser>(carte));
}

// The same two accounts, a current account and its deferred card, exported in one OFX file (STMTRS and
// CCSTMTRS) and in one QIF file ("!Account" blocks after the list of accounts of "!Option:AutoSwitch").
template <typename Lecteur> void VerifierDeuxComptes(const QString &fichier)
{
    SCOPED_TRACE(fichier.toStdString());
    QList<CompteReleve> comptes;
    const Lecture tous = Lire<Lecteur>({fichier, {}, {}, {}}, &comptes);
    EXPECT_TRUE(tous.operations.isEmpty());
    EXPECT_EQ(tous.erreur, u"Ce fichier contient les relevés de 2 comptes.\nChoisissez le compte à lire."_s);
    ASSERT_EQ(comptes.size(), 2);
    EXPECT_EQ(comptes[0].Libelle(), u"Compte bancaire …5678 : 2 opération(s) du 28/02/2024 au 29/02/2024"_s);
    EXPECT_EQ(comptes[1].Libelle(), u"Carte …4321 : 3 opération(s) du 03/02/2024 au 25/02/2024"_s);
    EXPECT_NE(comptes[0].Cle, comptes[1].Cle);

    const CasReleve banque {fichier,
        {{u"2024-02-28"_s, -172892, u"FACTURE CARTE FEVRIER"_s}, {u"2024-02-29"_s, 210000, u"VIR SALAIRE"_s}},
        {}, comptes[0].Cle};
    Verifier(banque, Lire<Lecteur>(banque));
    const CasReleve carte {fichier,
        {{u"2024-02-03"_s, -3590, u"CB SUPERMARCHE"_s}, {u"2024-02-10"_s, -1240, u"CB PHARMACIE"_s},
            {u"2024-02-25"_s, -8000, u"CB STATION"_s}},
        {}, comptes[1].Cle};
    QList<CompteReleve> lu;
    Verifier(carte, Lire<Lecteur>(carte, &lu));
    ASSERT_EQ(lu.size(), 1);
    EXPECT_EQ(lu[0].Cle, comptes[1].Cle);
}

TEST(RelevesBanques, SeveralAccountsReadOneAtATime)
{
    VerifierDeuxComptes<OfxParser>(u"ofx_compte_et_carte.ofx"_s);
    VerifierDeuxComptes<QifParser>(u"qif_compte_et_carte.qif"_s);

    // A QIF file of one account named by its "!Account" block reads as before, the block no record.
    const Lecture l = LireTexteAvec<QifParser>(
        u"r.qif"_s, u"!Account\nNCompte courant\nTBank\n^\n!Type:Bank\nD15/01/2024\nT-1,00\nPCAFE\n^\n"_s);
    ASSERT_EQ(l.operations.size(), 1);
    EXPECT_EQ(l.operations[0].Libelle, u"CAFE"_s);
    EXPECT_EQ(l.avertissements, QStringList());
    // A QIF account's name, no number to hide, is shown whole.
    CompteReleve nomme;
    nomme.Numero = u"Compte courant"_s;
    EXPECT_EQ(nomme.NumeroMasque(), u"Compte courant"_s);
}

TEST(RelevesBanques, OfxLabelsWholeAndCommentsPassedOver)
{
    struct Cas
    {
        QString bloc; // between <STMTTRN> and </STMTTRN>, after the date and the amount
        QString libelle;
    };
    const Cas cas[] = {
        {u"<NAME><![CDATA[AT&T <MOBILE>]]></NAME>"_s, u"AT&T <MOBILE>"_s},
        {u"<NAME>PRLV SEPA FREE\nMOBILE FACTURE\n<MEMO>REF 42"_s, u"PRLV SEPA FREE MOBILE FACTURE REF 42"_s},
        {u"<NAME>CB\n<MEMO>CARTE\n1234\n"_s, u"CB CARTE 1234"_s},
        {u"<NAME >BOULANGERIE</NAME >"_s, u"BOULANGERIE"_s},
        {u"<!-- <NAME>CACHE</NAME> --><NAME>VU</NAME>"_s, u"VU"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.bloc.toStdString());
        const Lecture l = LireTexteAvec<OfxParser>(u"r.ofx"_s,
            u"<OFX>\n<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT >-1.00</TRNAMT >\n"_s + c.bloc
                + u"\n</STMTTRN>\n</OFX>\n"_s);
        ASSERT_EQ(l.operations.size(), 1);
        EXPECT_EQ(l.operations[0].MontantCts, 100);
        EXPECT_EQ(l.operations[0].Libelle, c.libelle);
        EXPECT_EQ(l.avertissements, QStringList());
    }

    // A transaction inside a comment, on one line or over several, or inside a processing instruction, is no
    // transaction.
    const Lecture l = LireTexteAvec<OfxParser>(u"r.ofx"_s,
        u"<?OFX <STMTTRN><DTPOSTED>20240115<TRNAMT>-997.00</STMTTRN> ?>\n"
        u"<OFX><!-- <STMTTRN><DTPOSTED>20240115<TRNAMT>-999.00</STMTTRN> "
        u"-->\n<!--\n<STMTTRN>\n<DTPOSTED>20240115\n"
        u"<TRNAMT>-998.00\n</STMTTRN>\n-->\n<STMTTRN><DTPOSTED>20240116<TRNAMT>-1.00<NAME>VRAIE</STMTTRN></OFX>"_s);
    ASSERT_EQ(l.operations.size(), 1);
    EXPECT_EQ(l.operations[0].Libelle, u"VRAIE"_s);
    EXPECT_EQ(l.avertissements, QStringList());
}

// A statement in UTF-16 with its byte-order mark, in either byte order, reads as the same statement in UTF-8.
TEST(RelevesBanques, Utf16WithItsByteOrderMark)
{
    const Lecture utf8 = Lire<OfxParser>({u"ofx_signes_banque.ofx"_s, {}, {}, {}});
    ASSERT_EQ(utf8.operations.size(), 4);
    const QString texte = QString::fromUtf8(TestSupport::LireFixture(u"banques/ofx_signes_banque.ofx"_s))
        + u"<!-- NOTE : 5€ -->"_s;
    for (const bool petitBout : {true, false}) {
        SCOPED_TRACE(petitBout);
        QByteArray octets = petitBout ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (const QChar c : texte) {
            const char fort = char(c.unicode() >> 8);
            const char faible = char(c.unicode() & 0xFF);
            octets.append(petitBout ? faible : fort).append(petitBout ? fort : faible);
        }
        TestSupport::DossierTemporaire dossier;
        const QString chemin = dossier.Ecrire(u"utf16.ofx"_s, octets);
        EXPECT_EQ(FormatReleve::DetecterFormat(chemin), FormatReleve::Formats::Ofx);
        const Lecture l = LireAvec<OfxParser>(chemin);
        EXPECT_EQ(l.erreur, QString());
        EXPECT_EQ(l.avertissements, utf8.avertissements);
        ASSERT_EQ(l.operations.size(), utf8.operations.size());
        for (qsizetype i = 0; i < l.operations.size(); ++i) {
            EXPECT_EQ(l.operations[i].Libelle, utf8.operations[i].Libelle);
            EXPECT_EQ(l.operations[i].MontantCts, utf8.operations[i].MontantCts);
            EXPECT_EQ(l.operations[i].DateOperation, utf8.operations[i].DateOperation);
        }
    }
}

// Characters that are no text never reach a label: each becomes a space, and the first is named.
TEST(RelevesBanques, ControlCharactersAndNoncharactersKeptOutOfLabels)
{
    const QString brut = u"CB\u0001CAFE\u0085 \uFFFF\U0010FFFF FIN\tX"_s;
    const Lecture ofx = LireTexteAvec<OfxParser>(
        u"r.ofx"_s, u"<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-1.00\n<NAME>"_s + brut + u"\n</STMTTRN>"_s);
    const Lecture qif
        = LireTexteAvec<QifParser>(u"r.qif"_s, u"!Type:Bank\nD15/01/2024\nT-1,00\nP"_s + brut + u"\n^"_s);
    for (const Lecture *l : {&ofx, &qif}) {
        ASSERT_EQ(l->operations.size(), 1);
        EXPECT_EQ(l->operations[0].Libelle, u"CB CAFE FIN X"_s);
        ASSERT_EQ(l->avertissements.size(), 1);
        EXPECT_TRUE(
            l->avertissements[0].endsWith(u" : caractère U+0001 remplacé par une espace dans le libellé"_s))
            << l->avertissements[0].toStdString();
    }
}

// Real statements from the test suites of public OFX and QIF parsers (tests/fixtures/banques/publics, their
// origins in its README): each read as its parser's own test reads it.
TEST(RelevesBanques, PublicParsersStatements)
{
    struct Cas
    {
        QString fichier;
        qsizetype nombre;
        Attendue premiere;
        Attendue derniere;
        QStringList avertissements;
        qsizetype compte = -1; // for a file of several accounts, the one chosen among Comptes()
    };
    const Cas cas[] = {
        // Banque Populaire: SGML, closing tags on the account's fields only, NAME then MEMO.
        {u"ofxdata-bpbfc.ofx"_s, 6,
            {u"2016-04-29"_s, -1350, u"OPERATION NAME DISCLOSED OPERATION MEMO DISCLOSED"_s},
            {u"2016-04-22"_s, -999, u"OPERATION NAME DISCLOSED OPERATION MEMO DISCLOSED"_s}, {}},
        // A French bank's export written on one line, DIRECTDEP with both signs.
        {u"ofxdata-oneline.ofx"_s, 8, {u"2016-07-19"_s, -155, u"FRAIS TRIMESTRIELS"_s},
            {u"2016-02-16"_s, -11100, u"PRELEVEMENT"_s}, {}},
        // Labels in MEMO only, their runs of blanks made one; a balance without a value followed by an unknown
        // tag.
        {u"ofxdata-selfclose.ofx"_s, 5, {u"2019-09-18"_s, -7000, u"CXE 000026 SAQUE"_s},
            {u"2019-09-23"_s, -2900, u"RSHOP-PAG*Brenda -22/09"_s}, {}},
        // OFX 2 with three accounts, two of them with transactions: the second chosen.
        {u"ofx-multiple-accounts-xml.ofx"_s, 1,
            {u"2014-07-01"_s, 1870, u"INTEREST PAID GROSS FOR PERIOD 4"_s},
            {u"2014-07-01"_s, 1870, u"INTEREST PAID GROSS FOR PERIOD 4"_s}, {}, 1},
        // A list of categories, a cash account, then an investment account: only the cash account's records are
        // bank operations.
        {u"qifparse-file.qif"_s, 5, {u"2013-10-23"_s, -650, QString()}, {u"2013-10-11"_s, -4800, QString()},
            {u"ligne 40 : opérations de placement (!Type:Invst) non lues : ce ne sont pas des opérations "
             u"bancaires"_s}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.fichier.toStdString());
        const QString chemin = CheminFixture(u"banques/publics/"_s + c.fichier);
        const bool qif = c.fichier.endsWith(u".qif"_s);
        std::unique_ptr<IReleveParser> lecteur = qif ? std::unique_ptr<IReleveParser>(new QifParser)
                                                     : std::unique_ptr<IReleveParser>(new OfxParser);
        QList<OperationBancaire> operations = lecteur->Analyser(chemin);
        if (c.compte >= 0) {
            EXPECT_TRUE(operations.isEmpty());
            ASSERT_GT(lecteur->Comptes().size(), c.compte);
            lecteur->ChoisirCompte(lecteur->Comptes()[c.compte].Cle);
            operations = lecteur->Analyser(chemin);
        }
        EXPECT_EQ(lecteur->DerniereErreur(), QString());
        EXPECT_EQ(lecteur->Erreurs(), c.avertissements);
        ASSERT_EQ(operations.size(), c.nombre);
        for (const auto &[op, attendue] :
            {std::pair(operations.front(), c.premiere), std::pair(operations.back(), c.derniere)}) {
            EXPECT_EQ(op.DateOperation, attendue.date);
            EXPECT_EQ(op.EstDebit ? -op.MontantCts : op.MontantCts, attendue.montantSigne);
            EXPECT_EQ(op.Libelle, attendue.libelle);
        }
    }

    // The accounts of the OFX 2 file, as the user chooses among them.
    OfxParser ofx;
    ofx.Analyser(CheminFixture(u"banques/publics/ofx-multiple-accounts-xml.ofx"_s));
    EXPECT_EQ(ofx.DerniereErreur(),
        u"Ce fichier contient les relevés de 2 comptes.\nChoisissez le compte à lire."_s);
    ASSERT_EQ(ofx.Comptes().size(), 2);
    EXPECT_EQ(
        ofx.Comptes()[0].Libelle(), u"Compte bancaire …9855 : 2 opération(s) du 16/07/2014 au 17/07/2014"_s);
    EXPECT_EQ(
        ofx.Comptes()[1].Libelle(), u"Compte bancaire …5548 : 1 opération(s) du 01/07/2014 au 01/07/2014"_s);
}
