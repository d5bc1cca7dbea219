/*
 * Shared helpers for the settings pages: error texts for a refused folder, a repository write run
 * on a worker thread behind a wait, and the stacking of fixed-size controls in a column. Controls
 * are created at the size they are drawn, and the Empiler helpers freeze that size before placing
 * them, left-aligned, in a layout with no margins and no spacing of its own.
 */
#include "ui/settings/OutilsParametres.h"

#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"
#include "storage/Environnement.h"
#include "storage/ParametreRepository.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/settings/ControlesFenetre.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TexteNonInscriptible
    = u"Ce répertoire n'autorise pas l'écriture. C'est le cas des dossiers système "
      u"(/usr, /opt) : choisissez un emplacement sous ~/.local/share, vos documents "
      u"ou un partage réseau."_s;

// The height a caption drawn over a raised row gives up at its bottom.
constexpr int Releve = 2;

} // namespace

namespace OutilsParametres {

const QString TexteInexistant = u"Ce répertoire n'existe pas."_s;

QString TexteRefus(int erreur)
{
    // A full folder gets its own diagnosis with the system's reason; any other errno gets the
    // generic refusal.
    if (OutilsDonnees::EstPlein(erreur))
        return DossierDonnees::TextePlein(erreur);
    return TexteNonInscriptible;
}

bool EcrireSurFil(
    QWidget *fenetre, QString &erreur, const std::function<bool(ParametreRepository &)> &ecriture)
{
    const bool ecrit
        = AttenteFenetre::AttendreSurFil(fenetre, [&erreur, &ecriture, base = Environnement::Base] {
              ParametreRepository depot(base);
              const bool reussi = ecriture(depot);
              // Shown as a sentence of its own, beside others that end with their full stop.
              erreur = OutilsDonnees::PhraseComplete(depot.DerniereErreur());
              return reussi;
          });
    // Logged only when the write failed and the repository gave a reason.
    if (!ecrit && !erreur.isEmpty())
        Environnement::JournaliserErreur(erreur);
    return ecrit;
}

void AppliquerTitre(QLabel *titre)
{
    ControlesFenetre::AppliquerPolice(titre, 18, true);
    StylesControles::DefinirCouleurTexte(titre, Theme::CouleurAccent());
}

QVBoxLayout *CommencerPage(QWidget *page, const QString &nom, int largeur, const QString &nomTitre,
    const QString &texteTitre, QLabel **titre)
{
    page->setObjectName(nom);
    auto *colonne = new QVBoxLayout(page);
    colonne->setContentsMargins(0, 0, 0, 0);
    // Zero margins and spacing: each gap comes only from the `avant` passed to Empiler.
    colonne->setSpacing(0);
    *titre = ControlesFenetre::CreerLibelle(page, nomTitre, texteTitre, 0, 0, largeur, 26);
    Empiler(colonne, *titre);
    return colonne;
}

void AppliquerLibelle(QLabel *libelle)
{
    StylesControles::AppliquerAide12(libelle);
}

void Empiler(QBoxLayout *colonne, QWidget *controle, int avant)
{
    if (avant > 0)
        colonne->addSpacing(avant);
    // The control keeps the size it was created with; the layout only places it.
    controle->setFixedSize(controle->size());
    colonne->addWidget(controle, 0, Qt::AlignLeft);
}

void EmpilerAuDessus(QBoxLayout *colonne, QLabel *libelle, int avant)
{
    // Example: a caption 510 by 24 becomes 510 by 22, with its text pushed 2 pixels down.
    libelle->resize(libelle->width(), libelle->height() - Releve);
    libelle->setContentsMargins(0, Releve, 0, 0);
    Empiler(colonne, libelle, avant);
}

void EmpilerChemin(QBoxLayout *colonne, QWidget *champ, QWidget *bouton, int avant)
{
    if (avant > 0)
        colonne->addSpacing(avant);
    auto *ligne = new QHBoxLayout;
    ligne->setContentsMargins(0, 0, 0, 0);
    // The gap is derived from the drawn positions: a field at x 0 that is 392 wide and a button at
    // x 400 give a spacing of 8.
    ligne->setSpacing(bouton->x() - champ->x() - champ->width());
    champ->setFixedSize(champ->size());
    bouton->setFixedSize(bouton->size());
    // Centred vertically: a 30-high field beside a 34-high button gets 2 pixels above and below;
    // the stretch keeps the pair to the left.
    ligne->addWidget(champ, 0, Qt::AlignVCenter);
    ligne->addWidget(bouton, 0, Qt::AlignVCenter);
    ligne->addStretch(1);
    colonne->addLayout(ligne);
}

} // namespace OutilsParametres
