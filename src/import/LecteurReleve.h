#pragma once

#include "import/ContenuReleve.h"
#include "import/IReleveParser.h"
#include "import/LibelleEnCours.h"
#include "records/Erreurs.h"

#include <QStringView>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The rules both statement readers share: the opening of Analyser (file checks, reading, decoding), the
// warning lines, the keeping of an operation, and the reading and checking of dates.
class LecteurReleve : public IReleveParser
{
public:
    QString DerniereErreur() const override { return mDerniereErreur; }
    const QStringList &Erreurs() const override { return mErreurs; }
    void DefinirProgression(Progression progression) override { mProgression = std::move(progression); }
    qsizetype NbEcartees() const override { return mNbEcartees; }
    qsizetype NbAvertissements() const override { return mNbSignales; }
    // The accounts of the last Analyser that had operations read, in file order, when there were several.
    const QList<CompteReleve> &Comptes() const override { return mComptesLus; }
    void ChoisirCompte(const QString &cle) override { mComptes.Choisir(cle); }

protected:
    // The OFX tokenizer trims its texts as the readers do.
    friend class JetonsOfx;

    LecteurReleve() = default;

    // Walks the lines of a statement read by Ouvrir, one decoded line at a time, numbered from 1.
    using Lignes = ContenuReleve::Lignes;

    // Empties the warnings and the last error, then makes the first pass over the file (ContenuReleve::Lire).
    // Nothing, with the reason in mDerniereErreur, when the file is missing or cannot be read.
    std::optional<ContenuReleve> Ouvrir(const QString &fichier);
    // Runs a walk of the file's lines; false, with the reason in mDerniereErreur, when the file could not be
    // read to its end.
    template <typename Parcours> bool Parcourir(Parcours &&parcours)
    {
        try {
            parcours();
            return true;
        } catch (const ErreurEntreeSortie &erreur) {
            // As when the file cannot be read at all: the reason alone, no warning.
            mErreurs.clear();
            mNbAvertissementsOmis = 0;
            mNbSignales = 0;
            mNbEcartees = 0;
            NoterErreurLecture(erreur);
            return false;
        }
    }

    // Analyser as both formats run it: Ouvrir; a walk of `reconnaitre`, which tells whether the file is of the
    // reader's format (else `nonReconnu` is the error); a walk of the reader's `lire`, which appends the
    // operations; then Clore with `aucuneOperation`. No operation when a walk finds the file unreadable.
    template <typename Lecteur>
    QList<OperationBancaire> LireReleve(const QString &fichier, bool (*reconnaitre)(const ContenuReleve &),
        const QString &nonReconnu, void (Lecteur::*lire)(const ContenuReleve &, QList<OperationBancaire> &),
        const QString &aucuneOperation)
    {
        QList<OperationBancaire> resultat;
        const std::optional<ContenuReleve> contenu = Ouvrir(fichier);
        if (!contenu)
            return resultat;
        bool reconnu = false;
        if (!Parcourir([&] { reconnu = reconnaitre(*contenu); }))
            return resultat;
        if (!reconnu) {
            mDerniereErreur = nonReconnu;
            return resultat;
        }
        if (!Parcourir([&] { (static_cast<Lecteur *>(this)->*lire)(*contenu, resultat); }))
            return {};
        Clore(resultat, aucuneOperation);
        return resultat;
    }

    // Tells the progression, if any, the share of the file walked, once every kLignesParProgression lines: a
    // reading loop calls it at each line.
    void Avancer(const Lignes &lignes) const
    {
        if ((lignes.Numero() & (kLignesParProgression - 1)) == 0 && mProgression)
            mProgression(lignes.Part());
    }
    static constexpr qint64 kLignesParProgression = 4096;

    // Appends "ligne " + ligne + " : " + message to the warnings. Past kAvertissementsGardes warnings only
    // counts it: the memory of a file made of broken records stays bounded, and Clore reports the count.
    void Signaler(qint64 ligne, const QString &message);
    // The same for a place within a line: "ligne " + ligne + ", colonne " + colonne + " : " + message, the column
    // counted in characters from 1; a column of 0 (the place starts its line) gives the line alone.
    void Signaler(qint64 ligne, qint64 colonne, const QString &message);
    static constexpr qsizetype kAvertissementsGardes = 10000;

    // The text without white space at both ends, like QStringView::trimmed, inline for the line loops.
    static QStringView Rogner(QStringView texte)
    {
        qsizetype debut = 0;
        qsizetype fin = texte.size();
        while (debut < fin && texte[debut].isSpace())
            ++debut;
        while (fin > debut && texte[fin - 1].isSpace())
            --fin;
        return texte.sliced(debut, fin - debut);
    }

