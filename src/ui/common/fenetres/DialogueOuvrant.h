#pragma once

#include <QDialog>

class QKeyEvent;
class QPushButton;
class QShowEvent;

// A dialog that prepares what it shows once, at its first showing: its opening (Event_Opening) runs before the
// toolkit shows it, so that the first painting already has the title, the theme and the texts. Showing it again
// (after a hide) opens nothing again. Escape may be handed to one of its buttons (PasserEchapA).
class DialogueOuvrant : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // The window's opening, run once, at its first showing.
    virtual void Event_Opening() = 0;

    // Escape without a modifier presses `bouton` (the window's "Annuler" or "Fermer", which does what closing
    // must), never the dialog's own rejection; with `pressionSeule`, only a press, not the repeats of a held key.
    void PasserEchapA(QPushButton *bouton, bool pressionSeule = false);

    void showEvent(QShowEvent *evenement) override;
    void keyPressEvent(QKeyEvent *evenement) override;

private:
    bool mOuverte = false;
    QPushButton *mBoutonEchap = nullptr;
    bool mEchapPressionSeule = false;
};
