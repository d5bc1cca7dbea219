// A statement file read by the QIF reader, ventilated by a client file's rules and turned into entry lines in
// both modes, compared line by line with the entries an accountant would write by hand.

#include "import/Montants.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"
#include "production/CentralisationService.h"
#include "production/VentilationService.h"
#include "support/DossierTemporaire.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Eight rules, ids 1 to 8 and Ordre equal to the id, so list order is rule order. Keywords overlap
// on purpose: "loyer" and "Loyer garage" both recognise "LOYER GARAGE JANVIER" and the expected
// lines show the later 613250 winning, as "carrefour" wins over "CB". The account " 627000 " comes
// out trimmed, and "EDF" recognises no label of the statement.
QList<RegleVentilation> ReglesDuDossier()
{
    const QList<std::pair<QString, QString>> regles = {
        {u"loyer"_s, u"613200"_s},
        {u"Loyer garage"_s, u"613250"_s},
        {u"electricite"_s, u"606100"_s},
        {u"CB"_s, u"625700"_s},
        {u"carrefour"_s, u"606400"_s},
        {u"Durand"_s, u"411000"_s},
        {u"frais"_s, u" 627000 "_s},
        {u"EDF"_s, u"606150"_s},
    };
    QList<RegleVentilation> resultat;
    for (const auto &[declencheur, compte] : regles) {
        RegleVentilation regle;
        regle.Id = resultat.size() + 1;
        regle.Ordre = regle.Id;
        regle.DossierId = 7;
        regle.Declencheur = declencheur;
        regle.CompteAffectation = compte;
        resultat.append(regle);
    }
    return resultat;
}

// One pipe-separated row per entry line (number, date, journal, account, label, piece, debit,
// credit, then V if ventilated or - if not), so a failed comparison shows the whole row; amounts
// are in cents, 120000 printing as "1200,00".
QStringList Table(const QList<LigneEcriture> &lignes)
{
    QStringList table;
    for (const LigneEcriture &l : lignes)
        table.append(QString::number(l.Ligne) + u'|' + l.DateEcriture + u'|' + l.CodeJournal + u'|' + l.Compte
            + u'|' + l.Libelle + u'|' + l.Piece + u'|' + Montants::FormaterMontant(l.DebitCts) + u'|'
            + Montants::FormaterMontant(l.CreditCts) + u'|' + (l.Ventilee ? u"V"_s : u"-"_s));
    return table;
}

// The fixture must give no fatal error and exactly one warning, for the skipped zero-amount
// record.
QList<OperationBancaire> LireReleve()
{
    QifParser lecteur;
    const QList<OperationBancaire> operations
        = lecteur.Analyser(TestSupport::CheminFixture(u"pipeline_releve.qif"_s));
    EXPECT_EQ(lecteur.DerniereErreur(), QString());
    // The record of zero amount is left out, with a warning.
    EXPECT_EQ(lecteur.Erreurs().size(), 1);
    return operations;
}

} // namespace

