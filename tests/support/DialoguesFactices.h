#pragma once

#include "ui/common/Dialogues.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <variant>

namespace TestSupport {

// Standard dialogs for tests: every dialog records what it showed and answers from a queue filled in advance.
// A dialog that opens with no answer queued (or with an answer of another kind) fails the current test and
// answers "cancelled". Message boxes need no answer unless ExigerReponsesMessages is set.
class DialoguesFactices : public Dialogues
{
public:
    // What one dialog showed.
    struct Affichage
    {
        QString Genre; // "message", "demande", "ouvrir", "enregistrer", "dossier"
        QString Titre;
        QString Texte;            // message box text, or message dialog's message
        QString Explication;      // message dialog only
        MessageDialogue Dialogue; // message dialog only
        QString NomPropose;       // save-file dialog only
        QString
            DossierInitial; // file and folder dialogs: the folder they open in (open-file: empty when none given)
        QString Filtre;     // open-file and save-file dialogs: the file-type filter (empty: every file)
    };

    // Queue the answer of the next message dialog.
    void RepondreDemande(Bouton bouton);
    // Queue the answer of the next open-file, save-file or select-folder dialog (empty: cancelled).
    void RepondreFichier(const QString &chemin);

    const QList<Affichage> &Affichages() const { return mAffichages; }
    // The window each message box was shown over, in the order of Messages() (null for none, or once it has gone).
    const QList<QPointer<QWidget>> &ParentsMessages() const { return mParentsMessages; }
    // Texts of the message boxes shown, in order.
    QStringList Messages() const;
    // The last dialog shown; fails the test when none was.
    Affichage Dernier() const;
    // True when every queued answer was used.
    bool ReponsesEpuisees() const { return mReponses.empty(); }
    void Effacer()
    {
        mAffichages.clear();
        mParentsMessages.clear();
    }
    // How many dialogs opened while the application showed an override cursor (a wait cursor left on).
    int SousCurseurAttente() const { return mSousCurseurAttente; }

    void Message(QWidget *parent, const QString &texte, const QString &titre = QString()) override;
    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override;
    QString ChoisirFichierAOuvrir(QWidget *parent, const QString &titre,
        const QString &dossierInitial = QString(), const QString &filtre = QString()) override;

protected:
    QString OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial, const QString &filtre) override;
    QString OuvrirChoixDossier(QWidget *parent, const QString &titre, const QString &dossierInitial) override;

private:
    QString RepondreChemin(const QString &genre);
    void NoterCurseur();

    QList<Affichage> mAffichages;
    QList<QPointer<QWidget>> mParentsMessages;
    std::deque<std::variant<Bouton, QString>> mReponses;
    int mSousCurseurAttente = 0;
};

} // namespace TestSupport
