/*
 * Builds the management page as four tiles, each in its own frame widget that stacks a 48-pixel
 * pictogram, a button and a help line, and places the frames by hand in the page's coordinates.
 * The constructor creates the widgets and wires the buttons to the page's signals, the first three
 * passing their own button. AppliquerTheme must run before the help lines show any text, since
 * only it sets their wording, font and colour. RepositionnerGestion sizes and places each frame
 * from the parent panel's width, and PlacerTuile lays the frame out at once.
 */
#include "ui/main/PageGestion.h"

#include "ui/common/ToucheEntree.h"
#include "ui/common/apparence/Pictogrammes.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/SurfaceDessin.h"
#include "ui/common/apparence/Theme.h"
#include "ui/main/Canevas.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

PageGestion::PageGestion(QWidget *parent)
    : QWidget(parent)
{
    // Each row binds references to the member pointers, so the loop's assignments fill the page's
    // fields; the last field picks the pictogram drawn.
    const struct
    {
        Canevas *&CanevasTuile;
        QPushButton *&Bouton;
        QLabel *&Aide;
        QString Nom;
        QString Legende;
        int Pictogramme;
    } tuiles[] = {
        {CanevasDossiers, BoutonGestionDossiers, AideDossiers, u"Dossiers"_s, u"Dossiers clients"_s, 1},
        {CanevasJournaux, BoutonGestionJournaux, AideJournaux, u"Journaux"_s, u"Journaux de banque"_s, 2},
        {CanevasRegles, BoutonGestionRegles, AideRegles, u"Regles"_s, u"Règles de ventilation"_s, 3},
        {CanevasAccueil, BoutonGestionAccueil, AideAccueil, u"Accueil"_s, u"Retour à l'accueil"_s, 0},
    };
    for (const auto &tuile : tuiles) {
        // The button's parent is this frame, which PlacerTuile relies on to find the tile from its
        // button.
        auto *cadre = new QWidget(this);
        cadre->setObjectName(u"Tuile"_s + tuile.Nom);
        tuile.CanevasTuile = new Canevas(cadre);
        tuile.CanevasTuile->setObjectName(u"Canevas"_s + tuile.Nom);
        tuile.CanevasTuile->setFixedSize(48, 48);
        // The accent colour is asked at each paint, so a repaint after a change of light or dark mode follows it.
        tuile.CanevasTuile->DefinirPeinture([pictogramme = tuile.Pictogramme](QPainter &peintre) {
            SurfacePeintre surface(peintre, 48, 48);
            Pictogrammes::DessinerPictogramme(&surface, pictogramme, 0, 0, 48, Theme::CouleurAccent());
        });
        tuile.Bouton = new QPushButton(tuile.Legende, cadre);
        tuile.Bouton->setObjectName(u"BoutonGestion"_s + tuile.Nom);
        tuile.Bouton->setFixedHeight(34);
        ToucheEntree::PreparerBouton(tuile.Bouton);
        tuile.Aide = new QLabel(cadre);
        tuile.Aide->setObjectName(u"Aide"_s + tuile.Nom);
        // A placeholder colour until AppliquerTheme sets the theme's secondary text colour.
        StylesControles::DefinirCouleurTexte(tuile.Aide, QColor(0, 0, 0));
        tuile.Aide->setTextFormat(Qt::PlainText);
        tuile.Aide->setFocusPolicy(Qt::NoFocus);
        tuile.Aide->setWordWrap(true);
        tuile.Aide->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A fixed height keeps every tile equally tall, whatever its help text wraps to.
        tuile.Aide->setFixedHeight(66);

        auto *pile = new QVBoxLayout(cadre);
        pile->setContentsMargins(0, 0, 0, 0);
        pile->setSpacing(0);
        pile->addWidget(tuile.CanevasTuile, 0, Qt::AlignHCenter);
        pile->addSpacing(12);
        pile->addWidget(tuile.Bouton);
        pile->addSpacing(8);
        pile->addWidget(tuile.Aide);
    }
    // The button travels with the signal so the focus can return to it afterwards.
    connect(BoutonGestionDossiers, &QPushButton::clicked, this,
        [this] { Q_EMIT DossiersDemandes(BoutonGestionDossiers); });
    connect(BoutonGestionJournaux, &QPushButton::clicked, this,
        [this] { Q_EMIT JournauxDemandes(BoutonGestionJournaux); });
    connect(BoutonGestionRegles, &QPushButton::clicked, this,
        [this] { Q_EMIT ReglesDemandees(BoutonGestionRegles); });
    connect(BoutonGestionAccueil, &QPushButton::clicked, this, [this] { Q_EMIT AccueilDemande(); });
}

void PageGestion::AppliquerAideTuile(QLabel *libelle, const QString &texte)
{
    libelle->setFont(Theme::FonteInterface(12));
    StylesControles::DefinirCouleurTexte(libelle, Theme::CouleurTexteSecondaire());
    libelle->setText(texte);
}

void PageGestion::AppliquerTheme()
{
    for (QPushButton *bouton :
        {BoutonGestionDossiers, BoutonGestionJournaux, BoutonGestionRegles, BoutonGestionAccueil})
        StylesControles::AppliquerBouton(bouton);
    AppliquerAideTuile(AideDossiers, u"Créer, modifier et désactiver les dossiers clients."_s);
    AppliquerAideTuile(AideJournaux, u"Code journal et compte de banque, dossier par dossier."_s);
    AppliquerAideTuile(
        AideRegles, u"Mots-clés et comptes d'affectation. La dernière règle reconnue l'emporte."_s);
    AppliquerAideTuile(AideAccueil, u"Revenir à la conversion d'un relevé."_s);
}

void PageGestion::RepositionnerGestion()
{
    // 12 pixels from the panel's sides, 16 between the tiles, 28 under its top, no tile narrower than 140; the
    // pixels that do not share out evenly stay at the right.
    const qint64 w = parentWidget() ? parentWidget()->width() : width();
    // 24 is the two side margins and 48 the three 16-pixel gaps; e.g. w = 803 gives (803 − 72) / 4
    // = 182, tiles at x = 12, 210, 408, 606, ending at 788 and leaving 15 at the right. Below w =
    // 632 the 140 floor holds and the last tile runs past the panel's edge.
    const qint64 c = std::max<qint64>((w - 24 - 48) / 4, 140);
    const qint64 y = 28;
    qint64 x = 12;
    for (QPushButton *bouton :
        {BoutonGestionDossiers, BoutonGestionJournaux, BoutonGestionRegles, BoutonGestionAccueil}) {
        PlacerTuile(bouton, x, y, c);
        x += c + 16;
    }
}

void PageGestion::PlacerTuile(QPushButton *bouton, qint64 x, qint64 y, qint64 largeur)
{
    QWidget *cadre = bouton->parentWidget();
    // The height is what the frame's layout asks for, so only the width follows the panel.
    cadre->setGeometry(static_cast<int>(x), static_cast<int>(y), static_cast<int>(largeur),
        cadre->layout()->sizeHint().height());
    // Laid out now, also while the page is hidden (its layout would wait until it is shown).
    cadre->layout()->setGeometry(cadre->rect());
}

QList<QWidget *> PageGestion::OrdreTabulation() const
{
    return {BoutonGestionDossiers, BoutonGestionJournaux, BoutonGestionRegles, BoutonGestionAccueil};
}

QWidget *PageGestion::PremierControle() const
{
    return BoutonGestionDossiers;
}

bool PageGestion::EstTuileRetour(const QWidget *controle) const
{
    // A null control is never the return tile.
    return controle && controle == BoutonGestionAccueil;
}