TEST(ChaineTraitement, StatementToEntriesInBothModes)
{
    QList<OperationBancaire> operations = LireReleve();
    ASSERT_EQ(operations.size(), 7);

    // Suspense account 471000 with the accent flag set: only the cheque, whose label matches no
    // keyword, stays pending.
    VentilationService ventilation(ReglesDuDossier(), u"471000"_s, true);
    ventilation.Appliquer(operations);
    EXPECT_EQ(ventilation.NbVentilees(), 6);
    EXPECT_EQ(ventilation.NbEnAttente(), 1);
    // "loyer" and "CB" still count as active although later rules win on their labels, because
    // they do recognise one.
    ASSERT_EQ(ventilation.ReglesInactives(operations).size(), 1);
    EXPECT_EQ(ventilation.ReglesInactives(operations).at(0).Declencheur, u"EDF"_s);

    // Centralised mode, as the expected rows show: each month's counterparts in date order, then
    // 512000 credited with the month's outflows and, when there are inflows, debited on a separate
    // line. January: 1200,00 + 45,20 + 12,00 = 1257,20; February: 350,00 + 8,50 + 89,90 = 448,40
    // credited, 2500,00 debited.
    CentralisationService centralise(u"BQ1"_s, u"512000"_s, u"Centralisation Banque"_s, true);
    EXPECT_EQ(Table(centralise.Produire(operations)),
        (QStringList {
            u"1|2024-01-05|BQ1|613250|LOYER GARAGE JANVIER||1200,00|0,00|V"_s,
            u"2|2024-01-05|BQ1|606400|CB CARREFOUR MARKET 04/01||45,20|0,00|V"_s,
            u"3|2024-01-31|BQ1|627000|FRAIS TENUE DE COMPTE||12,00|0,00|V"_s,
            u"4|2024-01-31|BQ1|512000|Centralisation Banque||0,00|1257,20|-"_s,
            u"5|2024-02-12|BQ1|471000|CHEQUE|0001234|350,00|0,00|-"_s,
            u"6|2024-02-15|BQ1|411000|VIR SEPA RECU /DE SARL DURAND FACTURE 2024-017||0,00|2500,00|V"_s,
            u"7|2024-02-15|BQ1|625700|CB CAFE DE LA GARE 14/02||8,50|0,00|V"_s,
            u"8|2024-02-28|BQ1|606100|PRLV SEPA ÉLECTRICITÉ DE FRANCE ECH/240228||89,90|0,00|V"_s,
            u"9|2024-02-28|BQ1|512000|Centralisation Banque||2500,00|0,00|-"_s,
            u"10|2024-02-28|BQ1|512000|Centralisation Banque||0,00|448,40|-"_s,
        }));
    // 420560 cents is the sum of every debit line: 1257,20 + 350,00 + 2500,00 + 8,50 + 89,90 =
    // 4205,60.
    EXPECT_EQ(centralise.TotalDebitCts(), 420560);
    EXPECT_TRUE(centralise.EstEquilibre());

    // Line-by-line mode keeps statement order, giving each operation its own line and a 512000
    // line on the opposite side with the same date and label.
    CentralisationService ligneALigne(u"BQ1"_s, u"512000"_s, u"Centralisation Banque"_s, false);
    EXPECT_EQ(Table(ligneALigne.Produire(operations)),
        (QStringList {
            u"1|2024-02-28|BQ1|606100|PRLV SEPA ÉLECTRICITÉ DE FRANCE ECH/240228||89,90|0,00|V"_s,
            u"2|2024-02-28|BQ1|512000|PRLV SEPA ÉLECTRICITÉ DE FRANCE ECH/240228||0,00|89,90|V"_s,
            u"3|2024-01-05|BQ1|613250|LOYER GARAGE JANVIER||1200,00|0,00|V"_s,
            u"4|2024-01-05|BQ1|512000|LOYER GARAGE JANVIER||0,00|1200,00|V"_s,
            u"5|2024-02-15|BQ1|411000|VIR SEPA RECU /DE SARL DURAND FACTURE 2024-017||0,00|2500,00|V"_s,
            u"6|2024-02-15|BQ1|512000|VIR SEPA RECU /DE SARL DURAND FACTURE 2024-017||2500,00|0,00|V"_s,
            u"7|2024-01-05|BQ1|606400|CB CARREFOUR MARKET 04/01||45,20|0,00|V"_s,
            u"8|2024-01-05|BQ1|512000|CB CARREFOUR MARKET 04/01||0,00|45,20|V"_s,
            u"9|2024-02-12|BQ1|471000|CHEQUE|0001234|350,00|0,00|-"_s,
            u"10|2024-02-12|BQ1|512000|CHEQUE|0001234|0,00|350,00|-"_s,
            u"11|2024-01-31|BQ1|627000|FRAIS TENUE DE COMPTE||12,00|0,00|V"_s,
            u"12|2024-01-31|BQ1|512000|FRAIS TENUE DE COMPTE||0,00|12,00|V"_s,
            u"13|2024-02-15|BQ1|625700|CB CAFE DE LA GARE 14/02||8,50|0,00|V"_s,
            u"14|2024-02-15|BQ1|512000|CB CAFE DE LA GARE 14/02||0,00|8,50|V"_s,
        }));
    // 89,90 + 1200,00 + 2500,00 + 45,20 + 350,00 + 12,00 + 8,50 = 4205,60, the same total as
    // centralised mode.
    EXPECT_EQ(ligneALigne.TotalCreditCts(), 420560);
    EXPECT_TRUE(ligneALigne.EstEquilibre());
}

// With the accent flag clear the keyword written without accents no longer recognises the accented label, which
// then goes to the suspense account and its rule becomes inactive.
TEST(ChaineTraitement, AccentsCountWithoutTheFlag)
{
    QList<OperationBancaire> operations = LireReleve();
    ASSERT_EQ(operations.size(), 7);
    VentilationService ventilation(ReglesDuDossier(), u"471000"_s, false);
    ventilation.Appliquer(operations);
    // operations[0] is the accented electricity debit.
    EXPECT_EQ(operations[0].CompteAffecte, u"471000"_s);
    EXPECT_FALSE(operations[0].Ventilee);
    EXPECT_EQ(ventilation.NbVentilees(), 5);
    EXPECT_EQ(ventilation.NbEnAttente(), 2);
    QStringList inactives;
    for (const RegleVentilation &regle : ventilation.ReglesInactives(operations))
        inactives.append(regle.Declencheur);
    EXPECT_EQ(inactives, (QStringList {u"electricite"_s, u"EDF"_s}));
}

