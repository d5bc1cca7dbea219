#include "outputs/ApercuEcritures.h"

#include "OutilsRapport.h"
#include "support/DossierTemporaire.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRapport;
using namespace ApercuEcritures;

namespace {

LigneEcriture Ligne(int numero, qint64 debitCts, qint64 creditCts)
{
    LigneEcriture ligne;
    ligne.Ligne = numero;
    ligne.DateEcriture = u"2025-01-14"_s;
    ligne.CodeJournal = u"BQ1"_s;
    ligne.Compte = u"512000"_s;
    ligne.Piece = u"CHQ"_s + QString::number(numero);
    ligne.Libelle = u"Ligne "_s + QString::number(numero);
    ligne.DebitCts = debitCts;
    ligne.CreditCts = creditCts;
    return ligne;
}

QList<LigneEcriture> Lignes(int n)
{
    QList<LigneEcriture> lignes;
    for (int i = 1; i <= n; ++i)
        lignes.append(Ligne(i, i % 2 ? 1000 : 0, i % 2 ? 0 : 1000));
    return lignes;
}

LotTraitement Lot(qint64 debitCts, qint64 creditCts)
{
    LotTraitement lot;
    lot.Reference = u"REF1"_s;
    lot.TotalDebitCts = debitCts;
    lot.TotalCreditCts = creditCts;
    lot.NbOperations = 12;
    lot.NbVentilees = 9;
    return lot;
}

// The bold total lines of the whole report, in order.
QStringList Totaux(const RapportPdf &rapport)
{
    QStringList totaux;
    for (const auto &page : rapport.Pages())
        for (const auto &texte : Textes(page))
            if (texte.Gras && texte.Taille == 9 && texte.Texte.contains(u" : "_s))
                totaux.append(texte.Texte);
    return totaux;
}

} // namespace

TEST(ApercuEcritures, ResumeVentilation)
{
    EXPECT_EQ(ResumeVentilation(12, 9), u"12 dont 9 ventilées et 3 en compte d'attente"_s);
    EXPECT_EQ(ResumeVentilation(1, 1), u"1 dont 1 ventilées et 0 en compte d'attente"_s);
    EXPECT_EQ(ResumeVentilation(0, 0), u"0 dont 0 ventilées et 0 en compte d'attente"_s);
}

TEST(ApercuEcritures, NomFichierApercu)
{
    const LotTraitement lot = Lot(0, 0);
    EXPECT_EQ(NomFichierApercu(&lot, u"SARL Dupont"_s), u"quillmare SARL Dupont REF1.pdf"_s);
    EXPECT_EQ(NomFichierApercu(&lot, u"Dupont/Fils"_s), u"quillmare Dupont Fils REF1.pdf"_s);
    EXPECT_EQ(NomFichierApercu(nullptr, u"SARL Dupont"_s), u"apercu_ecritures.pdf"_s);
    EXPECT_EQ(NomFichierApercu(nullptr, QString()), u"apercu_ecritures.pdf"_s);
}

TEST(ApercuEcritures, RienSansLotOuSansLignes)
{
    const LotTraitement lot = Lot(1000, 1000);
    EXPECT_EQ(ConstruireApercu(nullptr, Lignes(2), u"SARL Dupont"_s, u"Banque"_s), nullptr);
    EXPECT_EQ(ConstruireApercu(&lot, {}, u"SARL Dupont"_s, u"Banque"_s), nullptr);
}

TEST(ApercuEcritures, ArretDemandeRienNEstConstruit)
{
    const LotTraitement lot = Lot(1000, 1000);
    std::atomic<bool> arret = true;
    EXPECT_EQ(ConstruireApercu(&lot, Lignes(2), u"SARL Dupont"_s, u"Banque"_s, &arret), nullptr);
    arret = false;
    EXPECT_NE(ConstruireApercu(&lot, Lignes(2), u"SARL Dupont"_s, u"Banque"_s, &arret), nullptr);
}

