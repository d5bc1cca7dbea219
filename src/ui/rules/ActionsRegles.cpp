/*
 * Backs the rules window's buttons: each press is checked against the last list state given by
 * DefinirListe and then either asks the window to act through a signal or does the work itself.
 * Deletions and the purge are confirmed first, and the window performs them. The overlap report
 * and the printed list run on the TacheFond worker. Each is built from copies taken at the press,
 * and its completion, back on the window's thread, calls MettreAJourTravail, which restores the
 * cursor and the buttons. MettreAJourBoutons must follow each DefinirListe so that the buttons
 * match the list.
 */
#include "ui/rules/ActionsRegles.h"

#include "outputs/RapportPdf.h"
#include "records/NormalisationTexte.h"
#include "storage/Environnement.h"
#include "ui/common/Dialogues.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/TexteEnLignes.h"
#include "ui/common/attente/ImpressionFond.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/TextesVentilations.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringBuilder>
#include <QVBoxLayout>
#include <QWidget>
#include <iterator>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

namespace {

// Asks `message` and its explanation with a warning, "Annuler" the default: true once the user chose `action`.
bool Confirmer(QWidget *fenetre, const QString &message, const QString &explication, const QString &action)
{
    Dialogues::MessageDialogue question;
    question.Message = message;
    question.Explication = explication;
    question.Symbole = Dialogues::Icone::Attention;
    question.TexteAction = action;
    question.TexteAnnuler = u"Annuler"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    // Only the action button confirms; "Annuler" or any other answer gives false, and the caller
    // then does nothing.
    return Dialogues::Courant().Demander(fenetre, question) == Dialogues::Bouton::Action;
}

} // namespace

ActionsRegles::ActionsRegles(QWidget *fenetre)
    : QObject(fenetre)
    , mFenetre(fenetre)
    , mTache(std::make_unique<TacheFond>(fenetre))
{
    // Each control is a child of `fenetre`, so Qt's parent deletes it; the pairs passed in are the
    // sizes that NouveauBouton and NouveauLibelle receive.
    mConflits = NouveauBouton(fenetre, u"BoutonConflits"_s, {230, 30}, u"Détecter les conflits"_s);
    mCopierVers = NouveauBouton(fenetre, u"BoutonCopierVers"_s, {304, 30}, u"Copier vers un autre dossier"_s);
    mMonter = NouveauBouton(fenetre, u"BoutonMonter"_s, {122, 34}, u"Monter"_s);
    mDescendre = NouveauBouton(fenetre, u"BoutonDescendre"_s, {122, 34}, u"Descendre"_s);
    mAideOrdre
        = NouveauLibelle(fenetre, u"AideOrdre"_s, {122, 112}, u"La DERNIÈRE règle satisfaite l'emporte."_s);
    mAideOrdre->setWordWrap(true);
    mAideOrdre->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mModifier = NouveauBouton(fenetre, u"BoutonModifier"_s, {140, 34}, u"Modifier"_s);
    mSupprimer = NouveauBouton(fenetre, u"BoutonSupprimer"_s, {140, 34}, u"Supprimer"_s);
    mPurger = NouveauBouton(fenetre, u"BoutonPurger"_s, {300, 34}, u"Supprimer TOUTES les règles"_s);
    mImprimer = NouveauBouton(fenetre, u"BoutonImprimer"_s, {140, 34}, u"Imprimer"_s);

    // The clicked handlers only forward, so the same actions can be reached without a click
    // through the public _Pressed methods.
    connect(mConflits, &QPushButton::clicked, this, &ActionsRegles::BoutonConflits_Pressed);
    connect(mCopierVers, &QPushButton::clicked, this, &ActionsRegles::BoutonCopierVers_Pressed);
    connect(mMonter, &QPushButton::clicked, this, &ActionsRegles::BoutonMonter_Pressed);
    connect(mDescendre, &QPushButton::clicked, this, &ActionsRegles::BoutonDescendre_Pressed);
    connect(mModifier, &QPushButton::clicked, this, &ActionsRegles::BoutonModifier_Pressed);
    connect(mSupprimer, &QPushButton::clicked, this, &ActionsRegles::BoutonSupprimer_Pressed);
    connect(mPurger, &QPushButton::clicked, this, &ActionsRegles::BoutonPurger_Pressed);
    connect(mImprimer, &QPushButton::clicked, this, &ActionsRegles::BoutonImprimer_Pressed);
}

