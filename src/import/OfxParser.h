#pragma once

#include "import/LecteurReleve.h"

#include <QList>
#include <QStringView>

// Reader of OFX statements, 1.x (SGML, closing tags optional) and 2 (XML), by one line-based method: one tag
// per line, transaction blocks from "<STMTTRN>" to "</STMTTRN>", and within a block the tags TRNTYPE,
// DTPOSTED, TRNAMT, NAME, MEMO, FITID, CHECKNUM and REFNUM. One operation per usable transaction; the
// transactions it skips and the directions it deduces from the transaction type are reported in Erreurs.
class OfxParser : public LecteurReleve
{
public:
    OfxParser() = default;

    QList<OperationBancaire> Analyser(const QString &fichier) override;
    QString NomFormat() const override;
    // Length of the longest label among the transactions whose amount was read, over every Analyser of this
    // reader.
    qint64 LongueurLibelleMaximale() const { return mLibelleMaximal; }
    // True when the longest label has 32 characters or more: the bank most likely cut its labels.
    bool LibellesTronques() const { return mLibelleMaximal >= 32; }

private:
    // True when a line, trimmed, begins with "<STMTTRN>".
    static bool ContientTransactions(QStringView texte);
    // True when the line begins with the tag, case ignored (only the start of the line counts).
    static bool EstBalise(QStringView ligne, QStringView balise);
    // The rest of the line after the tag, cut before the next "<", trimmed.
    static QStringView Valeur(QStringView ligne, QStringView balise);
    // A date whose first eight digits are year, month and day (later digits ignored), as year-month-day;
    // empty, with a warning, when refused.
    QString ConvertirDate(QStringView valeur, qint64 ligne);
    // Reads the amount and sets the direction at the end of a transaction block starting on the given line.
    void Finaliser(OperationBancaire &operation, QStringView type, QStringView texteMontant, qint64 ligne);
    // True for the transaction types that turn an unsigned or positive amount into a debit (case ignored).
    static bool EstTypeDebit(QStringView type);
    // The text with every character in its simple upper case, as the tags and types are compared.
    static QString EnMajuscules(QStringView texte);

    qint64 mLibelleMaximal = 0;
};
