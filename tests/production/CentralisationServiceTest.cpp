#include "production/CentralisationService.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one operation; the cheque number defaults to empty, which the table then shows as an
// empty Piece.
OperationBancaire Operation(const QString &date, const QString &libelle, const QString &compte, bool debit,
    qint64 montantCts, const QString &cheque = QString())
{
    OperationBancaire operation;
    operation.DateOperation = date;
    operation.Libelle = libelle;
    operation.CompteAffecte = compte;
    operation.EstDebit = debit;
    operation.MontantCts = montantCts;
    operation.NumeroCheque = cheque;
    return operation;
}

// One line as "Ligne|DateEcriture|Compte|Libelle|Piece|DebitCts|CreditCts", so a whole result reads as a table.
QStringList Table(const QList<LigneEcriture> &lignes)
{
    QStringList table;
    for (const LigneEcriture &l : lignes)
        table.append(QString::number(l.Ligne) + u'|' + l.DateEcriture + u'|' + l.Compte + u'|' + l.Libelle
            + u'|' + l.Piece + u'|' + QString::number(l.DebitCts) + u'|' + QString::number(l.CreditCts));
    return table;
}

// Four operations out of date order: two on the same January day, one later in January and one in
// February with a cheque among them; 250 + 100 + 50 debited, 400 credited.
QList<OperationBancaire> ExempleQuatreOperations()
{
    return {
        Operation(u"2024-02-03"_s, u"PRLV ELECTRICITE"_s, u"606"_s, true, 250),
        Operation(u"2024-01-15"_s, u"VIR CLIENT"_s, u"411"_s, false, 400),
        Operation(u"2024-01-15"_s, u"CB RESTAURANT"_s, u"625"_s, true, 100),
        Operation(u"2024-01-28"_s, u"CHEQUE 123"_s, u"471"_s, true, 50, u"123"_s),
    };
}

// Takes its operation by value and returns the flagged copy, leaving the caller's operation as it
// was.
OperationBancaire Ignoree(OperationBancaire operation)
{
    operation.Ignoree = true;
    return operation;
}

// Expected bank-line label when the centralisation label given is empty or blank.
const QString kBanque = u"Centralisation Banque"_s;

} // namespace

TEST(CentralisationService, CentralisedExample)
{
    // Only VIR CLIENT is marked ventilated; in this mode the bank lines must not carry the flag.
    QList<OperationBancaire> operations = ExempleQuatreOperations();
    operations[1].Ventilee = true;
    CentralisationService service(u"BQ1"_s, u"512"_s, QString(), true);
    const QList<LigneEcriture> lignes = service.Produire(operations);

    EXPECT_EQ(Table(lignes),
        (QStringList {
            u"1|2024-01-15|411|VIR CLIENT||0|400"_s,
            u"2|2024-01-15|625|CB RESTAURANT||100|0"_s,
            u"3|2024-01-28|471|CHEQUE 123|123|50|0"_s,
            u"4|2024-01-28|512|Centralisation Banque||400|0"_s,
            u"5|2024-01-28|512|Centralisation Banque||0|150"_s,
            u"6|2024-02-03|606|PRLV ELECTRICITE||250|0"_s,
            u"7|2024-02-03|512|Centralisation Banque||0|250"_s,
        }));
    // Debits 100 + 50 + 400 + 250 = 800, credits 400 + 150 + 250 = 800.
    EXPECT_EQ(service.TotalDebitCts(), 800);
    EXPECT_EQ(service.TotalCreditCts(), 800);
    EXPECT_TRUE(service.EstEquilibre());
    for (const LigneEcriture &l : lignes) {
        EXPECT_EQ(l.CodeJournal, u"BQ1"_s);
        // Produced lines carry id 0 and batch 0.
        EXPECT_EQ(l.Id, 0);
        EXPECT_EQ(l.LotId, 0);
        EXPECT_EQ(l.Ventilee, l.Libelle == u"VIR CLIENT"_s);
        // Every line produced here, bank lines included, must pass its own validation.
        EXPECT_TRUE(l.Valider().isEmpty()) << l.Ligne;
    }
}

