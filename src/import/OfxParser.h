#pragma once

#include "import/JetonsOfx.h"
#include "import/LecteurReleve.h"
#include "import/LibelleEnCours.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <optional>

// Reader of OFX statements, 1.x (SGML, closing tags optional) and 2 (XML), over the tokens of JetonsOfx, so
// that tags are found wherever they stand (one per line, several on a line, or the whole file on one line) and
// comments, CDATA sections and processing instructions are handled once, there. Transaction blocks run from
// "<STMTTRN>" to "</STMTTRN>", and within a block the tags TRNTYPE, DTPOSTED, TRNAMT, NAME, MEMO, FITID, CHECKNUM
// and REFNUM give their values. A value is the text that follows its tag, on its line, or on the next line with
// text when the tag ends its line; a label's value that ends its line goes on over the next lines up to a tag.
// Character references in values are decoded (EntitesCaracteres); one kept as written in a label's value is
// reported. One operation per usable transaction; the transactions it skips and the transaction types that
// disagree with their amount's sign are reported in Erreurs, each at the line of its tag, with the tag's column
// when the tag does not start its line. The amount's sign is the bank's word: a debit type on a positive amount
// stays a credit.
//
// A file may hold the statements of several accounts (STMTRS for a bank account, CCSTMTRS for a card, each naming
// its account by ACCTID): they are never read as one list. Each transaction belongs to the account of the
// statement it stands in; with an account chosen (ChoisirCompte) only its transactions are read, and without one
// a file whose transactions belong to more than one account gives nothing but the list of its accounts.
class OfxParser : public LecteurReleve
{
public:
    OfxParser() = default;

    QList<OperationBancaire> Analyser(const QString &fichier) override;
    QString NomFormat() const override;
    // Length in characters of the longest label (as decoded) among the transactions whose amount was read, over
    // every Analyser of this reader.
    qint64 LongueurLibelleMaximale() const { return mLibelleMaximal; }
    // True when the longest label has 32 characters or more: the bank most likely cut its labels.
    bool LibellesTronques() const { return mLibelleMaximal >= 32; }

private:
    using Lieu = JetonsOfx::Lieu;
    // The transaction block being read: its operation (none outside a block), its label, the place of its
    // "<STMTTRN>", its transaction type and its amount text.
    struct Bloc
    {
        std::optional<OperationBancaire> operation;
        LibelleEnCours libelle;
        Lieu lieu;
        QString type;
        QString texteMontant;
        qsizetype compte = -1;   // index in mComptes
        bool horsCompte = false; // of an account other than the one chosen: not read
    };
    // What a tag read inside a block does with its value (never empty), found at the given place.
    using Effet = void (OfxParser::*)(Bloc &bloc, QStringView valeur, Lieu lieu);
    struct Balise
    {
        QStringView nom;
        Effet effet;
        bool libelle; // its value goes into the label
    };
    static const Balise kBalises[8];
    // The tag of kBalises of that name, none when null.
    static const Balise *BaliseDe(QStringView nom);

    // The token loop: blocks opened, read and ended, each usable one appended to the result.
    void LireTransactions(const ContenuReleve &contenu, QList<OperationBancaire> &resultat);
    // A "<STMTTRN>": a new block, the one still open being left out with a warning.
    void OuvrirBloc(Bloc &bloc, Lieu lieu);
    // A "</STMTTRN>" or the end of the file: the open block is finalised, then kept or left out.
    void TerminerBloc(Bloc &bloc, QList<OperationBancaire> &resultat);
    // Decodes the value's references when it holds an "&" (esperluette), then gives the value to the tag's
    // effect unless it is empty.
    void AppliquerValeur(Bloc &bloc, const Balise &balise, QStringView valeur, bool esperluette, Lieu lieu);
    void LireType(Bloc &bloc, QStringView valeur, Lieu lieu);
    void LireDate(Bloc &bloc, QStringView valeur, Lieu lieu);
    void LireMontant(Bloc &bloc, QStringView valeur, Lieu lieu);
    void LireNom(Bloc &bloc, QStringView valeur, Lieu lieu);
    void LireMemo(Bloc &bloc, QStringView valeur, Lieu lieu);
    void LireIdentifiant(Bloc &bloc, QStringView valeur, Lieu lieu);
    void LireCheque(Bloc &bloc, QStringView valeur, Lieu lieu);
    // "<REFNUM>" never replaces a reference already set (by "<FITID>" or an earlier "<REFNUM>").
    void LireReference(Bloc &bloc, QStringView valeur, Lieu lieu);

    // Counts a kept operation for its account, and whether it could be a card's purchase read with its sign.
    void NoterOperation(const Bloc &bloc, const OperationBancaire &operation);
    // After the last tag: a file of several accounts with none chosen gives nothing; a statement whose amounts are
    // all positive under card or purchase types is said once.
    void Conclure(QList<OperationBancaire> &resultat);
    // The transaction types under which banks write card purchases and withdrawals.
    static bool EstTypeAchat(QStringView type);

    // True when a line holds "<STMTTRN>", anywhere in it.
    static bool ContientTransactions(const ContenuReleve &contenu);
    // The next line of a label's value, added to the label; warnings at the place of its tag.
    void ContinuerLibelle(Bloc &bloc, const Balise &balise, QStringView suite, bool esperluette, Lieu lieu);
    // True when the text is the name (written in capitals), case ignored. Inline: it runs for every tag, ASCII
    // letters raised directly, any other character by its simple upper case.
    static bool EstNom(QStringView texte, QStringView nom)
    {
        const qsizetype taille = nom.size();
        if (texte.size() != taille)
            return false;
        // Files mostly write their tags in capitals: a name of 4 to 8 units written as it is compared in two
        // loads of four units, its first four and its last four.
        if (taille >= 4 && taille <= 8 && MemesQuatre(texte.utf16(), nom.utf16())
            && MemesQuatre(texte.utf16() + taille - 4, nom.utf16() + taille - 4))
            return true;
        for (qsizetype i = 0; i < nom.size(); ++i) {
            if (Majuscule(texte[i]) != nom[i].unicode())
                return false;
        }
        return true;
    }
    // True when the four units at a and at b are the same.
    static bool MemesQuatre(const char16_t *a, const char16_t *b)
    {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x == y;
    }
    // A date whose first eight digits are year, month and day (later digits ignored), as year-month-day;
    // empty, with a warning, when refused.
    QString ConvertirDate(QStringView valeur, Lieu lieu);
    // Reads the amount and sets the direction at the end of a transaction block starting at the given place.
    void Finaliser(OperationBancaire &operation, QStringView type, QStringView texteMontant, Lieu lieu);
    // True for the transaction types of money leaving the account (case ignored).
    static bool EstTypeDebit(QStringView type);
    // The text with every character in its simple upper case, as the tags and types are compared.
    static QString EnMajuscules(QStringView texte);

    // The last value whose references were decoded; its room is reused from value to value.
    QString mValeurDecodee;
    qint64 mLibelleMaximal = 0;

    // Among the operations kept: whether one is a debit, whether one is neither a card's nor of a purchase type,
    // and where the first one stands.
    bool mDebitLu = false;
    bool mHorsAchat = false;
    Lieu mLieuPremiere;
};
