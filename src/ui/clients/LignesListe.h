#pragma once

#include <QString>
#include <QStringList>

// The rows of a list window as its frame (FenetreListe) asks them: the records read, shown under the search text
// and the sort, their number and their cells. The window gives the frame its rows' answer; the frame knows nothing
// more of the records. Everything runs on the window's thread.
class LignesListe
{
public:
    // The rows refreshed from every record read under the search text.
    virtual void Rafraichir(const QString &recherche) = 0;
    // A click on a column's header: the rows sorted by it, or the other way when they already are.
    virtual void CliquerColonne(qint64 colonne) = 0;
    // The sort put back to the first column, ascending.
    virtual void RemettreTri() = 0;
    virtual qsizetype NombreAffiches() const = 0;
    virtual qsizetype NombreTous() const = 0;
    // The counter's text, naming the records by the window's nouns.
    virtual QString TexteCompteur() const = 0;
    // True when the selected row shows a record.
    virtual bool LigneChoisie() const = 0;
    // The text of a cell of a row shown, as stored (the list shows it through the display normalisation).
    virtual QString TexteCellule(qsizetype ligne, int colonne) const = 0;
    // The texts of every cell of a row shown, as stored.
    virtual QStringList TextesLigne(qsizetype ligne) const = 0;
    // The identifier of the record of a row shown.
    virtual qint64 IdLigne(qsizetype ligne) const = 0;
    // Where the record `id` stands among the rows shown: its row, or when the search hides it the row it would
    // take in the current order (the number of rows when it would come last); -1 when it was not read.
    virtual qsizetype PlaceEnregistrement(qint64 id) = 0;

protected:
    virtual ~LignesListe() = default;
};
