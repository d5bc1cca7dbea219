#pragma once

#include "records/LignesLot.h"
#include "ui/common/fenetres/DialogueOuvrant.h"

#include <QImage>
#include <QList>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QWidget;
class SurfaceDessin;
class TacheFond;

// Tells the user how to paste the entry lines of the last run into Coala: four steps and a warning, how many
// lines are ready with a button that puts them on the clipboard again, a screenshot of the paste command scaled
// down into a canvas, a button that opens the screenshot full size in the desktop's picture viewer, and "Fermer".
//
// The clipboard text of a large run (a million lines, over a hundred megabytes) takes a second to make: "Copier à
// nouveau" makes it on the window's worker, the window answering meanwhile with a busy cursor, and the text made is
// handed to the clipboard by a share of its bytes, which costs nothing. A window closed before the text is made
// copies nothing and does not wait for it.
class WndAideImportCoala : public DialogueOuvrant
{
    Q_OBJECT

public:
    explicit WndAideImportCoala(QWidget *parent = nullptr);
    ~WndAideImportCoala() override;

    // The window's own copy of the lines (possibly none) that "Copier à nouveau" puts on the clipboard.
    void Preparer(const LignesLot &ecritures);

    QLabel *TitreEcran() const { return mTitreEcran; }
    QLabel *RappelPressePapiers() const { return mRappelPressePapiers; }
    QPushButton *BoutonRecopier() const { return mBoutonRecopier; }
    QLabel *TexteEtapes() const { return mTexteEtapes; }
    QWidget *VueCapture() const { return mVueCapture; }
    QPushButton *BoutonAgrandir() const { return mBoutonAgrandir; }
    QPushButton *BoutonFermer() const { return mBoutonFermer; }

    void BoutonRecopier_Pressed();
    // True while the clipboard text is being made on the worker.
    bool CopieEnCours() const;
    // Paints the canvas: the surface colour, then the help picture scaled down only, centred and framed.
    void VueCapture_Paint(SurfaceDessin *g);
    // Saves the picture as "quillmare_aide_coala.png" in the private temporary folder and opens it; the file is
    // removed when the window closes.
    void BoutonAgrandir_Pressed();
    void BoutonFermer_Pressed();
    // Runs once, when the window is first shown: title, theme, steps text and reminder.
    void Event_Opening() override;

    // The help picture, "ImportCOALA.png" among the program's resource files beside the executable, loaded at
    // the first need and kept for the whole run; nothing when it cannot be loaded (tried again at the next need).
    static std::optional<QImage> ImageAide();
    // Forgets the loaded picture. For tests.
    static void OublierImageAide();

    // Closing by any means (button, Enter, Escape, close box) goes through here.
    void done(int resultat) override;

private:
    void AppliquerTheme();
    static QString EtapesCoala();
    void MettreAJourRappel();
    void AjusterHauteurEtapes();
    void SupprimerImageAgrandie();
    void FinirCopie(bool copie);

    LignesLot mEcritures;
    std::unique_ptr<TacheFond> mTache;
    // The enlarged picture written by this window, until it is removed.
    QString mImageAgrandie;

    QLabel *mTitreEcran = nullptr;
    QLabel *mRappelPressePapiers = nullptr;
    QPushButton *mBoutonRecopier = nullptr;
    QLabel *mTexteEtapes = nullptr;
    QWidget *mVueCapture = nullptr;
    QPushButton *mBoutonAgrandir = nullptr;
    QPushButton *mBoutonFermer = nullptr;
};