TEST(ApercuEcritures, TitreEtSousTitre)
{
    struct Cas
    {
        QString societe;
        QString journal;
        QString sousTitre;
    };
    const Cas cas[] = {
        {u"SARL Dupont"_s, u"Crédit Agricole"_s, u"SARL Dupont  -  Crédit Agricole  -  lot REF1"_s},
        {u"SARL Dupont"_s, QString(), u"SARL Dupont  -  lot REF1"_s},
        {QString(), u"Banque"_s, u"  -  Banque  -  lot REF1"_s},
    };
    const LotTraitement lot = Lot(1000, 1000);
    for (const auto &c : cas) {
        auto rapport = ConstruireApercu(&lot, Lignes(2), c.societe, c.journal);
        ASSERT_NE(rapport, nullptr);
        EXPECT_EQ(TextesA(rapport->Pages().at(0), 54), QStringList {u"Aperçu des écritures"_s});
        EXPECT_EQ(TextesA(rapport->Pages().at(0), 70), QStringList {c.sousTitre});
    }
}

// Column titles and cells as printed: every date, journal code, account, amount and currency whole; the piece and
// the label shortened to their columns of the A4 width.
TEST(ApercuEcritures, LignesDuTableau)
{
    LigneEcriture longue = Ligne(3, 0, 99999999999);
    longue.DateEcriture = u"2025-12-28"_s;
    longue.CodeJournal = u"BANQUE01"_s;
    longue.Compte = u"401000001"_s;
    longue.Piece = QString(60, u'P');
    longue.Libelle = QString(150, u'l');
    QList<LigneEcriture> lignes = {Ligne(1, 1250, 0), longue};
    const LotTraitement lot = Lot(1250, 99999999999);

    auto rapport = ConstruireApercu(&lot, lignes, u"SARL Dupont"_s, u"Banque"_s);
    ASSERT_NE(rapport, nullptr);
    EXPECT_EQ(rapport->NombreDeLignes(), 2);
    const PageRapport &page = rapport->Pages().at(0);
    EXPECT_EQ(TextesA(page, 96),
        (QStringList {u"Date"_s, u"Journal"_s, u"Compte"_s, u"Pièce"_s, u"Écriture"_s, u"Débit"_s,
            u"Crédit"_s, u"Mon."_s}));
    EXPECT_EQ(TextesA(page, 116),
        (QStringList {
            u"14/01/2025"_s, u"BQ1"_s, u"512000"_s, u"CHQ1"_s, u"Ligne 1"_s, u"12,50"_s, u"0,00"_s, u"E"_s}));
    const QStringList seconde = TextesA(page, 132);
    ASSERT_EQ(seconde.size(), 8);
    EXPECT_EQ(seconde[0], u"28/12/2025"_s);
    EXPECT_EQ(seconde[1], u"BANQUE01"_s);
    EXPECT_EQ(seconde[2], u"401000001"_s);
    EXPECT_EQ(seconde[5], u"0,00"_s);
    EXPECT_EQ(seconde[6], u"999999999,99"_s);
    EXPECT_EQ(seconde[7], u"E"_s);
    // The piece is shortened to the widest its column gets (10 % of 499 points), the label to what the others
    // leave: in Helvetica widths an "l" is 2 points and "..." 7.5, so the label's column holds 73 of them and "...",
    // where a fixed 24 % held 52.
    EXPECT_TRUE(seconde[3].endsWith(u"..."_s) && seconde[3].startsWith(u"PPP"_s));
    EXPECT_LT(seconde[3].size(), 20);
    EXPECT_EQ(seconde[4], QString(73, u'l') + u"..."_s);

    // Each column but the label's is as wide as its widest text and 8 points: the date (45 points), "BANQUE01"
    // (48), "401000001" (45), the piece's 49.9 at the most, the bold title "Débit" (22.5, wider than "12,50"), the
    // amount "999999999,99" (57.5) and the bold "Mon." (21). Dates, codes, accounts and amounts print whole above.
    QList<double> x;
    for (const auto &texte : Textes(page)) {
        if (qFuzzyCompare(texte.Debut.y(), 116.0))
            x.append(texte.Debut.x());
    }
    ASSERT_EQ(x.size(), 8);
    const double largeurs[] = {53.0, 56.0, 53.0, 49.9, 0, 30.5, 65.5, 29.0};
    for (int i = 0; i < 7; ++i) {
        if (i != 4) {
            EXPECT_NEAR(x[i + 1] - x[i], largeurs[i], 0.1) << i;
        }
    }
    EXPECT_NEAR(547 - x[7], largeurs[7], 0.1);
}

