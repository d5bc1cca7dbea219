#pragma once

#include "import/LecteurReleve.h"
#include "import/LibelleEnCours.h"

#include <QList>
#include <QStringView>
#include <optional>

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
    // The transaction block being read: its operation (none outside a block), its label, the number of its
    // "<STMTTRN>" line, its transaction type and its amount text.
    struct Bloc
    {
        std::optional<OperationBancaire> operation;
        LibelleEnCours libelle;
        qint64 ligne = 0;
        QString type;
        QString texteMontant;
    };
    // What a tag read inside a block does with its value (never empty), found on the given line.
    using Effet = void (OfxParser::*)(Bloc &bloc, QStringView valeur, qint64 ligne);
    struct Balise
    {
        QStringView nom;
        Effet effet;
    };
    static const Balise kBalises[8];

    // The line loop: blocks opened, read and ended, each usable one appended to the result.
    void LireTransactions(const ContenuReleve &contenu, QList<OperationBancaire> &resultat);
    // A "<STMTTRN>" line: a new block, the one still open being left out with a warning.
    void OuvrirBloc(Bloc &bloc, qint64 ligne);
    // A "</STMTTRN>" line or the end of the file: the open block is finalised, then kept or left out.
    void TerminerBloc(Bloc &bloc, QList<OperationBancaire> &resultat);
    // Any other line inside a block: the first tag of kBalises that it carries takes its value. The initial is
    // the line's character after "<", upper-cased.
    void AppliquerBalise(Bloc &bloc, QStringView ligne, char16_t initiale, qint64 n);
    void LireType(Bloc &bloc, QStringView valeur, qint64 ligne);
    void LireDate(Bloc &bloc, QStringView valeur, qint64 ligne);
    void LireMontant(Bloc &bloc, QStringView valeur, qint64 ligne);
    void LireNom(Bloc &bloc, QStringView valeur, qint64 ligne);
    void LireMemo(Bloc &bloc, QStringView valeur, qint64 ligne);
    void LireIdentifiant(Bloc &bloc, QStringView valeur, qint64 ligne);
    void LireCheque(Bloc &bloc, QStringView valeur, qint64 ligne);
    // "<REFNUM>" never replaces a reference already set (by "<FITID>" or an earlier "<REFNUM>").
    void LireReference(Bloc &bloc, QStringView valeur, qint64 ligne);

    // True when a line, trimmed, begins with "<STMTTRN>".
    static bool ContientTransactions(const ContenuReleve &contenu);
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
