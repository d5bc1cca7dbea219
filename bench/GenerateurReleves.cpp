/*
 * Produces reproducible synthetic bank statements. GenererInterne draws each operation from a
 * seeded Mersenne Twister and keeps the public OperationGeneree together with the raw name, memo,
 * date and kind. The QIF, OFX 1 and OFX 2 writers serialize that intermediate list, and the public
 * functions reduce it to operations or labels. Each public generator calls GenererInterne with the
 * same count and seed, so labels, operations and file records match one to one. The order of the
 * Sous calls inside the loop fixes the output, so adding or moving a draw changes every later
 * operation for a given seed.
 */
#include "GenerateurReleves.h"

#include <QDate>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace GenerateurReleves {

namespace {

// Every text below stays within Latin-1, so the same labels can be written in Windows-1252 for OFX 1.
const QStringList kCommercants = {
    u"CARREFOUR MARKET"_s,
    u"E.LECLERC"_s,
    u"AUCHAN SUPERMARCHE"_s,
    u"INTERMARCHÉ"_s,
    u"BOULANGERIE DU MARCHÉ"_s,
    u"PHARMACIE CENTRALE"_s,
    u"SNCF INTERNET"_s,
    u"AMAZON EU SARL"_s,
    u"TOTALENERGIES"_s,
    u"FNAC DARTY"_s,
    u"LEROY MERLIN"_s,
    u"BRICO DÉPÔT"_s,
    u"LA POSTE"_s,
    u"CAFÉ DE LA GARE"_s,
    u"RESTAURANT LE RELAIS"_s,
    u"BUREAU VALLÉE"_s,
    u"METRO CASH"_s,
    u"IKEA FRANCE"_s,
    u"PÉAGE APRR"_s,
    u"HÔTEL DU COMMERCE"_s,
};
// Creditors used only for SEPA direct debits.
const QStringList kCreanciers = {
    u"EDF"_s,
    u"ENGIE"_s,
    u"ORANGE SA"_s,
    u"SFR"_s,
    u"FREE MOBILE"_s,
    u"URSSAF RHÔNE-ALPES"_s,
    u"DGFIP IMPOTS"_s,
    u"MAAF ASSURANCES"_s,
    u"AXA FRANCE IARD"_s,
    u"VEOLIA EAU"_s,
    u"MUTUELLE GÉNÉRALE"_s,
    u"CRÉDIT BAIL AUTO"_s,
};
// Third parties shared by outgoing and incoming transfers.
const QStringList kTiers = {
    u"SARL DUPONT ET FILS"_s,
    u"SCI LES TILLEULS"_s,
    u"EURL MARTIN CONSEIL"_s,
    u"SAS BÂTIPRO"_s,
    u"M. OU MME LEFÈVRE"_s,
    u"CABINET GIRAUD"_s,
    u"ÉTABLISSEMENTS ROCHE"_s,
    u"SARL LA FORÊT"_s,
};
const QStringList kVilles
    = {u"LYON"_s, u"PARIS 11"_s, u"GRENOBLE"_s, u"ANNECY"_s, u"VALENCE"_s, u"CHAMBÉRY"_s};
// Indexed by month() - 1 to build rent memos, so JANVIER is index 0.
const QStringList kMois = {u"JANVIER"_s, u"FÉVRIER"_s, u"MARS"_s, u"AVRIL"_s, u"MAI"_s, u"JUIN"_s,
    u"JUILLET"_s, u"AOÛT"_s, u"SEPTEMBRE"_s, u"OCTOBRE"_s, u"NOVEMBRE"_s, u"DÉCEMBRE"_s};

// The kinds of operation and their OFX transaction types.
enum class Sorte { Carte, Prelevement, VirementEmis, Retrait, Cheque, Frais, VirementRecu, RemiseCheques };

// Keeps the name and memo apart because the writers emit them as separate fields (P/M in QIF,
// NAME/MEMO in OFX), while operation.Libelle holds them joined.
struct OperationInterne
{
    OperationGeneree operation;
    QDate date;
    QString nom;
    QString memo;
    Sorte sorte = Sorte::Carte;
};

class Alea
{
public:
    explicit Alea(quint32 graine)
        : mMoteur(graine)
    {
    }
    // A number from 0 to n - 1 (n > 0); the raw engine output is portable, unlike the standard distributions.
    quint32 Sous(quint32 n) { return static_cast<quint32>(mMoteur() % n); }
    // The list must not be empty, since Sous needs n > 0; the result refers into the list, not to
    // a copy.
    const QString &Parmi(const QStringList &liste) { return liste[Sous(static_cast<quint32>(liste.size()))]; }

private:
    std::mt19937 mMoteur;
};

// Pads to at least two digits, e.g. 7 gives "07", for days, months and cents.
QString Deux(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QList<OperationInterne> GenererInterne(qint64 nbOperations, quint32 graine)
{
    Alea alea(graine);
    QList<OperationInterne> liste;
    liste.reserve(nbOperations);
    const QDate debut(2024, 1, 1);
    // Cheque numbers start at a random base from 1234500 to 1235499 and rise by one per cheque, so
    // successive cheques carry consecutive numbers.
    quint32 prochainCheque = 1234500 + alea.Sous(1000);
    for (qint64 i = 0; i < nbOperations; ++i) {
        OperationInterne op;
        // Spreads the operations evenly over the 366 days of 2024 in index order. With 1000
        // operations, index 500 gives day 183, which is 2 July. The last index stays at or below
        // day 365, 31 December.
        op.date = debut.addDays(nbOperations > 0 ? i * 366 / nbOperations : 0);
        const QString jjmm = Deux(op.date.day()) % u'/' % Deux(op.date.month());
        // Cumulative thresholds set the mix: 38 % card, 17 % direct debit, 8 % transfer out, 6 %
        // withdrawal, 7 % cheque, 4 % fees, 15 % transfer in and 5 % cheque deposit.
        const quint32 tirage = alea.Sous(100);
        // Every branch below sets a base of at least 100 cents, so no amount is zero, and only the
        // two credit kinds are positive.
        qint64 cents = 0;
        if (tirage < 38) {
            op.sorte = Sorte::Carte;
            op.nom = u"CB "_s % alea.Parmi(kCommercants) % u' ' % jjmm;
            // From 1.00 to 150.99 euros, stored as negative cents.
            cents = -qint64(100 + alea.Sous(15000));
        } else if (tirage < 55) {
            op.sorte = Sorte::Prelevement;
            op.nom = u"PRLV SEPA "_s % alea.Parmi(kCreanciers);
            op.memo = u"ECH "_s % jjmm % u"/24 REF "_s % QString::number(100000 + alea.Sous(900000));
            cents = -qint64(1500 + alea.Sous(60000));
        } else if (tirage < 63) {
            op.sorte = Sorte::VirementEmis;
            op.nom = u"VIR SEPA EMIS "_s % alea.Parmi(kTiers);
            // A coin flip chooses between a rent memo naming the operation's month and an invoice
            // memo.
            if (alea.Sous(2))
                op.memo = u"LOYER "_s % kMois[op.date.month() - 1] % u" 2024"_s;
            else
                op.memo = u"FACTURE F"_s % QString::number(2024000 + alea.Sous(1000));
            cents = -qint64(20000 + alea.Sous(400000));
        } else if (tirage < 69) {
            op.sorte = Sorte::Retrait;
            op.nom = u"RETRAIT DAB "_s % jjmm % u' ' % alea.Parmi(kVilles);
            // Whole multiples of 20 euros, from 20 to 300.
            cents = -qint64(2000 * (1 + alea.Sous(15)));
        } else if (tirage < 76) {
            op.sorte = Sorte::Cheque;
            op.operation.NumeroCheque = QString::number(prochainCheque++);
            op.nom = u"CHEQUE "_s % op.operation.NumeroCheque;
            cents = -qint64(1000 + alea.Sous(250000));
        } else if (tirage < 80) {
            op.sorte = Sorte::Frais;
            const quint32 quel = alea.Sous(3);
            // The three fee labels are equally likely.
            op.nom = quel == 0 ? u"FRAIS TENUE DE COMPTE"_s
                : quel == 1    ? u"COTISATION CARTE VISA BUSINESS"_s
                               : u"COMMISSION D'INTERVENTION"_s;
            cents = -qint64(300 + alea.Sous(4000));
        } else if (tirage < 95) {
            op.sorte = Sorte::VirementRecu;
            op.nom = u"VIR SEPA RECU /DE "_s % alea.Parmi(kTiers);
            op.memo = u"/MOTIF FACTURE N°"_s % QString::number(1000 + alea.Sous(9000));
            // Incoming transfers and deposits are the only positive amounts.
            cents = qint64(5000 + alea.Sous(900000));
        } else {
            op.sorte = Sorte::RemiseCheques;
            op.nom = u"REMISE CHEQUES N°"_s % QString::number(5000000 + alea.Sous(100000));
            cents = qint64(2000 + alea.Sous(500000));
        }
        // yyyy-MM-dd, the form the header gives for DateOperation.
        op.operation.DateOperation = op.date.toString(Qt::ISODate);
        // Name and memo joined by one space, which is the label a reader is expected to return.
        op.operation.Libelle = op.memo.isEmpty() ? op.nom : op.nom % u' ' % op.memo;
        op.operation.MontantSigneCts = cents;
        liste.append(std::move(op));
    }
    return liste;
}

// Writes the sign, the whole euros, the separator and two-digit cents: -1234 with ',' gives
// "-12,34", and 5 with '.' gives "0.05".
QString TexteMontant(qint64 cents, QChar separateur)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return (cents < 0 ? u"-"_s : QString()) % QString::number(magnitude / 100) % separateur
        % Deux(int(magnitude % 100));
}

// Both credit kinds leave the switch and get CREDIT; any value outside the listed cases does too.
QString TypeOfx(Sorte sorte)
{
    switch (sorte) {
    case Sorte::Carte:
        return u"POS"_s;
    case Sorte::Prelevement:
        return u"DIRECTDEBIT"_s;
    case Sorte::VirementEmis:
        return u"XFER"_s;
    case Sorte::Retrait:
        return u"ATM"_s;
    case Sorte::Cheque:
        return u"CHECK"_s;
    case Sorte::Frais:
        return u"FEE"_s;
    case Sorte::VirementRecu:
    case Sorte::RemiseCheques:
        break;
    }
    return u"CREDIT"_s;
}

// Compact yyyymmdd with no separators, e.g. 20240702.
QString DateOfx(const QDate &date)
{
    return QString::number(date.year()) % Deux(date.month()) % Deux(date.day());
}

// Writes one record per operation: D with a dd/mm/yyyy date, T with a comma amount, N only for
// cheques, P for the name, M only when there is a memo, and ^ to end the record.
QByteArray GenererQif(const QList<OperationInterne> &operations)
{
    QString texte;
    texte.reserve(operations.size() * 80 + 64);
    texte += u"!Type:Bank\r\n"_s;
    for (const OperationInterne &op : operations) {
        texte += u'D' % Deux(op.date.day()) % u'/' % Deux(op.date.month()) % u'/'
            % QString::number(op.date.year()) % u"\r\nT"_s % TexteMontant(op.operation.MontantSigneCts, u',')
            % u"\r\n"_s;
        if (!op.operation.NumeroCheque.isEmpty())
            texte += u'N' % op.operation.NumeroCheque % u"\r\n"_s;
        texte += u'P' % op.nom % u"\r\n"_s;
        if (!op.memo.isEmpty())
            texte += u'M' % op.memo % u"\r\n"_s;
        texte += u"^\r\n"_s;
    }
    return texte.toUtf8();
}

QByteArray GenererOfx1(const QList<OperationInterne> &operations)
{
    QString texte;
    texte.reserve(operations.size() * 190 + 1024);
    texte += u"OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
             u"CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
             u"<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
             u"<DTSERVER>20241231120000\r\n<LANGUAGE>FRA\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
             u"<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</"
             u"STATUS>\r\n"
             u"<STMTRS>\r\n<CURDEF>EUR\r\n<BANKACCTFROM>\r\n<BANKID>30004\r\n<BRANCHID>00123\r\n"
             u"<ACCTID>00012345678\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n"
             u"<DTSTART>20240101\r\n<DTEND>20241231\r\n"_s;
    // Counts across all operations, so FITID is the date followed by a seven-digit sequence
    // number. Operations on the same day still get distinct ids; the third operation, on 2 July,
    // gets 202407020000003.
    qint64 numero = 0;
    for (const OperationInterne &op : operations) {
        const QString date = DateOfx(op.date);
        texte += u"<STMTTRN>\r\n<TRNTYPE>"_s % TypeOfx(op.sorte) % u"\r\n<DTPOSTED>"_s % date
            % u"\r\n<TRNAMT>"_s % TexteMontant(op.operation.MontantSigneCts, u'.') % u"\r\n<FITID>"_s % date
            % QString::number(++numero).rightJustified(7, u'0') % u"\r\n"_s;
        if (!op.operation.NumeroCheque.isEmpty())
            texte += u"<CHECKNUM>"_s % op.operation.NumeroCheque % u"\r\n"_s;
        texte += u"<NAME>"_s % op.nom % u"\r\n"_s;
        if (!op.memo.isEmpty())
            texte += u"<MEMO>"_s % op.memo % u"\r\n"_s;
        texte += u"</STMTTRN>\r\n"_s;
    }
    texte += u"</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>0.00\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n"
             u"</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n"_s;
    // One byte per character; for the accented letters in the label lists, these bytes are the
    // same in Windows-1252, which the header declares.
    return texte.toLatin1();
}

// Same transactions as GenererOfx1, as indented XML with closing tags and LF endings. Each
// DTPOSTED gets a fixed noon time and timezone suffix.
QByteArray GenererOfx2(const QList<OperationInterne> &operations)
{
    QString texte;
    texte.reserve(operations.size() * 330 + 1024);
    texte += u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
             u"<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
             u"NEWFILEUID=\"NONE\"?>\n"
             u"<OFX>\n  <SIGNONMSGSRSV1>\n    <SONRS>\n      "
             u"<STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
             u"      <DTSERVER>20241231120000</DTSERVER>\n      <LANGUAGE>FRA</LANGUAGE>\n    </SONRS>\n"
             u"  </SIGNONMSGSRSV1>\n  <BANKMSGSRSV1>\n    <STMTTRNRS>\n      <TRNUID>1</TRNUID>\n      "
             u"<STMTRS>\n"
             u"        <CURDEF>EUR</CURDEF>\n        <BANKACCTFROM>\n          <BANKID>30004</BANKID>\n"
             u"          <ACCTID>00012345678</ACCTID>\n          <ACCTTYPE>CHECKING</ACCTTYPE>\n"
             u"        </BANKACCTFROM>\n        <BANKTRANLIST>\n          <DTSTART>20240101</DTSTART>\n"
             u"          <DTEND>20241231</DTEND>\n"_s;
    qint64 numero = 0;
    for (const OperationInterne &op : operations) {
        const QString date = DateOfx(op.date);
        texte += u"          <STMTTRN>\n            <TRNTYPE>"_s % TypeOfx(op.sorte)
            % u"</TRNTYPE>\n            <DTPOSTED>"_s % date % u"120000.000[+1:CET]</DTPOSTED>\n"
            % u"            <TRNAMT>"_s % TexteMontant(op.operation.MontantSigneCts, u'.')
            % u"</TRNAMT>\n            <FITID>"_s % date % QString::number(++numero).rightJustified(7, u'0')
            % u"</FITID>\n"_s;
        if (!op.operation.NumeroCheque.isEmpty())
            texte += u"            <CHECKNUM>"_s % op.operation.NumeroCheque % u"</CHECKNUM>\n"_s;
        texte += u"            <NAME>"_s % op.nom % u"</NAME>\n"_s;
        if (!op.memo.isEmpty())
            texte += u"            <MEMO>"_s % op.memo % u"</MEMO>\n"_s;
        texte += u"          </STMTTRN>\n"_s;
    }
    texte += u"        </BANKTRANLIST>\n        "
             u"<LEDGERBAL><BALAMT>0.00</BALAMT><DTASOF>20241231</DTASOF></LEDGERBAL>\n"
             u"      </STMTRS>\n    </STMTTRNRS>\n  </BANKMSGSRSV1>\n</OFX>\n"_s;
    return texte.toUtf8();
}

} // namespace

