#include "outputs/RapportPdf.h"

#include "platform/EcritureAtomique.h"
#include "platform/Horloge.h"
#include "platform/VersionApplication.h"
#include "records/NormalisationTexte.h"

#include <QDateTime>
#include <QFont>
#include <QIODevice>
#include <QLocale>
#include <QMarginsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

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
// Longest row text whose cut form is kept for the next rows: the texts that repeat are short.
constexpr qsizetype LongueurRetenue = 64;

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

// The length, in UTF-16 units, of the first n characters of the text, or a little more: never inside a surrogate
// pair.
qsizetype SansCouperDePaire(const QString &texte, qsizetype n)
{
    if (n > 0 && n < texte.size() && texte.at(n - 1).isHighSurrogate() && texte.at(n).isLowSurrogate())
        return n + 1;
    return n;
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

// The PDF engine's output: its many small writes are gathered into blocks that go to the atomic write's temporary
// file, so that a document of thousands of pages is never held whole in memory. The engine does not look at what
// its writes return; a failed write is kept by EcritureAtomique, whose later steps then fail with its reason.
class SortieFichier : public QIODevice
{
public:
    explicit SortieFichier(EcritureAtomique &fichier)
        : mFichier(fichier)
    {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }

    // Writes what is still gathered; false when a write has failed.
    bool Vider()
    {
        const bool ecrit = mEchec ? false : mFichier.Ecrire(mBloc);
        mEchec = !ecrit;
        mBloc.clear();
        return ecrit;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *donnees, qint64 taille) override
    {
        mBloc.append(donnees, taille);
        if (mBloc.size() >= TailleBloc && !Vider())
            return -1;
        return taille;
    }

private:
    static constexpr qsizetype TailleBloc = 1 << 20;
    EcritureAtomique &mFichier;
    QByteArray mBloc;
    bool mEchec = false;
};

// Renders the pages as a PDF document into the device. False when the PDF engine fails, or once `arret` holds.
bool Rendre(
    const QList<PageRapport> &pages, const QString &titre, QIODevice &sortie, const std::atomic<bool> *arret)
{
    QPdfWriter pdf(&sortie);
    pdf.setTitle(titre);
    pdf.setResolution(Resolution);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);

    QPainter peintre;
    if (!peintre.begin(&pdf))
        return false;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if ((arret && arret->load()) || (i > 0 && !pdf.newPage())) {
            peintre.end();
            return false;
        }
        Dessiner(peintre, pages.at(i));
    }
    return peintre.end();
}

// Writes the pages to a new PDF file that replaces the file only once it is complete. False with the system's
// reason when the file cannot be created, a write fails or the final replacement fails; the earlier file, if
// any, is then left as it was, and the temporary file is removed.
bool EcrireDocument(const QList<PageRapport> &pages, const QString &titre, const QString &chemin,
    const std::atomic<bool> *arret, QString &raison)
{
    EcritureAtomique fichier(chemin);
    if (!fichier.Ouvrir()) {
        raison = fichier.Raison();
        return false;
    }
    SortieFichier sortie(fichier);
    const bool rendu = Rendre(pages, titre, sortie, arret);
    const bool ecrit = sortie.Vider();
    // A stop raised while the engine ended the document still puts nothing in place.
    if (arret && arret->load()) {
        raison = u"l'écriture a été abandonnée."_s;
        return false;
    }
    if (!ecrit) {
        raison = fichier.Raison();
        return false;
    }
    if (!rendu) {
        raison = u"le document PDF n'a pas pu être produit."_s;
        return false;
    }
    if (!fichier.Valider()) {
        raison = fichier.Raison();
        return false;
    }
    raison = fichier.Avertissement();
    return true;
}

} // namespace

RapportPdf::RapportPdf(const QString &titre, const QString &sousTitre)
    : mTitre(NormalisationTexte::TexteAffichable(titre))
    , mSousTitre(NormalisationTexte::TexteAffichable(sousTitre))
    , mSurfaceNormale {Police(9, false), QFontMetricsF(Police(9, false), &SurfaceDeMesure()), {}}
    , mSurfaceGrasse {Police(9, true), QFontMetricsF(Police(9, true), &SurfaceDeMesure()), {}}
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

