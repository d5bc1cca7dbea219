#include "ui/common/fenetres/VuePagesPdf.h"

#include "platform/PrioriteFil.h"
#include "ui/common/attente/TacheFond.h"

#include <QFile>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// The space around the document and between two pages, in pixels.
constexpr int Marge = 6;
constexpr int Espace = 3;

struct Demande
{
    int Page = 0;
    QSize Taille; // in device pixels
    friend bool operator==(const Demande &, const Demande &) = default;
};

// Every call into the PDF library, from the threads of all views, is made under this lock: the library keeps
// state that all its documents share.
std::mutex &VerrouBibliotheque()
{
    static std::mutex verrou;
    return verrou;
}

// The rendering thread, joined where it is dropped (on TacheFond::Liberer's thread).
struct FilRendu
{
    std::thread Fil;
    ~FilRendu()
    {
        if (Fil.joinable())
            Fil.join();
    }
};

} // namespace

// What the view and its thread share. The view replaces the requests as the pages in sight change; the thread
// takes them one at a time and hands each result back while it holds the lock, so that once Fin is raised (under
// the lock) nothing more reaches the view.
struct VuePagesPdf::Rendu
{
    std::mutex Verrou;
    std::condition_variable Reveil;
    QList<Demande> Demandes;
    std::optional<Demande> EnCours;
    bool Fin = false;
    // Handed back by the thread, taken by the view: whether the document could be loaded, with its page sizes;
    // the images rendered since the view last took them; whether the view has been told to take them.
    struct Charge
    {
        bool Reussi = false;
        QList<QSizeF> Tailles;
    };
    std::optional<Charge> Chargement;
    QList<std::pair<int, QImage>> Images;
    bool Prevenue = false;
};

VuePagesPdf::VuePagesPdf(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
}

VuePagesPdf::~VuePagesPdf()
{
    Vider();
}

