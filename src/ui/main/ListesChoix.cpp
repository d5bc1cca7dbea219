#include "ui/main/ListesChoix.h"

#include "records/JournalBanque.h"
#include "records/NormalisationTexte.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/JournalBanqueRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/common/attente/ReponseFenetre.h"
#include "ui/main/PageChoix.h"

#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

ListesChoix::ListesChoix(QWidget *fenetre, PageChoix *page)
    : mFenetre(fenetre)
    , mPage(page)
    , mLectureDossiers(std::make_unique<LectureSansAttente>(fenetre))
    , mLectureJournaux(std::make_unique<LectureSansAttente>(fenetre))
{
    // The page says which of its reads it waits for, or why one failed.
    mLectureDossiers->DefinirSuivi(
        [this](LectureSansAttente::Etat, const QString &) { Q_EMIT EtatChange(); });
    mLectureJournaux->DefinirSuivi([this](LectureSansAttente::Etat etat, const QString &) {
        if (etat != LectureSansAttente::Etat::Lue)
            mPage->MontrerLectureJournaux();
        Q_EMIT EtatChange();
    });
}

ListesChoix::~ListesChoix() = default;

void ListesChoix::RetenirChoix(qint64 dossierId, qint64 journalId)
{
    mDernierDossierId = dossierId;
    mDernierJournalId = journalId;
}

bool ListesChoix::RechargerEnGardantChoix(bool surFil, Suite ensuite)
{
    const std::optional<Dossier> dossier = mPage->DossierChoisi();
    const std::optional<JournalBanque> journal = mPage->JournalChoisi();
    return ChargerListes(dossier ? dossier->Id : mDernierDossierId, journal ? journal->Id : mDernierJournalId,
        surFil, std::move(ensuite));
}

QString ListesChoix::Echec() const
{
    return mLectureDossiers->Erreur().isEmpty() ? mLectureJournaux->Erreur() : mLectureDossiers->Erreur();
}

bool ListesChoix::DossiersEnLecture() const
{
    return mLectureDossiers->EnCours();
}

namespace {

// The active client files and the lines of the client-file menu.
struct ListeDossiers
{
    QList<Dossier> Dossiers;
    QStringList Lignes;
};

} // namespace

bool ListesChoix::Charger(bool surFil, Suite ensuite)
{
    return ChargerListes(mDernierDossierId, mDernierJournalId, surFil, std::move(ensuite));
}

bool ListesChoix::ChargerListes(qint64 dossierVoulu, qint64 journalVoulu, bool surFil, Suite ensuite)
{
    // What the user chooses while the lists are read (they are read on a worker while the database is held by
    // a commit) wins over what was wanted when the read began, when it is still there.
    const std::optional<Dossier> dossierAvant = mPage->DossierChoisi();
    const std::optional<JournalBanque> journalAvant = mPage->JournalChoisi();
    const qint64 idDossierAvant = dossierAvant ? dossierAvant->Id : 0;
    const qint64 idJournalAvant = journalAvant ? journalAvant->Id : 0;
    auto fait = std::make_shared<bool>(false);
    // The client files are read, and their names made displayable, on a thread while the window keeps turning:
    // 20,000 of them take tens of milliseconds, more when the database's pages are not in memory yet.
    mLectureDossiers->DefinirTexteAttente(u"Lecture des dossiers…"_s);
    mLectureDossiers->Lire<ListeDossiers>(
        [base = Environnement::Base] {
            ListeDossiers liste;
            liste.Dossiers = DossierRepository(base).ListerActifs();
            liste.Lignes.reserve(liste.Dossiers.size() + 1);
            liste.Lignes.append(u"— Choisissez un dossier —"_s);
            for (const Dossier &dossier : std::as_const(liste.Dossiers))
                liste.Lignes.append(NormalisationTexte::TexteAffichable(dossier.RaisonSociale));
            return liste;
        },
        [this, dossierVoulu, journalVoulu, idDossierAvant, idJournalAvant, fait,
            ensuite = std::move(ensuite)](ListeDossiers liste, bool tardive) mutable {
            const std::optional<Dossier> dossierChoisi = mPage->DossierChoisi();
            const std::optional<JournalBanque> journalChoisi = mPage->JournalChoisi();
            const qint64 idDossier = dossierChoisi ? dossierChoisi->Id : 0;
            const qint64 idJournal = journalChoisi ? journalChoisi->Id : 0;
            if (idDossier != idDossierAvant || idJournal != idJournalAvant) {
                dossierVoulu = idDossier;
                journalVoulu = idJournal;
            }
            // The journals follow the choice below.
            const qsizetype place = PlaceDossierAChoisir(liste.Dossiers, dossierVoulu);
            mPage->AfficherDossiers(std::move(liste.Dossiers), liste.Lignes, place);
            ChargerJournaux(
                journalVoulu, [fait, tardive, ensuite = std::move(ensuite)](bool journauxTardifs) {
                    *fait = !tardive && !journauxTardifs;
                    if (ensuite)
                        ensuite(tardive || journauxTardifs);
                });
        },
        surFil ? LectureSansAttente::Place::SurFil : LectureSansAttente::Place::Ici);
    return *fait;
}

