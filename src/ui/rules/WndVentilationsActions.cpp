// Rule actions of the rules window: reading its client files and rules, the list's state, deleting, reordering,
// the conflicts' analysis, purging, printing and copying to another client file.
#include "outputs/RapportPdf.h"
#include "production/AnalyseRegles.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/ImpressionFond.h"
#include "ui/common/LectureSansAttente.h"
#include "ui/common/ListeClavier.h"
#include "ui/common/ReponseFenetre.h"
#include "ui/common/TacheFond.h"
#include "ui/common/TexteEnLignes.h"
#include "ui/rules/ControlesRegles.h"
#include "ui/rules/ModeleListeTexte.h"
#include "ui/rules/SaisieRegle.h"
#include "ui/rules/TextesVentilations.h"
#include "ui/rules/WndVentilations.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesRegles;

namespace {

// A client file's rules, with the accounts normalised for the filter, or why they could not be read.
struct ReglesLues
{
    QList<RegleVentilation> Regles;
    QList<QString> Comptes;
    QString Erreur;
};

ReglesLues LireRegles(const std::shared_ptr<Connexion> &base, qint64 id)
{
    ReglesLues lues;
    try {
        VentilationRepository depot(base);
        lues.Regles = depot.ListerParDossier(id);
        lues.Erreur = depot.DerniereErreur();
        lues.Comptes.reserve(lues.Regles.size());
        for (const RegleVentilation &regle : std::as_const(lues.Regles))
            lues.Comptes.append(NormalisationTexte::NormaliserTexte(regle.CompteAffectation));
    } catch (const std::bad_alloc &) {
        lues = ReglesLues();
        lues.Erreur = u"La mémoire disponible ne suffit pas pour lire ces règles."_s;
    }
    return lues;
}

// How many rules read in place at most (about 4 ms).
constexpr qint64 kReglesLuesEnPlace = 1000;

// A client file's number of rules, by the index, -1 while the database is held.
qint64 NombreReglesSansAttente(qint64 dossierId)
{
    const Connexion::SansAttente sansAttente;
    return VentilationRepository(Environnement::Base).Compter(dossierId);
}

} // namespace

void WndVentilations::CopierVersUnAutreDossier()
{
    const std::optional<Dossier> dossier = DossierCourant();
    FabriqueFenetres::Courante().OuvrirCopieVentilations(this, dossier ? dossier->Id : 0);
    // A copy stopped by the window's close may still be rolling back, holding the database.
    Recharger(Lecture::SansAttente);
}

void WndVentilations::ChargerDossiers()
{
    const auto montrer = [this](QList<Dossier> dossiers, bool tardive) {
        mDossiersEnLecture = false;
        mDossiers = std::move(dossiers);
        QStringList lignes;
        lignes.reserve(mDossiers.size());
        for (const Dossier &dossier : std::as_const(mDossiers))
            lignes.append(NormalisationTexte::TexteAffichable(dossier.RaisonSociale));
        const qsizetype demande = ChoixParIdentifiant::Place(mDossiers, mDossierDemande);
        mDossierDemandeTrouve = demande >= 0;
        const int ligne = mDossiers.isEmpty() ? -1 : static_cast<int>(std::max<qsizetype>(demande, 0));
        // In time, the choice reads the client file's rules as the user's would. Come after the opening: chosen
        // silently, so that a keyword typed meanwhile stays in its field, the rules of the client file shown are
        // read without waiting, and the focus placed meanwhile moves only where the opening would have placed it
        // elsewhere (the client file asked for is gone).
        ChoixParIdentifiant::Remplir(ChoixDossier(), lignes, ligne, !tardive);
        if (!tardive)
            return;
        Recharger(Lecture::SansAttente);
        if (mDossierDemande > 0 && !mDossierDemandeTrouve)
            mFocusOuverture.Replacer(ChoixDossier());
        // A rule typed meanwhile is stored now for the client file asked for (refused if it is gone).
        EnregistrerSaisieEnAttente();
    };
    mDossiersEnLecture = true;
    mLectureDossiers->Lire<QList<Dossier>>(
        [base = Environnement::Base] { return DossierRepository(base).ListerTous(); }, montrer,
        LectureSansAttente::Place::Ici);
}

std::optional<Dossier> WndVentilations::DossierCourant() const
{
    const int ligne = ChoixDossier()->currentIndex();
    if (ligne < 0 || ligne >= mDossiers.size())
        return std::nullopt;
    return mDossiers[ligne];
}

