/*
 * These tests check the logger that appends one stamped, labelled line per message to
 * `<folder>/<name>.log`. Each message is cleaned down to a single line of at most 500 characters
 * before it is written. The tests also cover rotation from 1 MiB into five numbered archives,
 * failures reported through `DerniereErreur` instead of thrown, and whole lines from two threads.
 * Each test works in a fresh temporary folder. The helpers read the file back and split each line
 * with a pattern that also checks the date and the label.
 */
#include "storage/Logger.h"

#include "records/Erreurs.h"
#include "support/DossierTemporaire.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// 1,048,576 bytes: a current file of this size or more is rotated before the next line is written,
// and one byte less is not.
constexpr qint64 kMio = 1024 * 1024;

// An empty array when the file cannot be opened, so a missing log reads as holding no lines.
QByteArray LireOctets(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Splitting on `'\n'` leaves one empty piece after the final line break, and that piece is
// dropped. For example, "a\nb\n" gives ["a", "b", ""], then ["a", "b"]. An empty file gives [""],
// then no lines.
QStringList Lignes(const QString &chemin)
{
    QStringList lignes = QString::fromUtf8(LireOctets(chemin)).split(u'\n');
    EXPECT_TRUE(lignes.isEmpty() || lignes.last().isEmpty()) << "dernière ligne sans fin de ligne";
    if (!lignes.isEmpty())
        lignes.removeLast();
    return lignes;
}

// Splits one log line into its label and its message, checking the time stamp (today's date in the locale's
// short form, then the time) and the two double spaces.
struct LigneJournal
{
    // The label as captured, padding included: "[INFO] " ends with a space.
    QString Etiquette;
    QString Message;
};

std::optional<LigneJournal> Decouper(const QString &ligne)
{
    // The groups are the date, the time, the label and the message, with two spaces on each side
    // of the label. `DotMatchesEverythingOption` lets the message group take every character the
    // cleaned message still holds.
    static const QRegularExpression forme(
        u"^(.+) (\\d\\d:\\d\\d:\\d\\d)  (\\[INFO\\] |\\[AVERT\\]|\\[ERREUR\\])  (.*)$"_s,
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = forme.match(ligne);
    if (!m.hasMatch())
        return std::nullopt;
    // The default locale, whose short date form the logger's stamp must match.
    const QLocale locale;
    const QDate aujourdhui = QDate::currentDate();
    const QString date = m.captured(1);
    // Yesterday's date is also accepted, because a line written just before midnight may be
    // checked just after it.
    if (date != locale.toString(aujourdhui, QLocale::ShortFormat)
        && date != locale.toString(aujourdhui.addDays(-1), QLocale::ShortFormat))
        return std::nullopt;
    // The time group is checked by the pattern but not returned.
    return LigneJournal {m.captured(3), m.captured(4)};
}

// A line that does not parse records a failure and yields an empty message, so the caller's
// comparison still runs.
QString Message(const QString &ligne)
{
    const auto decoupee = Decouper(ligne);
    EXPECT_TRUE(decoupee) << ligne.toStdString();
    return decoupee ? decoupee->Message : QString();
}

// A file of exactly the given size, made of whole lines of filler.
void Remplir(const QString &chemin, qint64 taille, char marque = 'x')
{
    // Requires `taille >= 1`, because the last byte is indexed below.
    QByteArray octets(taille, marque);
    // Every hundredth byte (index 99, 199, …) becomes a line break, giving lines of 99 filler
    // bytes.
    for (qint64 i = 99; i < taille; i += 100)
        octets[i] = '\n';
    // The file always ends with a line break. For example, with 1,048,576 bytes the breaks fall at
    // 99 … 1,048,499 and at 1,048,575, so the last line has 75 bytes.
    octets[taille - 1] = '\n';
    QFile f(chemin);
    // A fatal assertion here only leaves this helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(octets), taille);
}

} // namespace

// An empty folder is the one refusal that throws. The other failures below are only recorded in
// `DerniereErreur`.
TEST(Logger, EmptyFolderIsRefused)
{
    try {
        Logger journal(QString(), u"quillmare"_s);
        FAIL() << "pas d'erreur";
    } catch (const ErreurObjetNul &e) {
        EXPECT_EQ(e.Message(), u"Logger : le répertoire de journalisation ne peut pas être Nil."_s);
    }
}

// The folder is made at construction, but the file only appears with the first write. An empty
// name still yields `.log` in that folder.
TEST(Logger, CreatesItsFolderAndNamesItsFile)
{
    TestSupport::DossierTemporaire dossier;
    const QString repertoire = dossier.Fichier(u"journal"_s);
    Logger journal(repertoire, u"quillmare"_s);
    EXPECT_TRUE(QFileInfo(repertoire).isDir());
    EXPECT_EQ(journal.FichierCourant(), repertoire + u"/quillmare.log"_s);
    EXPECT_FALSE(QFileInfo::exists(journal.FichierCourant()));
    EXPECT_EQ(journal.DerniereErreur(), QString());
    EXPECT_EQ(Logger(repertoire, QString()).FichierCourant(), repertoire + u"/.log"_s);
}

TEST(Logger, WritesOneLinePerMessageWithLevelLabel)
{
    TestSupport::DossierTemporaire dossier;
    Logger journal(dossier.Chemin(), u"quillmare"_s);
    journal.Info(u"démarrage"_s);
    journal.Avertissement(u"attention"_s);
    journal.Erreur(u"échec"_s);
    journal.Erreur(QString());

    const QStringList lignes = Lignes(journal.FichierCourant());
    ASSERT_EQ(lignes.size(), 4);
    const QList<std::pair<QString, QString>> attendus = {
        {u"[INFO] "_s, u"démarrage"_s},
        {u"[AVERT]"_s, u"attention"_s},
        {u"[ERREUR]"_s, u"échec"_s},
        {u"[ERREUR]"_s, QString()},
    };
    for (int i = 0; i < 4; ++i) {
        const auto ligne = Decouper(lignes[i]);
        ASSERT_TRUE(ligne) << lignes[i].toStdString();
        EXPECT_EQ(ligne->Etiquette, attendus[i].first);
        EXPECT_EQ(ligne->Message, attendus[i].second);
    }
    // The label "[INFO] " with its padding space, followed by two spaces, puts three spaces before
    // the message.
    EXPECT_TRUE(lignes[0].contains(u"  [INFO]   démarrage"_s));
    // An empty message still gives a line that ends with the label and its two spaces.
    EXPECT_TRUE(lignes[3].endsWith(u"[ERREUR]  "_s));
    // UTF-8 without a byte-order mark.
    EXPECT_FALSE(LireOctets(journal.FichierCourant()).startsWith("\xEF\xBB\xBF"));
}

TEST(Logger, MessagesAreReducedToOneShortLine)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // "\r\n" counts as one break, but "\n\r" counts as two, giving two spaces. For 499 x +
    // "\r\nyz", the break becomes one space, making 502 characters. The cut keeps 500, ending in
    // that space, so " […]" follows after two spaces.
    const struct
    {
        QString message;
        QString attendu;
    } cas[] = {
        {u"a\r\nb"_s, u"a b"_s},
        {u"a\n\rb"_s, u"a  b"_s},
        {u"a\rb\nc"_s, u"a b c"_s},
        {u"  tab\tulation  "_s, u"  tab\tulation  "_s},
        {QString(500, u'x'), QString(500, u'x')},
        {QString(501, u'x'), QString(500, u'x') + u" […]"_s},
        // Line breaks become spaces before the length is counted.
        {QString(499, u'x') + u"\r\nyz"_s, QString(499, u'x') + u"  […]"_s},
        // The limit counts characters, not UTF-16 units.
        {emoji.repeated(500), emoji.repeated(500)},
        {emoji.repeated(501), emoji.repeated(500) + u" […]"_s},
        // Every other control character becomes a space: NUL, ESC (a terminal escape sequence), BEL, DEL and
        // NEL (U+0085, a line break for some readers); TAB stays.
        {u"a"_s + QChar(u'\0') + u"b"_s, u"a b"_s},
        {u"\x1B[31mrouge\x1B[0m"_s, u" [31mrouge [0m"_s},
        {u"a\x07"
         u"b\x7F"
         u"c\u0085d\u009Fe\tf"_s,
            u"a b c d e\tf"_s},
        // The line and paragraph separators, and the bidirectional controls and marks, which would show the
        // message on two lines or in another order: a name holding U+202E reads as it was typed.
        {u"Dossier : \u202Eexe.pdf7"_s, u"Dossier :  exe.pdf7"_s},
        {u"a\u2028b\u2029c"_s, u"a b c"_s},
        {u"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C"_s, QString(11, u' ')},
        // Right-to-left letters and the invisible joiners stay.
        {u"\u05E9\u05DC\u05D5\u05DD \u200D"_s, u"\u05E9\u05DC\u05D5\u05DD \u200D"_s},
    };
    // All the cases go to one file, and line i is compared with case i, so the lines must keep the
    // call order.
    TestSupport::DossierTemporaire dossier;
    Logger journal(dossier.Chemin(), u"quillmare"_s);
    for (const auto &c : cas)
        journal.Info(c.message);
    const QStringList lignes = Lignes(journal.FichierCourant());
    ASSERT_EQ(lignes.size(), int(std::size(cas)));
    for (int i = 0; i < lignes.size(); ++i)
        EXPECT_EQ(Message(lignes[i]), cas[i].attendu) << "cas " << i;
}

