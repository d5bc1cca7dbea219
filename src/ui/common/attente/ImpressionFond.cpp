/*
 * Prints in two tasks on the same TacheFond: the build runs on the worker, its completion on the
 * window's thread asks for the file, and Enregistrer then starts the write as a second task.
 * Shared pointers carry the report, the Impression and the write's outcome from each worker lambda
 * to its completion. Etat is called after each start and at each completion.
 */
#include "ui/common/attente/ImpressionFond.h"

#include "outputs/RapportPdf.h"
#include "records/Erreurs.h"
#include "ui/common/Dialogues.h"
#include "ui/common/attente/TacheFond.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace ImpressionFond {

namespace {

// An Erreur gives its own Message; any other std::exception gives its what(), read as UTF-8.
QString MessageErreurDe(const std::exception_ptr &erreur)
{
    try {
        std::rethrow_exception(erreur);
    } catch (const Erreur &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void Signaler(const std::function<void()> &etat)
{
    if (etat)
        etat();
}

} // namespace

bool Enregistrer(TacheFond &tache, std::shared_ptr<RapportPdf> rapport, const QString &fichier,
    std::function<void(bool enregistre, const QString &erreur)> fin)
{
    struct Sortie
    {
        bool Enregistre = false;
        QString Erreur;
    };
    // Shared because the worker writes the outcome and the completion reads it later on the
    // window's thread.
    auto sortie = std::make_shared<Sortie>();
    return tache.Lancer(
        [rapport, fichier, sortie] {
            sortie->Enregistre = rapport->Enregistrer(fichier);
            if (!sortie->Enregistre)
                sortie->Erreur = rapport->DerniereErreur();
        },
        [sortie, fin = std::move(fin)](std::exception_ptr erreur) {
            // A throw from the write is rethrown on the window's thread; fin hears of a failure
            // only as a write that returned false.
            if (erreur)
                std::rethrow_exception(erreur);
            fin(sortie->Enregistre, sortie->Erreur);
        });
}

void SignalerEnregistrement(QWidget *fenetre, bool enregistre, const QString &fichier, const QString &erreur)
{
    if (enregistre)
        Dialogues::Courant().Message(fenetre,
            u"Le document a été enregistré.\n\n"_s
                + QDir::toNativeSeparators(QFileInfo(fichier).absoluteFilePath()));
    else
        Dialogues::Courant().Message(fenetre, u"L'enregistrement a échoué.\n\n"_s + erreur);
}

bool Imprimer(QWidget *fenetre, TacheFond &tache, Impression impression)
{
    // Shared slots let the build store its report on the worker and the completion take it.
    auto rapport = std::make_shared<std::unique_ptr<RapportPdf>>();
    auto suite = std::make_shared<Impression>(std::move(impression));
    // garde tells, after the save dialog, whether the window still exists; fenetre serves the
    // dialogs.
    const QPointer<QWidget> garde(fenetre);
    const bool lancee = tache.Lancer([rapport, construire = suite->Construire] { *rapport = construire(); },
        [fenetre, garde, &tache, rapport, suite](std::exception_ptr erreur) {
            Signaler(suite->Etat);
            if (erreur) {
                Dialogues::Courant().Message(
                    fenetre, u"La préparation du document a échoué.\n\n"_s + MessageErreurDe(erreur));
                return;
            }
            const QString fichier = Dialogues::Courant().ChoisirFichierAEnregistrer(
                fenetre, suite->TitreDialogue, suite->NomPropose, suite->DossierInitial);
            // The window may have gone while its dialog was open.
            if (fichier.isEmpty() || !garde || !*rapport)
                return;
            // Shared so the write task and its completion both keep the report alive.
            std::shared_ptr<RapportPdf> document = std::move(*rapport);
            const bool enregistrement = Enregistrer(tache, document, fichier,
                [fenetre, document, fichier, suite](bool enregistre, const QString &raison) {
                    Signaler(suite->Etat);
                    if (enregistre && suite->Enregistre)
                        suite->Enregistre(fichier, *document);
                    else
                        SignalerEnregistrement(fenetre, enregistre, fichier, raison);
                });
            if (enregistrement)
                Signaler(suite->Etat);
        });
    // A busy worker starts nothing: no Etat, and false to the caller.
    if (lancee)
        Signaler(suite->Etat);
    return lancee;
}

} // namespace ImpressionFond
