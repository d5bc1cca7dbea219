#pragma once

#include "ui/common/Dialogues.h"

// The standard dialogs with Qt's own message box and file dialogs. Message texts are plain text, shown with their
// blanks and line breaks as given; the message dialog sets its message in bold by the label's font. The file
// dialogs are Qt's own (never the desktop's), so they follow the translations the application loads.
class DialoguesQt : public Dialogues
{
public:
    void Message(QWidget *parent, const QString &texte, const QString &titre = QString()) override;
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override;
    QString ChoisirFichierAOuvrir(QWidget *parent, const QString &titre,
        const QString &dossierInitial = QString(), const QString &filtre = QString()) override;

protected:
    QString OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial, const QString &filtre) override;
    QString OuvrirChoixDossier(QWidget *parent, const QString &titre, const QString &dossierInitial) override;
};