void WndVentilations::Recharger(Lecture lecture)
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier) {
        mLecture->Abandonner();
        mTous.clear();
        mComptesNormalises.clear();
        Rafraichir();
        return;
    }
    const auto montrer = [this, id = dossier->Id](ReglesLues lues, bool tardive) {
        if (tardive) {
            // Another client file chosen since: its own read has shown its rules.
            const std::optional<Dossier> courant = DossierCourant();
            if (!courant || courant->Id != id)
                return;
        }
        mTous = std::move(lues.Regles);
        mComptesNormalises = std::move(lues.Comptes);
        if (!lues.Erreur.isEmpty())
            Dialogues::Courant().Message(this, u"Les règles n'ont pas pu être lues.\n\n"_s % lues.Erreur);
        Rafraichir();
    };
    const auto lire = [base = Environnement::Base, id = dossier->Id] { return LireRegles(base, id); };
    if (lecture == Lecture::SansRetenir) {
        // Thousands of rules take the window's thread tens of milliseconds to read: they are read on a worker, the
        // list empty meanwhile, so that the window neither stalls nor holds the user's input. Fewer are read at
        // once, without a moment of empty list at each client file the user goes through.
        mLecture->Lire<ReglesLues>(lire, montrer,
            NombreReglesSansAttente(dossier->Id) > kReglesLuesEnPlace ? LectureSansAttente::Place::Travailleur
                                                                      : LectureSansAttente::Place::Ici);
        if (mLecture->EnCours())
            Rafraichir();
        return;
    }
    if (lecture == Lecture::SansAttente) {
        // While the database is held (a stopped copy's rollback, a run's save), read on a worker: the window
        // shows the rules it showed until the answer comes.
        mLecture->Lire<ReglesLues>(lire, montrer, LectureSansAttente::Place::SurFil);
        return;
    }
    // Read on a thread while the window keeps repainting.
    mLecture->Abandonner();
    ReglesLues lues;
    TacheFond::AttendreSurFil(this, [&lues, &lire] { lues = lire(); });
    montrer(std::move(lues), false);
}

void WndVentilations::Rafraichir()
{
    const QString filtre = NormalisationTexte::NormaliserTexte(ChampRecherche()->text());
    mAffiches = AnalyseRegles::Filtrer(mTous, mComptesNormalises, filtre);
    // The reset leaves no row selected.
    mModele->Reinitialiser(static_cast<int>(mAffiches.size()));
    Liste()->selectionModel()->clearSelection();
    MettreAJourEtatVide();
    MettreAJourCompteur();
    MettreAJourBoutons();
}

qint64 WndVentilations::RangDe(const RegleVentilation &regle) const
{
    for (qsizetype i = 0; i < mTous.size(); ++i) {
        if (mTous[i].Id == regle.Id)
            return i + 1;
    }
    return 0;
}

void WndVentilations::MettreAJourEtatVide()
{
    QLabel *message = MessageVide();
    if (!mAffiches.isEmpty()) {
        message->hide();
        return;
    }
    if (!mLectureDossiers->Erreur().isEmpty())
        message->setText(LectureSansAttente::TexteEchec(mLectureDossiers->Erreur()));
    else if (mDossiersEnLecture)
        message->setText(u"Lecture des dossiers…"_s);
    else if (mDossiers.isEmpty())
        message->setText(u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s);
    else if (!mLecture->Erreur().isEmpty())
        message->setText(LectureSansAttente::TexteEchec(mLecture->Erreur()));
    else if (mLecture->EnCours())
        message->setText(u"Lecture des règles…"_s);
    else if (mTous.isEmpty())
        message->setText(u"Aucune règle pour ce dossier.\nSaisissez un mot-clé et un compte ci-dessus."_s);
    else
        message->setText(u"Aucune règle ne correspond à ce filtre."_s);
    message->show();
}

void WndVentilations::MettreAJourCompteur()
{
    const qsizetype total = mTous.size();
    const qsizetype affiches = mAffiches.size();
    // No rule shown while the client files or their rules are still read, or failed: nothing is counted yet.
    if (total == 0 && (mDossiersEnLecture || !mLectureDossiers->Erreur().isEmpty() || mLecture->EnCours())) {
        Compteur()->clear();
        return;
    }
    QString texte;
    if (total == 0)
        texte = u"aucune règle"_s;
    else if (affiches != total)
        texte = QString::number(affiches) % u" sur "_s % QString::number(total) % u" règles"_s;
    else if (total == 1)
        texte = u"1 règle"_s;
    else
        texte = QString::number(total) % u" règles"_s;
    Compteur()->setText(texte);
}

