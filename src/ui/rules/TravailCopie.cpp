#include "ui/rules/TravailCopie.h"

#include "ui/common/attente/BarreActivite.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// How often the progress bar reads the worker's count, and how long a work runs before the bar shows: a short
// read leaves the help line in place.
constexpr int kIntervalleSuiviMs = 100;
constexpr int kDelaiBarreMs = 300;

// What the closed copy windows left running, each ready once its work is over. Used on the windows' thread only.
std::vector<std::shared_future<void>> &TravauxLaisses()
{
    static std::vector<std::shared_future<void>> travaux;
    return travaux;
}

} // namespace

TravailCopie::TravailCopie(QWidget *fenetre)
    : mFenetre(fenetre)
    , mTache(std::make_unique<TacheFond>(fenetre))
    , mAttenteDite(std::make_unique<AttenteFenetre::AttenteDite>(fenetre))
{
}

TravailCopie::~TravailCopie()
{
    delete mSuivi;
}

void TravailCopie::DefinirAffichage(BarreActivite *barre, QWidget *aide)
{
    mBarre = barre;
    mAide = aide;
    mSuivi = new QTimer(mFenetre);
    mSuivi->setInterval(kIntervalleSuiviMs);
    QObject::connect(mSuivi, &QTimer::timeout, mFenetre, [this] { Suivre(); });
}

bool TravailCopie::EnCours() const
{
    return mTache->EnCours();
}

const std::atomic<bool> &TravailCopie::Arret() const
{
    return mTache->Arret();
}

std::vector<std::shared_future<void>> TravailCopie::Laisses()
{
    std::vector<std::shared_future<void>> &travaux = TravauxLaisses();
    std::erase_if(travaux, [](const std::shared_future<void> &travail) {
        return travail.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    return travaux;
}

bool TravailCopie::Lancer(const QString &texte, std::function<void()> travail,
    std::function<void(std::exception_ptr)> fin, bool ecriture)
{
    mAvancement->Faites = 0;
    mAvancement->Total = 0;
    mFormat = texte;
    mBarre->setFormat(texte);
    const bool lance
        = mTache->Lancer(std::move(travail), [this, fin = std::move(fin)](std::exception_ptr erreur) {
              mEcriture = false;
              MettreAJour();
              fin(erreur);
          });
    if (lance)
        mEcriture = ecriture;
    MettreAJour();
    return lance;
}

void TravailCopie::Abandonner()
{
    mTache->Abandonner();
    mEcriture = false;
}

void TravailCopie::Laisser()
{
    if (mTache->EnCours()) {
        std::shared_future<void> fin = mTache->Delaisser();
        Laisses();
        TravauxLaisses().push_back(std::move(fin));
    }
    mEcriture = false;
}

void TravailCopie::MettreAJour()
{
    if (mTache->EnCours()) {
        mFenetre->setCursor(Qt::WaitCursor);
        if (!mSuivi->isActive()) {
            mDepuisDebut.start();
            mSuivi->start();
        }
        return;
    }
    mFenetre->unsetCursor();
    mAttenteDite->Taire();
    mSuivi->stop();
    mBarre->hide();
    mAide->show();
}

void TravailCopie::Suivre()
{
    if (mDepuisDebut.elapsed() < kDelaiBarreMs)
        return;
    const qint64 total = std::min<qint64>(mAvancement->Total, std::numeric_limits<int>::max());
    if (total <= 0) {
        // Not counted yet: the bar says the work goes on.
        mBarre->Occuper(QString());
    } else if (mEcriture && mAvancement->Faites >= total) {
        // Every rule is written: the copy's commit, which tells nothing until it is done (seconds behind a busy
        // disk), is under way.
        mBarre->Occuper(u"Enregistrement des règles…"_s);
    } else {
        mBarre->Compter(static_cast<int>(total), mFormat);
        mBarre->setValue(static_cast<int>(std::clamp<qint64>(mAvancement->Faites, 0, total)));
    }
    if (!mBarre->isVisible()) {
        mAide->hide();
        mBarre->show();
    }
    // Past half a second the work is said once where the user's focus is, as the bar names it.
    if (mDepuisDebut.elapsed() >= 500 && mAttenteDite->Texte().isEmpty()) {
        QString texte = mFormat;
        texte.remove(u" %p %"_s);
        mAttenteDite->Dire(texte);
    }
}