// Moves the public part out of each intermediate operation; the temporary list stays alive for the
// whole loop.
QList<OperationGeneree> GenererOperations(qint64 nbOperations, quint32 graine)
{
    QList<OperationGeneree> operations;
    operations.reserve(nbOperations);
    for (OperationInterne &op : GenererInterne(nbOperations, graine))
        operations.append(std::move(op.operation));
    return operations;
}

// Same draws as GenererOperations, so label i belongs to operation i for the same count and seed.
QStringList GenererLibelles(qint64 nbOperations, quint32 graine)
{
    QStringList libelles;
    libelles.reserve(nbOperations);
    for (OperationInterne &op : GenererInterne(nbOperations, graine))
        libelles.append(std::move(op.operation.Libelle));
    return libelles;
}

// Builds the file from the intermediate list first, then copies the operations out, because the
// list is const and the writers still need the raw fields.
ReleveGenere Generer(FormatGenere format, qint64 nbOperations, quint32 graine)
{
    const QList<OperationInterne> internes = GenererInterne(nbOperations, graine);
    ReleveGenere releve;
    switch (format) {
    case FormatGenere::Qif:
        releve.Contenu = GenererQif(internes);
        break;
    case FormatGenere::Ofx1:
        releve.Contenu = GenererOfx1(internes);
        break;
    case FormatGenere::Ofx2:
        releve.Contenu = GenererOfx2(internes);
        break;
    }
    releve.Operations.reserve(internes.size());
    for (const OperationInterne &op : internes)
        releve.Operations.append(op.operation);
    return releve;
}

// Qif gives "qif", and both OFX formats give "ofx".
QString Extension(FormatGenere format)
{
    return format == FormatGenere::Qif ? u"qif"_s : u"ofx"_s;
}

} // namespace GenerateurReleves
