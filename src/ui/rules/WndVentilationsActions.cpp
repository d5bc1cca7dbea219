// What the rules window reads and stores: its client files and rules, the list's state, and the saves of what
// its tools ask (a deletion, a move, a purge); the opening of the copy window.
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/apparence/ChoixAbrege.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/ReponseFenetre.h"
#include "ui/common/attente/TacheFond.h"
#include "ui/rules/ActionsRegles.h"
#include "ui/rules/ListeRegles.h"
#include "ui/rules/SaisieRegle.h"
#include "ui/rules/WndVentilations.h"

#include <QComboBox>
#include <QLabel>
#include <QStringBuilder>
#include <algorithm>
#include <memory>
#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;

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
        mListe->Vider();
        return;
    }
    const auto montrer = [this, id = dossier->Id](ReglesLues lues, bool tardive) {
        if (tardive) {
            // Another client file chosen since: its own read has shown its rules.
            const std::optional<Dossier> courant = DossierCourant();
            if (!courant || courant->Id != id)
                return;
        }
        const QString erreur = lues.Erreur;
        mListe->Remplacer(std::move(lues.Regles), std::move(lues.Comptes));
        if (!erreur.isEmpty())
            Dialogues::Courant().Message(this, u"Les règles n'ont pas pu être lues.\n\n"_s % erreur);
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
            mListe->Rafraichir();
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

void WndVentilations::Rafraichie()
{
    MettreAJourEtatVide();
    MettreAJourCompteur();
    mActions->MettreAJourBoutons();
}

void WndVentilations::MettreAJourEtatVide()
{
    QString message;
    if (!mLectureDossiers->Erreur().isEmpty())
        message = (LectureSansAttente::TexteEchec(mLectureDossiers->Erreur()));
    else if (mDossiersEnLecture)
        message = (u"Lecture des dossiers…"_s);
    else if (mDossiers.isEmpty())
        message = (u"Aucun dossier n'existe encore.\nCréez d'abord un dossier client."_s);
    else if (!mLecture->Erreur().isEmpty())
        message = (LectureSansAttente::TexteEchec(mLecture->Erreur()));
    else if (mLecture->EnCours())
        message = (u"Lecture des règles…"_s);
    else if (mListe->Tous().isEmpty())
        message = (u"Aucune règle pour ce dossier.\nSaisissez un mot-clé et un compte ci-dessus."_s);
    else
        message = (u"Aucune règle ne correspond à ce filtre."_s);
    mListe->MontrerEtatVide(message);
}

void WndVentilations::MettreAJourCompteur()
{
    const qsizetype total = mListe->Tous().size();
    const qsizetype affiches = mListe->Affiches().size();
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

void WndVentilations::SupprimerRegle(const RegleVentilation &regle)
{
    // A close asked during the write is done only once it has succeeded, here and in the writes below.
    TacheFond::Enregistrement enregistrement(this);
    bool supprimee = false;
    QString erreur;
    TacheFond::AttendreSurFil(this, [&supprimee, &erreur, base = Environnement::Base, id = regle.Id] {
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
    Environnement::JournaliserInfo(u"Règle supprimée, identifiant "_s % QString::number(regle.Id) % u"."_s);
    if (regle.Id == mSaisie->IdEnModification()) {
        mSaisie->QuitterModeModification();
        mSaisie->Vider();
    }
    Recharger();
    // A button disabled by the change (Supprimer once nothing is selected) would otherwise hand the focus to the
    // next control in the Tab order: the label-test field, or "Supprimer TOUTES les règles".
    mListe->PrendreFocus();
    DireRegle(u"Règle supprimée"_s, regle);
}

void WndVentilations::DeplacerSelection(qint64 pas)
{
    const std::optional<RegleVentilation> regle = mListe->DeplacerSelection(pas);
    if (!regle)
        return;
    // The new order is shown at once, then saved on a thread while the window repaints: the commit waits for the
    // disk. A click meanwhile is dropped; the keys typed meanwhile reach the window once the order is stored.
    mActions->MettreAJourBoutons();
    mActions->RendreFocusApresDeplacement(pas);
    QList<RegleVentilation> regles = mListe->Tous();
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
        mListe->PrendreFocus();
        return;
    }
    enregistrement.Reussi();
    // The same rules in the same order, with their stored numbers.
    mListe->Confirmer(std::move(regles));
    Environnement::JournaliserInfo(
        u"Ordre des règles modifié, règle "_s % QString::number(regle->Id) % u"."_s);
    DireRegle(u"Règle déplacée"_s, *regle);
}

void WndVentilations::Purger(const Dossier &dossier)
{
    TacheFond::Enregistrement enregistrement(this);
    qint64 supprimees = -1;
    QString erreur;
    TacheFond::AttendreSurFil(this, [&supprimees, &erreur, base = Environnement::Base, id = dossier.Id] {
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
    Environnement::JournaliserInfo(u"Purge des règles du dossier "_s % QString::number(dossier.Id) % u" : "_s
        % QString::number(supprimees) % u" règles supprimées."_s);
    mSaisie->QuitterModeModification();
    mSaisie->Vider();
    Recharger();
    mListe->PrendreFocus();
    Dialogues::Courant().Message(this, QString::number(supprimees) % u" règle(s) supprimée(s)."_s);
}