void WndVentilations::MettreAJourBoutons()
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    // The selected row's rank is its position in mTous, known without a search.
    const int ligne = LigneSelectionnee();
    const qint64 rang = regle ? mAffiches[ligne] + 1 : 0;
    BoutonModifier()->setEnabled(regle.has_value());
    BoutonSupprimer()->setEnabled(regle.has_value());
    BoutonPurger()->setEnabled(!mTous.isEmpty());
    // Neither starts while the worker runs the other (or itself).
    const bool libre = !mTache->EnCours();
    BoutonImprimer()->setEnabled(libre && !mAffiches.isEmpty());
    BoutonConflits()->setEnabled(libre && mTous.size() >= 2);
    BoutonMonter()->setEnabled(regle && rang > 1);
    BoutonDescendre()->setEnabled(regle && rang > 0 && rang < mTous.size());
}

int WndVentilations::LigneSelectionnee() const
{
    const QModelIndexList lignes = Liste()->selectionModel()->selectedRows();
    return lignes.isEmpty() ? -1 : lignes.first().row();
}

std::optional<RegleVentilation> WndVentilations::RegleSelectionnee() const
{
    const int ligne = LigneSelectionnee();
    if (ligne < 0 || ligne >= mAffiches.size())
        return std::nullopt;
    return mTous[mAffiches[ligne]];
}

void WndVentilations::SupprimerRegle()
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    if (!regle)
        return;
    Dialogues::MessageDialogue question;
    question.Message = u"Supprimer cette règle ?"_s;
    question.Explication = u"Mot-clé : "_s % NormalisationTexte::TexteAffichable(regle->Declencheur)
        % u"\nCompte : "_s % NormalisationTexte::TexteAffichable(regle->CompteAffectation)
        % u"\n\nLes opérations que cette règle reconnaissait partiront désormais "_s
        % u"en compte d'attente, sauf si une autre règle les capte."_s;
    question.Symbole = Dialogues::Icone::Attention;
    question.TexteAction = u"Supprimer"_s;
    question.TexteAnnuler = u"Annuler"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, question) != Dialogues::Bouton::Action)
        return;

    // A close asked during the write is done only once it has succeeded, here and in the writes below.
    TacheFond::Enregistrement enregistrement(this);
    bool supprimee = false;
    QString erreur;
    TacheFond::AttendreSurFil(this, [&supprimee, &erreur, base = Environnement::Base, id = regle->Id] {
        VentilationRepository depot(base);
        supprimee = depot.Supprimer(id);
        erreur = depot.DerniereErreur();
    });
    if (!supprimee) {
        Environnement::JournaliserErreur(erreur);
        Dialogues::Courant().Message(
            this, u"La suppression a échoué.\n\n"_s % enregistrement.TexteEchec(erreur));
        return;
    }
    enregistrement.Reussi();
    Environnement::JournaliserInfo(u"Règle supprimée, identifiant "_s % QString::number(regle->Id) % u"."_s);
    if (regle->Id == mSaisie->IdEnModification()) {
        mSaisie->QuitterModeModification();
        mSaisie->Vider();
    }
    Recharger();
    RendreFocusALaListe();
    DireRegle(u"Règle supprimée"_s, *regle);
}

