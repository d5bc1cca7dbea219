/*
 * Supplies the reading rules that the statement readers derived from this class share. Ouvrir
 * resets the per-reading state and makes the first pass over the file. The readers' walks then
 * report problems through Signaler, clean labels through Assainir and Remplacer, check dates
 * through ControlerDate, and keep or drop operations through ValiderOperation. Clore and
 * SeparerComptes settle the final result and its reason. Warnings are stored as text up to a cap,
 * and every warning is counted whether or not its text is kept.
 */
#include "import/LecteurReleve.h"

#include "records/Erreurs.h"

#include <QDate>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

std::optional<ContenuReleve> LecteurReleve::Ouvrir(const QString &fichier)
{
    // Every counter, warning list and account list is reset, so one reader object can analyse
    // several files in turn; the date cache is kept, since it only ever holds a date that passed
    // the checks.
    mErreurs.clear();
    mNbAvertissementsOmis = 0;
    mNbSignales = 0;
    mNbEcartees = 0;
    mDerniereErreur.clear();
    mComptes.Vider();
    mComptesLus.clear();
    if (fichier.isEmpty() || !QFileInfo::exists(fichier)) {
        mDerniereErreur = u"Le fichier est introuvable."_s;
        return std::nullopt;
    }
    try {
        // Only ErreurEntreeSortie is caught here; any other exception, such as std::bad_alloc,
        // reaches the caller.
        return ContenuReleve::Lire(fichier);
    } catch (const ErreurEntreeSortie &erreur) {
        NoterErreurLecture(erreur);
        return std::nullopt;
    }
}

void LecteurReleve::NoterErreurLecture(const ErreurEntreeSortie &erreur)
{
    mDerniereErreur = u"Le fichier n'a pas pu être lu : "_s + erreur.Message();
}

void LecteurReleve::Signaler(qint64 ligne, const QString &message)
{
    // mNbSignales counts kept and omitted warnings alike, so NbAvertissements gives the full total
    // even past the cap.
    ++mNbSignales;
    if (mErreurs.size() < kAvertissementsGardes)
        mErreurs.append(u"ligne "_s % QString::number(ligne) % u" : "_s % message);
    else
        ++mNbAvertissementsOmis;
}

void LecteurReleve::Signaler(qint64 ligne, qint64 colonne, const QString &message)
{
    // Returns right after delegating, because the other overload already counts the warning;
    // counting it here too would count it twice.
    if (colonne <= 0) {
        Signaler(ligne, message);
        return;
    }
    ++mNbSignales;
    if (mErreurs.size() < kAvertissementsGardes)
        mErreurs.append(u"ligne "_s % QString::number(ligne) % u", colonne "_s % QString::number(colonne)
            % u" : "_s % message);
    else
        ++mNbAvertissementsOmis;
}

void LecteurReleve::AjouterMemo(LibelleEnCours &libelle, QStringView valeur, qint64 ligne, qint64 colonne)
{
    if (!libelle.AjouterMemo(valeur))
        Signaler(ligne, colonne, u"libellé trop long : ce mémo et les suivants sont ignorés"_s);
}

