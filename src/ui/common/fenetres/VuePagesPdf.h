#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <memory>
#include <vector>

// The pages of a PDF document one under the other, each as wide as the view allows (the document's widest page
// fills the width less a small margin), scrolled with the scroll bar, the wheel and the arrow and page keys.
//
// Threads: each document lives wholly on one thread, a thread of the view's own started by Afficher. That thread
// makes the document, loads it from the file it is given, reads its page sizes, renders the pages in sight to
// images and hands them back, then closes and frees the document: no other thread ever calls the PDF library for
// it, and its objects (the document, the file it reads) are made and destroyed on that one thread. The library
// keeps state shared by all its documents, so the threads of two views also take one lock for every call into it,
// one at a time. The window's thread never calls the PDF library and never waits for it, however large the
// document: the view lays the pages out from the sizes it was handed and paints a blank page until its image
// comes. The view keeps only the images of the pages in sight and of their two neighbours: its memory follows what
// it shows, not the document's length. Vider (and the destructor) let the thread go without waiting for it: it
// ends the call under way, frees the document and is joined on TacheFond::Liberer's thread.
class VuePagesPdf : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Etat {
        Vide,       // no document
        Chargement, // the view's thread is loading the document
        Affiche,    // the document is loaded and its pages are shown
        Illisible,  // the document could not be loaded; nothing is shown
    };

    explicit VuePagesPdf(QWidget *parent = nullptr);
    ~VuePagesPdf() override;

    // Shows the PDF file open on `descripteur`, which the view takes over (it is closed by the view's thread).
    // The document is loaded on the view's thread; Charge then tells whether it could be, and the view shows the
    // first page at the top. The documents shown are reports, whose pages all have the size of the first. A
    // document shown before is let go as by Vider.
    void Afficher(int descripteur);
    // Lets the document go; the view shows no page.
    void Vider();

    Etat EtatDocument() const { return mEtat; }
    int NombrePages() const { return static_cast<int>(mTailles.size()); }
    // The first and last page in sight; -1, -1 when none is.
    std::pair<int, int> PagesEnVue() const;
    // True when every page in sight is painted from its image at the view's current size.
    bool PagesEnVueRendues() const;
    // How many page images the view holds.
    int ImagesGardees() const { return static_cast<int>(mImages.size()); }
    // The page's place in the whole laid-out document, in pixels (its top relative to the document's top).
    QRect PlacePage(int page) const;

Q_SIGNALS:
    // The document given to Afficher has been loaded (and is shown) or could not be.
    void Charge(bool reussi);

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
    // Takes what the view's thread has handed back: the document's page sizes, the images rendered.
    Q_INVOKABLE void Recuperer();
    void RecevoirTailles(bool charge, QList<QSizeF> tailles);
    void Recevoir(int page, QImage image);
    QSize TaillePixels(int page) const;

    std::shared_ptr<Rendu> mRendu;
    std::shared_ptr<void> mFil; // the rendering thread, joined where it is dropped
    Etat mEtat = Etat::Vide;
    QList<QSizeF> mTailles;
    std::vector<qint64> mHauts; // top of each page, in pixels from the document's top
    qint64 mHauteurTotale = 0;
    double mEchelle = 1; // pixels per point
    double mLargeurMaxPoints = 0;
    QHash<int, QImage> mImages;
};