void WndVentilations::DeplacerSelection(qint64 pas)
{
    const std::optional<RegleVentilation> regle = RegleSelectionnee();
    if (!regle)
        return;
    if (!ChampRecherche()->text().trimmed().isEmpty()) {
        Dialogues::Courant().Message(this,
            u"Videz le filtre avant de réordonner les règles.\n\n"_s
                % u"Déplacer une règle alors que ses voisines sont masquées "_s
                % u"produirait un ordre différent de celui que vous voyez."_s);
        return;
    }
    // Without a filter the selected row is the rule's position in mTous.
    const qsizetype depart = mAffiches[LigneSelectionnee()];
    if (depart < 0 || depart >= mTous.size() || mTous[depart].Id != regle->Id)
        return;
    const qsizetype arrivee = depart + pas;
    if (arrivee < 0 || arrivee >= mTous.size())
        return;

    mTous.swapItemsAt(depart, arrivee);
    mComptesNormalises.swapItemsAt(depart, arrivee);
    // The new order is shown at once, then saved on a thread while the window repaints: the commit waits for the
    // disk. A click meanwhile is dropped; the keys typed meanwhile reach the window once the order is stored.
    Rafraichir();
    ListeClavier::ChoisirLigne(Liste(), static_cast<int>(arrivee));
    MettreAJourBoutons();
    RendreFocusApresDeplacement(pas < 0 ? BoutonMonter() : BoutonDescendre());
    QList<RegleVentilation> regles = mTous;
    TacheFond::Enregistrement enregistrement(this);
    bool enregistre = false;
    QString erreur;
    TacheFond::AttendreSurFil(this, [&regles, &enregistre, &erreur] {
        VentilationRepository depot(Environnement::Base);
        enregistre = depot.EnregistrerOrdreModifie(regles);
        erreur = depot.DerniereErreur();
    });
    if (!enregistre) {
        Environnement::JournaliserErreur(erreur);
        Dialogues::Courant().Message(
            this, u"Le réordonnancement a échoué.\n\n"_s % enregistrement.TexteEchec(erreur));
        Recharger();
        RendreFocusALaListe();
        return;
    }
    enregistrement.Reussi();
    // The same rules in the same order, with their stored numbers.
    mTous = std::move(regles);
    Environnement::JournaliserInfo(
        u"Ordre des règles modifié, règle "_s % QString::number(regle->Id) % u"."_s);
    DireRegle(u"Règle déplacée"_s, *regle);
}

void WndVentilations::RendreFocusApresDeplacement(QPushButton *bouton)
{
    // Raising a rule two places is then Enter, Enter. Once the button turns disabled at the top or the bottom,
    // the list takes the focus on the moved rule, rather than the next control of the Tab order.
    if (bouton->isEnabled())
        bouton->setFocus(Qt::OtherFocusReason);
    else
        RendreFocusALaListe();
}

void WndVentilations::RendreFocusALaListe()
{
    // A button disabled by the change (Monter at the top, Supprimer once nothing is selected) would otherwise hand
    // the focus to the next control in the Tab order: the label-test field, or "Supprimer TOUTES les règles".
    Liste()->setFocus(Qt::OtherFocusReason);
}