QStringView LecteurReleve::Remplacer(
    QStringView valeur, qsizetype debut, QString &tampon, qint64 ligne, qint64 colonne)
{
    tampon = valeur.toString();
    // Zero means nothing found yet, so a NUL found first is stored as char32_t(-1) and turned back
    // into 0 at the report.
    char32_t premier = 0;
    for (qsizetype i = debut; i < tampon.size(); ++i) {
        char32_t code = tampon[i].unicode();
        qsizetype taille = 1;
        // A well-formed pair is decoded as one code point, so a plane noncharacter such as U+1FFFE
        // is caught and both of its units are blanked.
        if (tampon[i].isHighSurrogate() && i + 1 < tampon.size() && tampon[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(tampon[i], tampon[i + 1]);
            taille = 2;
        }
        // The mask test catches the last two code points of every plane, for example U+FFFF and
        // U+1FFFE; a lone surrogate unit (taille 1) is also replaced.
        const bool horsTexte = (code < 0x20 && code != u'\t') || (code >= 0x7F && code <= 0x9F)
            || (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE
            || (taille == 1 && code >= 0xD800 && code <= 0xDFFF);
        if (horsTexte) {
            if (premier == 0)
                premier = code == 0 ? char32_t(-1) : code;
            for (qsizetype k = 0; k < taille; ++k)
                tampon[i + k] = u' ';
        }
        // Skips the low surrogate of a pair that was just handled.
        i += taille - 1;
    }
    if (premier != 0) {
        const char32_t dit = premier == char32_t(-1) ? 0 : premier;
        // Uppercase hex padded to four digits: code 0x7 gives "U+0007" and 0x1FFFE gives
        // "U+1FFFE".
        Signaler(ligne, colonne,
            u"caractère U+"_s % QString::number(uint(dit), 16).toUpper().rightJustified(4, u'0')
                % u" remplacé par une espace dans le libellé"_s);
    }
    // The view points into tampon and stays valid only while tampon is left unchanged.
    return tampon;
}

void LecteurReleve::ValiderOperation(
    OperationBancaire &&operation, qint64 ligne, QList<OperationBancaire> &resultat, qint64 colonne)
{
    // The date is checked first, so an operation with neither a date nor an amount gets only the
    // date warning.
    if (operation.DateOperation.isEmpty()) {
        ++mNbEcartees;
        Signaler(ligne, colonne, u"opération ignorée : date absente ou illisible"_s);
        return;
    }
    if (operation.MontantCts == 0) {
        ++mNbEcartees;
        operation.Ignoree = true;
        Signaler(ligne, colonne, u"opération à montant nul ignorée (décision Q-05)"_s);
        return;
    }
    // The list grows geometrically as operations come, from what has been read: no room is reserved ahead
    // from an estimate, and a growth that the memory cannot hold raises std::bad_alloc.
    resultat.append(std::move(operation));
}

void LecteurReleve::Clore(const QList<OperationBancaire> &resultat, const QString &messageAucuneOperation)
{
    // A reason set earlier, such as a read failure, is not overwritten.
    if (resultat.isEmpty() && mDerniereErreur.isEmpty())
        mDerniereErreur = messageAucuneOperation;
    // Because this line is added after the cap, mErreurs can hold kAvertissementsGardes + 1 lines.
    if (mNbAvertissementsOmis > 0)
        mErreurs.append(u"… "_s % QString::number(mNbAvertissementsOmis) % u" autres avertissements"_s);
}

bool LecteurReleve::SeparerComptes(QList<OperationBancaire> &resultat)
{
    mComptesLus = mComptes.Lus();
    // With zero or one account, the result is left untouched.
    if (mComptesLus.size() <= 1)
        return false;
    resultat.clear();
    mDerniereErreur = u"Ce fichier contient les relevés de "_s + QString::number(mComptesLus.size())
        + u" comptes.\nChoisissez le compte à lire."_s;
    return true;
}

QString LecteurReleve::ControlerDate(
    qint64 annee, qint64 mois, qint64 jour, QStringView valeur, qint64 ligne, qint64 colonne)
{
    // A statement holds many operations of the same day, one after the other: they share one text.
    if (annee == mDerniereAnnee && mois == mDernierMois && jour == mDernierJour)
        return mDerniereDate;
    // A day that its month does not have (31 February) is refused like a day outside 1 to 31: the entry it
    // would produce carries a date that no accounting software accepts.
    if (jour < 1 || jour > 31 || mois < 1 || mois > 12 || annee < 1900 || annee > 2200
        || !QDate(int(annee), int(mois), int(jour)).isValid()) {
        // A rejected date leaves the cache as it was; QDate refuses 29 February 2023 but accepts
        // 29 February 2024.
        Signaler(ligne, colonne, u"date invalide : "_s % valeur);
        return {};
    }
    // Built in place: this runs once per operation of files that may hold a million of them.
    QString date(10, Qt::Uninitialized);
    QChar *c = date.data();
    // The range check above makes the year exactly four digits, and month and day get a leading
    // zero: 2024, 3, 5 gives "2024-03-05".
    c[0] = QChar(char16_t(u'0' + annee / 1000));
    c[1] = QChar(char16_t(u'0' + annee / 100 % 10));
    c[2] = QChar(char16_t(u'0' + annee / 10 % 10));
    c[3] = QChar(char16_t(u'0' + annee % 10));
    c[4] = u'-';
    c[5] = QChar(char16_t(u'0' + mois / 10));
    c[6] = QChar(char16_t(u'0' + mois % 10));
    c[7] = u'-';
    c[8] = QChar(char16_t(u'0' + jour / 10));
    c[9] = QChar(char16_t(u'0' + jour % 10));
    mDerniereDate = date;
    mDerniereAnnee = annee;
    mDernierMois = mois;
    mDernierJour = jour;
    return date;
}

qint64 LecteurReleve::LireEntierSature(QStringView texte)
{
    // Once the value reaches 10^12 it stays there, so "99999999999999" returns 1000000000000, and
    // text with no digits returns 0.
    constexpr qint64 kPlafond = 1'000'000'000'000;
    qint64 valeur = 0;
    for (const QChar c : texte) {
        // Non-digits are skipped, not treated as stops: "1 234" gives 1234 and "-5" gives 5.
        if (c < u'0' || c > u'9')
            continue;
        valeur = valeur * 10 + (c.unicode() - u'0');
        if (valeur >= kPlafond)
            return kPlafond;
    }
    return valeur;
}
