#include "app/FilDemarrage.h"

#include "ui/common/Dialogues.h"
#include "ui/common/attente/TravailAttendu.h"

#include <QScopeGuard>
#include <memory>

namespace FilDemarrage {

namespace {

// The dialogs while a work runs: each shown by the dialogs that were in use, on the window's thread; once the
// application has been asked to end, none is shown and each answers as closed.
class DialoguesRelais : public Dialogues
{
public:
    explicit DialoguesRelais(std::shared_ptr<Dialogues> interieurs)
        : mInterieurs(std::move(interieurs))
    {
    }

    void Message(QWidget *parent, const QString &texte, const QString &titre) override
    {
        SurFenetre([&] { mInterieurs->Message(parent, texte, titre); }, true);
    }

    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        Bouton bouton = Bouton::Annuler;
        SurFenetre([&] { bouton = mInterieurs->Demander(parent, dialogue); }, true);
        return bouton;
    }

    QString ChoisirFichierAOuvrir(
        QWidget *parent, const QString &titre, const QString &dossierInitial, const QString &filtre) override
    {
        return Choix(
            [&] { return mInterieurs->ChoisirFichierAOuvrir(parent, titre, dossierInitial, filtre); });
    }

protected:
    QString OuvrirEnregistrement(QWidget *parent, const QString &titre, const QString &nomPropose,
        const QString &dossierInitial, const QString &filtre) override
    {
        return Choix([&] {
            return mInterieurs->ChoisirFichierAEnregistrer(parent, titre, nomPropose, dossierInitial, filtre);
        });
    }

    QString OuvrirChoixDossier(QWidget *parent, const QString &titre, const QString &dossierInitial) override
    {
        return Choix([&] { return mInterieurs->ChoisirDossier(parent, titre, dossierInitial); });
    }

private:
    // A file or folder chosen on the window's thread; empty when none was, or the dialog was not shown.
    static QString Choix(const std::function<QString()> &dialogue)
    {
        QString choisi;
        SurFenetre([&] { choisi = dialogue(); }, true);
        return choisi;
    }

    std::shared_ptr<Dialogues> mInterieurs;
};

} // namespace

bool DansTravail()
{
    return TravailAttendu::DansTravail();
}

bool SurFenetre(const std::function<void()> &acte, bool montre)
{
    return TravailAttendu::SurFenetre(acte, montre);
}

bool Executer(const std::function<void()> &travail)
{
    if (!TravailAttendu::Possible()) {
        travail();
        return true;
    }
    const std::shared_ptr<Dialogues> avant = Dialogues::CourantPartage();
    Dialogues::Installer(std::make_shared<DialoguesRelais>(avant));
    const auto remettre = qScopeGuard([&avant] { Dialogues::Installer(avant); });
    return TravailAttendu::Executer(travail);
}

} // namespace FilDemarrage
