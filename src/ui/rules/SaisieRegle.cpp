#include "ui/rules/SaisieRegle.h"

#include "platform/OutilsDonnees.h"
#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/TextesVentilations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

namespace {

// What saving the rule typed in the fields came to.
struct IssueEnregistrement
{
    bool Introuvable = false; // the rule under modification could not be read again
    QString Erreur;           // the repository's text of a failure
    RegleVentilation Regle;   // as saved
    qsizetype Doublons = 0;   // other rules of the client file with the same keyword
};

// Saves a new rule after the client file's last one, or the rule under modification (`id` above 0) with its new
// keyword and account. Given the connection and copies of the inputs, so that it runs off the window's thread.
IssueEnregistrement EnregistrerRegle(const std::shared_ptr<Connexion> &base, qint64 dossierId, qint64 id,
    const QString &motCle, const QString &compte)
{
    IssueEnregistrement resultat;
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

SaisieRegle::SaisieRegle(QWidget *fenetre)
    : QObject(fenetre)
    , mFenetre(fenetre)
{
    mLibelleMotCle
        = NouveauLibelle(fenetre, u"LibelleMotCle"_s, {260, 22}, u"Mot-clé recherché dans le libellé"_s);
    mLibelleCompte = NouveauLibelle(fenetre, u"LibelleCompte"_s, {200, 22}, u"Compte d'affectation"_s);
    mChampMotCle = NouveauChamp(fenetre, u"ChampMotCle"_s, {260, 30}, QString());
    mChampCompte = NouveauChamp(fenetre, u"ChampCompte"_s, {140, 30}, QString());
    Accessibilite::LierLibelle(mLibelleMotCle, mChampMotCle);
    Accessibilite::LierLibelle(mLibelleCompte, mChampCompte);
    mBoutonValider = NouveauBouton(fenetre, u"BoutonValider"_s, {140, 30}, u"Ajouter"_s);
    mBoutonAnnuler = NouveauBouton(fenetre, u"BoutonAnnulerEdition"_s, {140, 30}, u"Annuler"_s);
    // Two lines of the 12-point interface font instead of the one line first drawn (22 high at 118): the
    // duplicate-keyword warning and a database's reason need a second line. The filter row, the list and the
    // column beside it move down 10, and the list is 10 shorter.
    mMessage = NouveauLibelle(fenetre, u"MessageErreur"_s, {978, 44}, QString());
    mMessage->setWordWrap(true);
    mMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(mBoutonValider, &QPushButton::clicked, this, &SaisieRegle::BoutonValider_Pressed);
    connect(mBoutonAnnuler, &QPushButton::clicked, this, &SaisieRegle::BoutonAnnulerEdition_Pressed);
    connect(mChampMotCle, &QLineEdit::textChanged, this, [this] { MettreAJourBoutonParDefaut(); });
    connect(mChampCompte, &QLineEdit::textChanged, this, [this] { MettreAJourBoutonParDefaut(); });
    // The line asking for a keyword or an account speaks of that field only: once it changes the request no
    // longer stands. Other texts of the line (a refused save, the duplicate warning) stay.
    connect(mChampMotCle, &QLineEdit::textChanged, this,
        [this] { EffacerSi(TextesVentilations::MotCleManquant); });
    connect(mChampCompte, &QLineEdit::textChanged, this,
        [this] { EffacerSi(TextesVentilations::CompteManquant); });
    // What was said of a field's last refusal no longer stands once the field changes.
    for (QLineEdit *champ : {mChampMotCle, mChampCompte})
        connect(champ, &QLineEdit::textChanged, champ, [champ] {
            if (!champ->accessibleDescription().isEmpty())
                champ->setAccessibleDescription(QString());
        });
}

QLayout *SaisieRegle::Disposer()
{
    FixerTaille({mLibelleMotCle, mLibelleCompte, mChampMotCle, mChampCompte, mBoutonValider, mBoutonAnnuler});
    mMessage->setFixedHeight(mMessage->height());
    auto *libelles = new QHBoxLayout;
    libelles->setSpacing(8);
    libelles->addWidget(mLibelleMotCle);
    libelles->addWidget(mLibelleCompte);
    libelles->addStretch();
    auto *champs = new QHBoxLayout;
    champs->setSpacing(0);
    champs->addWidget(mChampMotCle);
    champs->addSpacing(8);
    champs->addWidget(mChampCompte);
    champs->addSpacing(12);
    champs->addWidget(mBoutonValider);
    champs->addSpacing(8);
    champs->addWidget(mBoutonAnnuler);
    champs->addStretch();
    auto *bande = new QVBoxLayout;
    bande->setSpacing(0);
    bande->addLayout(libelles);
    bande->addLayout(champs);
    bande->addSpacing(2);
    bande->addWidget(mMessage);
    return bande;
}

void SaisieRegle::DefinirBoutonSansSaisie(QPushButton *bouton)
{
    mBoutonSansSaisie = bouton;
}

void SaisieRegle::OrdonnerTabulation(QWidget *avant, QWidget *apres)
{
    QWidget::setTabOrder(avant, mChampMotCle);
    QWidget::setTabOrder(mChampMotCle, mChampCompte);
    QWidget::setTabOrder(mChampCompte, mBoutonValider);
    QWidget::setTabOrder(mBoutonValider, mBoutonAnnuler);
    QWidget::setTabOrder(mBoutonAnnuler, apres);
}

void SaisieRegle::AppliquerTheme()
{
    for (QLabel *libelle : {mLibelleMotCle, mLibelleCompte})
        StylesControles::AppliquerAide12(libelle);
    mChampMotCle->setFont(Theme::FonteInterface(14));
    mChampCompte->setFont(Theme::FonteChasseFixe(14));
    StylesControles::AppliquerErreur12(mMessage);
    Ecrire(mMessage->text(), mAvis);
    for (QPushButton *bouton : {mBoutonValider, mBoutonAnnuler})
        StylesControles::AppliquerBouton(bouton);
}

QWidget *SaisieRegle::Entree() const
{
    return mChampMotCle;
}

bool SaisieRegle::Remplie() const
{
    return !mChampMotCle->text().isEmpty() || !mChampCompte->text().isEmpty();
}

void SaisieRegle::BoutonValider_Pressed()
{
    ValiderSaisie();
}

void SaisieRegle::BoutonAnnulerEdition_Pressed()
{
    QuitterModeModification();
    Vider();
    Effacer();
    Q_EMIT ModificationAbandonnee();
    PrendreFocus();
}

void SaisieRegle::ValiderSaisie()
{
    Effacer();
    mRefus.reset();
    Q_EMIT ValidationDemandee();
    if (mRefus)
        return;
    const QString motCle = mChampMotCle->text().trimmed();
    const QString compte = mChampCompte->text().trimmed();
    if (motCle.isEmpty()) {
        Refuser(TextesVentilations::MotCleManquant, mChampMotCle);
        return;
    }
    if (compte.isEmpty()) {
        Refuser(TextesVentilations::CompteManquant, mChampCompte);
        return;
    }
    RegleVentilation regle;
    regle.Id = mIdEnModification;
    regle.Declencheur = motCle;
    regle.CompteAffectation = compte;
    Q_EMIT RegleValidee(regle);
}

void SaisieRegle::Enregistrer(qint64 dossierId, const RegleVentilation &saisie)
{
    // A close asked during the save is done only once the rule is stored; after a failure the window stays, says
    // why and keeps the rule typed.
    AttenteFenetre::Enregistrement enregistrement(mFenetre);
    IssueEnregistrement resultat;
    AttenteFenetre::AttendreSurFil(mFenetre, [&resultat, base = Environnement::Base, dossierId, &saisie] {
        resultat = EnregistrerRegle(base, dossierId, saisie.Id, saisie.Declencheur, saisie.CompteAffectation);
    });
    if (resultat.Introuvable) {
        Afficher(enregistrement.TexteEchec(u"La règle en cours de modification est introuvable."_s));
        QuitterModeModification();
        Q_EMIT RelectureDemandee();
        return;
    }
    if (!resultat.Erreur.isEmpty()) {
        Environnement::JournaliserErreur(resultat.Erreur);
        Afficher(enregistrement.TexteEchec(OutilsDonnees::PhraseComplete(resultat.Erreur)));
        return;
    }
    enregistrement.Reussi();
    const RegleVentilation &regle = resultat.Regle;
    if (resultat.Doublons > 0)
        Afficher(u"Enregistré. Attention : "_s % QString::number(resultat.Doublons)
            % u" autre(s) règle(s) de ce dossier utilisent déjà ce mot-clé. "_s
            % u"C'est la DERNIÈRE de la liste qui s'appliquera."_s);
    Environnement::JournaliserInfo(
        u"Règle de ventilation enregistrée, identifiant "_s % QString::number(regle.Id) % u"."_s);
    const bool modification = saisie.Id > 0;
    QuitterModeModification();
    Q_EMIT RelectureDemandee();
    Vider();
    PrendreFocus();
    Q_EMIT RegleEnregistree(modification ? u"Règle modifiée"_s : u"Règle ajoutée"_s, regle);
}

void SaisieRegle::Modifier(const RegleVentilation &regle)
{
    mIdEnModification = regle.Id;
    mChampMotCle->setText(regle.Declencheur);
    mChampCompte->setText(regle.CompteAffectation);
    Effacer();
    mBoutonValider->setText(u"Enregistrer"_s);
    mBoutonAnnuler->show();
}

void SaisieRegle::QuitterModeModification()
{
    mIdEnModification = 0;
    mBoutonValider->setText(u"Ajouter"_s);
    mBoutonAnnuler->hide();
}

void SaisieRegle::Vider()
{
    mChampMotCle->clear();
    mChampCompte->clear();
}

void SaisieRegle::PrendreFocus()
{
    mChampMotCle->setFocus();
}

void SaisieRegle::Ecrire(const QString &texte, bool avis)
{
    mAvis = avis;
    mMessage->setText(texte);
    StylesControles::DefinirCouleurTexte(mMessage, avis ? Theme::CouleurTexte() : Theme::CouleurErreur());
}

void SaisieRegle::Afficher(const QString &texte)
{
    // The outcome of a save the user waited for (its failure and reason, a warning): said where the focus is.
    Ecrire(texte);
    QWidget *focus = mChampCompte->window()->focusWidget();
    Accessibilite::Annoncer(focus ? focus : mChampCompte, texte);
}

void SaisieRegle::Refuser(const QString &texte, QWidget *controle)
{
    // Painted above the list and said to a screen reader through the control that takes the focus for it (with
    // the control's name as the focus reaches it) or keeps it (on its own).
    mRefus = texte;
    Ecrire(texte);
    Accessibilite::Annoncer(controle, texte);
}

void SaisieRegle::AviserAuFocus(const QString &texte)
{
    QWidget *focus = mChampCompte->window()->focusWidget();
    Ecrire(texte, true);
    Accessibilite::Annoncer(focus ? focus : mChampCompte, texte);
}

void SaisieRegle::Effacer()
{
    Ecrire(QString());
}

void SaisieRegle::EffacerSi(const QString &texte)
{
    if (mMessage->text() == texte)
        Effacer();
}

void SaisieRegle::MettreAJourBoutonParDefaut()
{
    // Return from a control that is not a push button goes to the default button. "Fermer" would close the
    // window and lose what was typed; with both fields empty there is nothing to lose and Return closes it.
    const bool saisie = Remplie();
    if (saisie == mValiderParDefaut || !mBoutonSansSaisie)
        return;
    mValiderParDefaut = saisie;
    QPushButton *defaut = saisie ? mBoutonValider : mBoutonSansSaisie;
    // A button that has the focus already stands in for the default one; cleared first, it becomes the window's
    // own default rather than staying a stand-in until the focus leaves it.
    defaut->setDefault(false);
    defaut->setDefault(true);
}
