#include "import/FormatReleve.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"
#include "support/DossierTemporaire.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace Qt::Literals::StringLiterals;
using TestSupport::DossierTemporaire;
using TestSupport::LireFixture;

namespace {

// What every reading must give, whatever the bytes: operations dated and of non-zero amount, an error exactly
// when nothing was returned, and warnings in their line form.
void VerifierContrat(IReleveParser &lecteur, const QString &chemin, const std::string &contexte)
{
    const QList<OperationBancaire> operations = lecteur.Analyser(chemin);
    EXPECT_EQ(operations.isEmpty(), !lecteur.DerniereErreur().isEmpty()) << contexte;
    for (const OperationBancaire &op : operations) {
        EXPECT_TRUE(QDate::fromString(op.DateOperation, u"yyyy-MM-dd"_s).isValid()) << contexte;
        EXPECT_GT(op.MontantCts, 0) << contexte;
        EXPECT_FALSE(op.Ignoree) << contexte;
        EXPECT_GT(op.LigneSource, 0) << contexte;
    }
    for (const QString &avertissement : lecteur.Erreurs())
        EXPECT_TRUE(avertissement.startsWith(u"ligne "_s)) << contexte << avertissement.toStdString();
}

void LireAvecLesDeux(const QString &chemin, const std::string &contexte)
{
    QifParser qif;
    VerifierContrat(qif, chemin, contexte + " (QIF)");
    OfxParser ofx;
    VerifierContrat(ofx, chemin, contexte + " (OFX)");
}

const char *const kFixtures[] = {
    "qif_simple.qif",
    "qif_utf8_bom.qif",
    "qif_windows1252.qif",
    "qif_avertissements.qif",
    "ofx1_simple.ofx",
    "ofx1_avertissements.ofx",
    "ofx2_simple.ofx",
};

} // namespace

TEST(RobustesseLecteurs, EmptyFile)
{
    DossierTemporaire dossier;
    const QString chemin = dossier.Ecrire(u"vide"_s, QByteArray());
    EXPECT_EQ(FormatReleve::DetecterFormat(chemin), FormatReleve::Formats::Inconnu);
    QifParser qif;
    EXPECT_TRUE(qif.Analyser(chemin).isEmpty());
    EXPECT_FALSE(qif.DerniereErreur().isEmpty());
    OfxParser ofx;
    EXPECT_TRUE(ofx.Analyser(chemin).isEmpty());
    EXPECT_FALSE(ofx.DerniereErreur().isEmpty());
}

TEST(RobustesseLecteurs, FixturesTruncatedAtEveryByte)
{
    for (const char *nom : kFixtures) {
        const QByteArray octets = LireFixture(QString::fromLatin1(nom));
        ASSERT_FALSE(octets.isEmpty()) << nom;
        // One new file per length: rewriting a single file in place makes the file system flush it every
        // time.
        DossierTemporaire dossier;
        for (qsizetype longueur = 0; longueur <= octets.size(); ++longueur) {
            const QString chemin = dossier.Ecrire(QString::number(longueur), octets.first(longueur));
            LireAvecLesDeux(chemin, std::string(nom) + " @" + std::to_string(longueur));
        }
    }
}