void WndVentilations::DetecterConflits()
{
    if (mTache->EnCours())
        return;
    if (mTous.size() < 2) {
        Dialogues::Courant().Message(this, u"Il faut au moins deux règles pour qu'un conflit existe."_s);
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
    auto conflits = std::make_shared<Conflits>();
    const std::atomic<bool> &arret = mTache->Arret();
    const bool lancee = mTache->Lancer(
        [conflits, regles = mTous, police = QGuiApplication::font(), analyse = AnalyseCourante(), &arret] {
            const AnalyseRegles::RapportConflits rapport = analyse(regles, arret);
            if (rapport.Interrompu)
                return;
            conflits->Nombre = rapport.Nombre;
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
            conflits->Lignes = TexteEnLignes::Preparer(conflits->Explication, police, &arret);
        },
        [this, conflits](std::exception_ptr erreur) {
            MettreAJourTravail();
            if (erreur) {
                SignalerEchecConflits(erreur);
                return;
            }
            AfficherConflits(conflits->Nombre, conflits->Explication, conflits->Lignes);
        });
    if (lancee)
        MettreAJourTravail();
}

void WndVentilations::SignalerEchecConflits(const std::exception_ptr &erreur)
{
    const QString message = u"La détection des conflits a échoué.\n\n"_s
        % RaisonEchec(erreur, u"La mémoire disponible ne suffit pas pour cette analyse."_s);
    Environnement::JournaliserErreur(message);
    Dialogues::Courant().Message(this, message);
}

void WndVentilations::AfficherConflits(
    qint64 nombre, const QString &explication, const std::shared_ptr<const TexteEnLignes> &lignes)
{
    if (nombre == 0) {
        Dialogues::Courant().Message(
            this, u"Aucun conflit détecté.\n\nAucun mot-clé de ce dossier n'en contient un autre."_s);
        return;
    }
    Dialogues::MessageDialogue dialogue;
    dialogue.Message = QString::number(nombre) % u" recouvrement(s) de mots-clés détecté(s)"_s;
    dialogue.Explication = explication;
    dialogue.ExplicationEnLignes = lignes;
    dialogue.Symbole = Dialogues::Icone::Note;
    dialogue.TexteAction = u"Fermer"_s;
    Dialogues::Courant().Demander(this, dialogue);
}

WndVentilations::Analyse &WndVentilations::AnalyseCourante()
{
    static Analyse analyse;
    if (!analyse)
        analyse = [](const QList<RegleVentilation> &regles, const std::atomic<bool> &arret) {
            return AnalyseRegles::ConstruireRapportConflits(regles, &arret);
        };
    return analyse;
}

void WndVentilations::RemplacerAnalyse(Analyse analyse)
{
    AnalyseCourante() = std::move(analyse);
}

void WndVentilations::Purger()
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier)
        return;
    if (mTous.isEmpty()) {
        Dialogues::Courant().Message(this, u"Ce dossier ne contient aucune règle."_s);
        return;
    }
    const QString nombre = QString::number(mTous.size());
    Dialogues::MessageDialogue question;
    question.Message = u"Supprimer les "_s % nombre % u" règles de ce dossier ?"_s;
    question.Explication = u"Dossier : "_s % NormalisationTexte::TexteAffichable(dossier->RaisonSociale)
        % u"\n\n"_s % nombre % u" règles de ventilation seront définitivement "_s % u"supprimées.\n\n"_s
        % u"Toutes les opérations de ce dossier partiront désormais en compte "_s % u"d'attente "_s
        % NormalisationTexte::TexteAffichable(dossier->CompteAttente)
        % u".\n\nCette suppression est irréversible."_s;
    question.Symbole = Dialogues::Icone::Attention;
    question.TexteAction = u"Tout supprimer"_s;
    question.TexteAnnuler = u"Annuler"_s;
    question.ParDefaut = Dialogues::Bouton::Annuler;
    if (Dialogues::Courant().Demander(this, question) != Dialogues::Bouton::Action)
        return;

    TacheFond::Enregistrement enregistrement(this);
    qint64 supprimees = -1;
    QString erreur;
    TacheFond::AttendreSurFil(this, [&supprimees, &erreur, base = Environnement::Base, id = dossier->Id] {
        VentilationRepository depot(base);
        supprimees = depot.SupprimerParDossier(id);
        erreur = depot.DerniereErreur();
    });
    if (supprimees < 0) {
        Environnement::JournaliserErreur(erreur);
        Dialogues::Courant().Message(this, u"La purge a échoué.\n\n"_s % enregistrement.TexteEchec(erreur));
        return;
    }
    enregistrement.Reussi();
    Environnement::JournaliserInfo(u"Purge des règles du dossier "_s % QString::number(dossier->Id) % u" : "_s
        % QString::number(supprimees) % u" règles supprimées."_s);
    mSaisie->QuitterModeModification();
    mSaisie->Vider();
    Recharger();
    RendreFocusALaListe();
    Dialogues::Courant().Message(this, QString::number(supprimees) % u" règle(s) supprimée(s)."_s);
}

void WndVentilations::Imprimer()
{
    const std::optional<Dossier> dossier = DossierCourant();
    if (!dossier || mTache->EnCours())
        return;
    if (mAffiches.isEmpty()) {
        Dialogues::Courant().Message(this, u"Il n'y a rien à imprimer : aucune règle n'est affichée."_s);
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
    lignes.reserve(mAffiches.size());
    for (const qsizetype position : std::as_const(mAffiches))
        lignes.append({position + 1, mTous[position].Declencheur, mTous[position].CompteAffectation});
    ImpressionFond::Impression impression;
    const QString sousTitre = dossier->RaisonSociale % u"  -  compte d'attente "_s % dossier->CompteAttente;
    // Once the window closes, a list still being built is left unfinished: it is dropped anyway.
    impression.Construire = [lignes = std::move(lignes), sousTitre, &arret = mTache->Arret()] {
        auto rapport = std::make_unique<RapportPdf>(TextesVentilations::Titre, sousTitre);
        rapport->DefinirColonnes({u"Rang"_s, u"Mot-clé recherché"_s, u"Compte"_s}, {12, 58, 30});
        for (const Ligne &ligne : lignes) {
            if (arret.load(std::memory_order_relaxed))
                return std::unique_ptr<RapportPdf>();
            rapport->AjouterLigne({QString::number(ligne.Rang), ligne.MotCle, ligne.Compte});
        }
        rapport->AjouterTotal(u"Nombre de règles"_s, QString::number(lignes.size()));
        return rapport;
    };
    impression.TitreDialogue = u"Enregistrer les règles de ventilation"_s;
    impression.NomPropose = u"regles_ventilation.pdf"_s;
    impression.Etat = [this] { MettreAJourTravail(); };
    ImpressionFond::Imprimer(this, *mTache, std::move(impression));
}