// With no exception, only the context is written. An exception with an empty message adds " | "
// and its type. One with a message also adds " : " and the message, cleaned like any other: its
// line break becomes a space.
TEST(Logger, ErrorLineNamesTheError)
{
    TestSupport::DossierTemporaire dossier;
    Logger journal(dossier.Chemin(), u"quillmare"_s);
    journal.Erreur(u"Lecture"_s, nullptr);
    const ErreurEntreeSortie sansMessage {QString()};
    journal.Erreur(u"Lecture"_s, &sansMessage);
    const ErreurBaseDeDonnees avecMessage(u"disk I/O error\nligne 2"_s);
    journal.Erreur(u"Requête"_s, &avecMessage);
    const std::runtime_error etrangere("boom");
    journal.Erreur(u"Inattendu"_s, &etrangere);

    const QStringList lignes = Lignes(journal.FichierCourant());
    ASSERT_EQ(lignes.size(), 4);
    EXPECT_EQ(Message(lignes[0]), u"Lecture"_s);
    EXPECT_EQ(Message(lignes[1]), u"Lecture | ErreurEntreeSortie"_s);
    EXPECT_EQ(Message(lignes[2]), u"Requête | ErreurBaseDeDonnees : disk I/O error ligne 2"_s);
    EXPECT_EQ(Message(lignes[3]), u"Inattendu | std::runtime_error : boom"_s);
    for (const QString &ligne : lignes)
        EXPECT_EQ(Decouper(ligne)->Etiquette, u"[ERREUR]"_s);
}

