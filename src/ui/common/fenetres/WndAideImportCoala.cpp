#include "ui/common/fenetres/WndAideImportCoala.h"

#include "outputs/ExportEcritures.h"
#include "platform/DossierExecutable.h"
#include "platform/EcritureAtomique.h"
#include "platform/OutilsDonnees.h"
#include "platform/OuvreurSysteme.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/SurfaceDessin.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/common/fenetres/BlocsFenetre.h"
#include "ui/common/fenetres/DossierTemporairePrive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QImage> &ImageChargee()
{
    static std::optional<QImage> image;
    return image;
}

// The canvas of the screenshot: its paint handler hands a drawing surface to the window.
class CanevasCapture : public QWidget
{
public:
    CanevasCapture(WndAideImportCoala *fenetre, QWidget *parent)
        : QWidget(parent)
        , mFenetre(fenetre)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter peintre(this);
        SurfacePeintre surface(peintre, width(), height());
        mFenetre->VueCapture_Paint(&surface);
    }

private:
    WndAideImportCoala *mFenetre;
};

QLabel *NouveauLibelle(const QString &nom, QWidget *parent)
{
    auto *libelle = new QLabel(parent);
    libelle->setObjectName(nom);
    libelle->setTextFormat(Qt::PlainText);
    libelle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    libelle->setTextInteractionFlags(Qt::NoTextInteraction);
    return libelle;
}

} // namespace

WndAideImportCoala::WndAideImportCoala(QWidget *parent)
    : DialogueOuvrant(parent)
    , mTache(std::make_unique<TacheFond>(this))
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(u"Importer les écritures dans Coala"_s);
    setFixedSize(960, 690);

    mTitreEcran = NouveauLibelle(u"TitreEcran"_s, this);
    mTitreEcran->setText(u"Coller les écritures dans Coala"_s);
    mTitreEcran->setGeometry(16, 16, 928, 36);

    mRappelPressePapiers = NouveauLibelle(u"RappelPressePapiers"_s, this);
    mRappelPressePapiers->setGeometry(16, 50, 716, 31);

    mBoutonRecopier = BlocsFenetre::NouveauBouton(u"BoutonRecopier"_s, u"Copier à nouveau"_s, this);
    mBoutonRecopier->setGeometry(744, 46, 200, 30);

    mTexteEtapes = NouveauLibelle(u"TexteEtapes"_s, this);
    mTexteEtapes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mTexteEtapes->setGeometry(16, 84, 928, 130);

    mVueCapture = new CanevasCapture(this, this);
    mVueCapture->setObjectName(u"VueCapture"_s);
    mVueCapture->setGeometry(16, 226, 928, 402);

    mBoutonAgrandir = BlocsFenetre::NouveauBouton(u"BoutonAgrandir"_s, u"Voir l'image en grand"_s, this);
    mBoutonAgrandir->setGeometry(16, 640, 200, 34);

    mBoutonFermer = BlocsFenetre::NouveauBouton(u"BoutonFermer"_s, u"Fermer"_s, this);
    mBoutonFermer->setDefault(true);
    mBoutonFermer->setGeometry(804, 640, 140, 34);

    setTabOrder(mBoutonRecopier, mBoutonAgrandir);
    setTabOrder(mBoutonAgrandir, mBoutonFermer);

    connect(mBoutonRecopier, &QPushButton::clicked, this, &WndAideImportCoala::BoutonRecopier_Pressed);
    connect(mBoutonAgrandir, &QPushButton::clicked, this, &WndAideImportCoala::BoutonAgrandir_Pressed);
    connect(mBoutonFermer, &QPushButton::clicked, this, &WndAideImportCoala::BoutonFermer_Pressed);
}

WndAideImportCoala::~WndAideImportCoala()
{
    // A text still being made is no longer wanted, and never waited for.
    if (mTache->EnCours())
        mTache->Delaisser();
    SupprimerImageAgrandie();
}

void WndAideImportCoala::Preparer(const LignesLot &ecritures)
{
    mEcritures = ecritures;
}

