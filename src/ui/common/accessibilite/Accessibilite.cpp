#include "ui/common/accessibilite/Accessibilite.h"

#include "ui/common/accessibilite/AccessibiliteChamps.h"
#include "ui/common/accessibilite/AccessibiliteMenus.h"
#include "ui/common/accessibilite/ActivationFenetres.h"
#include "ui/common/accessibilite/Annonces.h"
#include "ui/common/accessibilite/CoucheAccessibilite.h"
#include "ui/common/accessibilite/OrdreTouches.h"
#include "ui/common/accessibilite/RegionsVivantes.h"
#include "ui/common/accessibilite/VersionQt.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// A panel of pages (QStackedWidget) is presented as any other container, a plain area: the reader says the
// toolkit's "layered pane" on the way to each control it holds, each time its window gets the focus back.
QAccessibleInterface *FabriquerPanneau(const QString &, QObject *objet)
{
    auto *panneau = qobject_cast<QStackedWidget *>(objet);
    return panneau ? new QAccessibleWidget(panneau, QAccessible::Client) : nullptr;
}

} // namespace

namespace Accessibilite {

QString NomDuLibelle(const QString &texte)
{
    QString nom;
    nom.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i) != u'&')
            nom += texte.at(i);
        else if (i + 1 < texte.size() && texte.at(i + 1) == u'&')
            nom += texte.at(++i);
    }
    nom = nom.trimmed();
    if (nom.endsWith(u':'))
        nom.chop(1);
    return nom.trimmed();
}

void LierLibelle(QLabel *libelle, QWidget *controle)
{
    libelle->setBuddy(controle);
    if (!qobject_cast<QComboBox *>(controle))
        controle->setAccessibleName(NomDuLibelle(libelle->text()));
}

QString AnnonceEnCours()
{
    return CoucheAccessibilite::Instance().Notices().EnCours();
}

void Retirer(const QString &texte)
{
    CoucheAccessibilite::Instance().Notices().Retirer(texte);
}

void Installer()
{
    // Factories installed last are asked first: these come before the toolkit's own, made with the application.
    if (InterfaceMenu::Necessaire(VersionQt()))
        QAccessible::installFactory(&InterfaceMenu::Fabriquer);
    if (InterfaceChamp::Necessaire(VersionQt()))
        QAccessible::installFactory(&InterfaceChamp::Fabriquer);
    QAccessible::installFactory(&FabriquerPanneau);
    QAccessible::installFactory(&Annonces::Fabriquer);
    // The application's filters, each in its place (CoucheAccessibilite.h says the order): key order, dialogs,
    // notices, and the bridge's handler.
    GarderOrdreTouches();
    CoucheAccessibilite::Instance().SuivreDialogues();
    FiltrerEvenements();
}

void LimiterDebit(QWidget *region)
{
    if (region)
        DebitRegion::Limiter(region, CoucheAccessibilite::Instance().Regions());
}

void RendreActivation(QWidget *fenetre)
{
    ActivationFenetres::RendreApresDialogue(fenetre ? fenetre->window() : nullptr);
}

void Annoncer(QWidget *porteur, const QString &texte)
{
    if (!porteur || texte.isEmpty())
        return;
    if (porteur->hasFocus()) {
        CoucheAccessibilite &couche = CoucheAccessibilite::Instance();
        couche.Notices().Montrer(porteur->window(), texte, couche.HorodatageTouche());
        return;
    }
    DebitRegion::ToutAbandonner(CoucheAccessibilite::Instance().Regions());
    Restitution::Garder(porteur);
    // The reader says of a text it is given the focus on (a label whose text can be selected) its name alone,
    // never its description: the announcement goes before the name there.
    if (auto *libelle = qobject_cast<QLabel *>(porteur))
        libelle->setAccessibleName(texte + u"\n"_s
            + (libelle->accessibleName().isEmpty() ? libelle->text() : libelle->accessibleName()));
    else
        porteur->setAccessibleDescription(texte);
    porteur->setFocus(Qt::OtherFocusReason);
}

} // namespace Accessibilite
