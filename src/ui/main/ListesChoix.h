#pragma once

#include "records/Dossier.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LectureSansAttente;
class PageChoix;
class QWidget;

// The choice page's lists and what is created from them: the active client files, the chosen one's active journals,
// each read without holding up the window (on a worker while the database is held by a commit, the page showing
// what it showed until the answer), the client file and journal last gone on with chosen again, and the client
// files and journals created from the page's buttons.
//
// What follows a read is told whether its answer came late (LectureSansAttente::Lire): what the user did meanwhile
// is then already done. The window hears through EtatChange when what the page asks for may have changed.
class ListesChoix : public QObject
{
    Q_OBJECT

public:
    using Suite = std::function<void(bool tardive)>;

    // `fenetre` is the window the reads and the dialogs are for; `page` shows the lists.
    ListesChoix(QWidget *fenetre, PageChoix *page);
    ~ListesChoix() override;

    // Both lists read again, the client file and journal last gone on with (RetenirChoix) chosen in them when still
    // active, then `ensuite`. The client files are read on a thread while the event loop turns, unless `surFil` is
    // false. A client file or journal that the user chose meanwhile stays chosen when still active. True when the
    // lists were shown, and `ensuite` run, before returning.
    bool Charger(bool surFil = true, Suite ensuite = {});
    // The same, keeping the client file and journal the page shows, even when the user had not gone on with them.
    bool RechargerEnGardantChoix(bool surFil, Suite ensuite);
    // The chosen client file's active journals, `journalVoulu` chosen among them, then `ensuite`; read like the
    // lists. Until they come no journal counts as chosen.
    bool ChargerJournaux(qint64 journalVoulu, Suite ensuite = {});
    // The client-file choice changed: its journals, the last journal gone on with chosen when it is one of them.
    void DossierChange();

    // The client file and journal the user went on with, chosen again whenever the lists are read.
    void RetenirChoix(qint64 dossierId, qint64 journalId);
    // The first-run wizard has closed: `dernierDossier` is the highest identifier of the client files listed before
    // it, so that the one it created is chosen once the lists are read again.
    void NoterAvantAssistant(qint64 dernierDossier) { mDossiersAvantAssistant = dernierDossier; }
    bool ApresAssistant() const { return mDossiersAvantAssistant.has_value(); }

    // A client file, or a journal of the chosen one, typed in its dialog; once stored it is chosen (ChoixCree).
    void CreerDossier();
    void CreerJournal();

    // The first reason a read failed (empty when none did), and whether the client files are still read.
    QString Echec() const;
    bool DossiersEnLecture() const;

Q_SIGNALS:
    // What the choice page asks for may have changed (a list shown, a read waiting or failed).
    void EtatChange();
    // A client file or journal just created is chosen in its list, which now shows `choix` (its label and its
    // name), told whether the lists' answer came late.
    void ChoixCree(bool tardive, const QString &choix);

private:
    bool ChargerListes(qint64 dossierVoulu, qint64 journalVoulu, bool surFil, Suite ensuite);
    // The place in `dossiers` of the client file to choose: the one the first-run wizard has just created, else
    // `dossierVoulu` when listed, else with none wanted the only one listed; -1 for none.
    qsizetype PlaceDossierAChoisir(const QList<Dossier> &dossiers, qint64 dossierVoulu);

    QWidget *mFenetre;
    PageChoix *mPage;
    std::unique_ptr<LectureSansAttente> mLectureDossiers;
    std::unique_ptr<LectureSansAttente> mLectureJournaux;
    qint64 mDernierDossierId = 0;
    qint64 mDernierJournalId = 0;
    // Set once the first-run wizard has closed: the highest identifier of the client files listed before it.
    std::optional<qint64> mDossiersAvantAssistant;
};
