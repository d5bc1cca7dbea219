#pragma once

#include "import/LecteurReleve.h"
#include "import/LibelleEnCours.h"

#include <QList>
#include <QStringView>

// Reader of QIF statements: a "!Type:" header within the first lines, then records of one-character field
// lines (D date day first, T or U amount, P payee, M memo, N cheque number), each ended by a "^" line. One
// operation per usable record; the records and fields it skips are reported in Erreurs.
class QifParser : public LecteurReleve
{
public:
    QifParser() = default;

    QList<OperationBancaire> Analyser(const QString &fichier) override;
    QString NomFormat() const override;

private:
    // True when a "!Type:" line stands among the first seven lines, or further down after blank lines only.
    static bool EnTeteValide(const ContenuReleve &contenu);
    // The record loop: records started by a field line and ended by a "^" line or the end of the file, each
    // usable one appended to the result.
    void LireEnregistrements(const ContenuReleve &contenu, QList<OperationBancaire> &resultat);
    // Applies one field line (its code, then its value) to the record; false for the codes that are not the
    // operation's (C, L, S, E, A).
    bool AppliquerChamp(OperationBancaire &operation, LibelleEnCours &libelle, QStringView ligne, qint64 n);
    void AppliquerMontant(OperationBancaire &operation, QStringView valeur, qint64 ligne);
    // A day-first date (1/2/24, 01.02.1999, 01-02-70) as year-month-day; empty, with a warning, when refused.
    QString ConvertirDate(QStringView valeur, qint64 ligne);
};