ActionsRegles::~ActionsRegles()
{
    // The completion functions of DetecterConflits and Imprimer capture `this`, so the worker is
    // abandoned here while the object still exists.
    mTache->Abandonner();
}

ActionsRegles::Disposition ActionsRegles::Disposer()
{
    // All nine controls are passed, the reminder label included, before any of them goes into a
    // layout.
    FixerTaille(
        {mConflits, mCopierVers, mMonter, mDescendre, mAideOrdre, mModifier, mSupprimer, mPurger, mImprimer});
    // After the filter field, 12 pixels apart as the band's own controls.
    auto *filtre = new QHBoxLayout;
    filtre->setSpacing(12);
    filtre->addWidget(mConflits);
    filtre->addWidget(mCopierVers);
    // Monter, then 8 pixels, then Descendre, then 16 pixels, then the reminder; the closing
    // stretch keeps the group at the top of the column.
    auto *colonne = new QVBoxLayout;
    colonne->setSpacing(0);
    colonne->addWidget(mMonter);
    colonne->addSpacing(8);
    colonne->addWidget(mDescendre);
    colonne->addSpacing(16);
    colonne->addWidget(mAideOrdre);
    colonne->addStretch();
    // From the left of the bottom row, 8 pixels apart as the row's own buttons.
    auto *bas = new QHBoxLayout;
    bas->setSpacing(8);
    for (QPushButton *bouton : {mModifier, mSupprimer, mPurger, mImprimer})
        bas->addWidget(bouton);
    // The three layouts have no parent; they belong to whichever layout or widget the window puts
    // them in.
    return {filtre, colonne, bas};
}

void ActionsRegles::OrdonnerTabulation(QWidget *filtre, QWidget *liste, QWidget *test, QWidget *apres)
{
    QWidget *ordre[] = {filtre, mConflits, mCopierVers, liste, mMonter, mDescendre, test, mModifier,
        mSupprimer, mPurger, mImprimer, apres};
    // Twelve widgets give eleven links, each from one widget to the next, so Tab runs from
    // `filtre` through to `apres`.
    for (std::size_t i = 1; i < std::size(ordre); ++i)
        QWidget::setTabOrder(ordre[i - 1], ordre[i]);
}

void ActionsRegles::DefinirListe(EtatListe etat)
{
    mEtat = std::move(etat);
}

std::optional<RegleVentilation> ActionsRegles::RegleSelectionnee() const
{
    // Rang counts from 1 in the full list Tous; 0 or less means no selection. For example, Rang 3
    // with five rules gives Tous[2], while Rang 6 gives nothing.
    if (mEtat.Rang <= 0 || mEtat.Rang > mEtat.Tous.size())
        return std::nullopt;
    return mEtat.Tous[mEtat.Rang - 1];
}

void ActionsRegles::AppliquerTheme()
{
    StylesControles::AppliquerAide12(mAideOrdre);
    for (QPushButton *bouton :
        {mConflits, mCopierVers, mMonter, mDescendre, mModifier, mSupprimer, mPurger, mImprimer})
        StylesControles::AppliquerBouton(bouton);
}

void ActionsRegles::MettreAJourBoutons()
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    const qint64 rang = mEtat.Rang;
    const qsizetype total = mEtat.Tous.size();
    mModifier->setEnabled(regle.has_value());
    mSupprimer->setEnabled(regle.has_value());
    // The purge counts every rule of the file, even those a filter hides.
    mPurger->setEnabled(total > 0);
    // Neither starts while the worker runs the other (or itself).
    const bool libre = !mTache->EnCours();
    // Printing needs at least one shown row, while the overlap search needs two rules in all; both
    // wait while the worker is busy.
    mImprimer->setEnabled(libre && !mEtat.Affiches.isEmpty());
    mConflits->setEnabled(libre && total >= 2);
    // Both tests use the rank in the full list. With four rules and Rang 4, Monter is enabled and
    // Descendre is not.
    mMonter->setEnabled(regle && rang > 1);
    mDescendre->setEnabled(regle && rang > 0 && rang < total);
}

bool ActionsRegles::TravailEnCours() const
{
    return mTache->EnCours();
}

void ActionsRegles::Abandonner()
{
    mTache->Abandonner();
    MettreAJourTravail();
}

