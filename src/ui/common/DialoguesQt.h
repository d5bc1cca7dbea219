#pragma once

#include "ui/common/Dialogues.h"

// The standard dialogs with Qt's own message box and file dialogs. Message texts are plain text: the message
// dialog escapes its texts before setting them in bold and normal type.
class DialoguesQt : public Dialogues
{
public:
    void Message(QWidget *parent, const QString &texte, const QString &titre = QString()) override;
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override;
    QString ChoisirFichierAOuvrir(QWidget *parent, const QString &titre,
        const QString &dossierInitial = QString(), const QString &filtre = QString()) override;
    QString ChoisirFichierAEnregistrer(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial = QString(), const QString &filtre = QString()) override;
    QString ChoisirDossier(
        QWidget *parent, const QString &titre, const QString &dossierInitial = QString()) override;
};
