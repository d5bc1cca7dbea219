// What the rules window does with the rule its entry validates (stored, or held while the client files are read),
// the editing of a listed rule and the label test.
#include "platform/OutilsDonnees.h"
#include "production/AnalyseRegles.h"
#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/TexteAbrege.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/rules/ListeRegles.h"
#include "ui/rules/SaisieRegle.h"
#include "ui/rules/TextesVentilations.h"
#include "ui/rules/WndVentilations.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStringBuilder>
#include <memory>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TexteSaisieEnAttente = u"La règle sera enregistrée dès que les dossiers seront lus."_s;

} // namespace

namespace {

// What saving the rule typed in the fields came to.
struct RegleEnregistree
{
    bool Introuvable = false; // the rule under modification could not be read again
    QString Erreur;           // the repository's text of a failure
    RegleVentilation Regle;   // as saved
    qsizetype Doublons = 0;   // other rules of the client file with the same keyword
};

// Saves a new rule after the client file's last one, or the rule under modification (`id` above 0) with its new
// keyword and account. Given the connection and copies of the inputs, so that it runs off the window's thread.
RegleEnregistree EnregistrerRegle(const std::shared_ptr<Connexion> &base, qint64 dossierId, qint64 id,
    const QString &motCle, const QString &compte)
{
    RegleEnregistree resultat;
    VentilationRepository depot(base);
    RegleVentilation &regle = resultat.Regle;
    if (id > 0) {
        const std::optional<RegleVentilation> chargee = depot.ChargerParId(id);
        if (!chargee) {
            resultat.Introuvable = true;
            return resultat;
        }
        regle = *chargee;
    } else {
        regle.DossierId = dossierId;
        regle.Ordre = depot.ProchainOrdre(dossierId);
        // Numbered 1 because the highest number could not be read, the rule would slip in among the first ones
        // instead of coming last, and the save would still look successful: stop with the reason.
        if (!depot.DerniereErreur().isEmpty()) {
            resultat.Erreur = depot.DerniereErreur();
            return resultat;
        }
    }
    regle.Declencheur = motCle;
    regle.CompteAffectation = compte;
    resultat.Doublons = depot.ChercherDoublons(dossierId, motCle, regle.Id).size();
    if (!depot.Enregistrer(&regle))
        resultat.Erreur = depot.DerniereErreur();
    return resultat;
}

} // namespace

void WndVentilations::ChampTest_TextChanged()
{
    QLabel *resultat = ResultatTest();
    const QString libelle = ChampTest()->text().trimmed();
    if (libelle.isEmpty()) {
        resultat->clear();
        resultat->setToolTip(QString());
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurTexteSecondaire());
        return;
    }
    const std::optional<Dossier> dossier = DossierCourant();
    const std::optional<RegleVentilation> regle = RegleApplicable(libelle);
    if (regle) {
        // A long keyword is cut inside the sentence, so that the account and the rank stay in sight; the
        // tooltip holds the whole sentence.
        const QString debut = u"Compte "_s % regle->CompteAffectation % u"  (règle « "_s;
        const QString fin = u" », rang "_s % QString::number(mListe->RangDe(*regle)) % u")"_s;
        const QFontMetrics mesure = resultat->fontMetrics();
        const int place = resultat->contentsRect().width() - mesure.horizontalAdvance(debut)
            - mesure.horizontalAdvance(fin);
        const QString motCle = TexteAbrege::Couper(regle->Declencheur, mesure, place);
        resultat->setText(debut % motCle % fin);
        resultat->setToolTip(motCle == regle->Declencheur ? QString() : debut % regle->Declencheur % fin);
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurSucces());
    } else if (dossier) {
        TexteAbrege::Afficher(resultat, u"Aucune règle — compte d'attente "_s % dossier->CompteAttente);
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurAvertissement());
    } else {
        TexteAbrege::Afficher(resultat, u"Aucune règle ne se déclenche."_s);
        StylesControles::DefinirCouleurTexte(resultat, Theme::CouleurAvertissement());
    }
}

bool WndVentilations::SaisiePossible()
{
    mSaisieEnAttente = false;
    // Opened for a client file whose list is still being read: the rule waits for it, as a run waits for its
    // rules, rather than being refused for a menu that is not filled yet.
    if (DossierCourant() || (mDossiersEnLecture && mDossierDemande > 0))
        return true;
    mSaisie->Refuser(u"Choisissez d'abord un dossier."_s, ChoixDossier());
    return false;
}

void WndVentilations::EnregistrerSaisie(const RegleVentilation &saisie)
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier) {
        // Only while the client files are read (SaisiePossible refused otherwise).
        mSaisieEnAttente = true;
        mSaisie->AviserAuFocus(TexteSaisieEnAttente);
        return;
    }

    // A close asked during the save is done only once the rule is stored; after a failure the window stays, says
    // why and keeps the rule typed.
    TacheFond::Enregistrement enregistrement(this);
    RegleEnregistree resultat;
    TacheFond::AttendreSurFil(
        this, [&resultat, base = Environnement::Base, dossierId = dossier->Id, &saisie] {
            resultat
                = EnregistrerRegle(base, dossierId, saisie.Id, saisie.Declencheur, saisie.CompteAffectation);
        });
    if (resultat.Introuvable) {
        mSaisie->Afficher(enregistrement.TexteEchec(u"La règle en cours de modification est introuvable."_s));
        mSaisie->QuitterModeModification();
        Recharger();
        return;
    }
    if (!resultat.Erreur.isEmpty()) {
        Environnement::JournaliserErreur(resultat.Erreur);
        mSaisie->Afficher(enregistrement.TexteEchec(OutilsDonnees::PhraseComplete(resultat.Erreur)));
        return;
    }
    enregistrement.Reussi();
    const RegleVentilation &regle = resultat.Regle;
    const qsizetype doublons = resultat.Doublons;
    if (doublons > 0)
        mSaisie->Afficher(u"Enregistré. Attention : "_s % QString::number(doublons)
            % u" autre(s) règle(s) de ce dossier utilisent déjà ce mot-clé. "_s
            % u"C'est la DERNIÈRE de la liste qui s'appliquera."_s);
    Environnement::JournaliserInfo(
        u"Règle de ventilation enregistrée, identifiant "_s % QString::number(regle.Id) % u"."_s);
    const bool modification = saisie.Id > 0;
    mSaisie->QuitterModeModification();
    Recharger();
    mSaisie->Vider();
    mSaisie->PrendreFocus();
    DireRegle(modification ? u"Règle modifiée"_s : u"Règle ajoutée"_s, regle);
}

void WndVentilations::EnregistrerSaisieEnAttente()
{
    if (!std::exchange(mSaisieEnAttente, false))
        return;
    mSaisie->EffacerSi(TexteSaisieEnAttente);
    mSaisie->ValiderSaisie();
}

void WndVentilations::PasserEnModification()
{
    const std::optional<RegleVentilation> regle = mListe->RegleSelectionnee();
    if (!regle)
        return;
    mSaisie->Modifier(*regle);
    Compteur()->setText(u"modification du rang "_s % QString::number(mListe->RangDe(*regle)));
    mSaisie->PrendreFocus();
}

std::optional<RegleVentilation> WndVentilations::RegleApplicable(const QString &libelle) const
{
    const QList<RegleVentilation> &tous = mListe->Tous();
    const qsizetype position = AnalyseRegles::IndexRegleApplicable(tous, libelle);
    if (position < 0)
        return std::nullopt;
    return tous[position];
}