void ActionsRegles::MettreAJourTravail()
{
    const bool enCours = mTache->EnCours();
    // The window's own focus, also while a dialog over it is active: the save of the printed list starts as the
    // save-file dialog closes, before the window system has given the window its activation back, and disabling
    // "Imprimer" then moved the focus on to "Fermer", where the next Return closed the window.
    QWidget *focus = mFenetre->focusWidget();
    // Only these two buttons are disabled by the worker, so only they can lose the focus to it.
    if (enCours && (focus == mConflits || focus == mImprimer))
        mFocusRendu = focus;
    if (enCours)
        mFenetre->setCursor(Qt::WaitCursor);
    else
        mFenetre->unsetCursor();
    MettreAJourBoutons();
    // Disabling the focused button moved the focus on: it comes back once the work is done.
    if (!enCours && mFocusRendu) {
        // A button that stays disabled afterwards, for example because the list has changed
        // meanwhile, is not given the focus.
        if (mFocusRendu->isEnabled())
            mFocusRendu->setFocus(Qt::OtherFocusReason);
        mFocusRendu = nullptr;
    }
}

void ActionsRegles::BoutonConflits_Pressed()
{
    DetecterConflits();
}

void ActionsRegles::BoutonCopierVers_Pressed()
{
    Q_EMIT CopieDemandee();
}

void ActionsRegles::BoutonMonter_Pressed()
{
    DeplacerSelection(-1);
}

void ActionsRegles::BoutonDescendre_Pressed()
{
    DeplacerSelection(+1);
}

void ActionsRegles::BoutonModifier_Pressed()
{
    Q_EMIT ModificationDemandee();
}

void ActionsRegles::BoutonSupprimer_Pressed()
{
    SupprimerRegle();
}

void ActionsRegles::BoutonPurger_Pressed()
{
    Purger();
}

void ActionsRegles::BoutonImprimer_Pressed()
{
    Imprimer();
}

void ActionsRegles::DeplacerSelection(qint64 pas)
{
    if (!RegleSelectionnee())
        return;
    // A filtered list refuses the move with a message and no signal.
    if (mEtat.Filtree) {
        Dialogues::Courant().Message(mFenetre,
            u"Videz le filtre avant de réordonner les règles.\n\n"_s
                % u"Déplacer une règle alors que ses voisines sont masquées "_s
                % u"produirait un ordre différent de celui que vous voyez."_s);
        return;
    }
    // The window moves the rule in storage; RendreFocusApresDeplacement comes after.
    Q_EMIT DeplacementDemande(pas);
}

void ActionsRegles::RendreFocusApresDeplacement(qint64 pas)
{
    // Raising a rule two places is then Enter, Enter. Once the button turns disabled at the top or the bottom,
    // the list takes the focus on the moved rule, rather than the next control of the Tab order.
    QPushButton *bouton = pas < 0 ? mMonter : mDescendre;
    // This reads the enabled state left by the last MettreAJourBoutons, so the list's new state
    // must be given before this call.
    if (bouton->isEnabled())
        bouton->setFocus(Qt::OtherFocusReason);
    else
        Q_EMIT FocusListeDemande();
}

void ActionsRegles::SupprimerRegle()
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    if (!regle)
        return;
    // Both rule fields pass through TexteAffichable before they are shown.
    const QString explication = u"Mot-clé : "_s % NormalisationTexte::TexteAffichable(regle->Declencheur)
        % u"\nCompte : "_s % NormalisationTexte::TexteAffichable(regle->CompteAffectation)
        % u"\n\nLes opérations que cette règle reconnaissait partiront désormais "_s
        % u"en compte d'attente, sauf si une autre règle les capte."_s;
    if (!Confirmer(mFenetre, u"Supprimer cette règle ?"_s, explication, u"Supprimer"_s))
        return;
    // The rule goes out as a value taken before the dialog, so the signal carries the rule that
    // was shown in it.
    Q_EMIT SuppressionConfirmee(*regle);
}