// An OFX label written with an entity, as OFX requires for "&", is booked by a rule typed as the user reads the
// shop's name, and by a rule typed as the label used to read before entities were decoded; its entry line
// carries the label as the bank meant it.
TEST(ChaineTraitement, OfxLabelWithAnEntityBookedByItsRule)
{
    TestSupport::DossierTemporaire dossier;
    // The second transaction has no TRNTYPE and must still be read; both names carry "&amp;".
    const QString releve = dossier.Ecrire(u"releve.ofx"_s,
        "<OFX><BANKTRANLIST>\n<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240115<TRNAMT>-45.20<NAME>CB H&amp;M PARIS"
        "</STMTTRN>\n<STMTTRN><DTPOSTED>20240116<TRNAMT>-12.00<NAME>CB C&amp;A LYON</STMTTRN>\n"
        "</BANKTRANLIST></OFX>");
    OfxParser lecteur;
    QList<OperationBancaire> operations = lecteur.Analyser(releve);
    ASSERT_EQ(operations.size(), 2);
    EXPECT_EQ(lecteur.Erreurs(), QStringList());

    // "H&M" is typed as the decoded label reads, "c&amp;a" in encoded lower case; both must book
    // their operation.
    QList<RegleVentilation> regles;
    for (const auto &[declencheur, compte] :
        {std::pair {u"H&M"_s, u"607100"_s}, {u"c&amp;a"_s, u"607200"_s}}) {
        RegleVentilation regle;
        regle.Id = regles.size() + 1;
        regle.Declencheur = declencheur;
        regle.CompteAffectation = compte;
        regles.append(regle);
    }
    // The same operations are ventilated again on each pass; neither keyword nor label has an
    // accent, so the flag must not change anything.
    for (const bool ignorerAccents : {true, false}) {
        VentilationService ventilation(regles, u"471000"_s, ignorerAccents);
        ventilation.Appliquer(operations);
        EXPECT_EQ(ventilation.NbVentilees(), 2);
        EXPECT_TRUE(ventilation.ReglesInactives(operations).isEmpty());
        EXPECT_EQ(ventilation.RegleApplicable(u"CB C&A"_s)->CompteAffectation, u"607200"_s);
        // The centralisation label stays empty: in line-by-line mode the bank line carries the
        // operation's own label.
        CentralisationService ligneALigne(u"BQ1"_s, u"512000"_s, QString(), false);
        EXPECT_EQ(Table(ligneALigne.Produire(operations)),
            (QStringList {
                u"1|2024-01-15|BQ1|607100|CB H&M PARIS||45,20|0,00|V"_s,
                u"2|2024-01-15|BQ1|512000|CB H&M PARIS||0,00|45,20|V"_s,
                u"3|2024-01-16|BQ1|607200|CB C&A LYON||12,00|0,00|V"_s,
                u"4|2024-01-16|BQ1|512000|CB C&A LYON||0,00|12,00|V"_s,
            }));
    }
}

// The OFX twin of the QIF statement, which the end-to-end walk processes: the same operations, one label
// written with "&amp;" read with its "&".
TEST(ChaineTraitement, OfxTwinOfTheQifStatement)
{
    OfxParser lecteur;
    const QList<OperationBancaire> ofx
        = lecteur.Analyser(TestSupport::CheminFixture(u"pipeline_releve.ofx"_s));
    EXPECT_EQ(
        lecteur.Erreurs(), QStringList {u"ligne 78 : opération à montant nul ignorée (décision Q-05)"_s});
    const QList<OperationBancaire> qif = LireReleve();
    ASSERT_EQ(ofx.size(), qif.size());
    // Compared in order, with the index streamed into each failure message; at index 2 the OFX
    // label carries "& FILS", absent from the QIF label.
    for (qsizetype i = 0; i < qif.size(); ++i) {
        EXPECT_EQ(ofx[i].DateOperation, qif[i].DateOperation) << i;
        EXPECT_EQ(ofx[i].MontantSigneCts(), qif[i].MontantSigneCts()) << i;
        EXPECT_EQ(ofx[i].NumeroCheque, qif[i].NumeroCheque) << i;
        EXPECT_EQ(ofx[i].Libelle,
            i == 2 ? u"VIR SEPA RECU /DE SARL DURAND & FILS FACTURE 2024-017"_s : qif[i].Libelle)
            << i;
    }
}