TEST(ApercuEcritures, LignesDeTotal)
{
    const LotTraitement equilibre = Lot(152000, 152000);
    auto rapport = ConstruireApercu(&equilibre, Lignes(2), u"SARL Dupont"_s, u"Banque"_s);
    ASSERT_NE(rapport, nullptr);
    EXPECT_EQ(Totaux(*rapport),
        (QStringList {u"Total débit : 1520,00"_s, u"Total crédit : 1520,00"_s,
            u"Opérations traitées : 12 dont 9 ventilées et 3 en compte d'attente"_s}));

    // The printed totals are the batch's stored ones, not sums of the lines.
    const LotTraitement desequilibre = Lot(1000, 1500);
    rapport = ConstruireApercu(&desequilibre, Lignes(2), u"SARL Dupont"_s, u"Banque"_s);
    ASSERT_NE(rapport, nullptr);
    EXPECT_EQ(Totaux(*rapport),
        (QStringList {u"Total débit : 10,00"_s, u"Total crédit : 15,00"_s,
            u"*** LOT DÉSÉQUILIBRÉ, écart : -5,00"_s,
            u"Opérations traitées : 12 dont 9 ventilées et 3 en compte d'attente"_s}));
}

TEST(ApercuEcritures, TotauxEnBasDePage)
{
    const LotTraitement lot = Lot(1000, 1000);
    // 39 lines: the first total stays on page 1, the second opens page 2 without column titles.
    auto rapport = ConstruireApercu(&lot, Lignes(39), u"SARL Dupont"_s, u"Banque"_s);
    ASSERT_EQ(rapport->Pages().size(), 2);
    EXPECT_EQ(TextesA(rapport->Pages()[0], 750), QStringList {u"Total débit : 10,00"_s});
    EXPECT_EQ(TextesA(rapport->Pages()[1], 106), QStringList {u"Total crédit : 10,00"_s});
    EXPECT_TRUE(TextesA(rapport->Pages()[1], 96).isEmpty());

    // 40 lines: every total is on page 2.
    rapport = ConstruireApercu(&lot, Lignes(40), u"SARL Dupont"_s, u"Banque"_s);
    ASSERT_EQ(rapport->Pages().size(), 2);
    EXPECT_EQ(TextesA(rapport->Pages()[1], 106), QStringList {u"Total débit : 10,00"_s});
    EXPECT_TRUE(TextesA(rapport->Pages()[1], 96).isEmpty());
    EXPECT_EQ(LignesDeCellules(rapport->Pages()[1]).size(), 0);
}

// Each column but the label's is as wide as its title and its cells need: an empty "Pièce" column keeps only its
// title's width, and the label gets the rest, so that an ordinary bank label prints whole. A cell is shown whole
// only when it fits its column, so no cell reaches into the next one.
TEST(ApercuEcritures, LeLibellePrendLaPlaceQueLesAutresColonnesNeTiennentPas)
{
    const QString libelle = u"PRLV SEPA URSSAF RHONE ALPES"_s; // 24 % of the width cut it after "RH"
    struct Cas
    {
        QString Piece;
        double PieceMax; // width of the piece's column at the most, in points
    };
    for (const Cas &cas : {Cas {QString(), 32}, Cas {u"CHQ123"_s, 45}}) {
        SCOPED_TRACE(cas.Piece.toStdString());
        LigneEcriture banque = Ligne(1, 0, 152000);
        banque.CodeJournal = u"BQ"_s;
        banque.Piece = cas.Piece;
        banque.Libelle = libelle;
        LigneEcriture tiers = Ligne(2, 152000, 0);
        tiers.CodeJournal = u"BQ"_s;
        tiers.Compte = u"431000"_s;
        tiers.Piece = cas.Piece;
        tiers.Libelle = libelle;
        const LotTraitement lot = Lot(152000, 152000);
        auto rapport = ConstruireApercu(&lot, {banque, tiers}, u"SARL Dupont"_s, u"Banque"_s);
        ASSERT_NE(rapport, nullptr);
        const PageRapport &page = rapport->Pages().at(0);
        // An empty cell draws no text.
        QStringList attendus {
            u"14/01/2025"_s, u"BQ"_s, u"512000"_s, cas.Piece, libelle, u"0,00"_s, u"1520,00"_s, u"E"_s};
        attendus.removeAll(QString());
        EXPECT_EQ(TextesA(page, 116), attendus);
        EXPECT_EQ(TextesA(page, 96),
            (QStringList {u"Date"_s, u"Journal"_s, u"Compte"_s, u"Pièce"_s, u"Écriture"_s, u"Débit"_s,
                u"Crédit"_s, u"Mon."_s}));
        QList<double> x;
        for (const auto &texte : Textes(page))
            if (qFuzzyCompare(texte.Debut.y(), 96.0))
                x.append(texte.Debut.x());
        ASSERT_EQ(x.size(), 8);
        EXPECT_LT(x[4] - x[3], cas.PieceMax);
        // The columns fill the usable width: the last one, as wide as its bold title "Mon." and 8 points, ends at
        // 547.
        EXPECT_NEAR(547 - x[7], 29.0, 0.1);
    }
}

