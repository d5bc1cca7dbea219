#pragma once
// Dialogs for the benchmarks of windows: every file dialog answers the file given, every message is kept, every
// question is answered with `Reponse` (the action button unless a benchmark says otherwise); nothing waits for a
// user.

#include "ui/common/Dialogues.h"

#include <QString>
#include <QStringList>

class DialoguesBanc : public Dialogues
{
public:
    QString Fichier;
    QStringList Messages;
    Bouton Reponse = Bouton::Action;

    void Message(QWidget *, const QString &texte, const QString &) override { Messages.append(texte); }
    Bouton Demander(QWidget *, const MessageDialogue &dialogue) override
    {
        Messages.append(dialogue.Message);
        return Reponse;
    }
    QString ChoisirFichierAOuvrir(QWidget *, const QString &, const QString &, const QString &) override
    {
        return Fichier;
    }

protected:
    QString OuvrirEnregistrement(
        QWidget *, const QString &, const QString &, const QString &, const QString &) override
    {
        return Fichier;
    }
    QString OuvrirChoixDossier(QWidget *, const QString &, const QString &) override { return Fichier; }
};
