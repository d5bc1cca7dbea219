/*
 * Builds the fixed-position controls of the client-file and journal entry windows, and shows what
 * stops a save after its check. Each creator makes a child of the given parent, names it and
 * places it. CreerRubrique stacks a title, a field, an optional help text and an error label by
 * calling CreerLibelle and CreerChamp. ArreterApresControle logs and then either rejects the
 * dialog or passes the reason to AfficherRefus, which writes it under the field and adds a message
 * box when it does not fit there.
 */
#include "ui/clients/OutilsFenetres.h"

#include "platform/OutilsDonnees.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStringBuilder>
#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace OutilsFenetres {

namespace {

// A white base and black text in the colour groups named, whatever the system's mode; with `indication`, a grey
// placeholder text too.
void PeindreBlancTexteNoir(
    QWidget *controle, std::initializer_list<QPalette::ColorGroup> groupes, bool indication)
{
    // The widget's own palette is copied and changed only in the groups and roles given, so its
    // other colours stay as they were once it is set back.
    QPalette palette = controle->palette();
    for (const auto groupe : groupes) {
        palette.setColor(groupe, QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
        palette.setColor(groupe, QPalette::Text, QColor(0, 0, 0));
        if (indication)
            palette.setColor(groupe, QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    }
    controle->setPalette(palette);
}

} // namespace

void PreparerCadre(QDialog *fenetre, const QString &titre, int largeur, int hauteur)
{
    // CustomizeWindowHint drops the default decorations, so only the title bar and close button
    // asked for here are drawn.
    fenetre->setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    fenetre->setWindowTitle(titre);
    fenetre->setFixedSize(largeur, hauteur);
    fenetre->setModal(true);
    StylesControles::DefinirCouleurFond(fenetre, QColor(0xFF, 0xFF, 0xFF));
}

QLabel *CreerLibelle(QWidget *parent, const QString &nom, const QString &texte, int gauche, int haut,
    int largeur, int hauteur, bool multiligne)
{
    auto *libelle = new QLabel(parent);
    libelle->setObjectName(nom);
    libelle->setTextFormat(Qt::PlainText);
    libelle->setTextInteractionFlags(Qt::NoTextInteraction);
    libelle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    libelle->setWordWrap(multiligne);
    libelle->setText(texte);
    libelle->setGeometry(gauche, haut, largeur, hauteur);
    StylesControles::DefinirCouleurTexte(libelle, QColor(0, 0, 0));
    return libelle;
}

QLineEdit *CreerChamp(QWidget *parent, const QString &nom, int gauche, int haut, int largeur, int hauteur)
{
    auto *champ = new QLineEdit(parent);
    champ->setObjectName(nom);
    champ->setGeometry(gauche, haut, largeur, hauteur);
    champ->setFrame(true);
    // Unlike the check box, the field is painted in the Disabled group too, so a disabled field
    // keeps its white base and black text.
    PeindreBlancTexteNoir(champ, {QPalette::Active, QPalette::Inactive, QPalette::Disabled}, true);
    return champ;
}

std::tuple<QLabel *, QLineEdit *, QLabel *, QLabel *> CreerRubrique(QWidget *parent, const QString &nom,
    const QString &titre, int haut, int largeur, int largeurChamp, const QString &aide)
{
    constexpr int gauche = 16;
    // The help text starts at 164, eight pixels right of a 140-pixel field running from 16 to 156.
    constexpr int gaucheAide = 164;
    // From the client-file dialog's call (haut 104, largeur 508, largeurChamp 140): the title
    // spans 104 to 130, the field 130 to 160, and the help text 136 to 164.
    auto *libelle = CreerLibelle(parent, u"Libelle"_s + nom, titre, gauche, haut, largeur, 26);
    auto *champ = CreerChamp(parent, u"Champ"_s + nom, gauche, haut + 26, largeurChamp, 30);
    Accessibilite::LierLibelle(libelle, champ);
    // The help text runs to the rubric's right edge: 16 + 508 − 164 gives 360 pixels wide.
    QLabel *texteAide = aide.isEmpty() ? nullptr
                                       : CreerLibelle(parent, u"Aide"_s + nom, aide, gaucheAide, haut + 32,
                                           gauche + largeur - gaucheAide, 28, true);
    // The error line is created empty, from 164 to 186 in the example, and filled later by the
    // window.
    auto *erreur = CreerLibelle(parent, u"Erreur"_s + nom, QString(), gauche, haut + 60, largeur, 22);
    return {libelle, champ, texteAide, erreur};
}

QCheckBox *CreerCase(
    QWidget *parent, const QString &nom, const QString &texte, int gauche, int haut, int largeur, int hauteur)
{
    auto *caseACocher = new QCheckBox(texte, parent);
    caseACocher->setObjectName(nom);
    caseACocher->setGeometry(gauche, haut, largeur, hauteur);
    // The box itself is drawn white with a black tick, like the text fields, so that it stays visible on the
    // dark background; its caption keeps the toolkit's colour.
    PeindreBlancTexteNoir(caseACocher, {QPalette::Active, QPalette::Inactive}, false);
    return caseACocher;
}

void AfficherRefus(QLabel *libelle, const QString &refus)
{
    // A sentence of its own, ending with its full stop like the window's other messages.
    const QString raison = OutilsDonnees::PhraseComplete(refus);
    libelle->setText(raison);
    // The message box is added when the reason holds a line break or is wider, in the label's
    // font, than the label's content area.
    if (raison.contains(u'\n')
        || libelle->fontMetrics().horizontalAdvance(raison) > libelle->contentsRect().width())
        Dialogues::Courant().Message(libelle->window(), raison);
}

bool ArreterApresControle(QDialog *fenetre, const AttenteFenetre::Enregistrement &enregistrement,
    QLabel *libelle, const QString &erreur, const QString &nonEnregistre, const QString &controle)
{
    // A program end asked during the check is handled first, even when the check also failed. The
    // dialog is rejected without any reason shown under the field.
    if (enregistrement.FinDemandee()) {
        Environnement::JournaliserInfo(
            nonEnregistre % u" : Quillmare se ferme pendant le contrôle "_s % controle % u"."_s);
        fenetre->reject();
        return true;
    }
    // An empty error means the check was made; false lets the caller go on to write.
    if (erreur.isEmpty())
        return false;
    Environnement::JournaliserErreur(nonEnregistre % u" : "_s % OutilsDonnees::PhraseComplete(erreur));
    // The log gets the raw error as a full sentence; the label gets the text that the
    // Enregistrement's TexteEchec makes of it.
    AfficherRefus(libelle, enregistrement.TexteEchec(erreur));
    return true;
}

void StylerLibelle(QLabel *libelle, qreal points, bool gras, const QColor &couleur)
{
    libelle->setFont(Theme::FonteInterface(points, gras));
    StylesControles::DefinirCouleurTexte(libelle, couleur);
}

} // namespace OutilsFenetres