TEST(ApercuEcritures, DocumentEnregistre)
{
    TestSupport::DossierTemporaire dossier;
    const LotTraitement lot = Lot(152000, 152000);
    auto rapport = ConstruireApercu(&lot, Lignes(45), u"SARL Dupont"_s, u"Banque"_s);
    ASSERT_NE(rapport, nullptr);
    const QString fichier = dossier.Fichier(NomFichierApercu(&lot, u"SARL Dupont"_s));
    ASSERT_TRUE(rapport->Enregistrer(fichier)) << rapport->DerniereErreur().toStdString();

    EXPECT_EQ(InfoPdf(fichier, u"Pages"_s), u"2"_s);
    const QStringList pages = TextePdf(fichier).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(u"Aperçu des écritures"_s));
    EXPECT_TRUE(
        pages[0].contains(u"SARL Dupont  -  Banque  -  lot REF1"_s) || pages[0].contains(u"lot REF1"_s));
    EXPECT_TRUE(pages[0].contains(u"Écriture"_s));
    EXPECT_TRUE(pages[1].contains(u"Ligne 45"_s));
    EXPECT_TRUE(pages[1].contains(u"Total débit : 1520,00"_s));
    EXPECT_TRUE(pages[1].contains(u"Page 2"_s));
    for (const QString &police : PolicesPdf(fichier))
        EXPECT_TRUE(police.contains(u"LiberationSans"_s)) << police.toStdString();
}

// The saved file read back as laid out on the page: the column titles and every date, journal code, account,
// amount and currency print whole, on the line of their row; the label is still cut to its column.
TEST(ApercuEcritures, DocumentRelu)
{
    TestSupport::DossierTemporaire dossier;
    LigneEcriture longue = Ligne(2, 0, 99999999999);
    longue.Libelle = u"VIREMENT SEPA RECU DE LA SOCIETE DUPONT ET FILS POUR LA FACTURE 2025-0001"_s;
    const QList<LigneEcriture> lignes = {Ligne(1, 1250, 0), longue};
    const LotTraitement lot = Lot(1250, 99999999999);
    auto rapport = ConstruireApercu(&lot, lignes, u"SARL Dupont"_s, u"Banque"_s);
    ASSERT_NE(rapport, nullptr);
    const QString fichier = dossier.Fichier(u"apercu.pdf"_s);
    ASSERT_TRUE(rapport->Enregistrer(fichier)) << rapport->DerniereErreur().toStdString();

    const QString texte = TexteMisEnPagePdf(fichier);
    const QRegularExpression titres(
        u"^\\s*Date\\s+Journal\\s+Compte\\s+Pièce\\s+Écriture\\s+Débit\\s+Crédit\\s+Mon\\.$"_s,
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(titres.match(texte).hasMatch()) << texte.toStdString();
    const QRegularExpression premiere(
        u"^\\s*14/01/2025\\s+BQ1\\s+512000\\s+CHQ1\\s+Ligne 1\\s+12,50\\s+0,00\\s+E$"_s,
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(premiere.match(texte).hasMatch()) << texte.toStdString();
    const QRegularExpression seconde(
        u"^\\s*14/01/2025\\s+BQ1\\s+512000\\s+CHQ2\\s+VIREMENT SEPA RECU[A-Z ]*\\.\\.\\.\\s+0,00\\s+"
        u"999999999,99\\s+E$"_s,
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(seconde.match(texte).hasMatch()) << texte.toStdString();
    EXPECT_FALSE(texte.contains(u"FACTURE"_s));
}
