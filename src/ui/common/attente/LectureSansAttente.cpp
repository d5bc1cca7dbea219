#include "ui/common/attente/LectureSansAttente.h"

#include "storage/Environnement.h"
#include "storage/Logger.h"

#include <QTimer>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The log's file waits beside a busy disk: the line is written off the window's thread.
void Journaliser(const QString &message, bool erreur)
{
    if (const std::shared_ptr<Logger> journal = Environnement::Journal)
        TacheFond::Liberer(std::shared_ptr<void>(nullptr, [journal, message, erreur](void *) {
            if (erreur)
                journal->Erreur(message);
            else
                journal->Info(message);
        }));
}

} // namespace

LectureSansAttente::LectureSansAttente(QWidget *fenetre)
    : mFenetre(fenetre)
    , mRelecture(new QTimer(fenetre))
    , mAttenteLongue(new QTimer(fenetre))
    , mTexteAttente(u"Lecture en cours…"_s)
    , mAttenteDite(fenetre)
    , mTache(fenetre)
{
    mRelecture->setSingleShot(true);
    mRelecture->setInterval(kDelaiRelecture);
    mAttenteLongue->setSingleShot(true);
    mAttenteLongue->setInterval(500);
    QObject::connect(mAttenteLongue, &QTimer::timeout, fenetre, [this] {
        if (!mTache.EnCours())
            return;
        // A notice said meanwhile (DireAttente) stands: a reader would lose it, replaced as it is being read.
        if (mErreur.isEmpty() && mAttenteDite.Texte().isEmpty())
            mAttenteDite.Dire(mTexteAttente);
        if (mSuivi)
            mSuivi(Etat::EnCours, QString());
    });
}

LectureSansAttente::~LectureSansAttente()
{
    // The timers are the window's children and go with it; this object goes first, from the window's destructor.
    mRelecture->disconnect();
    mRelecture->stop();
    mAttenteLongue->disconnect();
    mAttenteLongue->stop();
    mTache.Delaisser();
}

void LectureSansAttente::Abandonner()
{
    Arreter();
    mErreur.clear();
}

void LectureSansAttente::Arreter()
{
    mAttenteDite.Taire();
    mTache.Delaisser();
    mRelecture->stop();
    mRelecture->disconnect();
    mAttenteLongue->stop();
}

void LectureSansAttente::Reussir()
{
    mAttenteDite.Taire();
    mAttenteLongue->stop();
    mErreur.clear();
    // Wherever the failure went (the window, or the read's own `echec`), its log line gets its resumption.
    if (std::exchange(mEchecJournalise, false))
        Journaliser(u"Lecture de la base de données reprise."_s, false);
    if (mSuivi)
        mSuivi(Etat::Lue, QString());
}

void LectureSansAttente::Echouer(
    const QString &erreur, std::function<void(const QString &)> echec, std::function<void()> relire)
{
    mAttenteLongue->stop();
    mAttenteDite.Taire();
    if (echec) {
        mErreur.clear();
        if (!std::exchange(mEchecJournalise, true))
            Journaliser(erreur, true);
        echec(erreur);
        return;
    }
    if (!std::exchange(mEchecJournalise, true))
        Journaliser(erreur + u" (nouvelle lecture toutes les "_s + QString::number(kDelaiRelecture / 1000)
                + u" s jusqu'à ce qu'elle réussisse)"_s,
            true);
    mErreur = erreur;
    QObject::connect(mRelecture, &QTimer::timeout, mFenetre, std::move(relire), Qt::SingleShotConnection);
    mRelecture->start();
    if (mSuivi)
        mSuivi(Etat::Echec, erreur);
}

void LectureSansAttente::DireAttente(const QString &texte)
{
    if (EnCours())
        mAttenteDite.Dire(texte);
}

QString LectureSansAttente::TexteEchec(const QString &erreur)
{
    return erreur + u". Nouvelle lecture dans quelques secondes…"_s;
}

void LectureSansAttente::AnnoncerAttente()
{
    mAttenteLongue->start();
}