// The sizes kMio-1, kMio and kMio+10 fall on either side of the limit. At kMio-1 the line is
// appended even though the file then exceeds kMio. From kMio on, the full file moves unchanged to
// archive 1 and the new line starts a fresh file.
TEST(Logger, RotatesFromOneMebibyteOn)
{
    for (const qint64 taille : {kMio - 1, kMio, kMio + 10}) {
        SCOPED_TRACE(taille);
        TestSupport::DossierTemporaire dossier;
        Logger journal(dossier.Chemin(), u"quillmare"_s);
        Remplir(journal.FichierCourant(), taille);
        journal.Info(u"suivante"_s);

        const QString archive1 = dossier.Fichier(u"quillmare.1.log"_s);
        if (taille < kMio) {
            EXPECT_FALSE(QFileInfo::exists(archive1));
            EXPECT_GT(QFileInfo(journal.FichierCourant()).size(), taille);
        } else {
            EXPECT_EQ(QFileInfo(archive1).size(), taille);
            const QStringList lignes = Lignes(journal.FichierCourant());
            ASSERT_EQ(lignes.size(), 1);
            EXPECT_EQ(Message(lignes[0]), u"suivante"_s);
        }
        EXPECT_EQ(journal.DerniereErreur(), QString());
    }
}

// Each archive n moves to n+1, gaps are kept, and archive 5 is deleted rather than renamed. For
// example, {1, 3} gives 2 from 1 and 4 from 3, while 3 and 5 are left absent.
TEST(Logger, RotationShiftsArchivesAndKeepsFive)
{
    const struct
    {
        QList<int> presentes;
        // For archives 1 to 5 after the rotation: the archive whose content it now holds (0: the old current
        // file, -1: absent).
        QList<int> apres;
    } cas[] = {
        {{1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
        {{1, 3}, {0, 1, -1, 3, -1}},
        {{}, {0, -1, -1, -1, -1}},
        {{5}, {0, -1, -1, -1, -1}},
    };
    for (const auto &c : cas) {
        TestSupport::DossierTemporaire dossier;
        Logger journal(dossier.Chemin(), u"quillmare"_s);
        const auto archive = [&](int n) { return dossier.Fichier(u"quillmare.%1.log"_s.arg(n)); };
        for (int n : c.presentes)
            dossier.Ecrire(u"quillmare.%1.log"_s.arg(n), "archive " + QByteArray::number(n) + "\n");
        Remplir(journal.FichierCourant(), kMio);

        journal.Info(u"après rotation"_s);

        for (int n = 1; n <= 5; ++n) {
            SCOPED_TRACE(n);
            // 0 means the old current file, which is recognised by its size of exactly kMio.
            const int origine = c.apres[n - 1];
            if (origine < 0)
                EXPECT_FALSE(QFileInfo::exists(archive(n)));
            else if (origine == 0)
                EXPECT_EQ(QFileInfo(archive(n)).size(), kMio);
            else
                EXPECT_EQ(LireOctets(archive(n)), "archive " + QByteArray::number(origine) + "\n");
        }
        // A sixth archive is never made, even when archive 5 existed before.
        EXPECT_FALSE(QFileInfo::exists(archive(6)));
        EXPECT_EQ(Lignes(journal.FichierCourant()).size(), 1);
    }
}

// `mkpath` makes `quillmare.5.log` a folder that holds `bloque`, so the oldest archive cannot be
// removed and nothing is shifted.
TEST(Logger, FailedRotationIsReportedAndTheLineStillWritten)
{
    TestSupport::DossierTemporaire dossier;
    Logger journal(dossier.Chemin(), u"quillmare"_s);
    // A non-empty folder in place of the oldest archive cannot be deleted.
    ASSERT_TRUE(QDir().mkpath(dossier.Fichier(u"quillmare.5.log/bloque"_s)));
    Remplir(journal.FichierCourant(), kMio);

    journal.Info(u"malgré tout"_s);
    const QString prefixe = u"Rotation du journal impossible : "_s;
    EXPECT_TRUE(journal.DerniereErreur().startsWith(prefixe)) << journal.DerniereErreur().toStdString();
    EXPECT_GT(journal.DerniereErreur().size(), prefixe.size());
    // Archive 1 stays absent: the current file was not moved, and the line went onto the end of
    // the oversize file.
    EXPECT_FALSE(QFileInfo::exists(dossier.Fichier(u"quillmare.1.log"_s)));
    const QStringList lignes = Lignes(journal.FichierCourant());
    EXPECT_EQ(Message(lignes.last()), u"malgré tout"_s);

    // Once the obstacle is gone the next write rotates and clears the failure.
    ASSERT_TRUE(QDir(dossier.Fichier(u"quillmare.5.log"_s)).removeRecursively());
    // The current file is still over the limit, so this write tries the rotation again.
    journal.Info(u"rétabli"_s);
    EXPECT_EQ(journal.DerniereErreur(), QString());
    // One line means the oversize file, with "malgré tout", became archive 1.
    EXPECT_EQ(Lignes(journal.FichierCourant()).size(), 1);
}

// Writing does not make the folder again, as the check on the folder afterwards shows.
TEST(Logger, WriteIntoARemovedFolderFailsQuietly)
{
    TestSupport::DossierTemporaire dossier;
    const QString repertoire = dossier.Fichier(u"journal"_s);
    Logger journal(repertoire, u"quillmare"_s);
    journal.Info(u"avant"_s);
    ASSERT_TRUE(QDir(repertoire).removeRecursively());

    journal.Info(u"perdu"_s);
    const QString prefixe = u"Écriture du journal impossible : "_s;
    EXPECT_TRUE(journal.DerniereErreur().startsWith(prefixe)) << journal.DerniereErreur().toStdString();
    EXPECT_GT(journal.DerniereErreur().size(), prefixe.size());
    EXPECT_FALSE(QFileInfo::exists(repertoire));
}

// The constructor records this failure and does not throw; the later write then fails too.
TEST(Logger, FolderThatCannotBeCreatedIsReported)
{
    TestSupport::DossierTemporaire dossier;
    // Only the last folder is created, never its missing parents.
    const QString repertoire = dossier.Fichier(u"manquant/journal"_s);
    Logger journal(repertoire, u"quillmare"_s);
    const QString prefixe = u"Impossible de créer le répertoire du journal : "_s;
    EXPECT_TRUE(journal.DerniereErreur().startsWith(prefixe)) << journal.DerniereErreur().toStdString();
    EXPECT_GT(journal.DerniereErreur().size(), prefixe.size());
    EXPECT_FALSE(QFileInfo::exists(dossier.Fichier(u"manquant"_s)));

    journal.Info(u"perdu"_s);
    EXPECT_TRUE(journal.DerniereErreur().startsWith(u"Écriture du journal impossible : "_s));
}

TEST(Logger, TwoThreadsWriteWholeLinesAcrossRotations)
{
    // Long lines, so that several rotations happen while both threads write (fewer than five, so no line is
    // dropped with the oldest archive).
    constexpr int kParFil = 3400;
    constexpr int kLongueur = 480;
    TestSupport::DossierTemporaire dossier;
    Logger journal(dossier.Chemin(), u"quillmare"_s);
    // The 'r' filler is 40,000 bytes short of the limit, so the first rotation comes quickly.
    // Lines starting with 'r' are skipped when counting.
    Remplir(journal.FichierCourant(), kMio - 40 * 1000, 'r');

    // Thread 0 writes bodies of 'a' and thread 1 bodies of 'b'. A line mixing the two threads
    // would break the pattern or the body check.
    const auto ecrire = [&journal](int fil) {
        const QString corps(kLongueur, QChar(u'a' + fil));
        for (int i = 0; i < kParFil; ++i)
            journal.Info(u"fil %1 ligne %2 %3"_s.arg(fil).arg(i).arg(corps));
    };
    std::thread premier(ecrire, 0);
    std::thread second(ecrire, 1);
    premier.join();
    second.join();
    EXPECT_EQ(journal.DerniereErreur(), QString());

    static const QRegularExpression forme(u"^fil ([01]) ligne (\\d+) (a+|b+)$"_s);
    QSet<QString> vus;
    int nbLignes = 0;
    int nbArchives = 0;
    QStringList fichiers;
    // The archives are read from the oldest to the newest, and then the current file.
    for (int n = 5; n >= 1; --n) {
        const QString archive = dossier.Fichier(u"quillmare.%1.log"_s.arg(n));
        if (!QFileInfo::exists(archive))
            continue;
        ++nbArchives;
        // Each archive was a current file that had reached the limit: two rotations never ran together.
        EXPECT_GE(QFileInfo(archive).size(), kMio) << archive.toStdString();
        fichiers << archive;
    }
    // 6,800 bodies of 480 characters come to over 3 MiB, enough for three to four rotations. Five
    // would drop lines with the oldest archive.
    EXPECT_GE(nbArchives, 3);
    EXPECT_LT(nbArchives, 5);
    // The file still being written has not yet reached the limit.
    EXPECT_LT(QFileInfo(journal.FichierCourant()).size(), kMio);
    fichiers << journal.FichierCourant();
    for (const QString &fichier : std::as_const(fichiers)) {
        for (const QString &ligne : Lignes(fichier)) {
            if (ligne.startsWith(u'r'))
                continue;
            ++nbLignes;
            const QRegularExpressionMatch m = forme.match(Message(ligne));
            ASSERT_TRUE(m.hasMatch()) << ligne.left(120).toStdString();
            EXPECT_EQ(m.captured(3), QString(kLongueur, QChar(u'a' + m.captured(1).toInt())));
            // A set of "thread:index" keys. Its size reaching 2 × kParFil, along with the line
            // count, shows no line was lost or written twice.
            vus.insert(m.captured(1) + u':' + m.captured(2));
        }
    }
    EXPECT_EQ(nbLignes, 2 * kParFil);
    EXPECT_EQ(vus.size(), 2 * kParFil);
}