void ActionsRegles::Purger()
{
    // With no client file chosen, the purge does nothing.
    const std::optional<Dossier> dossier = mDossier;
    if (!dossier)
        return;
    if (mEtat.Tous.isEmpty()) {
        Dialogues::Courant().Message(mFenetre, u"Ce dossier ne contient aucune règle."_s);
        return;
    }
    // The same count appears in the question and in its explanation.
    const QString nombre = QString::number(mEtat.Tous.size());
    const QString explication = u"Dossier : "_s % NormalisationTexte::TexteAffichable(dossier->RaisonSociale)
        % u"\n\n"_s % nombre % u" règles de ventilation seront définitivement "_s % u"supprimées.\n\n"_s
        % u"Toutes les opérations de ce dossier partiront désormais en compte "_s % u"d'attente "_s
        % NormalisationTexte::TexteAffichable(dossier->CompteAttente)
        % u".\n\nCette suppression est irréversible."_s;
    if (!Confirmer(mFenetre, u"Supprimer les "_s % nombre % u" règles de ce dossier ?"_s, explication,
            u"Tout supprimer"_s))
        return;
    Q_EMIT PurgeConfirmee(*dossier);
}

void ActionsRegles::DetecterConflits()
{
    // A second run is refused while the worker is busy, whatever the button shows.
    if (mTache->EnCours())
        return;
    if (mEtat.Tous.size() < 2) {
        Dialogues::Courant().Message(mFenetre, u"Il faut au moins deux règles pour qu'un conflit existe."_s);
        return;
    }
    // The pairs are sought, the report's text written and cut into the lines that its dialog shows, on the
    // worker, in a copy of the rules as they are at the press; the window's thread only shows what is ready.
    // Closing the window raises the worker's stop, which the analysis reads now and then.
    struct Conflits
    {
        qint64 Nombre = 0;
        QString Explication;
        std::shared_ptr<const TexteEnLignes> Lignes;
    };
    // Shared by the work, which fills it, and by the completion function, which reads it; on
    // interruption or with no pairs, only Nombre is set, or nothing.
    auto conflits = std::make_shared<Conflits>();
    // The stop flag is held by reference; it belongs to mTache, which is abandoned in the
    // destructor before it goes away.
    const std::atomic<bool> &arret = mTache->Arret();
    const bool lancee = mTache->Lancer(
        [conflits, regles = mEtat.Tous, police = QGuiApplication::font(), analyse = AnalyseCourante(),
            &arret] {
            const AnalyseRegles::RapportConflits rapport = analyse(regles, arret);
            if (rapport.Interrompu)
                return;
            conflits->Nombre = rapport.Nombre;
            // With no pairs, no text is built; AfficherConflits shows its own message for zero.
            if (rapport.Nombre == 0)
                return;
            // A rule whose keyword contains a later one is always a mistake, unlike the other overlaps: said only
            // when the report holds such a pair.
            QString jamaisAppliquee;
            if (rapport.NombreJamaisAppliquees > 0)
                jamaisAppliquee = u"En revanche, une règle qui contient le mot-clé d'une règle placée "_s
                    % u"après elle ne s'applique jamais : c'est une erreur.\n"_s;
            conflits->Explication
                = u"Ces règles se recouvrent : un même libellé peut satisfaire les deux, et c'est "_s
                % u"alors la DERNIÈRE dans l'ordre qui décide.\n\nCe n'est pas nécessairement une erreur, "_s
                % u"mais le résultat dépend de l'ordre.\n"_s % jamaisAppliquee % rapport.Texte;
            // The line cutting is done on the worker with the font copied earlier, and it also
            // watches the stop flag.
            conflits->Lignes = TexteEnLignes::Preparer(conflits->Explication, police, &arret);
        },
        [this, conflits](std::exception_ptr erreur) {
            // Cursor and buttons come back first, and the focus returns to the pressed button,
            // before any dialog opens.
            MettreAJourTravail();
            if (erreur) {
                SignalerEchecConflits(erreur);
                return;
            }
            AfficherConflits(conflits->Nombre, conflits->Explication, conflits->Lignes);
        });
    // If the worker did not start, the cursor and the buttons are left as they were.
    if (lancee)
        MettreAJourTravail();
}

void ActionsRegles::SignalerEchecConflits(const std::exception_ptr &erreur)
{
    const QString message = u"La détection des conflits a échoué.\n\n"_s
        % RaisonEchec(erreur, u"La mémoire disponible ne suffit pas pour cette analyse."_s);
    // The same text is logged and then shown.
    Environnement::JournaliserErreur(message);
    Dialogues::Courant().Message(mFenetre, message);
}

