#include "ui/main/RecapitulatifOptions.h"

#include "import/FormatReleve.h"
#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/attente/LectureSansAttente.h"
#include "ui/main/DecompteReleve.h"
#include "ui/main/PageChoix.h"
#include "ui/main/PageOptions.h"

#include <QTimer>
#include <algorithm>
#include <utility>

RecapitulatifOptions::RecapitulatifOptions(QWidget *fenetre, PageChoix *choix, PageOptions *options,
    std::function<bool()> pageMontree, std::function<std::shared_ptr<void>()> retenir)
    : mPageChoix(choix)
    , mPageOptions(options)
    , mPageMontree(std::move(pageMontree))
    , mRetenir(std::move(retenir))
    , mLecture(std::make_unique<LectureSansAttente>(fenetre))
{
    mLecture->DefinirSuivi([this](LectureSansAttente::Etat etat, const QString &) {
        if (etat != LectureSansAttente::Etat::Lue)
            MontrerLecture();
    });
    // A user who waits for the run hears that it still waits: a reader says nothing else meanwhile. The window's
    // timer, as the read's own.
    mRappel = new QTimer(fenetre);
    mRappel->setInterval(RappelAttenteMs);
    connect(mRappel, &QTimer::timeout, this, [this] {
        if (!mLancementDemande || !mLecture->EnCours() || !mPageMontree())
            mRappel->stop();
        else if (!MontrerLecture())
            mLecture->DireAttente(mAttenteDite);
    });
}

RecapitulatifOptions::~RecapitulatifOptions()
{
    delete mRappel;
}

bool RecapitulatifOptions::Actualiser(Suite ensuite)
{
    // The statement is not read again: no window opened from here changes it, and a read under way goes on.
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    const std::optional<JournalBanque> journal = mPageChoix->JournalChoisi();
    if (!mPageMontree() || !dossier || !journal || !mPageChoix->Fichier()) {
        if (ensuite)
            ensuite(false);
        return true;
    }
    auto fait = std::make_shared<bool>(false);
    Afficher(*dossier, *journal, true, [fait, ensuite = std::move(ensuite)](bool tardive) {
        *fait = !tardive;
        if (ensuite)
            ensuite(tardive);
    });
    return *fait;
}

FormatReleve::Formats RecapitulatifOptions::Afficher(
    const Dossier &dossier, const JournalBanque &journal, bool garderChoix, Suite ensuite)
{
    const FormatReleve::Formats format = FormatReleve::DetecterFormat(*mPageChoix->Fichier());
    // The rules are counted on a worker while the database is held by a commit: until the count comes the page
    // says that it reads them, and the run waits for it (DemanderLancement).
    const bool lu = mLecture->Lire<qint64>(
        [base = Environnement::Base, id = dossier.Id] { return VentilationRepository(base).Compter(id); },
        [this, dossier, journal, garderChoix, format, ensuite = std::move(ensuite)](
            qint64 nbRegles, bool tardive) {
            if (tardive) {
                // Another page, or other choices, since the count was asked: it no longer says anything.
                const std::optional<Dossier> choisi = mPageChoix->DossierChoisi();
                const std::optional<JournalBanque> journalChoisi = mPageChoix->JournalChoisi();
                if (!mPageMontree() || !choisi || choisi->Id != dossier.Id || !journalChoisi
                    || journalChoisi->Id != journal.Id)
                    return;
            }
            const std::shared_ptr<void> retenue = mRetenir();
            mPageOptions->AfficherRecapitulatif(
                dossier, journal, garderChoix, format, std::max<qint64>(nbRegles, 0));
            if (tardive)
                Q_EMIT ReponseTardive();
            if (ensuite)
                ensuite(tardive);
            if (std::exchange(mLancementDemande, false) && mPageMontree())
                Q_EMIT LancementDu();
        });
    if (!lu) {
        mPageOptions->AfficherRecapitulatifEnLecture(dossier, journal, format);
        MontrerLecture();
    }
    return format;
}

bool RecapitulatifOptions::Preparer(
    DecompteReleve &decompte, std::function<void(std::exception_ptr erreur)> fin)
{
    const std::optional<Dossier> dossier = mPageChoix->DossierChoisi();
    const std::optional<JournalBanque> journal = mPageChoix->JournalChoisi();
    if (!dossier || !journal || !mPageChoix->Fichier())
        return false;
    const FormatReleve::Formats format = Afficher(*dossier, *journal, false);
    mPageOptions->MontrerLectureFichier();
    return decompte.Lancer(mPageChoix->Fichier().value_or(QString()), format,
        [this, fin = std::move(fin)](std::exception_ptr erreur, const DecompteReleve::Resultat &resultat) {
            fin(erreur);
            // Nothing leads off the page during the read; should it have been left all the same, the count
            // is not shown on another page.
            if (!mPageMontree())
                return;
            const bool lancable = mPageOptions->AfficherDecompte(resultat.Erreur, resultat.Nombre,
                resultat.Ecartees, resultat.Avertissements, resultat.Comptes);
            if (resultat.Comptes.size() > 1) {
                // The choice of the account comes first: the focus goes to the list, which carries the count's
                // text for the reader as it gets there.
                Accessibilite::Annoncer(mPageOptions->PremierControle(), mPageOptions->TexteDecompte());
                Q_EMIT DecompteMontre(false, QString());
                return;
            }
            Q_EMIT DecompteMontre(
                lancable, resultat.Erreur.isEmpty() ? QString() : mPageOptions->TexteDecompte());
        });
}

bool RecapitulatifOptions::EnLecture() const
{
    return mLecture->EnCours();
}

void RecapitulatifOptions::DemanderLancement()
{
    // "Ventiler les écritures" shows the page's default until the rules are counted: the run starts with the
    // count, on what the page then shows.
    mLancementDemande = true;
    MontrerLecture();
    mRappel->start();
}

bool RecapitulatifOptions::MontrerLecture()
{
    if (!mPageMontree() || !mLecture->EnCours())
        return false;
    // The run held for its rules is said where the focus is, as the read's own notice: the read's wait does not
    // replace it with its plain "Lecture en cours…" half a second on, and it goes once the read answers.
    const QString dire = mPageOptions->MontrerLectureRegles(mLecture->Erreur(), mLancementDemande);
    if (dire.isEmpty())
        return false;
    mAttenteDite = dire;
    mLecture->DireAttente(dire);
    return true;
}
