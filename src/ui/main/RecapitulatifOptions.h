#pragma once

#include "records/Dossier.h"
#include "records/JournalBanque.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class DecompteReleve;
class LectureSansAttente;
class QTimer;
class PageChoix;
class PageOptions;
class QWidget;
namespace FormatReleve {
enum class Formats : qint64;
}

// The options page's recapitulation for the client file, journal and statement chosen on the choice page, with
// the client file's rules counted from the database: while the database is held by a commit the rules are counted
// on a worker, the page says that it reads them, and a run asked for meanwhile waits for the count.
class RecapitulatifOptions : public QObject
{
    Q_OBJECT

public:
    // What follows the count, told whether it came late (LectureSansAttente::Lire).
    using Suite = std::function<void(bool tardive)>;

    // `pageMontree` tells whether the options page is the one shown; `retenir` holds the window's focus where it is
    // for the life of what it answers, while the page changes under it.
    RecapitulatifOptions(QWidget *fenetre, PageChoix *choix, PageOptions *options,
        std::function<bool()> pageMontree, std::function<std::shared_ptr<void>()> retenir);
    ~RecapitulatifOptions() override;

    // The recapitulation, the ventilation option and its help line for the chosen client file and journal, then
    // `ensuite`; answers the statement's format, detected again. With `garderChoix`, a client file that still has
    // rules keeps the user's choice of ventilation. A count that comes once the page or its choices have changed
    // is dropped.
    FormatReleve::Formats Afficher(
        const Dossier &dossier, const JournalBanque &journal, bool garderChoix, Suite ensuite = {});
    // The options page brought up to date with the database after a window opened from it has closed, as Afficher
    // with `garderChoix`; nothing while another page is shown. Then `ensuite`, at once or with the count; true
    // when it ran before returning.
    bool Actualiser(Suite ensuite = {});

    // The page prepared for the choices of the choice page: the recapitulation, then the statement's operations
    // counted on `decompte`'s worker. `fin` runs once the count has ended, with the error the read raised (for the
    // caller to rethrow once the window is as before), before the count is shown (DecompteMontre) while the page
    // is. False when nothing was counted (a choice missing, a count already under way).
    bool Preparer(DecompteReleve &decompte, std::function<void(std::exception_ptr erreur)> fin);

    // True while the rules' count is read.
    bool EnLecture() const;
    // "Lancer le traitement" pressed while the count is read: the run starts with it (LancementDu). The wait is
    // said at once where the focus is, and again every RappelAttenteMs while it lasts.
    void DemanderLancement();
    static constexpr int RappelAttenteMs = 10000;
    // A page change forgets a run asked for.
    void OublierLancement() { mLancementDemande = false; }

Q_SIGNALS:
    // The count came late and is shown: the focus goes where the page now puts it, if the user has not moved it.
    void ReponseTardive();
    // The count asked for by a run has come, the options page still shown: the run starts.
    void LancementDu();
    // The statement's count is shown: whether a run can start on it, and when it cannot, the count's text, which
    // says why.
    void DecompteMontre(bool lancable, const QString &echec);

private:
    // The help line of the ventilation option while the rules' count is not read: that it is read, or why it
    // could not be, and that the run waits for it when it was asked. True when that is new and said.
    bool MontrerLecture();

    PageChoix *mPageChoix = nullptr;
    PageOptions *mPageOptions = nullptr;
    std::function<bool()> mPageMontree;
    std::function<std::shared_ptr<void>()> mRetenir;
    std::unique_ptr<LectureSansAttente> mLecture;
    QTimer *mRappel = nullptr;
    QString mAttenteDite; // the run's wait as last said
    bool mLancementDemande = false;
};
