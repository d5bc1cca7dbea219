#include "outputs/RapportPdf.h"

#include "platform/EcritureAtomique.h"
#include "platform/Horloge.h"
#include "platform/VersionApplication.h"
#include "records/NormalisationTexte.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QLocale>
#include <QMarginsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double MargeGauche = 48;
constexpr double MargeDroite = 48;
constexpr double MargeBasse = 40;
constexpr double HauteurPied = 16;
constexpr double HauteurLigne = 16;
constexpr double PremiereLigne = 96; // baseline of the first thing drawn under the title block
constexpr double RetraitCellule = 8; // room kept free at the right of each cell
constexpr int Resolution = 72;       // one device unit per point

const QColor Noir(0x00, 0x00, 0x00);
const QColor Gris(0x5A, 0x5A, 0x5A);
const QColor GrisTrait(0xC8, 0xCC, 0xD2);

// The one font of the report: Liberation Sans, asked for by its own family name and embedded in the file. Its
// widths are Helvetica's, so the cuts computed here are those of a Helvetica table; asking for "Helvetica" would
// take whatever fontconfig substitutes for it (Nimbus Sans where the URW fonts are installed), so the document
// would change from one machine to another. Hinting is off so that widths follow the font's own advances rather
// than whole pixels, the same when a text is measured here and when the PDF engine lays it out. No style hint:
// were Liberation Sans missing, fontconfig's faces with the same widths then come before its default sans-serif.
QFont Police(qreal taille, bool gras)
{
    QFont police(u"Liberation Sans"_s);
    police.setPointSizeF(taille);
    police.setBold(gras);
    police.setHintingPreference(QFont::PreferNoHinting);
    return police;
}

// A paint device of 72 dots per inch that only serves to measure text: font sizes in points then measure in
// points, exactly as on the PDF writer set to the same resolution.
class SurfaceMesure final : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metrique) const override
    {
        switch (metrique) {
        case PdmWidth:
            return 595;
        case PdmHeight:
            return 842;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return Resolution;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

const SurfaceMesure &SurfaceDeMesure()
{
    static const SurfaceMesure surface;
    return surface;
}

bool DeDroiteAGauche(const QString &texte)
{
    for (const QChar c : texte) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The length of the longest beginning of the text that may still fit the width once followed by "...". Laying the
// text out once gives the position reached after each character; a beginning that ends more than two font sizes
// past the width cannot fit, since kerning and ligatures shift a width by far less. This saves measuring, one by
// one, every beginning that is obviously too long. Text written right to left is not laid out in reading order,
// so it is left to the full search.
qsizetype LongueurAEssayer(const QFont &police, const QString &texte, double largeurMax)
{
    if (DeDroiteAGauche(texte))
        return texte.size();
    QTextLayout mise(texte, police, &SurfaceDeMesure());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    mise.setTextOption(option);
    mise.beginLayout();
    QTextLine ligne = mise.createLine();
    mise.endLayout();
    if (!ligne.isValid())
        return texte.size();

    const double limite = largeurMax + 2 * police.pointSizeF();
    qsizetype longueur = texte.size();
    while (longueur > 1 && ligne.cursorToX(int(longueur)) > limite)
        --longueur;
    // Never start inside a surrogate pair.
    if (longueur < texte.size() && texte.at(longueur - 1).isHighSurrogate())
        ++longueur;
    return longueur;
}

void Dessiner(QPainter &peintre, const PageRapport &page)
{
    // The painter starts a document with the application's font, which may have the size and weight of an order
    // (9-point regular, typically) but not its face: each page starts from the report's own font, so that the
    // comparison below never keeps a foreign face whose widths differ from those the cells were cut to.
    peintre.setFont(Police(9, false));
    for (const auto &operation : page) {
        peintre.setPen(QPen(operation.Couleur));
        if (operation.Nature == OperationDessin::Genre::Trait) {
            peintre.drawLine(operation.Debut, operation.Fin);
        } else {
            const QFont &courante = peintre.font();
            if (courante.pointSizeF() != operation.Taille || courante.bold() != operation.Gras)
                peintre.setFont(Police(operation.Taille, operation.Gras));
            peintre.drawText(operation.Debut, operation.Texte);
        }
    }
}

// Renders the pages as a PDF document in memory. False when the PDF engine fails.
bool Rendre(const QList<PageRapport> &pages, const QString &titre, QBuffer &tampon)
{
    QPdfWriter pdf(&tampon);
    pdf.setTitle(titre);
    pdf.setResolution(Resolution);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);

    QPainter peintre;
    if (!peintre.begin(&pdf))
        return false;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !pdf.newPage()) {
            peintre.end();
            return false;
        }
        Dessiner(peintre, pages.at(i));
    }
    return peintre.end();
}

