/*
 * Replaces the program's dialogs with a recorder for tests: each dialog appends an Affichage, and
 * those that need an answer take it from the front of one queue that holds buttons and paths
 * alike. Answers must therefore be queued in the order the dialogs open. NoterCurseur counts every
 * dialog opened under an override cursor.
 */
#include "DialoguesFactices.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace TestSupport {

void DialoguesFactices::RepondreDemande(Bouton bouton)
{
    mReponses.emplace_back(bouton);
}

void DialoguesFactices::RepondreFichier(const QString &chemin)
{
    mReponses.emplace_back(chemin);
}

QStringList DialoguesFactices::Messages() const
{
    QStringList textes;
    for (const auto &affichage : mAffichages) {
        if (affichage.Genre == u"message"_s)
            textes.append(affichage.Texte);
    }
    return textes;
}

DialoguesFactices::Affichage DialoguesFactices::Dernier() const
{
    if (mAffichages.isEmpty()) {
        ADD_FAILURE() << "aucune boîte de dialogue n'a été affichée";
        return {};
    }
    return mAffichages.last();
}

void DialoguesFactices::NoterCurseur()
{
    // Any override cursor counts, not only a wait cursor.
    if (QGuiApplication::overrideCursor())
        ++mSousCurseurAttente;
}

void DialoguesFactices::Message(QWidget *parent, const QString &texte, const QString &titre)
{
    NoterCurseur();
    // A message box takes nothing from the queue.
    mAffichages.append({u"message"_s, titre, texte, {}, {}, {}, {}, {}});
    mParentsMessages.append(parent);
}

Dialogues::Bouton DialoguesFactices::Demander(QWidget *, const MessageDialogue &dialogue)
{
    NoterCurseur();
    // The fields follow Affichage's order: genre, title, text, explanation, dialog, proposed name,
    // folder, filter.
    mAffichages.append(
        {u"demande"_s, dialogue.Titre, dialogue.Message, dialogue.Explication, dialogue, {}, {}, {}});
    // An answer of the wrong kind at the front is not removed, so it stays queued and
    // ReponsesEpuisees then stays false.
    if (mReponses.empty() || !std::holds_alternative<Bouton>(mReponses.front())) {
        ADD_FAILURE() << "boîte de dialogue sans réponse prévue : " << dialogue.Message.toStdString();
        return Bouton::Annuler;
    }
    const Bouton reponse = std::get<Bouton>(mReponses.front());
    mReponses.pop_front();
    return reponse;
}

QString DialoguesFactices::RepondreChemin(const QString &genre)
{
    if (mReponses.empty() || !std::holds_alternative<QString>(mReponses.front())) {
        ADD_FAILURE() << "dialogue de fichier sans réponse prévue : " << genre.toStdString();
        // An empty path is also what a cancelled dialog answers.
        return {};
    }
    const QString reponse = std::get<QString>(mReponses.front());
    mReponses.pop_front();
    return reponse;
}

QString DialoguesFactices::ChoisirFichierAOuvrir(
    QWidget *, const QString &titre, const QString &dossierInitial, const QString &filtre)
{
    NoterCurseur();
    // Recorded before answering, so Dernier shows this dialog even when no answer was queued.
    mAffichages.append({u"ouvrir"_s, titre, {}, {}, {}, {}, dossierInitial, filtre});
    return RepondreChemin(u"ouvrir"_s);
}

QString DialoguesFactices::OuvrirEnregistrement(QWidget *, const QString &titre, const QString &nomPropose,
    const QString &dossierInitial, const QString &filtre)
{
    NoterCurseur();
    mAffichages.append({u"enregistrer"_s, titre, {}, {}, {}, nomPropose, dossierInitial, filtre});
    return RepondreChemin(u"enregistrer"_s);
}

QString DialoguesFactices::OuvrirChoixDossier(QWidget *, const QString &titre, const QString &dossierInitial)
{
    NoterCurseur();
    mAffichages.append({u"dossier"_s, titre, {}, {}, {}, {}, dossierInitial, {}});
    return RepondreChemin(u"dossier"_s);
}

} // namespace TestSupport
