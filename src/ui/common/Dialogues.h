#pragma once

#include <QString>
#include <memory>

class QWidget;
class TexteEnLignes;

// Every standard dialog of the application goes through this one interface: message box, message dialog with up
// to three buttons, open-file, save-file and select-folder. Production uses Qt's dialogs (DialoguesQt); tests
// install a fake that is given its answers in advance. No window calls QMessageBox or QFileDialog itself.
//
// Texts are shown as plain text, never read as markup. Every call is modal and returns once the user has answered.
class Dialogues
{
public:
    enum class Icone {
        Aucune,
        Note,      // information
        Attention, // caution
        Stop,      // error
    };

    enum class Bouton {
        Action,      // the action button
        Annuler,     // the cancel button, or the dialog closed by Escape or the close box
        Alternative, // the alternate action button
    };

    // A message dialog: a message in bold, an explanation under it, an icon and up to three buttons. A button
    // with an empty caption is not shown (the action button always is, "OK" when its caption is empty).
    struct MessageDialogue
    {
        QString Titre;
        QString Message;
        QString Explication;
        Icone Symbole = Icone::Aucune;
        QString TexteAction;
        QString TexteAnnuler;
        QString TexteAlternative;
        Bouton ParDefaut = Bouton::Action; // the button that Return presses
        // Optional: the explanation already cut into lines (TexteEnLignes::Preparer of Explication, which may run
        // on a worker), so that a very long explanation is shown without being indexed on the window's thread.
        std::shared_ptr<const TexteEnLignes> ExplicationEnLignes;
    };

    virtual ~Dialogues();

    // A message box showing one text with an OK button. Title: the application's name when empty.
    virtual void Message(QWidget *parent, const QString &texte, const QString &titre = QString()) = 0;
    // Shows the message dialog and answers the button pressed (Annuler when the dialog was closed otherwise).
    virtual Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) = 0;
    // Open-file dialog; the chosen file's absolute path, or empty when cancelled. An empty filter accepts every
    // file; a filter is Qt's "Description (*.ext)" form.
    virtual QString ChoisirFichierAOuvrir(QWidget *parent, const QString &titre,
        const QString &dossierInitial = QString(), const QString &filtre = QString())
        = 0;
    // Save-file dialog proposing a file name (in the initial folder when one is given); the chosen path or empty.
    // Replacing an existing file is confirmed by the dialog itself. Without an initial folder it opens in the
    // folder of the last PDF chosen in a save dialog during this session when that folder still exists, else in
    // the documents folder, else in the home folder; a chosen PDF's folder is remembered for the next one.
    QString ChoisirFichierAEnregistrer(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial = QString(), const QString &filtre = QString());
    // Select-folder dialog; the chosen folder's absolute path, or empty when cancelled. It opens in the initial
    // folder when that exists, else in the documents folder, else in the home folder.
    QString ChoisirDossier(QWidget *parent, const QString &titre, const QString &dossierInitial = QString());

    // The folder a save dialog without an initial folder opens in (see ChoisirFichierAEnregistrer).
    static QString DossierEnregistrement();
    // `dossier` when it is an existing folder, else the documents folder, else the home folder.
    static QString DossierExistantOuDocuments(const QString &dossier);
    // Forgets the folder of the last PDF (for tests).
    static void OublierDernierDossierPdf();

    // The dialogs in use: the one installed last, else Qt's.
    static Dialogues &Courant();
    // Installs the dialogs to use; a null pointer puts back Qt's.
    static void Installer(std::shared_ptr<Dialogues> dialogues);
    // The dialogs in use, shared: for whoever installs others for a while and then puts these back.
    static std::shared_ptr<Dialogues> CourantPartage();

private:
    // Qt's own dialogs (DialoguesQt), made where they are defined: the seam names none of its implementations.
    static std::shared_ptr<Dialogues> DialoguesDeQt();

protected:
    // The save-file and select-folder dialogs themselves, given the folder they open in (never empty).
    virtual QString OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial, const QString &filtre)
        = 0;
    virtual QString OuvrirChoixDossier(QWidget *parent, const QString &titre, const QString &dossierInitial)
        = 0;
};
