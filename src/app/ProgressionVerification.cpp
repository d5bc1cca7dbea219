#include "app/ProgressionVerification.h"

#include "app/FilDemarrage.h"
#include "placement/Placement.h"
#include "platform/OutilsDonnees.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

// About what a disk reads in a second: a bigger file shows the window at once, whatever the delay.
constexpr qint64 kOctetsParSeconde = qint64(256) << 20;
// The window shows, and is painted, before the first byte is read: beside a busy disk the first read alone may
// wait a second, and the screen would stay blank meanwhile. Files are read whole only after a move, where a note
// describes them.
constexpr int kDelaiMs = 0;

int &Delai()
{
    static int delai = kDelaiMs;
    return delai;
}

std::function<void(QProgressDialog *)> &Sonde()
{
    static std::function<void(QProgressDialog *)> sonde;
    return sonde;
}

bool SurFilFenetre()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

} // namespace

ProgressionVerification::ProgressionVerification()
{
    CacheEmpreintes::RemplacerSuivi(
        [this](const QString &fichier, qint64 faits, qint64 total) { Suivre(fichier, faits, total); });
}

ProgressionVerification::~ProgressionVerification()
{
    CacheEmpreintes::RemplacerSuivi(nullptr);
}

void ProgressionVerification::RemplacerDelai(int millisecondes)
{
    Delai() = millisecondes < 0 ? kDelaiMs : millisecondes;
}

void ProgressionVerification::RemplacerSonde(std::function<void(QProgressDialog *)> sonde)
{
    Sonde() = std::move(sonde);
}

void ProgressionVerification::Suivre(const QString &fichier, qint64 faits, qint64 total)
{
    if (!qApp)
        return;
    if (faits == 0)
        mLecture.start();
    const Point point {fichier, faits, total, mLecture.isValid() ? mLecture.elapsed() : 0};
    if (SurFilFenetre()) {
        Afficher(point);
        // The window repaints; nothing the user does acts before the reading goes on.
        if (mFenetre && mFenetre->isVisible())
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    if (faits == 0 && FilDemarrage::DansTravail()) {
        // The first byte waits for the window, so that a first read that waits on the disk is already shown.
        FilDemarrage::SurFenetre([this, &point] { Afficher(point); }, true);
        return;
    }
    {
        const std::lock_guard verrou(mVerrou);
        mDernier = point;
        if (mEnvoye)
            return;
        mEnvoye = true;
    }
    QMetaObject::invokeMethod(
        &mContexte,
        [this] {
            Point dernier;
            {
                const std::lock_guard verrou(mVerrou);
                dernier = mDernier;
                mEnvoye = false;
            }
            Afficher(dernier);
        },
        Qt::QueuedConnection);
}

void ProgressionVerification::Afficher(const Point &point)
{
    if (point.Faits >= point.Total) {
        if (mFenetre)
            mFenetre->hide();
        return;
    }
    if (!mFenetre || !mFenetre->isVisible()) {
        if (Delai() > 0 && point.Total < kOctetsParSeconde && point.DepuisMs < Delai())
            return;
        if (!mFenetre) {
            mFenetre = std::make_unique<QProgressDialog>();
            mFenetre->setObjectName(u"ProgressionVerification"_s);
            mFenetre->setWindowTitle(u"Quillmare"_s);
            mFenetre->setCancelButton(nullptr);
            mFenetre->setMinimumDuration(0);
            mFenetre->setRange(0, 1000);
            mFenetre->setMinimumWidth(480);
        }
        mFichierAffiche.clear();
    }
    if (point.Fichier != mFichierAffiche) {
        mFichierAffiche = point.Fichier;
        mFenetre->setLabelText(u"Vérification des données avant leur ouverture :"_s + u"\n"_s
            + OutilsDonnees::CheminAffiche(point.Fichier));
        mFenetre->setValue(0);
    }
    if (!mFenetre->isVisible()) {
        mFenetre->show();
        if (Sonde())
            Sonde()(mFenetre.get());
    }
    mFenetre->setValue(point.Total > 0 ? int(point.Faits * 1000 / point.Total) : 0);
}