TEST(RobustesseLecteurs, BinaryAndMixedGarbage)
{
    std::mt19937 alea(20240115);
    DossierTemporaire dossier;

    QByteArray binaire(256 * 1024, Qt::Uninitialized);
    for (char &octet : binaire)
        octet = static_cast<char>(alea() & 0xFF);
    const QString cheminBinaire = dossier.Ecrire(u"binaire.ofx"_s, binaire);
    LireAvecLesDeux(cheminBinaire, "binaire");
    FormatReleve::DetecterFormat(cheminBinaire);

    // Statement lines, stray line ends and random bytes in random order.
    const QByteArray morceaux[] = {
        "!Type:Bank",
        "D15/01/2024",
        "D31/02/2024",
        "T-1,00",
        "U(2,50)",
        "T",
        "P",
        "PCB",
        "M",
        "MCB X",
        "^",
        "N12",
        "<STMTTRN>",
        "</STMTTRN>",
        "<TRNAMT>-1.00",
        "<TRNAMT>",
        "<TRNTYPE>FEE",
        "<DTPOSTED>20240115",
        "<DTPOSTED>2024",
        "<NAME>",
        "<MEMO>A",
        "<FITID>1",
        "<REFNUM>",
        "\r",
        "\n",
        "\r\n",
        "\xEF\xBB\xBF",
        "\xC3",
        QByteArray("\0", 1),
        "<",
        "!",
        " \t ",
    };
    const auto nbMorceaux = static_cast<unsigned>(std::size(morceaux));
    for (int essai = 0; essai < 300; ++essai) {
        QByteArray contenu;
        const unsigned longueur = alea() % 60;
        for (unsigned i = 0; i < longueur; ++i) {
            if (alea() % 5 == 0)
                contenu += static_cast<char>(alea() & 0xFF);
            else
                contenu += morceaux[alea() % nbMorceaux];
            if (alea() % 2)
                contenu += "\r\n";
        }
        const QString chemin = dossier.Ecrire(QString::number(essai), contenu);
        LireAvecLesDeux(chemin, "melange " + std::to_string(essai));
    }
}

TEST(RobustesseLecteurs, FiftyMegabyteLines)
{
    constexpr qsizetype kTaille = 50 * 1024 * 1024;
    QByteArray grand(kTaille, 'A');
    for (qsizetype i = 7; i < kTaille; i += 8)
        grand[i] = ' ';
    DossierTemporaire dossier;

    const QString qif = dossier.Ecrire(
        u"long.qif"_s, "!Type:Bank\r\nD15/01/2024\r\nT-1,00\r\nP" + grand + "\r\nMFIN\r\n^\r\n");
    QifParser lecteurQif;
    const QList<OperationBancaire> operationsQif = lecteurQif.Analyser(qif);
    ASSERT_EQ(operationsQif.size(), 1);
    EXPECT_TRUE(operationsQif[0].Libelle.endsWith(u" FIN"_s));

    const QString ofx = dossier.Ecrire(u"long.ofx"_s,
        "<OFX>\n<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-1.00\n<NAME>" + grand + "\n</STMTTRN>\n");
    OfxParser lecteurOfx;
    ASSERT_EQ(lecteurOfx.Analyser(ofx).size(), 1);
    EXPECT_TRUE(lecteurOfx.LibellesTronques());

    // One line of 50 MB without any line end.
    const QString seul = dossier.Ecrire(u"seul.qif"_s, grand);
    EXPECT_EQ(FormatReleve::DetecterFormat(seul), FormatReleve::Formats::Qif);
    LireAvecLesDeux(seul, "une seule ligne");

    // Date and amount fields of a million digits.
    const QByteArray chiffres(1'000'000, '9');
    LireAvecLesDeux(
        dossier.Ecrire(u"champs.qif"_s,
            "!Type:Bank\nD" + chiffres + '/' + chiffres + '/' + chiffres + "\nT" + chiffres + "\n^\n"),
        "champs QIF");
    LireAvecLesDeux(dossier.Ecrire(u"champs.ofx"_s,
                        "<STMTTRN>\n<DTPOSTED>" + chiffres + "\n<TRNAMT>" + chiffres + "\n</STMTTRN>\n"),
        "champs OFX");
}