// Writes the pages to a new PDF file that replaces the file only once it is complete. False with the system's
// reason when the file cannot be created, a write fails or the final replacement fails; the earlier file, if
// any, is then left as it was.
//
// The document is rendered in memory first: the PDF engine does not look at what its writes return, so the
// bytes are written here in one checked, atomic write.
bool EcrireDocument(
    const QList<PageRapport> &pages, const QString &titre, const QString &chemin, QString &raison)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    if (!Rendre(pages, titre, tampon)) {
        raison = u"le document PDF n'a pas pu être produit."_s;
        return false;
    }
    const QByteArray &octets = tampon.data();

    return EcritureAtomique::EcrireFichier(chemin, octets, raison);
}

} // namespace

RapportPdf::RapportPdf(const QString &titre, const QString &sousTitre)
    : mTitre(NormalisationTexte::TexteAffichable(titre))
    , mSousTitre(NormalisationTexte::TexteAffichable(sousTitre))
    , mSurfaceNormale {Police(9, false), QFontMetricsF(Police(9, false), &SurfaceDeMesure())}
    , mSurfaceGrasse {Police(9, true), QFontMetricsF(Police(9, true), &SurfaceDeMesure())}
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    mLargeurPage = qRound(a4.width());
    mHauteurPage = qRound(a4.height());
    mLargeurUtile = mLargeurPage - MargeGauche - MargeDroite;
    mBasZoneUtile = mHauteurPage - MargeBasse - HauteurPied;
    // The document starts with its first page.
    mDocument.append(PageRapport());
    NouvellePage();
}

void RapportPdf::DefinirColonnes(const QStringList &entetes, const QList<double> &largeurs)
{
    mEntetes = entetes;
    mLargeurs = largeurs;
    mCellulesCoupees = QList<QHash<QString, QString>>(mLargeurs.size());
    DessinerEnteteTableau();
}

void RapportPdf::AjouterLigne(const QStringList &cellules)
{
    if (mY + HauteurLigne > mBasZoneUtile) {
        NouvellePage();
        DessinerEnteteTableau();
    }
    QStringList affichees = cellules;
    for (QString &cellule : affichees)
        cellule = NormalisationTexte::TexteAffichable(cellule);
    DessinerCellules(affichees, false);
    mY += HauteurLigne;
    ++mNbLignes;
}

void RapportPdf::AjouterSeparateur()
{
    if (mY + 16 > mBasZoneUtile)
        NouvellePage();
    DessinerTrait({MargeGauche, mY - 8}, {MargeGauche + mLargeurUtile, mY - 8});
    mY += 6;
}

void RapportPdf::AjouterTotal(const QString &libelle, const QString &valeur)
{
    // Room for the separator and the total line together, so that they never part.
    if (mY + 32 > mBasZoneUtile)
        NouvellePage();
    AjouterSeparateur();
    DessinerTexte({MargeGauche, mY + 4}, NormalisationTexte::TexteAffichable(libelle % u" : "_s % valeur), 9,
        true, Noir);
    mY += 16;
}

qint64 RapportPdf::NombreDeLignes() const
{
    return mNbLignes;
}

bool RapportPdf::Enregistrer(const QString &fichier)
{
    mDerniereErreur.clear();
    if (fichier.isEmpty()) {
        mDerniereErreur = u"Aucun fichier de destination indiqué."_s;
        return false;
    }
    if (!mPiedFinalDessine) {
        DessinerPied();
        mPiedFinalDessine = true;
    }
    QString raison;
    if (!EcrireDocument(mDocument, mTitre, fichier, raison)) {
        mDerniereErreur = u"L'enregistrement du document a échoué : "_s % raison;
        return false;
    }
    return true;
}

QString RapportPdf::DerniereErreur() const
{
    return mDerniereErreur;
}

const QList<PageRapport> &RapportPdf::Pages() const
{
    return mDocument;
}

