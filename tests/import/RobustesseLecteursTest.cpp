#include "import/FormatReleve.h"
#include "import/LibelleEnCours.h"
#include "import/OfxParser.h"
#include "import/QifParser.h"
#include "support/DossierTemporaire.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    "pipeline_releve.ofx",
};

// Everything a reading gives, as one text, to compare two readings at once.
QString Resume(IReleveParser &lecteur, const QString &chemin)
{
    QString resume;
    for (const OperationBancaire &op : lecteur.Analyser(chemin)) {
        resume += op.DateOperation % u'|' % op.Libelle % u'|' % QString::number(op.MontantSigneCts()) % u'|'
            % op.NumeroCheque % u'|' % op.Reference % u'|' % QString::number(op.LigneSource) % u'\n';
    }
    return resume % u"erreur " % lecteur.DerniereErreur() % u'\n' % lecteur.Erreurs().join(u'\n');
}

// The bytes with each LF replaced by the line end given for it, in turn.
QByteArray AvecFins(const QByteArray &lf, const std::vector<QByteArray> &fins)
{
    QByteArray resultat;
    size_t k = 0;
    for (const char c : lf) {
        if (c == '\n')
            resultat += fins[k++ % fins.size()];
        else
            resultat += c;
    }
    return resultat;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSousAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSousAsan = true;
#else
constexpr bool kSousAsan = false;
#endif
#else
constexpr bool kSousAsan = false;
#endif

// Reads the file with a QIF reader in a child process whose address space is limited to what it already uses
// plus marge bytes. The child ends with 0 when it read the expected number of operations, 2 when the reading
// ran out of memory (std::bad_alloc, which the processing run turns into its refusal), 1 otherwise. Returns
// the status of waitpid.
int LireSousLimite(const QString &chemin, qint64 marge, qsizetype operationsAttendues)
{
    const pid_t enfant = fork();
    if (enfant == 0) {
        int code = 1;
        QFile statm(u"/proc/self/statm"_s);
        if (statm.open(QIODevice::ReadOnly)) {
            const qint64 utilise = statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
            const rlimit limite {rlim_t(utilise + marge), rlim_t(utilise + marge)};
            if (utilise > 0 && setrlimit(RLIMIT_AS, &limite) == 0) {
                try {
                    QifParser lecteur;
                    code = lecteur.Analyser(chemin).size() == operationsAttendues ? 0 : 1;
                } catch (const std::bad_alloc &) {
                    code = 2;
                }
            }
        }
        _exit(code);
    }
    int statut = 0;
    if (enfant < 0 || waitpid(enfant, &statut, 0) != enfant)
        return -1;
    return statut;
}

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
        "<STMTTRN><DTPOSTED>20240115<TRNAMT>-1.00<NAME>A",
        "</NAME></STMTTRN>",
        "&amp;",
        "&#x1F600;",
        "&#",
        "&",
        ";",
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

TEST(RobustesseLecteurs, ProgressFollowsTheLinesRead)
{
    // Records of even length: after n lines, the share told is n over the file's lines. In UTF-8, in
    // Windows-1252 and marked as UTF-8 but not (decoded whole).
    constexpr int kNombre = 6000;
    QByteArray qif = "!Type:Bank\r\n";
    QByteArray ofx = "<OFX>\n<BANKTRANLIST>\n";
    for (int i = 0; i < kNombre; ++i) {
        const QByteArray montant = QByteArray::number(1000 + i % 9000);
        qif += "D15/01/2024\r\nT-" + montant + ",00\r\nPCB \xE9t\xE9 " + montant + "\r\n^\r\n";
        ofx += "<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-" + montant + ".00\n<NAME>CB \xE9t\xE9 " + montant
            + "\n</STMTTRN>\n";
    }
    const auto utf8 = [](const QByteArray &octets) { return QString::fromLatin1(octets).toUtf8(); };
    const struct
    {
        const char *nom;
        QByteArray octets;
        double lignes;
    } cas[] = {
        {"utf8.qif", utf8(qif), 1 + 4.0 * kNombre},
        {"cp1252.qif", qif, 1 + 4.0 * kNombre},
        {"entier.qif", "\xEF\xBB\xBF" + qif, 1 + 4.0 * kNombre},
        {"utf8.ofx", utf8(ofx), 2 + 5.0 * kNombre},
        {"cp1252.ofx", ofx, 2 + 5.0 * kNombre},
        {"entier.ofx", "\xEF\xBB\xBF" + ofx, 2 + 5.0 * kNombre},
    };
    DossierTemporaire dossier;
    for (const auto &c : cas) {
        const QString chemin = dossier.Ecrire(QString::fromLatin1(c.nom), c.octets);
        std::unique_ptr<IReleveParser> lecteur;
        if (chemin.endsWith(u".qif"_s))
            lecteur = std::make_unique<QifParser>();
        else
            lecteur = std::make_unique<OfxParser>();
        QList<double> parts;
        lecteur->DefinirProgression([&parts](double part) { parts.append(part); });
        EXPECT_EQ(lecteur->Analyser(chemin).size(), kNombre) << c.nom;
        ASSERT_EQ(parts.size(), static_cast<qsizetype>(c.lignes) / 4096) << c.nom;
        for (qsizetype i = 0; i < parts.size(); ++i)
            EXPECT_NEAR(parts[i], 4096.0 * static_cast<double>(i + 1) / c.lignes, 0.01) << c.nom << " " << i;
    }
}

TEST(RobustesseLecteurs, EveryLineEndReadsAsItsLfTwin)
{
    // Records of both formats whose lines end with LF, CR LF, lone CR or a mixture, also in a marked file that
    // is not valid UTF-8 (decoded whole, a byte on a label turned into U+FFFD); and a file of one header and a
    // long run of lone CRs. In the mixture a lone CR is never followed by a LF, which would make them one line end.
    QByteArray qif = "!Type:Bank\n";
    QByteArray ofx = "OFXHEADER:100\n<OFX>\n";
    for (int i = 1; i <= 200; ++i) {
        const QByteArray n = QByteArray::number(i);
        qif += "D15/01/2024\nT-" + n + ",20\nPCAF\xC9 " + n + "\nMCARTE X\n\n^\n";
        ofx += "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240115\n<TRNAMT>" + n + ".00\n<NAME>CAF\xC9 " + n
            + "\n\n<MEMO>CARTE X\n</STMTTRN>\n";
    }
    const QByteArray marque = "\xEF\xBB\xBF";
    const QByteArray crs = "!Type:Bank\n" + QByteArray(100000, '\n');
    const std::vector<std::vector<QByteArray>> sortes = {{"\r\n"}, {"\r"}, {"\n", "\r\n", "\r", "\r\n"}};
    DossierTemporaire dossier;
    int k = 0;
    for (const QByteArray &lf : {qif, QByteArray(marque + qif), ofx, QByteArray(marque + ofx), crs}) {
        const QString cheminLf = dossier.Ecrire(QString::number(k++), lf);
        QifParser qifLf;
        OfxParser ofxLf;
        const QString attenduQif = Resume(qifLf, cheminLf);
        const QString attenduOfx = Resume(ofxLf, cheminLf);
        for (const std::vector<QByteArray> &fins : sortes) {
            const QString chemin = dossier.Ecrire(QString::number(k++), AvecFins(lf, fins));
            QifParser lecteurQif;
            OfxParser lecteurOfx;
            EXPECT_EQ(Resume(lecteurQif, chemin), attenduQif) << k;
            EXPECT_EQ(Resume(lecteurOfx, chemin), attenduOfx) << k;
        }
    }
}

TEST(RobustesseLecteurs, MemoLinesStopPastTheLabelLimit)
{
    // One record of memo lines of 100 characters, all different, well past what memo lines may add to a label:
    // the label takes them up to the limit, the first one left out gets a warning, the later ones none. The
    // next record starts afresh, and a payee line past the limit still takes a short memo.
    const qsizetype limite = LibelleEnCours::kAjoutMemosMaximal;
    const int nbMemos = int(limite / 101) + 50;
    QByteArray memos;
    QByteArray blocsMemos;
    for (int i = 0; i < nbMemos; ++i) {
        const QByteArray memo
            = "MEMO " + QByteArray::number(i).rightJustified(6, '0') + ' ' + QByteArray(88, 'A' + i % 26);
        memos += "M" + memo + "\n";
        blocsMemos += "<MEMO>" + memo + "\n";
    }
    const int premierIgnore = int(limite / 101);
    const QByteArray tiersLong(limite + 10, 'T');
    const QByteArray qif = "!Type:Bank\nD15/01/2024\nT-1\nPVIR\n" + memos + "^\nD16/01/2024\nT-2\nP"
        + tiersLong + "\nMFIN\n^\n";
    const QByteArray ofx = "<OFX>\n<STMTTRN>\n<DTPOSTED>20240115\n<TRNAMT>-1\n<NAME>VIR\n" + blocsMemos
        + "</STMTTRN>\n<STMTTRN>\n<DTPOSTED>20240116\n<TRNAMT>-2\n<NAME>" + tiersLong
        + "\n<MEMO>FIN\n</STMTTRN>\n";
    DossierTemporaire dossier;
    QifParser lecteurQif;
    OfxParser lecteurOfx;
    struct Cas
    {
        IReleveParser &lecteur;
        QString chemin;
        qint64 premiereLigneMemo;
    };
    for (const Cas &c : {Cas {lecteurQif, dossier.Ecrire(u"m.qif"_s, qif), 5},
             Cas {lecteurOfx, dossier.Ecrire(u"m.ofx"_s, ofx), 6}}) {
        const QList<OperationBancaire> operations = c.lecteur.Analyser(c.chemin);
        ASSERT_EQ(operations.size(), 2) << c.chemin.toStdString();
        const QString &libelle = operations[0].Libelle;
        EXPECT_EQ(libelle.size(), 3 + qsizetype(premierIgnore) * 101);
        EXPECT_TRUE(libelle.endsWith(u"MEMO "_s + QString::number(premierIgnore - 1).rightJustified(6, u'0')
            + u' ' + QString(88, QChar(u'A' + (premierIgnore - 1) % 26))));
        EXPECT_EQ(c.lecteur.Erreurs(),
            QStringList {u"ligne "_s + QString::number(c.premiereLigneMemo + premierIgnore)
                + u" : libellé trop long : ce mémo et les suivants sont ignorés"_s});
        EXPECT_EQ(operations[1].Libelle, QString::fromLatin1(tiersLong) + u" FIN"_s);
    }
}

TEST(RobustesseLecteurs, FillerFileUnderAnAddressSpaceLimit)
{
    if (kSousAsan)
        GTEST_SKIP()
            << "AddressSanitizer réserve d'emblée plus d'espace d'adressage que toute limite RLIMIT_AS";
    // 1,024 operations then 200 MB of record ends: the reading needs little memory and reads them all, where
    // room reserved ahead for the whole file from the first operations' rate would have been gigabytes.
    DossierTemporaire dossier;
    QString remplissage;
    {
        QByteArray octets = "!Type:Bank\n";
        for (int i = 0; i < 1024; ++i)
            octets += "D1/2/24\nT-1\n^\n";
        const qsizetype debut = octets.size();
        octets.resize(debut + 200 * 1024 * 1024);
        for (qsizetype i = debut; i < octets.size(); i += 2) {
            octets[i] = '^';
            octets[i + 1] = '\n';
        }
        remplissage = dossier.Ecrire(u"remplissage.qif"_s, octets);
    }
    constexpr qint64 kMarge = qint64(512) * 1024 * 1024;
    const int statut = LireSousLimite(remplissage, kMarge, 1024);
    ASSERT_TRUE(WIFEXITED(statut)) << "signal " << (WIFSIGNALED(statut) ? WTERMSIG(statut) : 0);
    EXPECT_EQ(WEXITSTATUS(statut), 0);

    // 200 MB of operations that do not fit under the limit: the reading ends with std::bad_alloc, the
    // refusal, never with a signal.
    QString dense;
    {
        const QByteArray operation = "D1/2/24\nT-1\n^\n";
        QByteArray octets = "!Type:Bank\n";
        octets.reserve(200 * 1024 * 1024 + operation.size());
        while (octets.size() < 200 * 1024 * 1024)
            octets += operation;
        dense = dossier.Ecrire(u"dense.qif"_s, octets);
    }
    const int statutDense = LireSousLimite(dense, kMarge, -1);
    ASSERT_TRUE(WIFEXITED(statutDense))
        << "signal " << (WIFSIGNALED(statutDense) ? WTERMSIG(statutDense) : 0);
    EXPECT_EQ(WEXITSTATUS(statutDense), 2);
}

TEST(RobustesseLecteurs, OneLineFilesAndReferencesStayLinear)
{
    DossierTemporaire dossier;
    // 100,000 transactions on one line, each label holding an entity.
    constexpr int kNombre = 100000;
    QByteArray uneLigne = "<OFX><BANKTRANLIST>";
    for (int i = 0; i < kNombre; ++i)
        uneLigne += "<STMTTRN><DTPOSTED>20240115<TRNAMT>-1.00<NAME>A&amp;B</STMTTRN>";
    // The line is walked in pieces of a block: the places of the last block's warnings count every piece.
    const qsizetype dernierBloc = uneLigne.size();
    uneLigne += "<STMTTRN><DTPOSTED>20241301<TRNAMT>-1.00</STMTTRN></BANKTRANLIST></OFX>";
    OfxParser lecteur;
    const QList<OperationBancaire> operations = lecteur.Analyser(dossier.Ecrire(u"une.ofx"_s, uneLigne));
    ASSERT_EQ(operations.size(), kNombre);
    EXPECT_EQ(operations.last().Libelle, u"A&B"_s);
    EXPECT_EQ(operations.last().LigneSource, 1);
    EXPECT_EQ(lecteur.Erreurs(),
        (QStringList {u"ligne 1, colonne %1 : date invalide : 20241301"_s.arg(dernierBloc + 10),
            u"ligne 1, colonne %1 : opération ignorée : date absente ou illisible"_s.arg(dernierBloc + 1)}));

    // Labels of 8 MB that are all "&" starting no reference, or long runs of "<" and of digits after "&#x": each
    // "&" and each "<" costs a bounded look ahead. The label keeps them as written, with one warning.
    const qsizetype kTaille = 8 * 1024 * 1024;
    const QByteArray motifs[]
        = {QByteArray(kTaille, '&'), QByteArray("&#x0000000000000").repeated(kTaille / 16)};
    for (const QByteArray &motif : motifs) {
        OfxParser l;
        const QList<OperationBancaire> ops = l.Analyser(dossier.Ecrire(u"esperluettes.ofx"_s,
            "<STMTTRN><DTPOSTED>20240115<TRNAMT>-1.00<NAME>" + motif + "</NAME></STMTTRN>"));
        ASSERT_EQ(ops.size(), 1);
        EXPECT_EQ(ops[0].Libelle.size(), motif.size());
        EXPECT_EQ(l.Erreurs().size(), 1);
    }
    OfxParser chevrons;
    EXPECT_EQ(chevrons
                  .Analyser(dossier.Ecrire(u"chevrons.ofx"_s,
                      "<STMTTRN><DTPOSTED>20240115<TRNAMT>-1.00" + QByteArray(kTaille, '<') + "</STMTTRN>"))
                  .size(),
        1);
}
