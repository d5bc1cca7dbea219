#pragma once

#include "import/FormatReleve.h"
#include "import/IReleveParser.h"

#include <QStringView>

// The rules both statement readers share: the opening of Analyser (file checks, reading, decoding), the
// warning lines, the keeping of an operation, and the reading and checking of dates.
class LecteurReleve : public IReleveParser
{
public:
    QString DerniereErreur() const override { return mDerniereErreur; }
    const QStringList &Erreurs() const override { return mErreurs; }

protected:
    LecteurReleve() = default;

    // Walks the lines of a text read by Ouvrir (the pieces between its CR LF), one view at a time, without
    // copying the text or building a list of lines. Lines are numbered from 1.
    class Lignes
    {
    public:
        explicit Lignes(QStringView texte)
            : mTexte(texte)
        {
        }
        // The next line, without its line end; false after the last one.
        bool Suivante(QStringView &ligne)
        {
            if (!FormatReleve::LigneSuivante(mTexte, mPosition, ligne))
                return false;
            ++mNumero;
            return true;
        }
        // Number of the line that Suivante gave last.
        qint64 Numero() const { return mNumero; }

    private:
        QStringView mTexte;
        qsizetype mPosition = 0;
        qint64 mNumero = 0;
    };

    // Empties the warnings and the last error, then reads the whole file into texte. False, with the reason
    // in mDerniereErreur, when the file is missing or cannot be read.
    bool Ouvrir(const QString &fichier, QString &texte);

    // Appends "ligne " + ligne + " : " + message to the warnings. Past kAvertissementsGardes warnings only
    // counts it: the memory of a file made of broken records stays bounded, and Clore reports the count.
    void Signaler(qint64 ligne, const QString &message);
    static constexpr qsizetype kAvertissementsGardes = 10000;

    // Reserves room in the result for about as many operations as the text holds occurrences of the record
    // marker, but never more than one per tailleMinimale characters of text, so that a file made of markers
    // alone cannot make the reader claim memory out of proportion with the file. Only spares the list its
    // regrowths.
    static void Reserver(QList<OperationBancaire> &resultat, QStringView texte, QStringView marqueur,
        qsizetype tailleMinimale);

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

    // Appends the operation to the result when it has a date and a non-zero amount; otherwise leaves it out
    // with a warning for the given line (the record's first line).
    void ValiderOperation(OperationBancaire &&operation, qint64 ligne, QList<OperationBancaire> &resultat);

    // When nothing was kept and no reason is known yet, the reader's own message for a file without
    // operations; and, when warnings were only counted, a last warning "… N autres avertissements".
    void Clore(const QList<OperationBancaire> &resultat, const QString &messageAucuneOperation);

    // The date year-month-day of the three numbers, or the empty text with the warning "date invalide : " +
    // valeur when the day, month or year is out of range or the day does not exist in that month.
    QString ControlerDate(qint64 annee, qint64 mois, qint64 jour, QStringView valeur, qint64 ligne);

    // The number written by the digits of the text (other characters skipped). Saturates far above any date
    // part, so a long run of digits cannot overflow.
    static qint64 LireEntierSature(QStringView texte);

    QString mDerniereErreur;
    QStringList mErreurs;

private:
    qint64 mNbAvertissementsOmis = 0;
};
