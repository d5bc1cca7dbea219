/*
 * Shows the firm's name in one field under the page's heading. Charger fills the field from the
 * settings row and Appliquer copies its text back; each change of the text, a load included, emits
 * Modifie. While the row is read, MontrerLecture makes the field read-only rather than disabled,
 * so it keeps the focus and what is typed.
 */
#include "ui/settings/PageCabinet.h"

#include "records/Parametre.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/settings/ControlesFenetre.h"
#include "ui/settings/OutilsParametres.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

PageCabinet::PageCabinet(QWidget *parent)
    : PageParametres(u"PageCabinet"_s, 446, u"TitreCabinet"_s, u"Cabinet"_s, parent)
{
    using namespace ControlesFenetre;
    using OutilsParametres::Empiler;
    QVBoxLayout *colonne = Colonne();
    mLibelle = CreerLibelle(this, u"LibelleRaisonSociale"_s, u"Raison sociale du cabinet"_s, 0, 0, 446, 24);
    Empiler(colonne, mLibelle, 8);
    mChamp = Accessibilite::Lier(mLibelle, CreerChamp(this, u"ChampRaisonSociale"_s, 0, 0, 446, 30));
    Empiler(colonne, mChamp);
    colonne->addStretch(1);
    connect(mChamp, &QLineEdit::textChanged, this, &PageCabinet::Modifie);
}

void PageCabinet::AppliquerTheme()
{
    PageParametres::AppliquerTheme();
    OutilsParametres::AppliquerLibelle(mLibelle);
    ControlesFenetre::AppliquerChamp(mChamp);
}

void PageCabinet::Charger(const Parametre &parametrage)
{
    // setText emits textChanged, and so Modifie, whenever the loaded name differs from the field's
    // text.
    mChamp->setText(parametrage.RaisonSociale);
}

void PageCabinet::MontrerLecture(bool enCours)
{
    mChamp->setReadOnly(enCours);
}

void PageCabinet::Appliquer(Parametre &parametrage) const
{
    parametrage.RaisonSociale = mChamp->text();
}
