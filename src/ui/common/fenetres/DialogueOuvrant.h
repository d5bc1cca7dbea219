#pragma once

#include <QDialog>

class QShowEvent;

// A dialog that prepares what it shows once, at its first showing: its opening (Event_Opening) runs before the
// toolkit shows it, so that the first painting already has the title, the theme and the texts. Showing it again
// (after a hide) opens nothing again.
class DialogueOuvrant : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    // The window's opening, run once, at its first showing.
    virtual void Event_Opening() = 0;

    void showEvent(QShowEvent *evenement) override;

private:
    bool mOuverte = false;
};