void VuePagesPdf::Afficher(int descripteur)
{
    Vider();
    if (descripteur < 0)
        return;
    mEtat = Etat::Chargement;
    mRendu = std::make_shared<Rendu>();
    auto fil = std::make_shared<FilRendu>();
    fil->Fil = std::thread([rendu = mRendu, descripteur, vue = this] {
        PrioriteFil::AbaisserFilCourant();
        // Tells the view that a result waits for it, once until the view takes what waits. Called under the lock,
        // while Fin does not hold: once it holds (raised under the lock) nothing more reaches the view. The results
        // themselves stay in Rendu, handed over under the lock.
        const auto prevenir = [&] {
            if (!rendu->Prevenue) {
                rendu->Prevenue = true;
                QMetaObject::invokeMethod(vue, "Recuperer", Qt::QueuedConnection);
            }
        };
        // The file, then the document that reads from it: both made, used and destroyed on this thread only.
        QFile source;
        std::unique_ptr<QPdfDocument> document;
        bool charge = false;
        QList<QSizeF> tailles;
        {
            std::unique_lock verrou(rendu->Verrou);
            const bool voulu = !rendu->Fin;
            verrou.unlock();
            if (!source.open(descripteur, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                ::close(descripteur);
            else if (voulu) {
                const std::lock_guard bibliotheque(VerrouBibliotheque());
                document = std::make_unique<QPdfDocument>();
                document->load(&source);
                charge = document->status() == QPdfDocument::Status::Ready;
                // A report's pages all have the size of the first (A4): the library is asked for that one only,
                // as it keeps what it read of a page for as long as the document stays open.
                if (charge && document->pageCount() > 0)
                    tailles = QList<QSizeF>(document->pageCount(), document->pagePointSize(0));
            }
            verrou.lock();
            if (!rendu->Fin) {
                rendu->Chargement = {charge, std::move(tailles)};
                prevenir();
            }
        }
        if (charge) {
            std::unique_lock verrou(rendu->Verrou);
            for (;;) {
                rendu->Reveil.wait(verrou, [&] { return rendu->Fin || !rendu->Demandes.isEmpty(); });
                if (rendu->Fin)
                    break;
                const Demande demande = rendu->Demandes.takeFirst();
                rendu->EnCours = demande;
                verrou.unlock();
                // Pages are shown on white, as on paper: the image is made opaque here, off the window's thread.
                QImage image(demande.Taille, QImage::Format_RGB32);
                image.fill(Qt::white);
                {
                    QImage rendue;
                    {
                        const std::lock_guard bibliotheque(VerrouBibliotheque());
                        rendue = document->render(demande.Page, demande.Taille);
                    }
                    QPainter peintre(&image);
                    peintre.drawImage(0, 0, rendue);
                }
                verrou.lock();
                rendu->EnCours.reset();
                if (rendu->Fin)
                    break;
                rendu->Images.append({demande.Page, std::move(image)});
                prevenir();
            }
        }
        // The document of thousands of pages is closed and freed here, off the window's thread, before its file.
        const std::lock_guard bibliotheque(VerrouBibliotheque());
        document.reset();
    });
    // Joined where Vider drops it, off the window's thread.
    mFil = std::move(fil);
    verticalScrollBar()->setValue(0);
    Disposer();
    viewport()->update();
}

void VuePagesPdf::Recuperer()
{
    if (!mRendu)
        return;
    std::optional<Rendu::Charge> chargement;
    QList<std::pair<int, QImage>> images;
    {
        std::lock_guard verrou(mRendu->Verrou);
        mRendu->Prevenue = false;
        chargement = std::exchange(mRendu->Chargement, std::nullopt);
        images = std::exchange(mRendu->Images, {});
    }
    if (chargement)
        RecevoirTailles(chargement->Reussi, std::move(chargement->Tailles));
    for (auto &[page, image] : images)
        Recevoir(page, std::move(image));
}

void VuePagesPdf::RecevoirTailles(bool charge, QList<QSizeF> tailles)
{
    if (!charge) {
        mEtat = Etat::Illisible;
        Q_EMIT Charge(false);
        return;
    }
    mEtat = Etat::Affiche;
    mTailles = std::move(tailles);
    mLargeurMaxPoints = 0;
    for (const QSizeF &taille : std::as_const(mTailles))
        mLargeurMaxPoints = std::max(mLargeurMaxPoints, taille.width());
    verticalScrollBar()->setValue(0);
    Disposer();
    viewport()->update();
    Q_EMIT Charge(true);
}

void VuePagesPdf::Vider()
{
    if (mRendu) {
        {
            std::lock_guard verrou(mRendu->Verrou);
            mRendu->Fin = true;
            mRendu->Demandes.clear();
        }
        mRendu->Reveil.notify_one();
        mRendu.reset();
    }
    TacheFond::Liberer(std::move(mFil));
    mEtat = Etat::Vide;
    mTailles.clear();
    mHauts.clear();
    mHauteurTotale = 0;
    mLargeurMaxPoints = 0;
    mImages.clear();
    Disposer();
    viewport()->update();
}

std::pair<int, int> VuePagesPdf::PagesEnVue() const
{
    if (mHauts.empty())
        return {-1, -1};
    const qint64 haut = verticalScrollBar()->value();
    const qint64 bas = haut + viewport()->height();
    // The first page whose bottom is below the view's top, the last whose top is above the view's bottom.
    auto premiere = std::upper_bound(mHauts.begin(), mHauts.end(), haut);
    int debut = static_cast<int>(premiere - mHauts.begin()) - 1;
    debut = std::max(debut, 0);
    if (mHauts[debut] + PlacePage(debut).height() <= haut && debut + 1 < NombrePages())
        ++debut;
    auto derniere = std::lower_bound(mHauts.begin(), mHauts.end(), bas);
    const int fin = std::max(debut, static_cast<int>(derniere - mHauts.begin()) - 1);
    return {debut, fin};
}

bool VuePagesPdf::PagesEnVueRendues() const
{
    const auto [debut, fin] = PagesEnVue();
    if (debut < 0)
        return false;
    for (int page = debut; page <= fin; ++page) {
        const auto image = mImages.constFind(page);
        if (image == mImages.constEnd() || image->size() != TaillePixels(page))
            return false;
    }
    return true;
}

QRect VuePagesPdf::PlacePage(int page) const
{
    if (page < 0 || page >= NombrePages())
        return QRect();
    const QSizeF taille = mTailles.at(page) * mEchelle;
    const int largeur = qRound(taille.width());
    const int largeurDocument = std::max(0, viewport()->width() - 2 * Marge);
    return QRect(Marge + (largeurDocument - largeur) / 2, static_cast<int>(mHauts[page]), largeur,
        qRound(taille.height()));
}

QSize VuePagesPdf::TaillePixels(int page) const
{
    return PlacePage(page).size() * devicePixelRatioF();
}

void VuePagesPdf::Disposer()
{
    // The page at the top and how far into it the view is, kept across a change of width.
    const auto [haut, fin] = PagesEnVue();
    Q_UNUSED(fin);
    double dansLaPage = 0;
    if (haut >= 0 && PlacePage(haut).height() > 0)
        dansLaPage = double(verticalScrollBar()->value() - mHauts[haut]) / PlacePage(haut).height();

    const int largeurDocument = std::max(0, viewport()->width() - 2 * Marge);
    mEchelle = mLargeurMaxPoints > 0 ? largeurDocument / mLargeurMaxPoints : 1;
    mHauts.resize(mTailles.size());
    qint64 y = Marge;
    for (qsizetype page = 0; page < mTailles.size(); ++page) {
        mHauts[page] = y;
        y += qRound(mTailles.at(page).height() * mEchelle) + Espace;
    }
    mHauteurTotale = mTailles.isEmpty() ? 0 : y - Espace + Marge;

    QScrollBar *barre = verticalScrollBar();
    const qint64 maximum = std::clamp<qint64>(mHauteurTotale - viewport()->height(), 0, INT_MAX);
    barre->setRange(0, static_cast<int>(maximum));
    barre->setPageStep(std::max(1, viewport()->height()));
    if (haut >= 0 && haut < NombrePages())
        barre->setValue(static_cast<int>(
            std::min<qint64>(mHauts[haut] + qRound(dansLaPage * PlacePage(haut).height()), maximum)));
}

void VuePagesPdf::resizeEvent(QResizeEvent *evenement)
{
    QAbstractScrollArea::resizeEvent(evenement);
    Disposer();
}

void VuePagesPdf::scrollContentsBy(int, int)
{
    viewport()->update();
}

void VuePagesPdf::paintEvent(QPaintEvent *evenement)
{
    QPainter peintre(viewport());
    peintre.fillRect(evenement->rect(), palette().brush(QPalette::Dark));
    Demander();
    const auto [debut, fin] = PagesEnVue();
    if (debut < 0)
        return;
    peintre.setRenderHint(QPainter::SmoothPixmapTransform);
    peintre.translate(0, -verticalScrollBar()->value());
    for (int page = debut; page <= fin; ++page) {
        const QRect place = PlacePage(page);
        const auto image = mImages.constFind(page);
        // Until its image at this size comes, a page shows blank, or its image at the former size, stretched.
        if (image == mImages.constEnd())
            peintre.fillRect(place, Qt::white);
        else
            peintre.drawImage(place, *image);
    }
}

void VuePagesPdf::Demander()
{
    if (!mRendu)
        return;
    const auto [debut, fin] = PagesEnVue();
    // The pages in sight first, then the one before and the one after, which the next scroll shows.
    const int avant = std::max(0, debut - 1);
    const int apres = std::min(NombrePages() - 1, fin + 1);
    for (auto image = mImages.begin(); image != mImages.end();) {
        if (image.key() < avant || image.key() > apres)
            image = mImages.erase(image);
        else
            ++image;
    }
    QList<Demande> demandes;
    const auto demander = [&](int page) {
        const QSize taille = TaillePixels(page);
        const auto image = mImages.constFind(page);
        if (!taille.isEmpty() && (image == mImages.constEnd() || image->size() != taille))
            demandes.append({page, taille});
    };
    for (int page = debut; page <= fin; ++page)
        demander(page);
    if (avant < debut)
        demander(avant);
    if (apres > fin)
        demander(apres);
    {
        std::lock_guard verrou(mRendu->Verrou);
        if (mRendu->EnCours)
            demandes.removeAll(*mRendu->EnCours);
        if (demandes == mRendu->Demandes)
            return;
        mRendu->Demandes = std::move(demandes);
    }
    mRendu->Reveil.notify_one();
}

void VuePagesPdf::Recevoir(int page, QImage image)
{
    const auto [debut, fin] = PagesEnVue();
    if (page < debut - 1 || page > fin + 1 || image.size() != TaillePixels(page))
        return;
    image.setDevicePixelRatio(devicePixelRatioF());
    mImages.insert(page, std::move(image));
    const QRect place = PlacePage(page).translated(0, -verticalScrollBar()->value());
    viewport()->update(place);
}
