#include "ui/main/FenetresGestion.h"

#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/ParametreRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/main/FocusFenetre.h"
#include "ui/main/ListesChoix.h"
#include "ui/main/PageChoix.h"
#include "ui/main/RecapitulatifOptions.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The settings read at the opening and, when the first-run wizard is to be shown, the highest identifier of the
// client files listed before it: the one it creates comes after them.
struct AvantAssistant
{
    std::optional<Parametre> Parametres;
    qint64 DernierDossier = 0;
};

} // namespace

FenetresGestion::FenetresGestion(QWidget *fenetre, FocusFenetre &focus, ListesChoix &listes,
    RecapitulatifOptions &recapitulatif, PageChoix *choix, std::function<bool()> optionsMontrees)
    : mFenetre(fenetre)
    , mFocus(focus)
    , mListes(listes)
    , mRecapitulatif(recapitulatif)
    , mPageChoix(choix)
    , mOptionsMontrees(std::move(optionsMontrees))
    , mLectureParametre(std::make_unique<LectureSansAttente>(fenetre))
    , mLectureOptions(std::make_unique<LectureSansAttente>(fenetre))
{
    for (LectureSansAttente *lecture : {mLectureParametre.get(), mLectureOptions.get()})
        lecture->DefinirSuivi([this](LectureSansAttente::Etat, const QString &) { Q_EMIT LectureChange(); });
}

FenetresGestion::~FenetresGestion() = default;

// Every window opened from here gives the focus back where the user goes on (FocusFenetre::PlacerApres), whatever
// was done in it: the reload of the choices may have disabled the focused control, and the toolkit would then have
// handed the focus on to the button that quits.
void FenetresGestion::OuvrirDossiers(QWidget *depuis)
{
    FabriqueFenetres::Courante().OuvrirDossiers(mFenetre);
    ApresFermeture(depuis, true);
}

void FenetresGestion::OuvrirJournaux(QWidget *depuis)
{
    FabriqueFenetres::Courante().OuvrirJournaux(mFenetre);
    ApresFermeture(depuis, true);
}

void FenetresGestion::OuvrirRegles(QWidget *depuis)
{
    // On the client file chosen here (on either page), so that a rule typed at once goes to the firm at work.
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    {
        const PlacementDerriere placement(*this, depuis);
        FabriqueFenetres::Courante().OuvrirVentilations(mFenetre, dossier ? dossier->Id : 0);
    }
    // The lists hold no rule: only the options page, which counts the rules, is prepared again.
    ApresFermeture(depuis, false);
}

void FenetresGestion::OuvrirParametres()
{
    // Read on a worker while the database is held by a commit: the settings window opens with the answer. The
    // read has a reader of its own, so that it never drops the opening's.
    const auto refus = [this](const QString &erreur) {
        Dialogues::Courant().Message(mFenetre, u"Le paramétrage n'a pas pu être lu.\n\n"_s + erreur);
        mFocus.Placer();
    };
    mLectureOptions->DefinirTexteAttente(u"Lecture du paramétrage…"_s);
    mLectureOptions->Lire<ParametreRepository::Lecture>(
        [base = Environnement::Base] { return ParametreRepository::Lire(base); },
        [this, refus](const ParametreRepository::Lecture &lecture) {
            if (!lecture.Parametrage) {
                refus(lecture.Erreur);
                return;
            }
            if (lecture.Parametrage->MotDePasseDefini()
                && !FabriqueFenetres::Courante().DemanderMotDePasse(mFenetre, *lecture.Parametrage)) {
                mFocus.Placer();
                return;
            }
            {
                const PlacementDerriere placement(*this, nullptr);
                FabriqueFenetres::Courante().OuvrirParametres(mFenetre);
            }
            ApresFermeture(nullptr, true);
        },
        LectureSansAttente::Place::Ici, refus);
}

