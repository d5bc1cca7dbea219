#pragma once

#include "import/LecteurReleve.h"
#include "import/LibelleEnCours.h"

#include <QList>
#include <QStringView>

// Reader of QIF statements: a "!Type:" header within the first lines (or, without it, lines that are plainly
// records), then records of one-character field lines (D date, T or U amount, P payee, M memo, N cheque number),
// each ended by a "^" line. One operation per usable record; the records and fields it skips are reported in
// Erreurs.
//
// A file may hold the records of several accounts, each after an "!Account" block that names it (N) and gives
// its kind (T, "CCard" for a card), the list of the accounts possibly first ("!Option:AutoSwitch" …
// "!Clear:AutoSwitch"). They are never read as one list: with an account chosen (ChoisirCompte) only its records
// are read, and without one a file whose records belong to more than one account gives nothing but the list of
// its accounts.
//
// Dates: banks write them day first (28/11/2008) or month first (11/28/2008), the year after a "/", "." or "-" or
// after an apostrophe (04/08'2008), or year first (2008-11-28). The order of day and month is decided once for the
// whole file, before its records are read: a date that exists in one order only proves that order; a file that
// proves neither is read in the order in which its dates follow each other, when only one of them does, and
// otherwise day first, with a warning. A file whose dates prove both orders is refused, naming the first two.
class QifParser : public LecteurReleve
{
public:
    QifParser() = default;

    QList<OperationBancaire> Analyser(const QString &fichier) override;
    QString NomFormat() const override;

private:
    // The three parts of a date as the file writes it, before the order of day and month is known.
    struct PartiesDate
    {
        qint64 premiere = 0;
        qint64 seconde = 0;
        qint64 annee = 0;
        bool anneeEnTete = false; // 2008-11-28: year, month, day
    };
    enum class Ordre { JourMois, MoisJour };
    // The order decided for the file and, when a date proved it, that date and its line.
    struct OrdreDates
    {
        Ordre ordre = Ordre::JourMois;
        QString preuve;
        qint64 lignePreuve = 0;
    };

    // True when a "!Type:" line stands among the first seven lines, or further down after blank lines only.
    static bool EnTeteValide(const ContenuReleve &contenu);
    // True when the file has no header but its first record is plainly a QIF record: field lines of known codes
    // up to a "^", with a date and a readable amount.
    static bool EnregistrementsSansEnTete(const ContenuReleve &contenu);
    static bool Reconnaitre(const ContenuReleve &contenu);
    // The walk over the file's dates that decides their order (see the class's comment); a warning when it was
    // assumed.
    OrdreDates DeciderOrdre(const ContenuReleve &contenu);
    // The record loop: records started by a field line and ended by a "^" line or the end of the file, each
    // usable one appended to the result.
    void LireEnregistrements(const ContenuReleve &contenu, QList<OperationBancaire> &resultat);
    // Applies one field line (its code, then its value) to the record; false for the codes that are not the
    // operation's (C, L, S, E, A).
    bool AppliquerChamp(OperationBancaire &operation, LibelleEnCours &libelle, QStringView ligne, qint64 n);
    void AppliquerMontant(OperationBancaire &operation, QStringView valeur, qint64 ligne);
    // The parts of a date text: three runs separated by "/", "." , "-" or an apostrophe, each holding a digit.
    static bool Decouper(QStringView valeur, PartiesDate &parties);
    // A date in the file's order as year-month-day; empty, with a warning, when refused. A date that exists only
    // in the other order, in a file whose order a date proved, contradicts that date: mContradiction is set.
    QString ConvertirDate(QStringView valeur, qint64 ligne);

    // An "!Account" block being read.
    struct CompteQif
    {
        QString nom;
        bool carte = false;
    };
    static void LireChampCompte(CompteQif &compte, QStringView ligne);

    OrdreDates mOrdre;
    QString mContradiction;
};