bool RapportPdf::Enregistrer(const QString &fichier, const std::atomic<bool> *arret)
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
    if (!EcrireDocument(mDocument, mTitre, fichier, arret, raison)) {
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

double RapportPdf::LargeurNecessaire(const QString &texte, bool gras) const
{
    // The characters' widths added up (each one's width kept by the surface): kerning only narrows a text of
    // this font, so the sum is never short. Where shapes depend on their neighbours, the text is measured whole.
    const Surface &surface = gras ? mSurfaceGrasse : mSurfaceNormale;
    const QString affichable = NormalisationTexte::TexteAffichable(texte);
    double somme = 0;
    for (const QChar c : affichable) {
        if (c.isSurrogate() || c.joiningType() != QChar::Joining_None || c.isMark()
            || c.direction() == QChar::DirR || c.direction() == QChar::DirAL) {
            somme = surface.Mesure.horizontalAdvance(affichable);
            break;
        }
        auto avance = surface.Avances.constFind(c.unicode());
        if (avance == surface.Avances.constEnd())
            avance = surface.Avances.insert(c.unicode(), surface.Mesure.horizontalAdvance(c));
        somme += *avance;
    }
    // A hundredth of a point more, so that the width found back from the percentage never falls short of it.
    return (somme + RetraitCellule + 0.01) / mLargeurUtile * 100;
}

QString RapportPdf::Tronquer(const Surface &surface, const QString &texte, double largeurMax)
{
    if (largeurMax <= 0)
        return QString();
    const QFontMetricsF &mesure = surface.Mesure;
    const auto largeur = [&](qsizetype longueur) {
        return mesure.horizontalAdvance(QStringView(texte).left(longueur).toString());
    };

    // A first estimate adds up the widths of the characters one by one (each one's width is kept by the
    // surface), stopping as soon as the sum passes the width by two font sizes: kerning shifts a width by far
    // less. The characters whose shape depends on their neighbours (joined scripts, marks, right-to-left text)
    // are noted, as the widths of their beginnings do not grow steadily.
    const double limite = largeurMax + 2 * surface.Police.pointSizeF();
    const double largeurPoints = 3 * mesure.horizontalAdvance(u'.');
    double somme = 0;
    qsizetype estimation = 0; // the beginning that the character widths say fits with "..."
    qsizetype parcouru = 0;
    bool formesLiees = false;
    while (parcouru < texte.size() && somme <= limite) {
        const qsizetype taille = SansCouperDePaire(texte, parcouru + 1) - parcouru;
        const QChar c = texte.at(parcouru);
        if (taille == 1) {
            auto avance = surface.Avances.constFind(c.unicode());
            if (avance == surface.Avances.constEnd())
                avance = surface.Avances.insert(c.unicode(), mesure.horizontalAdvance(c));
            somme += *avance;
            formesLiees = formesLiees || c.joiningType() != QChar::Joining_None || c.isMark()
                || c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
        } else {
            somme += mesure.horizontalAdvance(texte.mid(parcouru, taille));
        }
        parcouru += taille;
        if (somme + largeurPoints <= largeurMax)
            estimation = parcouru;
    }

    // The beginning whose estimate passed the margin is too wide, and bounds the search. Where shapes depend on
    // their neighbours, the estimate may be far too high: that beginning is measured, and beginnings twice as
    // long while it still fits. Only a text that may fit whole is measured whole.
    qsizetype trop = parcouru; // a beginning too wide even without "..."
    while (true) {
        if (trop >= texte.size()) {
            if (largeurMax >= mesure.horizontalAdvance(texte))
                return texte;
            trop = texte.size();
            break;
        }
        if (!formesLiees || largeur(trop) > largeurMax)
            break;
        trop = SansCouperDePaire(texte, std::min(texte.size(), 2 * trop));
    }

    // The longest beginning that fits once followed by "...", measured exactly: from the estimate, steps of 1, 2,
    // 4... find two lengths around it, and a bisection between them ends the search. At least the first
    // character (one code point) is kept, even when it is wider than the width.
    const QString points = u"..."_s;
    const auto tient = [&](qsizetype longueur) {
        return mesure.horizontalAdvance(QStringView(texte).left(longueur) % points) <= largeurMax;
    };
    const qsizetype premier = SansCouperDePaire(texte, 1);
    qsizetype tenu = premier; // fits, or is the shortest result
    qsizetype refuse = trop;  // does not fit
    estimation = std::min(estimation, trop);
    if (estimation > premier && estimation < refuse) {
        if (tient(estimation)) {
            tenu = estimation;
            for (qsizetype pas = 1; tenu + pas < refuse; pas *= 2) {
                const qsizetype essai = SansCouperDePaire(texte, tenu + pas);
                if (essai >= refuse)
                    break;
                if (!tient(essai)) {
                    refuse = essai;
                    break;
                }
                tenu = essai;
            }
        } else {
            refuse = estimation;
            for (qsizetype pas = 1; refuse - pas > premier; pas *= 2) {
                const qsizetype essai = SansCouperDePaire(texte, refuse - pas);
                if (essai <= premier || essai >= refuse)
                    break;
                if (tient(essai)) {
                    tenu = essai;
                    break;
                }
                refuse = essai;
            }
        }
    }
    while (refuse - tenu > 1) {
        qsizetype milieu = tenu + (refuse - tenu) / 2;
        if (texte.at(milieu - 1).isHighSurrogate() && texte.at(milieu).isLowSurrogate())
            milieu = milieu + 1 < refuse ? milieu + 1 : milieu - 1;
        if (milieu <= tenu)
            break;
        if (tient(milieu))
            tenu = milieu;
        else
            refuse = milieu;
    }

    // Where shapes depend on their neighbours, a longer beginning may fit where a shorter one does not: as the
    // shortening one character at a time would, the beginnings from the bound down are tried in turn, over a
    // short stretch.
    if (formesLiees && trop - tenu <= 256) {
        for (qsizetype longueur = trop - 1; longueur > tenu; --longueur) {
            if (texte.at(longueur - 1).isHighSurrogate())
                continue;
            if (tient(longueur)) {
                tenu = longueur;
                break;
            }
        }
    }
    return texte.left(tenu) + points;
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
        if (gras || texte.size() > LongueurRetenue) {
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