void ActionsRegles::AfficherConflits(
    qint64 nombre, const QString &explication, const std::shared_ptr<const TexteEnLignes> &lignes)
{
    // A count of zero is shown as a plain message; the overlap dialog is used only when at least
    // one pair exists.
    if (nombre == 0) {
        Dialogues::Courant().Message(
            mFenetre, u"Aucun conflit détecté.\n\nAucun mot-clé de ce dossier n'en contient un autre."_s);
        return;
    }
    Dialogues::MessageDialogue dialogue;
    // The count goes in the heading, and the text already cut into lines goes in the explanation.
    dialogue.Message = QString::number(nombre) % u" recouvrement(s) de mots-clés détecté(s)"_s;
    dialogue.Explication = explication;
    dialogue.ExplicationEnLignes = lignes;
    dialogue.Symbole = Dialogues::Icone::Note;
    dialogue.TexteAction = u"Fermer"_s;
    Dialogues::Courant().Demander(mFenetre, dialogue);
}

ActionsRegles::Analyse &ActionsRegles::AnalyseCourante()
{
    // One analysis is shared by every instance and built on first use.
    static Analyse analyse;
    // An empty function stored by RemplacerAnalyse is refilled here with the usual analysis at the
    // next call.
    if (!analyse)
        analyse = [](const QList<RegleVentilation> &regles, const std::atomic<bool> &arret) {
            return AnalyseRegles::ConstruireRapportConflits(regles, &arret);
        };
    return analyse;
}

void ActionsRegles::RemplacerAnalyse(Analyse analyse)
{
    // Only analyses started afterwards see the change, since DetecterConflits copies the function
    // at the press.
    AnalyseCourante() = std::move(analyse);
}

void ActionsRegles::Imprimer()
{
    const std::optional<Dossier> dossier = mDossier;
    // No print is started without a client file or while the worker is busy.
    if (!dossier || mTache->EnCours())
        return;
    const QList<RegleVentilation> &tous = mEtat.Tous;
    const QList<qsizetype> &affiches = mEtat.Affiches;
    if (affiches.isEmpty()) {
        Dialogues::Courant().Message(mFenetre, u"Il n'y a rien à imprimer : aucune règle n'est affichée."_s);
        return;
    }
    // The report is built and saved on the worker from a copy of the rows shown.
    struct Ligne
    {
        qsizetype Rang;
        QString MotCle;
        QString Compte;
    };
    QList<Ligne> lignes;
    lignes.reserve(affiches.size());
    // Affiches holds positions in Tous that start from 0, and the printed rank adds 1. A filter
    // showing positions 2 and 5 prints ranks 3 and 6, so each rule keeps its rank in the full
    // order.
    for (const qsizetype position : affiches)
        lignes.append({position + 1, tous[position].Declencheur, tous[position].CompteAffectation});
    ImpressionFond::Impression impression;
    const QString sousTitre = dossier->RaisonSociale % u"  -  compte d'attente "_s % dossier->CompteAttente;
    // Once the window closes, a list still being built is left unfinished: it is dropped anyway.
    impression.Construire = [lignes = std::move(lignes), sousTitre, &arret = mTache->Arret()] {
        auto rapport = std::make_unique<RapportPdf>(TextesVentilations::Titre, sousTitre);
        // The three widths add up to 100.
        rapport->DefinirColonnes({u"Rang"_s, u"Mot-clé recherché"_s, u"Compte"_s}, {12, 58, 30});
        for (const Ligne &ligne : lignes) {
            // The stop is checked before each row; once it is raised, an empty pointer is returned
            // in place of a report.
            if (arret.load(std::memory_order_relaxed))
                return std::unique_ptr<RapportPdf>();
            rapport->AjouterLigne({QString::number(ligne.Rang), ligne.MotCle, ligne.Compte});
        }
        // The total counts the printed rows, meaning the rules shown rather than every rule of the
        // file.
        rapport->AjouterTotal(u"Nombre de règles"_s, QString::number(lignes.size()));
        return rapport;
    };
    impression.TitreDialogue = u"Enregistrer les règles de ventilation"_s;
    impression.NomPropose = u"regles_ventilation.pdf"_s;
    // Each change of the print's state refreshes the cursor, the buttons and the focus through
    // MettreAJourTravail.
    impression.Etat = [this] { MettreAJourTravail(); };
    // The print runs on the same worker as the overlap search, so only one of the two can run at a
    // time.
    ImpressionFond::Imprimer(mFenetre, *mTache, std::move(impression));
}
