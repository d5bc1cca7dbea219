#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <memory>
#include <vector>

class QPdfDocument;

// The pages of a PDF document one under the other, each as wide as the view allows (the document's widest page
// fills the width less a small margin), scrolled with the scroll bar, the wheel and the arrow and page keys.
//
// Threads: from Afficher on, the document belongs to a thread of the view's own, which renders the pages in sight
// to images and hands them back; the view lays the pages out from the sizes it was given and paints a blank page
// until its image comes. So the window's thread never calls the PDF library and never waits for it, however large
// the document. The view keeps only the images of the pages in sight and of their two neighbours: its memory
// follows what it shows, not the document's length. Vider (and the destructor) let the thread go without waiting
// for it: it ends the page under way, frees the document and is joined on TacheFond::Liberer's thread.
class VuePagesPdf : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit VuePagesPdf(QWidget *parent = nullptr);
    ~VuePagesPdf() override;

    // Shows a loaded document that belongs to no thread (QObject::moveToThread(nullptr)), given with the size in
    // points of each of its pages, in page order; the view shows the first page at the top. A document shown
    // before is let go as by Vider.
    void Afficher(std::unique_ptr<QPdfDocument> document, const QList<QSizeF> &taillesPages);
    // Lets the document go; the view shows no page.
    void Vider();

    // The document shown, null when none. It is used on the view's thread: read only its status and page count.
    const QPdfDocument *Document() const { return mDocument; }
    int NombrePages() const { return static_cast<int>(mTailles.size()); }
    // The first and last page in sight; -1, -1 when none is.
    std::pair<int, int> PagesEnVue() const;
    // True when every page in sight is painted from its image at the view's current size.
    bool PagesEnVueRendues() const;
    // How many page images the view holds.
    int ImagesGardees() const { return static_cast<int>(mImages.size()); }
    // The page's place in the whole laid-out document, in pixels (its top relative to the document's top).
    QRect PlacePage(int page) const;

protected:
    void paintEvent(QPaintEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Rendu;

    // Lays the pages out for the viewport's width, keeping the same place of the document at the top.
    void Disposer();
    // Drops the images of pages out of sight and hands the thread the pages in sight that lack their image.
    void Demander();
    void Recevoir(quint64 generation, int page, QImage image);
    QSize TaillePixels(int page) const;

    std::shared_ptr<Rendu> mRendu;
    std::shared_ptr<void> mFil; // the rendering thread, joined where it is dropped
    quint64 mGeneration = 0;    // tells the images of an earlier document from the current one's
    const QPdfDocument *mDocument = nullptr;
    QList<QSizeF> mTailles;
    std::vector<qint64> mHauts; // top of each page, in pixels from the document's top
    qint64 mHauteurTotale = 0;
    double mEchelle = 1; // pixels per point
    double mLargeurMaxPoints = 0;
    QHash<int, QImage> mImages;
};
