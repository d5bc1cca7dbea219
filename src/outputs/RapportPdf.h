#pragma once

#include "outputs/OperationDessin.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>

// A paginated A4 table printed as PDF: a title block on every page, a row of column titles, rows of cells,
// thin separators, bold total lines and a footer with the product word, the version, the date and the page
// number. One unit is one point; the origin is the top-left corner of the page.
//
// The report is built top-down in one pass (constructor, DefinirColonnes once, then rows, separators and totals
// in reading order) and is recorded as a list of drawing orders per page, so it can be saved any number of times:
// each Enregistrer renders the same pages into a new PDF file. Texts are printed as NormalisationTexte::
// TexteAffichable shows them: a control character never breaks a line nor reorders the text around it. Text is set
// in Liberation Sans, whose widths are Helvetica's. Built and saved on one thread.
class RapportPdf
{
public:
    // A new document with page 1 and its title block; an empty subtitle is not drawn.
    RapportPdf(const QString &titre, const QString &sousTitre);

    RapportPdf(const RapportPdf &) = delete;
    RapportPdf &operator=(const RapportPdf &) = delete;

    // Keeps the column titles and their widths (percent of the usable width) and draws the title row at once.
    // Only the columns that have both a title and a width are drawn.
    void DefinirColonnes(const QStringList &entetes, const QList<double> &largeurs);
    // One row of cells, each shortened to its column; texts beyond the last width are ignored. Opens a new page
    // with the column titles first when the row does not fit.
    void AjouterLigne(const QStringList &cellules);
    // A thin rule halfway between the previous row and the next one.
    void AjouterSeparateur();
    // A separator and the bold line label + " : " + value; both stay on one page.
    void AjouterTotal(const QString &libelle, const QString &valeur);
    // Rows added by AjouterLigne (separators and totals are not counted).
    qint64 NombreDeLignes() const;
    // The width, in percent of the usable width, of a column in which the text is shown whole: in the rows' font,
    // or the titles' when `gras`, with the room each cell keeps at its right.
    double LargeurNecessaire(const QString &texte, bool gras = false) const;

    // Writes the document to the file, replacing it only once the new file is complete: a failed save leaves an
    // earlier file untouched. The first call with a file draws the footer of the last page; later calls write the
    // same pages again. Returns false, with the reason in DerniereErreur, when no file is given or the write fails.
    // With `arret`, the rendering stops as soon as it holds (read between two pages) and nothing is written.
    bool Enregistrer(const QString &fichier, const std::atomic<bool> *arret = nullptr);
    // The reason of the last failed Enregistrer; empty after a successful one.
    QString DerniereErreur() const;

    // The recorded document: the drawing orders of each page, in page order.
    const QList<PageRapport> &Pages() const;

private:
    // A font of the report with its measures in points, and the width of each character met so far (asking the
    // font engine for one character costs far more than looking it up).
    struct Surface
    {
        QFont Police;
        QFontMetricsF Mesure;
        mutable QHash<char16_t, double> Avances;
    };

    void NouvellePage();
    void DessinerEnTete();
    void DessinerEnteteTableau();
    void DessinerPied();
    // The text shortened to the width: unchanged when it fits, else its longest beginning that fits followed by
    // "..." (at least its first character); empty when the width is 0 or less.
    static QString Tronquer(const Surface &surface, const QString &texte, double largeurMax);
    static QString DateDuJour();

    void DessinerTexte(
        const QPointF &position, const QString &texte, qreal taille, bool gras, const QColor &couleur);
    void DessinerTrait(const QPointF &debut, const QPointF &fin);
    // Draws the cells at mY in the given weight, each shortened to its column.
    void DessinerCellules(const QStringList &textes, bool gras);

    QList<PageRapport> mDocument;
    QString mTitre;
    QString mSousTitre;
    QStringList mEntetes;
    QList<double> mLargeurs;
    double mY = 0;
    qint64 mPage = 0;
    qint64 mNbLignes = 0;
    QString mDerniereErreur;
    bool mPiedFinalDessine = false;
    double mLargeurPage = 0;
    double mHauteurPage = 0;
    double mLargeurUtile = 0;
    double mBasZoneUtile = 0;
    Surface mSurfaceNormale;
    Surface mSurfaceGrasse;
    // Per column, the shortened form of each short row text met so far: dates, codes and zero amounts repeat a
    // lot.
    QList<QHash<QString, QString>> mCellulesCoupees;
};
