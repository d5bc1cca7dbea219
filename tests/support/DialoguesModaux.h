#pragma once

#include "DialoguesFactices.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace TestSupport {

// Answers as the fake dialogs do, each dialog being also a real modal window over the window that opens it, with
// a focused button of its own, that closes once shown: that window loses the activation and the focus while the
// dialog is open and gets them back from the window system afterwards, as with the desktop's dialogs.
class DialoguesModaux : public DialoguesFactices
{
public:
    void Message(QWidget *parent, const QString &texte, const QString &titre = QString()) override
    {
        Montrer(parent);
        DialoguesFactices::Message(parent, texte, titre);
    }
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        Montrer(parent);
        return DialoguesFactices::Demander(parent, dialogue);
    }

protected:
    QString OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial, const QString &filtre) override
    {
        Montrer(parent);
        return DialoguesFactices::OuvrirEnregistrement(parent, titre, nomPropose, dossierInitial, filtre);
    }

private:
    static void Montrer(QWidget *parent)
    {
        QDialog dialogue(parent);
        auto *bouton = new QPushButton(QStringLiteral("OK"), &dialogue);
        bouton->setDefault(true);
        QTimer::singleShot(0, &dialogue, [&dialogue, bouton] {
            QApplication::setActiveWindow(&dialogue);
            bouton->setFocus(Qt::OtherFocusReason);
            QTimer::singleShot(20, &dialogue, &QDialog::accept);
        });
        dialogue.exec();
        // The window system gives the activation back to the window underneath once the dialog has gone, at a
        // later turn of the event loop.
        QWidget *fenetre = parent->window();
        QTimer::singleShot(0, fenetre, [fenetre] { QApplication::setActiveWindow(fenetre); });
    }
};

} // namespace TestSupport
