#include "ui/rules/EnregistrementsRegles.h"

#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QStringBuilder>
#include <QWidget>
#include <utility>

using namespace Qt::Literals::StringLiterals;

EnregistrementsRegles::EnregistrementsRegles(QWidget *fenetre)
    : QObject(fenetre)
    , mFenetre(fenetre)
{
}

void EnregistrementsRegles::Supprimer(const RegleVentilation &regle)
{
    // A close asked during the write is done only once it has succeeded, here and in the writes below.
    AttenteFenetre::Enregistrement enregistrement(mFenetre);
    bool supprimee = false;
    QString erreur;
    AttenteFenetre::AttendreSurFil(
        mFenetre, [&supprimee, &erreur, base = Environnement::Base, id = regle.Id] {
            VentilationRepository depot(base);
            supprimee = depot.Supprimer(id);
            erreur = depot.DerniereErreur();
        });
    if (!supprimee) {
        Environnement::JournaliserErreur(erreur);
        Dialogues::Courant().Message(
            mFenetre, u"La suppression a échoué.\n\n"_s % enregistrement.TexteEchec(erreur));
        return;
    }
    enregistrement.Reussi();
    Environnement::JournaliserInfo(u"Règle supprimée, identifiant "_s % QString::number(regle.Id) % u"."_s);
    Q_EMIT RegleSupprimee(regle);
}

void EnregistrementsRegles::EnregistrerOrdre(QList<RegleVentilation> regles, const RegleVentilation &deplacee)
{
    // Saved on a thread while the window repaints: the commit waits for the disk. A click meanwhile is dropped;
    // the keys typed meanwhile reach the window once the order is stored.
    AttenteFenetre::Enregistrement enregistrement(mFenetre);
    bool enregistre = false;
    QString erreur;
    AttenteFenetre::AttendreSurFil(mFenetre, [&regles, &enregistre, &erreur] {
        VentilationRepository depot(Environnement::Base);
        enregistre = depot.EnregistrerOrdreModifie(regles);
        erreur = depot.DerniereErreur();
    });
    if (!enregistre) {
        Environnement::JournaliserErreur(erreur);
        Dialogues::Courant().Message(
            mFenetre, u"Le réordonnancement a échoué.\n\n"_s % enregistrement.TexteEchec(erreur));
        Q_EMIT OrdreRefuse();
        return;
    }
    enregistrement.Reussi();
    Environnement::JournaliserInfo(
        u"Ordre des règles modifié, règle "_s % QString::number(deplacee.Id) % u"."_s);
    Q_EMIT OrdreEnregistre(regles, deplacee);
}

void EnregistrementsRegles::Purger(const Dossier &dossier)
{
    AttenteFenetre::Enregistrement enregistrement(mFenetre);
    qint64 supprimees = -1;
    QString erreur;
    AttenteFenetre::AttendreSurFil(
        mFenetre, [&supprimees, &erreur, base = Environnement::Base, id = dossier.Id] {
            VentilationRepository depot(base);
            supprimees = depot.SupprimerParDossier(id);
            erreur = depot.DerniereErreur();
        });
    if (supprimees < 0) {
        Environnement::JournaliserErreur(erreur);
        Dialogues::Courant().Message(
            mFenetre, u"La purge a échoué.\n\n"_s % enregistrement.TexteEchec(erreur));
        return;
    }
    enregistrement.Reussi();
    Environnement::JournaliserInfo(u"Purge des règles du dossier "_s % QString::number(dossier.Id) % u" : "_s
        % QString::number(supprimees) % u" règles supprimées."_s);
    Q_EMIT ReglesPurgees();
    Dialogues::Courant().Message(mFenetre, QString::number(supprimees) % u" règle(s) supprimée(s)."_s);
}