TEST(CentralisationService, LineByLineExampleKeepsInputOrder)
{
    QList<OperationBancaire> operations = ExempleQuatreOperations();
    operations[0].Ventilee = true;
    // Journal code and bank account are trimmed; the centralisation label plays no part line by
    // line.
    CentralisationService service(u" BQ1 "_s, u" 512 "_s, u"ignoré"_s, false);
    const QList<LigneEcriture> lignes = service.Produire(operations);

    // Input order is kept, each operation followed by its bank line with the same date, label and
    // cheque number, and the sides swapped.
    EXPECT_EQ(Table(lignes),
        (QStringList {
            u"1|2024-02-03|606|PRLV ELECTRICITE||250|0"_s,
            u"2|2024-02-03|512|PRLV ELECTRICITE||0|250"_s,
            u"3|2024-01-15|411|VIR CLIENT||0|400"_s,
            u"4|2024-01-15|512|VIR CLIENT||400|0"_s,
            u"5|2024-01-15|625|CB RESTAURANT||100|0"_s,
            u"6|2024-01-15|512|CB RESTAURANT||0|100"_s,
            u"7|2024-01-28|471|CHEQUE 123|123|50|0"_s,
            u"8|2024-01-28|512|CHEQUE 123|123|0|50"_s,
        }));
    EXPECT_EQ(lignes[0].CodeJournal, u"BQ1"_s);
    EXPECT_TRUE(lignes[0].Ventilee);
    EXPECT_TRUE(lignes[1].Ventilee); // the bank line carries its operation's flag
    EXPECT_FALSE(lignes[2].Ventilee);
    EXPECT_EQ(service.TotalDebitCts(), 800);
    EXPECT_EQ(service.TotalCreditCts(), 800);
    EXPECT_TRUE(service.EstEquilibre());
}

TEST(CentralisationService, NothingTakenGivesNothingBalanced)
{
    // Every operation ignored: neither mode takes any, just as with an empty list.
    QList<OperationBancaire> ignorees = ExempleQuatreOperations();
    for (OperationBancaire &operation : ignorees)
        operation.Ignoree = true;
    for (bool centralise : {true, false}) {
        CentralisationService service(u"BQ"_s, u"512"_s, QString(), centralise);
        // The same service serves both inputs in turn, so each call must reset the totals left by
        // the previous one.
        for (const QList<OperationBancaire> &operations : {QList<OperationBancaire> {}, ignorees}) {
            EXPECT_TRUE(service.Produire(operations).isEmpty());
            EXPECT_EQ(service.TotalDebitCts(), 0);
            EXPECT_EQ(service.TotalCreditCts(), 0);
            EXPECT_TRUE(service.EstEquilibre());
        }
    }
}