void RapportPdf::NouvellePage()
{
    if (mPage > 0) {
        DessinerPied();
        mDocument.append(PageRapport());
    }
    ++mPage;
    mY = PremiereLigne;
    DessinerEnTete();
}

void RapportPdf::DessinerEnTete()
{
    DessinerTexte({MargeGauche, 54}, mTitre, 14, true, Noir);
    if (!mSousTitre.isEmpty())
        DessinerTexte({MargeGauche, 70}, mSousTitre, 9, false, Gris);
    DessinerTrait({MargeGauche, 80}, {MargeGauche + mLargeurUtile, 80});
}

void RapportPdf::DessinerEnteteTableau()
{
    if (mEntetes.isEmpty())
        return;
    DessinerCellules(mEntetes, true);
    DessinerTrait({MargeGauche, mY + 4}, {MargeGauche + mLargeurUtile, mY + 4});
    mY += 20;
}

void RapportPdf::DessinerPied()
{
    const double y = mHauteurPage - 28;
    const QString gauche = u"Quillmare "_s % VersionApplication::Courte() % u"  -  "_s % DateDuJour();
    DessinerTexte({MargeGauche, y}, gauche, 7, false, Gris);
    DessinerTexte({MargeGauche + mLargeurUtile - 60, y}, u"Page "_s % QString::number(mPage), 7, false, Gris);
}

QString RapportPdf::Tronquer(const Surface &surface, const QString &texte, double largeurMax)
{
    const QFontMetricsF &mesure = surface.Mesure;
    if (largeurMax <= 0)
        return QString();
    if (largeurMax >= mesure.horizontalAdvance(texte))
        return texte;

    const QString points = u"..."_s;
    QString debut = texte.left(LongueurAEssayer(surface.Police, texte, largeurMax));
    while (true) {
        // One character is one code point: a surrogate pair goes as a whole.
        const qsizetype longueur = debut.size();
        const bool unSeul = longueur == 1 || (longueur == 2 && debut.at(0).isHighSurrogate());
        if (unSeul || mesure.horizontalAdvance(debut + points) <= largeurMax)
            break;
        const bool paire = longueur >= 2 && debut.at(longueur - 1).isLowSurrogate()
            && debut.at(longueur - 2).isHighSurrogate();
        debut.chop(paire ? 2 : 1);
    }
    return debut + points;
}

QString RapportPdf::DateDuJour()
{
    const QLocale locale;
    const QDateTime maintenant = Horloge::Maintenant();
    return locale.toString(maintenant.date(), QLocale::ShortFormat) % u' '
        % locale.toString(maintenant.time(), QLocale::ShortFormat);
}

void RapportPdf::DessinerTexte(
    const QPointF &position, const QString &texte, qreal taille, bool gras, const QColor &couleur)
{
    if (texte.isEmpty())
        return;
    OperationDessin operation;
    operation.Nature = OperationDessin::Genre::Texte;
    operation.Debut = position;
    operation.Texte = texte;
    operation.Taille = taille;
    operation.Gras = gras;
    operation.Couleur = couleur;
    mDocument.last().append(operation);
}

void RapportPdf::DessinerTrait(const QPointF &debut, const QPointF &fin)
{
    OperationDessin operation;
    operation.Nature = OperationDessin::Genre::Trait;
    operation.Debut = debut;
    operation.Fin = fin;
    operation.Couleur = GrisTrait;
    mDocument.last().append(operation);
}

void RapportPdf::DessinerCellules(const QStringList &textes, bool gras)
{
    const Surface &surface = gras ? mSurfaceGrasse : mSurfaceNormale;
    double x = MargeGauche;
    for (qsizetype i = 0; i < textes.size() && i < mLargeurs.size(); ++i) {
        const double largeur = mLargeurs.at(i) / 100.0 * mLargeurUtile;
        const QString &texte = textes.at(i);
        QString coupe;
        if (gras) {
            coupe = Tronquer(surface, texte, largeur - RetraitCellule);
        } else {
            auto deja = mCellulesCoupees[i].constFind(texte);
            if (deja == mCellulesCoupees[i].constEnd())
                deja = mCellulesCoupees[i].insert(texte, Tronquer(surface, texte, largeur - RetraitCellule));
            coupe = *deja;
        }
        DessinerTexte({x, mY}, coupe, 9, gras, Noir);
        x += largeur;
    }
}