bool FenetresGestion::OuvrirAssistantSiNecessaire(
    std::function<void(std::optional<qint64> avantAssistant, bool tardive)> ensuite)
{
    mLectureParametre->DefinirTexteAttente(u"Lecture du paramétrage…"_s);
    return mLectureParametre->Lire<AvantAssistant>(
        [base = Environnement::Base] {
            AvantAssistant avant;
            avant.Parametres = ParametreRepository(base).Charger();
            if (avant.Parametres && !avant.Parametres->AssistantTermine) {
                for (const Dossier &dossier : DossierRepository(base).ListerActifs())
                    avant.DernierDossier = std::max(avant.DernierDossier, dossier.Id);
            }
            return avant;
        },
        [this, ensuite = std::move(ensuite)](const AvantAssistant &avant, bool tardive) {
            std::optional<qint64> avantAssistant;
            if (avant.Parametres && !avant.Parametres->AssistantTermine) {
                FabriqueFenetres::Courante().OuvrirPremierLancement(mFenetre);
                avantAssistant = avant.DernierDossier;
            }
            ensuite(avantAssistant, tardive);
        });
}

QStringList FenetresGestion::Echecs() const
{
    return {mLectureParametre->Erreur(), mLectureOptions->Erreur()};
}

bool FenetresGestion::ParametrageEnLecture() const
{
    return mLectureOptions->EnCours();
}

FenetresGestion::PlacementDerriere::PlacementDerriere(FenetresGestion &gestion, QWidget *depuis)
{
    QWidget *fenetre = gestion.mFenetre;
    mConnexion = connect(qApp, &QApplication::focusChanged, fenetre,
        [&gestion, fenetre, depuis = QPointer<QWidget>(depuis), this](QWidget *, QWidget *focus) {
            if (!focus || focus->window() == fenetre || fenetre->isActiveWindow())
                return;
            disconnect(mConnexion);
            gestion.mFocus.PlacerApres(depuis);
        });
}

FenetresGestion::PlacementDerriere::~PlacementDerriere()
{
    disconnect(mConnexion);
}

void FenetresGestion::ApresFermeture(QWidget *depuis, bool relireListes)
{
    // The reloads may disable or hide the focused control: the focus is held until it is placed, so that it moves
    // once, straight to where the user goes on.
    const FocusFenetre::Retenue retenue(mFocus);
    // While the database is held by a commit, the lists and the rules' count come later, read on a worker: the
    // focus is placed at once by what the page shows, then moved with the answer only where it changes what the
    // page asks for, and only while the user has not moved it.
    const auto placer = [this, depuis](bool tardive) {
        if (!tardive)
            mFocus.PlacerApres(depuis);
        else
            mFocus.Replacer();
    };
    const auto options = [this, placer, depuis](bool tardive) {
        const FocusFenetre::Retenue retenueOptions(mFocus);
        if (mOptionsMontrees()) {
            // The options page shows the choices carried from the choice page, and "Lancer le traitement" would
            // run on them: a client file or journal deleted or deactivated meanwhile can only fail there, so the
            // user is taken back to choose again, the statement kept. Otherwise the page shows again what the run
            // will do with the rules, client file and journal as they are now stored.
            if (!mPageChoix->DossierChoisi() || !mPageChoix->JournalChoisi()) {
                Q_EMIT ChoixPerdu();
                return;
            }
            if (!mRecapitulatif.Actualiser(placer) && !tardive)
                mFocus.PlacerApres(depuis);
            return;
        }
        placer(tardive);
    };
    // A management window may have renamed, added, deactivated or deleted records, so the lists are read again;
    // the client file and journal shown before it opened stay chosen while they are still active, even when the
    // user had not yet gone on to the next step with them.
    // Once a window over this one has closed, the window system gives the activation back at a later turn of the
    // event loop, and with it the focus to the control that had it before: a screen reader would announce that
    // control, then the one where the focus is placed next. Until then the lists are read without turning the
    // loop, so that the focus is placed first and announced once, where it lands.
    if (!relireListes) {
        options(false);
    } else if (!mListes.RechargerEnGardantChoix(mFenetre->isActiveWindow(), options)) {
        mFocus.PlacerApres(depuis);
    }
}
