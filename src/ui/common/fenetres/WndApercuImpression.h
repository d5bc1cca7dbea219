#pragma once

#include "ui/common/fenetres/DialogueOuvrant.h"

#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class RapportPdf;
class TacheFond;
class VuePagesPdf;

// Shows a finished PDF report before the user keeps it: the report is written to "quillmare_apercu.pdf" in the
// user's private temporary folder and shown in a PDF view; the user saves it where he chooses or opens it in the
// desktop's PDF application. When the report cannot be shown, a message takes the view's place and the buttons
// stay available. However the window closes, the temporary PDF is deleted.
//
// Writing a report of hundreds of pages takes long: the temporary PDF and "Enregistrer en PDF" are written on the
// window's worker (TacheFond) while the window shows a wait cursor, keeps repainting and keeps the two buttons
// that would start a write disabled; the outcome is shown on the window's thread. Closing the window never waits
// for the worker: the temporary PDF's write or read stops (nothing of it stays); a save the user started is left
// to end on its own thread, complete, and its outcome is then said once, in the usual words, over the window
// beneath (the log line is written either way). The document shown and the report are freed off the window's
// thread.
//
// A report of thousands of pages is shown without holding the window: the copy written, the view (VuePagesPdf)
// loads the document, renders the pages in sight and frees the document on a thread of its own, the only one that
// touches that document; the window's thread never calls the PDF library.
class WndApercuImpression : public DialogueOuvrant
{
    Q_OBJECT

public:
    explicit WndApercuImpression(QWidget *parent = nullptr);
    ~WndApercuImpression() override;

    // The report to show and save (may be null), the window title ("Aperçu avant impression" when empty) and the
    // file name proposed on saving ("quillmare.pdf" when empty). Shows nothing until the window opens.
    void Preparer(std::shared_ptr<RapportPdf> etat, const QString &titre, const QString &nomPropose);

    VuePagesPdf *VuePdf() const { return mVuePdf; }
    QLabel *MessageVue() const { return mMessageVue; }
    QPushButton *BoutonEnregistrer() const { return mBoutonEnregistrer; }
    QPushButton *BoutonOuvrir() const { return mBoutonOuvrir; }
    QPushButton *BoutonFermer() const { return mBoutonFermer; }
    // The temporary PDF written at opening; empty before, without a usable temporary folder, or after a failed
    // write.
    QString Temporaire() const { return mTemporaire; }
    // True while the temporary PDF or a saved copy is being written on the worker, or the view loads the copy.
    bool TravailEnCours() const;

    void BoutonEnregistrer_Pressed();
    void BoutonOuvrir_Pressed();
    void BoutonFermer_Pressed();

    // Runs once, when the window is first shown: title, theme, then the report written and shown.
    void Event_Opening() override;
    // Runs whenever the window closes, whatever closed it: deletes the temporary PDF.
    void Event_Closing();

    void done(int resultat) override;

protected:
    void resizeEvent(QResizeEvent *evenement) override;

private:
    void AppliquerTheme();
    void Afficher();
    void AfficherMessage(const QString &texte);
    void AfficherIllisible();
    // Wait cursor and the write buttons while the worker runs.
    void MettreAJourEtat();
    static QString FichierTemporaire(QString *raison = nullptr);
    void SupprimerTemporaire();
    // Places the controls for the window's size: the view fills it, the buttons keep to the bottom corners.
    void Placer();
    // Closing: the worker is left to end on its own thread, and a save is told where to say its outcome.
    void LaisserTravail(QWidget *dessous);

    std::shared_ptr<RapportPdf> mEtat;
    QString mTitre;
    QString mNomPropose;
    QString mTemporaire;
    bool mFermee = false;
    bool mEcritureApercu = false; // the worker writes or reads the temporary PDF (not a save of the user's)
    std::unique_ptr<TacheFond> mTache;
    // The save the user started, shared with the worker; null otherwise.
    struct EtatEnregistrement;
    std::shared_ptr<EtatEnregistrement> mEnregistrement;
    // The button that started the worker's write or had the focus when the worker disabled it, given the focus
    // back once the write has ended; and where the disabling moved the focus meanwhile.
    QPointer<QWidget> mFocusRendu;
    QPointer<QWidget> mFocusDeplace;

    VuePagesPdf *mVuePdf = nullptr;
    QLabel *mMessageVue = nullptr;
    QPushButton *mBoutonEnregistrer = nullptr;
    QPushButton *mBoutonOuvrir = nullptr;
    QPushButton *mBoutonFermer = nullptr;
};