void WndAideImportCoala::Event_Opening()
{
    BlocsFenetre::CentrerSurEcran(this);
    setWindowTitle(u"Importer les écritures dans Coala"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    AppliquerTheme();
    mTexteEtapes->setText(EtapesCoala());
    MettreAJourRappel();
    AjusterHauteurEtapes();
}

void WndAideImportCoala::AjusterHauteurEtapes()
{
    // The six lines of the steps need more than their designed 130 pixels in some fonts: the steps then grow and
    // the canvas below gives up the same height, keeping its distance to the buttons.
    const int hauteur = std::max(130, mTexteEtapes->sizeHint().height() + 4);
    mTexteEtapes->setGeometry(16, 84, 928, hauteur);
    const int haut = 84 + hauteur + 12;
    mVueCapture->setGeometry(16, haut, 928, 628 - haut);
}

void WndAideImportCoala::AppliquerTheme()
{
    mTitreEcran->setFont(Theme::FonteInterface(18, true));
    StylesControles::DefinirCouleurTexte(mTitreEcran, Theme::CouleurTexte());
    mRappelPressePapiers->setFont(Theme::FonteInterface(14, true));
    mTexteEtapes->setFont(Theme::FonteInterface(14));
    StylesControles::DefinirCouleurTexte(mTexteEtapes, Theme::CouleurTexte());
    StylesControles::AppliquerBouton(mBoutonRecopier);
    StylesControles::AppliquerBouton(mBoutonAgrandir);
    StylesControles::AppliquerBouton(mBoutonFermer);

    // Buttons keep their designed size unless their caption needs more in this system's fonts; the copy button
    // and "Fermer" grow leftwards, keeping their distance to the right edge.
    const auto ajuster = [](QPushButton *bouton, bool versLaGauche) {
        const QRect dessin = bouton->geometry();
        const int largeur = std::max(dessin.width(), bouton->sizeHint().width() + 16);
        const int gauche = versLaGauche ? dessin.right() + 1 - largeur : dessin.left();
        bouton->setGeometry(gauche, dessin.top(), largeur, dessin.height());
    };
    ajuster(mBoutonRecopier, true);
    ajuster(mBoutonAgrandir, false);
    ajuster(mBoutonFermer, true);
    mRappelPressePapiers->setGeometry(16, 50, mBoutonRecopier->x() - 12 - 16, 31);
}

QString WndAideImportCoala::EtapesCoala()
{
    return u"1.  Dans Coala, ouvrez la comptabilité du dossier concerné.\n"_s
        % u"2.  Sélectionnez la PÉRIODE dans la liste de gauche.\n"_s
        % u"3.  Sélectionnez le JOURNAL DE BANQUE dans la liste des journaux.\n"_s
        % u"4.  Menu Utilitaires, puis « Coller les lignes du presse-papier ».\n"_s % u"\n"_s
        % u"La période et le journal doivent être sélectionnés AVANT de coller."_s;
}

void WndAideImportCoala::MettreAJourRappel()
{
    const qsizetype n = mEcritures.size();
    if (n == 0) {
        mRappelPressePapiers->setText(u"Aucune écriture en mémoire."_s);
        StylesControles::DefinirCouleurTexte(mRappelPressePapiers, Theme::CouleurTexteSecondaire());
        mBoutonRecopier->setEnabled(false);
        mBoutonRecopier->setToolTip(u"Aucun lot n'a été produit dans cette session."_s);
    } else {
        mRappelPressePapiers->setText(QString::number(n) % u" ligne(s) prêtes à être collées."_s);
        StylesControles::DefinirCouleurTexte(mRappelPressePapiers, Theme::CouleurAccent());
        mBoutonRecopier->setEnabled(true);
        mBoutonRecopier->setToolTip(QString());
    }
}

void WndAideImportCoala::BoutonRecopier_Pressed()
{
    // A press while the text is being made adds nothing: the copy under way puts the same lines.
    if (mTache->EnCours())
        return;
    if (mEcritures.isEmpty()) {
        FinirCopie(false);
        return;
    }
    // The lines are shared with the worker, not copied. The text's bytes go to the clipboard as they are; freeing
    // them, should the clipboard not take them, is left to the freeing thread.
    auto texte = std::make_shared<QByteArray>();
    const bool lancee = mTache->Lancer(
        [lignes = mEcritures, texte] { *texte = ExportEcritures::TexteEcrituresUtf8(lignes); },
        [this, texte](std::exception_ptr erreur) {
            unsetCursor();
            // A text that could not be made (out of memory) is a failed copy like another.
            FinirCopie(!erreur && ExportEcritures::PlacerTextePressePapiers(*texte));
            TacheFond::Liberer(texte);
        });
    if (lancee)
        setCursor(Qt::BusyCursor);
}

bool WndAideImportCoala::CopieEnCours() const
{
    return mTache->EnCours();
}

void WndAideImportCoala::FinirCopie(bool copie)
{
    if (copie) {
        mBoutonRecopier->setText(u"Copié"_s);
        Environnement::JournaliserInfo(u"Lot recopié dans le presse-papiers depuis l'aide Coala."_s);
    } else {
        Dialogues::Courant().Message(this, u"La copie dans le presse-papiers a échoué."_s);
    }
}

void WndAideImportCoala::VueCapture_Paint(SurfaceDessin *g)
{
    const qint64 largeur = g->Largeur();
    const qint64 hauteur = g->Hauteur();
    g->DefinirCouleur(Theme::CouleurSurface());
    g->RemplirRectangle(0, 0, double(largeur), double(hauteur));

    const std::optional<QImage> image = ImageAide();
    if (!image)
        return;
    const double p = image->width();
    const double q = image->height();
    double echelle = double(largeur) / p;
    const double echelleVerticale = double(hauteur) / q;
    if (echelle > echelleVerticale)
        echelle = echelleVerticale;
    if (echelle > 1)
        echelle = 1;
    const qint64 w = qint64(p * echelle);
    const qint64 h = qint64(q * echelle);
    const qint64 x = (largeur - w) / 2;
    const qint64 y = (hauteur - h) / 2;
    g->DessinerImage(*image, QRectF(0, 0, p, q), QRectF(double(x), double(y), double(w), double(h)));
    g->DefinirCouleur(Theme::CouleurBordure());
    g->TracerRectangle(double(x), double(y), double(w), double(h));
}

void WndAideImportCoala::BoutonAgrandir_Pressed()
{
    const std::optional<QImage> image = ImageAide();
    if (!image) {
        Dialogues::Courant().Message(this, u"L'image d'aide n'est pas disponible."_s);
        return;
    }
    QString raison;
    const QString dossier = DossierTemporairePrive::Chemin(&raison);
    if (!dossier.isEmpty()) {
        const QString fichier = QDir(dossier).filePath(u"quillmare_aide_coala.png"_s);
        QByteArray png;
        QBuffer tampon(&png);
        // The name is the program's own: a link found there is replaced, never written through.
        if (!tampon.open(QIODevice::WriteOnly) || !image->save(&tampon, "PNG")) {
            raison = u"l'image n'a pas pu être convertie en PNG"_s;
        } else if (EcritureAtomique::EcrireFichier(fichier, png, raison, EcritureAtomique::Lien::Remplace)) {
            mImageAgrandie = fichier;
            if (OuvreurSysteme::OuvrirFichier(fichier))
                return;
            raison
                = u"aucune application du bureau n'a accepté d'ouvrir "_s + QDir::toNativeSeparators(fichier);
        }
    }
    Dialogues::Courant().Message(this,
        u"L'image n'a pas pu être ouverte séparément."_s + u"\n\n"_s + OutilsDonnees::PhraseComplete(raison));
}

void WndAideImportCoala::BoutonFermer_Pressed()
{
    close();
}

void WndAideImportCoala::done(int resultat)
{
    // Closed before the text is made: nothing is copied, and the window does not wait for it.
    if (mTache->EnCours())
        mTache->Delaisser();
    unsetCursor();
    SupprimerImageAgrandie();
    QDialog::done(resultat);
}

void WndAideImportCoala::SupprimerImageAgrandie()
{
    // A link that took the file's place meanwhile goes itself, never the file it names.
    if (!mImageAgrandie.isEmpty())
        QFile::remove(mImageAgrandie);
    mImageAgrandie.clear();
}

std::optional<QImage> WndAideImportCoala::ImageAide()
{
    auto &chargee = ImageChargee();
    if (!chargee) {
        const QString executable = DossierExecutable::Chemin();
        if (executable.isEmpty())
            return std::nullopt;
        // Shipped in resources/ beside the executable; directly beside it also works.
        for (const QString &chemin : {QDir(executable).filePath(u"resources/ImportCOALA.png"_s),
                 QDir(executable).filePath(u"ImportCOALA.png"_s)}) {
            QImage image(chemin);
            if (!image.isNull()) {
                chargee = image;
                break;
            }
        }
    }
    return chargee;
}

void WndAideImportCoala::OublierImageAide()
{
    ImageChargee().reset();
}