TEST(CentralisationService, CentralisedLayoutCases)
{
    struct Cas
    {
        const char *nom;
        QList<OperationBancaire> operations;
        QString libelle;
        QStringList attendu;
        bool equilibre;
    };
    // In the equal-dates row, C, A, D, B and E sort to A and B on 1 April, then C, D and E on 2
    // April, with X ignored. April's one credit of 4 gives a bank debit of 4, and its debits of 2
    // + 8 + 1 + 32 = 43 give a bank credit of 43, both dated 2 April. A zero total gives no bank
    // line: a month with only credits gets one line, a month with only a zero amount gets none.
    const Cas cas[] = {
        {"un seul débit", {Operation(u"2024-03-05"_s, u"CB"_s, u"606"_s, true, 700)}, QString(),
            {u"1|2024-03-05|606|CB||700|0"_s, u"2|2024-03-05|512|"_s + kBanque + u"||0|700"_s}, true},
        {"mois de crédits seulement, daté de sa dernière opération",
            {Operation(u"2024-03-20"_s, u"VIR B"_s, u"411"_s, false, 300),
                Operation(u"2024-03-05"_s, u"VIR A"_s, u"411"_s, false, 200)},
            QString(),
            {u"1|2024-03-05|411|VIR A||0|200"_s, u"2|2024-03-20|411|VIR B||0|300"_s,
                u"3|2024-03-20|512|"_s + kBanque + u"||500|0"_s},
            true},
        {"mois en ordre inverse, janvier d'abord",
            {Operation(u"2024-02-10"_s, u"FEV"_s, u"606"_s, true, 100),
                Operation(u"2024-01-31"_s, u"JAN"_s, u"411"_s, false, 40)},
            u"  Banque  "_s,
            {u"1|2024-01-31|411|JAN||0|40"_s, u"2|2024-01-31|512|Banque||40|0"_s,
                u"3|2024-02-10|606|FEV||100|0"_s, u"4|2024-02-10|512|Banque||0|100"_s},
            true},
        {"dates égales dans l'ordre d'entrée, opérations ignorées sautées",
            {Operation(u"2024-04-02"_s, u"C"_s, u"1"_s, true, 1),
                Operation(u"2024-04-01"_s, u"A"_s, u"1"_s, true, 2),
                Operation(u"2024-04-02"_s, u"D"_s, u"1"_s, false, 4),
                Operation(u"2024-04-01"_s, u"B"_s, u"1"_s, true, 8),
                Ignoree(Operation(u"2024-04-01"_s, u"X"_s, u"1"_s, true, 16)),
                Operation(u"2024-04-02"_s, u"E"_s, u"1"_s, true, 32)},
            u" \t "_s,
            {u"1|2024-04-01|1|A||2|0"_s, u"2|2024-04-01|1|B||8|0"_s, u"3|2024-04-02|1|C||1|0"_s,
                u"4|2024-04-02|1|D||0|4"_s, u"5|2024-04-02|1|E||32|0"_s,
                u"6|2024-04-02|512|"_s + kBanque + u"||4|0"_s,
                u"7|2024-04-02|512|"_s + kBanque + u"||0|43"_s},
            true},
        {"date courte, son propre mois",
            {Operation(u"2024-5"_s, u"COURT"_s, u"1"_s, true, 10),
                Operation(u"2024-05-01"_s, u"MAI"_s, u"1"_s, true, 20)},
            QString(),
            {u"1|2024-05-01|1|MAI||20|0"_s, u"2|2024-05-01|512|"_s + kBanque + u"||0|20"_s,
                u"3|2024-5|1|COURT||10|0"_s, u"4|2024-5|512|"_s + kBanque + u"||0|10"_s},
            true},
        {"date vide, rejoint le mois suivant",
            {Operation(u"2024-06-09"_s, u"JUIN"_s, u"1"_s, false, 5),
                Operation(QString(), u"SANS DATE"_s, u"1"_s, true, 3)},
            QString(),
            {u"1||1|SANS DATE||3|0"_s, u"2|2024-06-09|1|JUIN||0|5"_s,
                u"3|2024-06-09|512|"_s + kBanque + u"||5|0"_s, u"4|2024-06-09|512|"_s + kBanque + u"||0|3"_s},
            true},
        {"toutes les dates vides : aucune ligne de banque",
            {Operation(QString(), u"A"_s, u"1"_s, true, 3), Operation(QString(), u"B"_s, u"1"_s, false, 1)},
            QString(), {u"1||1|A||3|0"_s, u"2||1|B||0|1"_s}, false},
        {"montant nul gardé, sans ligne de banque pour lui",
            {Operation(u"2024-07-01"_s, u"NUL"_s, u"1"_s, true, 0),
                Operation(u"2024-08-01"_s, u"AOUT"_s, u"1"_s, true, 9)},
            QString(),
            {u"1|2024-07-01|1|NUL||0|0"_s, u"2|2024-08-01|1|AOUT||9|0"_s,
                u"3|2024-08-01|512|"_s + kBanque + u"||0|9"_s},
            true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A blank label such as « \t » falls back to kBanque, while « Banque » padded with spaces
        // is trimmed.
        CentralisationService service(u"BQ"_s, u"512"_s, c.libelle, true);
        // A short date « 2024-5 » sorts after « 2024-05-01 » and gets its own bank lines. An empty
        // date sorts first, and its debit of 3 is centralised with June. With every date empty no
        // bank line is written, so debits of 3 against credits of 1 leave the result unbalanced.
        EXPECT_EQ(Table(service.Produire(c.operations)), c.attendu);
        EXPECT_EQ(service.EstEquilibre(), c.equilibre);
    }
}

TEST(CentralisationService, LineByLineSingleDebitAndZeroAmount)
{
    CentralisationService service(u"BQ"_s, u"512"_s, QString(), false);
    // Line by line, a single debit of 700 gives its line, then a bank credit of 700 under the same
    // label.
    EXPECT_EQ(Table(service.Produire({Operation(u"2024-03-05"_s, u"CB"_s, u"606"_s, true, 700)})),
        (QStringList {u"1|2024-03-05|606|CB||700|0"_s, u"2|2024-03-05|512|CB||0|700"_s}));

    const QList<LigneEcriture> nulles
        = service.Produire({Operation(u"2024-03-05"_s, u"NUL"_s, u"606"_s, false, 0)});
    // Unlike the centralised mode, a zero amount still gets its bank line, both lines at 0 and 0.
    EXPECT_EQ(Table(nulles), (QStringList {u"1|2024-03-05|606|NUL||0|0"_s, u"2|2024-03-05|512|NUL||0|0"_s}));
    // A line with zero on both sides fails its own validation, yet the totals, 0 and 0, still
    // balance.
    EXPECT_FALSE(nulles[0].Valider().isEmpty());
    EXPECT_TRUE(service.EstEquilibre());
}

TEST(CentralisationService, EachProduceStartsAfresh)
{
    // A 604-character label that must come through whole.
    const QString longLibelle = QString(600, u'x') + u" fin"_s;
    for (bool centralise : {true, false}) {
        SCOPED_TRACE(centralise);
        CentralisationService service(u"BQ"_s, u"512"_s, QString(), centralise);
        const QList<LigneEcriture> premiere = service.Produire(ExempleQuatreOperations());
        // Second call on the same service, with a single credit of 125 and no account.
        const QList<LigneEcriture> seconde
            = service.Produire({Operation(u"2024-03-05"_s, longLibelle, QString(), false, 125)});
        // The example gives 4 + 3 lines centralised (January has bank lines of both kinds,
        // February one) and 4 × 2 line by line.
        EXPECT_EQ(premiere.size(), centralise ? 7 : 8);
        ASSERT_EQ(seconde.size(), 2);
        // Numbering restarts at 1, and the totals hold only the second call's 125.
        EXPECT_EQ(seconde[0].Ligne, 1);
        EXPECT_EQ(seconde[1].Ligne, 2);
        EXPECT_EQ(seconde[0].Libelle, longLibelle);
        EXPECT_EQ(seconde[0].Compte, QString()); // an empty account is the validation's business
        EXPECT_EQ(service.TotalDebitCts(), 125);
        EXPECT_EQ(service.TotalCreditCts(), 125);
    }
}

// Two amounts that each fit in 64 bits but whose sum does not must not wrap into plausible totals.
TEST(CentralisationService, TotalsThatOverflowAreNeverBalanced)
{
    // 2^62 twice makes 2^63, one more than qint64 can hold.
    const qint64 enorme = qint64(1) << 62;
    const QList<OperationBancaire> operations {Operation(u"2024-01-02"_s, u"A"_s, u"1"_s, true, enorme),
        Operation(u"2024-01-03"_s, u"B"_s, u"1"_s, true, enorme)};
    for (bool centralise : {true, false}) {
        SCOPED_TRACE(centralise);
        CentralisationService service(u"BQ"_s, u"512"_s, QString(), centralise);
        service.Produire(operations);
        EXPECT_FALSE(service.EstEquilibre());
        // The debit total is held at the largest qint64 instead of wrapping, and the result is not
        // balanced.
        EXPECT_EQ(service.TotalDebitCts(), std::numeric_limits<qint64>::max());

        // A following call with one such amount starts over: 2^62 on each side, balanced.
        service.Produire({Operation(u"2024-01-02"_s, u"A"_s, u"1"_s, true, enorme)});
        EXPECT_TRUE(service.EstEquilibre());
        EXPECT_EQ(service.TotalCreditCts(), enorme);
    }
}

// Production into a given list: the same lines as Produire, in a list reserved to exactly their number, whose
// memory serves again for the next production.
TEST(CentralisationService, ProducingIntoAListReservesExactlyAndReusesIt)
{
    // Four sets: the example; one with a zero amount, an ignored operation and an undated one;
    // dates with letters in both cases; and dates with « É » and « é », which lie beyond ASCII.
    const QList<QList<OperationBancaire>> jeux = {
        ExempleQuatreOperations(),
        {Operation(u"2024-07-01"_s, u"NUL"_s, u"1"_s, true, 0),
            Operation(u"2024-08-01"_s, u"AOUT"_s, u"1"_s, true, 9),
            Ignoree(Operation(u"2024-06-01"_s, u"X"_s, u"1"_s, true, 16)),
            Operation(QString(), u"SANS DATE"_s, u"1"_s, false, 3)},
        // Dates out of order, some with letters in either case, some beyond ASCII.
        {Operation(u"2024-0b-02"_s, u"B"_s, u"1"_s, true, 1),
            Operation(u"2024-0A-09"_s, u"A"_s, u"1"_s, false, 2),
            Operation(u"2024-0a-01"_s, u"A2"_s, u"1"_s, true, 4),
            Operation(u"2024-0B-01"_s, u"B2"_s, u"1"_s, true, 8)},
        {Operation(u"2024-É1-02"_s, u"E"_s, u"1"_s, true, 1),
            Operation(u"2024-é1-01"_s, u"e"_s, u"1"_s, false, 2),
            Operation(u"2024-01-05"_s, u"Z"_s, u"1"_s, true, 4),
            Operation(u"2024-É1-01"_s, u"E2"_s, u"1"_s, true, 8)},
    };
    for (const bool centralise : {true, false}) {
        CentralisationService service(u"BQ"_s, u"512"_s, QString(), centralise);
        LignesLot reutilisee;
        for (const QList<OperationBancaire> &operations : jeux) {
            // The trace shows the expected table when an expectation fails; building it calls
            // Produire once more, which the fresh start of each call allows.
            SCOPED_TRACE(Table(service.Produire(operations)).join(u"  "_s).toStdString());
            const QStringList attendu = Table(service.Produire(operations));
            LignesLot lignes;
            // Each set fills a new store, whose lines must equal what Produire returns for the
            // same input.
            service.ProduireDans(operations, lignes);
            EXPECT_EQ(Table(lignes.Liste()), attendu);

            // Centralised, the operation lines come by date, case ignored, equal dates in input order.
            if (centralise) {
                QList<OperationBancaire> prises;
                for (const OperationBancaire &o : operations)
                    if (!o.Ignoree)
                        prises.append(o);
                // Reference order is a stable sort on the case-folded date, so « 2024-0A-09 » and
                // « 2024-0a-01 » compare by their days, and equal dates keep input order.
                std::stable_sort(prises.begin(), prises.end(), [](const auto &a, const auto &b) {
                    return a.DateOperation.toCaseFolded() < b.DateOperation.toCaseFolded();
                });
                QStringList ordre;
                // No operation in these sets uses 512, so skipping that account leaves exactly the
                // operation lines.
                for (const LigneEcriture &l : lignes)
                    if (l.Compte != u"512"_s)
                        ordre.append(l.Libelle);
                QStringList ordreAttendu;
                for (const OperationBancaire &o : prises)
                    ordreAttendu.append(o.Libelle);
                EXPECT_EQ(ordre, ordreAttendu);
            }
        }
        // A store filled again holds the new lines alone.
        service.ProduireDans(ExempleQuatreOperations(), reutilisee);
        const QList<OperationBancaire> une {Operation(u"2024-03-05"_s, u"CB"_s, u"606"_s, true, 700)};
        service.ProduireDans(une, reutilisee);
        EXPECT_EQ(reutilisee.Liste(), service.Produire(une));
    }
}

// Centralised, a statement in any order gives the lines of the same statement put in date order beforehand
// (case ignored, equal dates in input order): shuffled and reversed, with dates that fit the sort's short keys
// and longer ones, with ignored operations, empty dates and many operations per day.
TEST(CentralisationService, AnyOrderGivesTheStableDateOrder)
{
    // The same month and day values in three forms: a bare date, a date with a time of day, and a
    // date followed by a letter beyond ASCII.
    const QStringList formes {u"2024-%1-%2"_s, u"2024-%1-%2T08:30:00Z"_s, u"2024-%1-%2 É"_s};
    for (const QString &forme : formes) {
        // Reseeded for each form, so every form carries the same sequence of months, days, amounts
        // and flags.
        std::mt19937 hasard(7);
        QList<OperationBancaire> releve;
        // 3000 operations over 3 months of 20 days, about 50 per day, so equal dates are frequent;
        // about one date in 50 is empty, one operation in 40 ignored, and two in three are debits.
        for (int i = 0; i < 3000; ++i) {
            const int mois = 1 + int(hasard() % 3);
            const int jour = 1 + int(hasard() % 20);
            QString date = forme.arg(mois, 2, 10, QChar(u'0')).arg(jour, 2, 10, QChar(u'0'));
            if (hasard() % 50 == 0)
                date.clear();
            else if (hasard() % 5 == 0)
                date = date.toUpper();
            OperationBancaire operation = Operation(
                date, u"OP "_s + QString::number(i), u"6"_s, hasard() % 3 != 0, qint64(hasard() % 100000));
            operation.Ignoree = hasard() % 40 == 0;
            releve.append(operation);
        }
        QList<OperationBancaire> melange = releve;
        // A separate fixed seed for the shuffle, so the three inputs differ only in order.
        std::shuffle(melange.begin(), melange.end(), std::mt19937(11));
        QList<OperationBancaire> inverse = releve;
        std::reverse(inverse.begin(), inverse.end());

        for (const QList<OperationBancaire> *entree : {&releve, &melange, &inverse}) {
            SCOPED_TRACE(forme.toStdString()
                + (entree == &releve         ? " générés"
                        : entree == &melange ? " mélangés"
                                             : " inversés"));
            // The expected order: the same operations sorted beforehand by case-folded date,
            // stably.
            QList<OperationBancaire> enOrdre = *entree;
            std::stable_sort(enOrdre.begin(), enOrdre.end(), [](const auto &a, const auto &b) {
                return a.DateOperation.toCaseFolded() < b.DateOperation.toCaseFolded();
            });
            CentralisationService service(u"BQ"_s, u"512"_s, QString(), true);
            const QList<LigneEcriture> lignes = service.Produire(*entree);
            const qint64 debit = service.TotalDebitCts();
            // The unordered and the pre-sorted input must give the same table, line numbers and
            // bank lines included; the debit total is read before the second call resets it.
            EXPECT_EQ(Table(lignes), Table(service.Produire(enOrdre)));
            EXPECT_EQ(debit, service.TotalDebitCts());

            QStringList libelles;
            for (const LigneEcriture &ligne : lignes)
                if (ligne.Compte != u"512"_s)
                    libelles.append(ligne.Libelle);
            QStringList attendus;
            for (const OperationBancaire &operation : enOrdre)
                if (!operation.Ignoree)
                    attendus.append(operation.Libelle);
            // The operation lines themselves must follow the stable date order, with ignored ones
            // left out.
            EXPECT_EQ(libelles, attendus);
        }
    }
}

// Produced while releasing the operations' texts, the lines are the same, in both modes; the operations keep their
// dates, amounts and accounts, without their labels and cheque numbers; a list shared with a copy stays whole.
TEST(CentralisationService, ReleasingTheOperationsTextsGivesTheSameLines)
{
    for (const bool centralise : {true, false}) {
        SCOPED_TRACE(centralise);
        CentralisationService service(u"BQ"_s, u"512"_s, QString(), centralise);
        const QList<OperationBancaire> attendues = ExempleQuatreOperations();
        // Reference lines from Produire on an untouched list.
        const QList<LigneEcriture> attendu = service.Produire(attendues);

        QList<OperationBancaire> operations = ExempleQuatreOperations();
        LignesLot lignes;
        // This list does not share its data, so after the call its labels and cheque numbers are
        // empty while dates and amounts stay.
        service.ProduireEnLiberant(operations, lignes);
        EXPECT_EQ(lignes.Liste(), attendu);
        for (qsizetype i = 0; i < operations.size(); ++i) {
            EXPECT_TRUE(operations[i].Libelle.isEmpty());
            EXPECT_TRUE(operations[i].NumeroCheque.isEmpty());
            EXPECT_EQ(operations[i].DateOperation, attendues[i].DateOperation);
            EXPECT_EQ(operations[i].MontantCts, attendues[i].MontantCts);
        }

        QList<OperationBancaire> partagees = ExempleQuatreOperations();
        const QList<OperationBancaire> copie = partagees;
        // Here the list shares its data with copie: after the call both still equal the originals,
        // labels included. The store reused from above holds only this call's lines.
        service.ProduireEnLiberant(partagees, lignes);
        EXPECT_EQ(lignes.Liste(), attendu);
        EXPECT_EQ(copie, attendues);
        EXPECT_EQ(partagees, attendues);
    }
}