TEST(RobustesseLecteurs, WarningsPastTheCapAreCounted)
{
    // 10,004 broken records, each a warning or two: the first 10,000 warnings are kept whole, the others are
    // counted in a last one, so that no dropped record goes unmentioned and memory stays bounded.
    constexpr int kNbEnregistrements = 10004;
    QByteArray qif = "!Type:Bank\n";
    QByteArray ofx = "<OFX>\n";
    for (int i = 0; i < kNbEnregistrements; ++i) {
        qif += "T1\n^\n";
        ofx += "<STMTTRN>\n";
    }
    struct Cas
    {
        std::unique_ptr<IReleveParser> lecteur;
        QString fichier;
        QString premier;
        QString dernierGarde;
        QString compte;
    };
    DossierTemporaire dossier;
    Cas cas[2];
    cas[0] = {std::make_unique<QifParser>(), dossier.Ecrire(u"casses.qif"_s, qif),
        u"ligne 2 : opération ignorée : date absente ou illisible"_s,
        u"ligne 20000 : opération ignorée : date absente ou illisible"_s, u"… 4 autres avertissements"_s};
    // Each block is abandoned by the next; the last one ends with the file, without amount or date.
    cas[1] = {std::make_unique<OfxParser>(), dossier.Ecrire(u"casses.ofx"_s, ofx),
        u"ligne 2 : opération ignorée : transaction non terminée"_s,
        u"ligne 10001 : opération ignorée : transaction non terminée"_s, u"… 5 autres avertissements"_s};
    for (Cas &c : cas) {
        EXPECT_TRUE(c.lecteur->Analyser(c.fichier).isEmpty());
        EXPECT_FALSE(c.lecteur->DerniereErreur().isEmpty());
        const QStringList &avertissements = c.lecteur->Erreurs();
        ASSERT_EQ(avertissements.size(), 10001) << c.fichier.toStdString();
        EXPECT_EQ(avertissements.first(), c.premier);
        EXPECT_EQ(avertissements[9999], c.dernierGarde);
        EXPECT_EQ(avertissements.last(), c.compte);
        // The count starts again with the next file.
        c.lecteur->Analyser(dossier.Ecrire(u"un"_s, "!Type:Bank\n<STMTTRN>\nT1\n^\n"));
        EXPECT_FALSE(c.lecteur->Erreurs().isEmpty());
        for (const QString &avertissement : c.lecteur->Erreurs())
            EXPECT_TRUE(avertissement.startsWith(u"ligne "_s)) << avertissement.toStdString();
    }
}

TEST(RobustesseLecteurs, ThousandsOfOperationsKeepTheirOrderAndLines)
{
    // Past the first thousand operations the readers reserve room for the rest at once; every operation must
    // still come back, in order, with its own line number.
    constexpr int kNombre = 3000;
    QByteArray qif = "!Type:Bank\r\n";
    QByteArray ofx = "<OFX>\n<BANKTRANLIST>\n";
    for (int i = 1; i <= kNombre; ++i) {
        const QByteArray montant = QByteArray::number(i);
        qif += "D15/01/2024\r\nT-" + montant + ",00\r\nPCB " + montant + "\r\n^\r\n";
        ofx += "<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-" + montant + ".00\n<NAME>CB " + montant
            + "\n</STMTTRN>\n";
    }
    DossierTemporaire dossier;
    QifParser lecteurQif;
    const QList<OperationBancaire> operationsQif = lecteurQif.Analyser(dossier.Ecrire(u"n.qif"_s, qif));
    OfxParser lecteurOfx;
    const QList<OperationBancaire> operationsOfx = lecteurOfx.Analyser(dossier.Ecrire(u"n.ofx"_s, ofx));
    ASSERT_EQ(operationsQif.size(), kNombre);
    ASSERT_EQ(operationsOfx.size(), kNombre);
    for (int i = 0; i < kNombre; ++i) {
        EXPECT_EQ(operationsQif[i].MontantCts, 100 * (i + 1));
        EXPECT_EQ(operationsQif[i].LigneSource, 2 + 4 * i);
        EXPECT_EQ(operationsQif[i].Libelle, u"CB "_s + QString::number(i + 1));
        EXPECT_EQ(operationsOfx[i].MontantCts, 100 * (i + 1));
        EXPECT_EQ(operationsOfx[i].LigneSource, 3 + 5 * i);
    }
}