    // The simple upper case of a character, ASCII letters done inline.
    static char16_t Majuscule(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            return char16_t(u - (u'a' - u'A'));
        if (u < 0x80)
            return u;
        return char16_t(QChar::toUpper(u));
    }

    // A QString over the view's characters without copying them, for the calls that take a QString. It must
    // not outlive the text it views.
    static QString SansCopie(QStringView texte) { return QString::fromRawData(texte.data(), texte.size()); }

    // Adds a memo line to the record's label; the first memo line that the label leaves out, being too long,
    // gets a warning for its line (and column, when not 0).
    void AjouterMemo(LibelleEnCours &libelle, QStringView valeur, qint64 ligne, qint64 colonne = 0);

    // A label's value without the characters that are no text: control characters (other than TAB) and
    // noncharacters (U+FFFF, U+FDD0...), which spreadsheet programs refuse in a workbook, each become a space,
    // with one warning for the line (and column, when not 0) naming the first. The value itself, without a copy,
    // when it holds none; else a view of `tampon`.
    QStringView Assainir(QStringView valeur, QString &tampon, qint64 ligne, qint64 colonne = 0)
    {
        const qsizetype premier = PremierDouteux(valeur);
        return premier < 0 ? valeur : Remplacer(valeur, premier, tampon, ligne, colonne);
    }
    // The index of the first unit of the text that may be no text (anything but printable ASCII and TAB that is
    // not plainly a letter: a control, a noncharacter, a surrogate), -1 when there is none. Printable ASCII, what
    // labels are mostly made of, is passed over eight units at a time where the processor allows it.
    static qsizetype PremierDouteux(QStringView texte)
    {
        const char16_t *c = texte.utf16();
        const qsizetype fin = texte.size();
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i avantEspace = _mm_set1_epi16(0x1F);
        const __m128i suppression = _mm_set1_epi16(0x7F);
        for (; fin - i >= 8; i += 8) {
            const __m128i huit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
            const __m128i imprimables
                = _mm_and_si128(_mm_cmpgt_epi16(huit, avantEspace), _mm_cmplt_epi16(huit, suppression));
            if (_mm_movemask_epi8(imprimables) != 0xFFFF)
                break;
        }
#endif
        for (; i < fin; ++i) {
            const char16_t u = c[i];
            if (char16_t(u - 0x20) < 0x5F || u == u'\t')
                continue;
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFFE
                || (u >= 0xD800 && u <= 0xDFFF))
                return i;
        }
        return -1;
    }

    // Appends the operation to the result when it has a date and a non-zero amount; otherwise leaves it out
    // with a warning for the given line (the record's first line) and column (0: none said).
    void ValiderOperation(
        OperationBancaire &&operation, qint64 ligne, QList<OperationBancaire> &resultat, qint64 colonne = 0);

    // When nothing was kept and no reason is known yet, the reader's own message for a file without
    // operations; and, when warnings were only counted, a last warning "… N autres avertissements".
    void Clore(const QList<OperationBancaire> &resultat, const QString &messageAucuneOperation);

    // The date year-month-day of the three numbers, or the empty text with the warning "date invalide : " +
    // valeur (for the given line and column) when the day, month or year is out of range or the day does not
    // exist in that month.
    QString ControlerDate(
        qint64 annee, qint64 mois, qint64 jour, QStringView valeur, qint64 ligne, qint64 colonne = 0);

    // The number written by the digits of the text (other characters skipped). Saturates far above any date
    // part, so a long run of digits cannot overflow.
    static qint64 LireEntierSature(QStringView texte);

    // After the walk: the accounts that had operations; when there are several and none was chosen, the result is
    // emptied, with the reason, since several accounts read as one list would mix their operations in one
    // journal (and a card's purchases would be counted again when their monthly total leaves the account).
    // True when it was.
    bool SeparerComptes(QList<OperationBancaire> &resultat);

    QString mDerniereErreur;
    QStringList mErreurs;
    ComptesReleve mComptes;
    QList<CompteReleve> mComptesLus;
    // Operations left out, each with its warning.
    qsizetype mNbEcartees = 0;
    // The last label's value that Assainir changed; its room is reused from value to value.
    QString mValeurAssainie;

private:
    Progression mProgression;

    void NoterErreurLecture(const ErreurEntreeSortie &erreur);
    // Assainir from the first unit that may be no text.
    QStringView Remplacer(QStringView valeur, qsizetype debut, QString &tampon, qint64 ligne, qint64 colonne);

    qint64 mNbAvertissementsOmis = 0;
    qsizetype mNbSignales = 0;
    // The last date that ControlerDate accepted, and its text; a year that no date has until one is accepted,
    // so that the first date, 00/00/0000 included, is checked.
    qint64 mDerniereAnnee = -1;
    qint64 mDernierMois = 0;
    qint64 mDernierJour = 0;
    QString mDerniereDate;
};