qsizetype ListesChoix::PlaceDossierAChoisir(const QList<Dossier> &dossiers, qint64 dossierVoulu)
{
    // The client file the first-run wizard has just created is remembered as one created here would be (the
    // newest, should another workstation have added one meanwhile).
    if (const std::optional<qint64> avant = std::exchange(mDossiersAvantAssistant, std::nullopt)) {
        qint64 cree = 0;
        for (const Dossier &dossier : dossiers)
            cree = dossier.Id > *avant ? std::max(cree, dossier.Id) : cree;
        if (cree > 0) {
            mDernierDossierId = cree;
            dossierVoulu = cree;
        }
    }
    // The client file wanted when it is still listed. With none wanted (at the opening, after a restart), the
    // firm's only one, as there is nothing else to choose; a wanted one that has gone (deleted or deactivated
    // elsewhere) leaves the choice to the user, never to another client file.
    if (dossierVoulu <= 0)
        return dossiers.size() == 1 ? 0 : -1;
    return ChoixParIdentifiant::Place(dossiers, dossierVoulu);
}

bool ListesChoix::ChargerJournaux(qint64 journalVoulu, Suite ensuite)
{
    const std::optional<Dossier> dossier = mPage->DossierChoisi();
    if (!dossier) {
        mLectureJournaux->Abandonner();
        mPage->AfficherSansDossier();
        Q_EMIT EtatChange();
        if (ensuite)
            ensuite(false);
        return true;
    }
    // The same journals in the same order as the listing with counts, without the counts, which this page never
    // shows: a count walks every batch of its journal, and this runs at each change of the client-file choice
    // (each keystroke or arrow in it). Read through the index of the client file's journals, it costs the same
    // whatever the history. Until the answer the journals shown are not the chosen client file's: none counts as
    // chosen (JournalChoisi).
    const qint64 id = dossier->Id;
    mLectureJournaux->DefinirTexteAttente(u"Lecture des journaux du dossier…"_s);
    return mLectureJournaux->Lire<QList<JournalBanque>>(
        [base = Environnement::Base, id] {
            QList<JournalBanque> actifs;
            for (const JournalBanque &journal : JournalBanqueRepository(base).ListerParDossier(id)) {
                if (journal.Actif)
                    actifs.append(journal);
            }
            return actifs;
        },
        [this, id, journalVoulu, ensuite = std::move(ensuite)](QList<JournalBanque> journaux, bool tardive) {
            if (!mPage->AfficherJournaux(id, std::move(journaux), journalVoulu))
                return; // another client file was chosen since: its own read follows
            Q_EMIT EtatChange();
            if (ensuite)
                ensuite(tardive);
        });
}

void ListesChoix::DossierChange()
{
    // The focus stays in the menu that the user is choosing in, whenever the journals come.
    ChargerJournaux(mDernierJournalId);
    Q_EMIT EtatChange();
}

void ListesChoix::CreerDossier()
{
    const std::optional<Dossier> dossier = FabriqueFenetres::Courante().SaisirDossier(mFenetre, std::nullopt);
    if (!dossier)
        return;
    mDernierDossierId = dossier->Id;
    Charger(true, [this](bool tardive) { Q_EMIT ChoixCree(tardive, mPage->TexteChoixDossier()); });
    Q_EMIT EtatChange();
}

void ListesChoix::CreerJournal()
{
    const std::optional<Dossier> dossier = mPage->DossierChoisi();
    if (!dossier) {
        Dialogues::Courant().Message(mFenetre,
            u"Choisissez d'abord un dossier client.\n\nUn journal de banque appartient toujours à un dossier client précis."_s);
        return;
    }
    const std::optional<JournalBanque> journal
        = FabriqueFenetres::Courante().SaisirJournal(mFenetre, std::nullopt, dossier);
    if (!journal)
        return;
    mDernierJournalId = journal->Id;
    ChargerJournaux(
        mDernierJournalId, [this](bool tardive) { Q_EMIT ChoixCree(tardive, mPage->TexteChoixJournal()); });
    Q_EMIT EtatChange();
}
