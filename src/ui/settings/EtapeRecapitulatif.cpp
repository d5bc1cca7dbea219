/*
 * Shows, as the last step, a monospace summary of the collected ConfigurationAssistant.
 * RemplirRecapitulatif composes it with Ligne and only then makes it focusable; AppliquerTheme
 * does not call the base version, so the summary keeps its fixed-pitch font instead of the help
 * style.
 */
#include "ui/settings/EtapeRecapitulatif.h"

#include "ui/common/ToucheEntree.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/settings/ConfigurationAssistant.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

EtapeRecapitulatif::EtapeRecapitulatif(QWidget *parent)
    : EtapeAssistant(u"Page4"_s, u"Tout est prêt"_s,
        u"Vérifiez ce récapitulatif : rien n'est encore enregistré."_s, parent)
{
    mRecapitulatif = AjouterLibelle(u"Recapitulatif"_s, QString(), 330, true);
    Colonne()->addStretch();
    // Once filled, a text the keyboard reaches, read whole by a screen reader as the focus lands on it: what
    // "Terminer" stores can be checked before it is.
    mRecapitulatif->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // No focus while empty, so the keyboard does not stop on a blank label.
    mRecapitulatif->setFocusPolicy(Qt::NoFocus);
    // Return there presses "Terminer", as on every other step.
    ToucheEntree::PasserAuBoutonParDefaut(mRecapitulatif);
}

void EtapeRecapitulatif::AppliquerTheme()
{
    // Fixed pitch, so the padded labels line their colons up.
    mRecapitulatif->setFont(Theme::FonteChasseFixe(14));
    StylesControles::DefinirCouleurTexte(mRecapitulatif, Theme::CouleurTexte());
}

QString EtapeRecapitulatif::Ligne(const QString &libelle, const QString &valeur)
{
    QString ligne = libelle;
    // Example: "Journal" (7 characters) gets 11 spaces, then " : "; a label longer than 18
    // characters is not cut.
    while (ligne.size() < 18)
        ligne += u' ';
    return ligne + u" : "_s + valeur + u"\n"_s;
}

void EtapeRecapitulatif::RemplirRecapitulatif(const ConfigurationAssistant &configuration)
{
    // The password itself is never shown, only whether one was typed; each lone newline between
    // groups leaves a blank line.
    const QString texte = Ligne(u"Données"_s, configuration.Donnees)
        + Ligne(u"Mot de passe"_s,
            configuration.MotDePasseSaisi.isEmpty() ? u"aucun — paramètres libres d'accès"_s : u"défini"_s)
        + u"\n"_s + Ligne(u"Dossier"_s, configuration.Client.RaisonSociale)
        + Ligne(u"Compte d'attente"_s, configuration.Client.CompteAttente) + u"\n"_s
        + Ligne(u"Journal"_s, configuration.Journal.NomJournal)
        + Ligne(u"Code journal"_s, configuration.Journal.CodeJournal)
        + Ligne(u"Compte de banque"_s, configuration.Journal.CompteBanque);
    mRecapitulatif->setText(texte);
    mRecapitulatif->setFocusPolicy(Qt::StrongFocus);
}
