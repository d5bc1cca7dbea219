#pragma once

#include "ui/common/attente/AttenteFenetre.h"
#include "ui/common/attente/TacheFond.h"

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class BarreActivite;
class QTimer;
class QWidget;

// The copy window's worker and what the window shows of it: one work at a time (the source's rules read, or a
// copy prepared or written) on a TacheFond, a progress bar in place of the help line once a work runs for more than
// a moment, the wait cursor, and past half a second the work said where the user's focus is. A work left running as
// its window closes is kept track of, so that the next copy window waits for it (Laisses).
class TravailCopie
{
public:
    // What the worker has done and how much there is: written by the worker, read by the bar's timer.
    struct Avancement
    {
        std::atomic<qint64> Faites {0};
        std::atomic<qint64> Total {0};
    };

    explicit TravailCopie(QWidget *fenetre);
    ~TravailCopie();

    // The bar that counts the work and the help line it stands in for, made by the window.
    void DefinirAffichage(BarreActivite *barre, QWidget *aide);

    bool EnCours() const;
    // Set when the window drops the work: the worker's loops stop at their next rule.
    const std::atomic<bool> &Arret() const;
    // The counts of the work under way, shared with the worker.
    const std::shared_ptr<Avancement> &Compteurs() const { return mAvancement; }

    // Starts `travail` with the bar's text `texte` (the worker sets the total); `fin` runs on the window's thread
    // once the work is over, unless the window dropped it. A writing work (`ecriture`) has the bar say the commit
    // once every rule is written. False while another work runs.
    bool Lancer(const QString &texte, std::function<void()> travail,
        std::function<void(std::exception_ptr)> fin, bool ecriture = false);
    // The work under way dropped: it stops at its next rule, and its end is not wanted.
    void Abandonner();
    // Closing: the work under way is left to its thread, and kept track of for the next window.
    void Laisser();
    // The bar and the cursor follow the worker: shown while it runs, the help line otherwise.
    void MettreAJour();

    // The works that closed copy windows left and that still run (the ended ones are forgotten). Used on the
    // windows' thread only.
    static std::vector<std::shared_future<void>> Laisses();

private:
    void Suivre();

    QWidget *mFenetre;
    BarreActivite *mBarre = nullptr;
    QWidget *mAide = nullptr;
    std::shared_ptr<Avancement> mAvancement = std::make_shared<Avancement>();
    // The bar's text while it counts the work under way.
    QString mFormat;
    bool mEcriture = false;
    std::unique_ptr<TacheFond> mTache;
    QTimer *mSuivi = nullptr;
    QElapsedTimer mDepuisDebut;
    // What a work of over half a second says beside the focus and to a screen reader.
    std::unique_ptr<AttenteFenetre::AttenteDite> mAttenteDite;
};
