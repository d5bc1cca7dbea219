#pragma once

#include "OutilsCaptures.h"
#include "ui/common/DialoguesQt.h"

#include <QDir>

// The standard dialogs of the captures answer without showing anything: the statement to open, a file to save
// into; every message is written to the standard error. A question is shown on screen instead while Montrer holds.
class DialoguesCaptures : public DialoguesQt
{
public:
    explicit DialoguesCaptures(QString dossier)
        : mDossier(std::move(dossier))
    {
    }
    void Message(QWidget *, const QString &texte, const QString &) override
    {
        OutilsCaptures::Dire(QStringLiteral("message : ") + texte);
    }
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        if (Montrer)
            return DialoguesQt::Demander(parent, dialogue);
        OutilsCaptures::Dire(
            QStringLiteral("question : ") + dialogue.Message + QStringLiteral(" / ") + dialogue.Explication);
        return Bouton::Annuler;
    }
    QString ChoisirFichierAOuvrir(QWidget *, const QString &, const QString &, const QString &) override
    {
        return OutilsCaptures::Releve;
    }

    // Questions are shown on screen (to be captured) rather than answered at once.
    bool Montrer = false;

protected:
    QString OuvrirEnregistrement(
        QWidget *, const QString &, const QString &nomPropose, const QString &, const QString &) override
    {
        return QDir(mDossier).filePath(nomPropose);
    }
    QString OuvrirChoixDossier(QWidget *, const QString &, const QString &) override { return mDossier; }

private:
    QString mDossier;
};
