/*
 * Lays a step's page out as one vertical column and remembers what it adds. Captions and fields go
 * both into the layout and into mLibelles or mChamps, which AppliquerTheme restyles, and the pairs
 * given to Exiger are what Refus checks. A derived step builds its page in its constructor through
 * these calls.
 */
#include "ui/settings/EtapeAssistant.h"

#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/settings/ControlesFenetre.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The page's inner margin, left, top and right; its controls are as wide as the page less these.
constexpr int Marge = 12;

} // namespace

EtapeAssistant::EtapeAssistant(
    const QString &nom, const QString &titre, const QString &sousTitre, QWidget *parent)
    : QWidget(parent)
    , mTitre(titre)
    , mSousTitre(sousTitre)
    , mColonne(new QVBoxLayout(this))
{
    setObjectName(nom);
    // A step without a field (the recapitulation) holds the focus itself: it is named by its title.
    setAccessibleName(titre);
    // No bottom margin: the steps end their column with a stretch.
    mColonne->setContentsMargins(Marge, Marge, Marge, 0);
    mColonne->setSpacing(0);
}

QLabel *EtapeAssistant::AjouterLibelle(const QString &nom, const QString &texte, int hauteur, bool multiligne)
{
    // Position and width are zero: the layout places the caption and sizes its width, and only the
    // height is fixed.
    QLabel *libelle = ControlesFenetre::CreerLibelle(this, nom, texte, 0, 0, 0, hauteur, multiligne);
    libelle->setFixedHeight(hauteur);
    mColonne->addWidget(libelle);
    mLibelles.append(libelle);
    return libelle;
}

QLineEdit *EtapeAssistant::AjouterChamp(QLabel *libelle, const QString &nom, int largeur)
{
    QLineEdit *champ
        = Accessibilite::Lier(libelle, ControlesFenetre::CreerChamp(this, nom, 0, 0, largeur, 30));
    champ->setFixedSize(largeur, 30);
    // AlignLeft keeps the field at its fixed width, against the left margin.
    mColonne->addWidget(champ, 0, Qt::AlignLeft);
    mChamps.append(champ);
    return champ;
}

void EtapeAssistant::Exiger(std::initializer_list<std::pair<QLineEdit *, QString>> obligatoires)
{
    mObligatoires.append(obligatoires);
}

void EtapeAssistant::AjouterEspace(int hauteur)
{
    mColonne->addSpacing(hauteur);
}

void EtapeAssistant::AppliquerTheme()
{
    for (QLabel *libelle : std::as_const(mLibelles))
        StylesControles::AppliquerAide12(libelle);
    for (QLineEdit *champ : std::as_const(mChamps))
        ControlesFenetre::AppliquerChamp(champ);
}

RefusEtape EtapeAssistant::Refus()
{
    for (const auto &[champ, message] : std::as_const(mObligatoires)) {
        // Example: a required field holding only spaces counts as blank, so its message is
        // returned and it takes the focus.
        if (champ->text().trimmed().isEmpty())
            return {message, champ};
    }
    return {};
}
