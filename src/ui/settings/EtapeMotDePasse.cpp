/*
 * Asks for an optional administration password, typed twice in masked fields. No field is declared
 * through Exiger: Refus is overridden whole, lets two empty fields go, and otherwise validates the
 * first with MotDePasse::ValiderNouveauMotDePasse and then demands an exact match. MotDePasseSaisi
 * returns the first field as typed.
 */
#include "ui/settings/EtapeMotDePasse.h"

#include "security/MotDePasse.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

EtapeMotDePasse::EtapeMotDePasse(QWidget *parent)
    : EtapeAssistant(u"Page1"_s, u"Protéger les paramètres"_s,
        u"Facultatif : laissez les champs vides pour vous en passer."_s, parent)
{
    QLabel *libelleMdp = AjouterLibelle(u"LibelleMdp"_s, u"Mot de passe d'administration (facultatif)"_s, 24);
    mChampMdp = AjouterChamp(libelleMdp, u"ChampMdp"_s, 280);
    mChampMdp->setEchoMode(QLineEdit::Password);
    AjouterEspace(8);
    QLabel *libelleConfirmation = AjouterLibelle(u"LibelleConfirmation"_s, u"Confirmation"_s, 24);
    mChampConfirmation = AjouterChamp(libelleConfirmation, u"ChampConfirmation"_s, 280);
    mChampConfirmation->setEchoMode(QLineEdit::Password);
    AjouterEspace(6);
    // Three paragraphs: 242 pixels hold their lines in Noto Sans, the interface font of many desktops.
    mAideMdp = AjouterLibelle(u"AideMdp"_s, QString(), 242, true);
    Colonne()->addStretch();
    setTabOrder(mChampMdp, mChampConfirmation);
}

void EtapeMotDePasse::PreparerTextes()
{
    const QString paragraphe = u"\n\n"_s;
    // The minimum is read from MotDePasse::LongueurMinimale, so the help states the length the
    // validation applies.
    mAideMdp->setText(
        u"LAISSEZ LES DEUX CHAMPS VIDES pour n'en mettre aucun : sur un poste unique, c'est un "
        u"choix raisonnable. Vous pourrez en poser un, ou le retirer, à tout moment par le bouton "
        u"« Options »."_s
        + paragraphe + QString::number(MotDePasse::LongueurMinimale)
        + u" caractères minimum si vous en définissez un. Ce mot de passe "_s
        + u"protège les seuls paramètres : emplacement des données, durée de conservation, "_s
        + u"règles de traitement. La conversion des relevés et la gestion des dossiers "_s
        + u"restent libres d'accès dans tous les cas."_s + paragraphe
        + u"Il n'est jamais enregistré en clair et ne peut pas être retrouvé à partir de "_s
        + u"la base — par nous pas davantage que par quiconque. Notez-le dans le coffre "_s
        + u"du cabinet, pas sur un papier collé à l'écran."_s);
}

RefusEtape EtapeMotDePasse::Refus()
{
    // Not trimmed: spaces are part of the password, unlike the required fields of the other steps.
    const QString mdp = mChampMdp->text();
    const QString confirmation = mChampConfirmation->text();
    // Only two empty fields mean no password; a confirmation typed under an empty first field goes
    // on to the checks below.
    if (mdp.isEmpty() && confirmation.isEmpty())
        return {};
    // A validation failure keeps both entries and puts the focus back on the first field.
    if (const QString message = MotDePasse::ValiderNouveauMotDePasse(mdp); !message.isEmpty())
        return {message, mChampMdp};
    // Compared exactly: the password stored is the one typed twice.
    if (mdp != confirmation) {
        // Both fields are cleared so the pair is typed again together, with the focus on the
        // first.
        mChampMdp->clear();
        mChampConfirmation->clear();
        return {u"Les deux saisies ne correspondent pas."_s, mChampMdp};
    }
    return {};
}

QString EtapeMotDePasse::MotDePasseSaisi() const
{
    return mChampMdp->text();
}
