#include "ui/rules/EnregistrementsRegles.h"

#include "storage/Environnement.h"
#include "storage/VentilationRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QStringBuilder>
#include <QWidget>
#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the store `ecrire` on a thread while `fenetre` waits and keeps the keys typed meanwhile for after it; a close
// asked meanwhile is done only once it has succeeded. A failure (`ecrire` answers false) is logged and shown under
// `echec` with the repository's reason, then `refusee` runs; a success runs `reussie`. Both run while the store
// still holds the keys.
void Ecrire(QWidget *fenetre, const QString &echec,
    const std::function<bool(VentilationRepository &)> &ecrire, const std::function<void()> &reussie,
    const std::function<void()> &refusee = {})
{
    AttenteFenetre::Enregistrement enregistrement(fenetre);
    bool reussi = false;
    QString erreur;
    AttenteFenetre::AttendreSurFil(fenetre, [&ecrire, &reussi, &erreur, base = Environnement::Base] {
        VentilationRepository depot(base);
        reussi = ecrire(depot);
        erreur = depot.DerniereErreur();
    });
    if (!reussi) {
        Environnement::JournaliserErreur(erreur);
        Dialogues::Courant().Message(fenetre, echec % u"\n\n"_s % enregistrement.TexteEchec(erreur));
        if (refusee)
            refusee();
        return;
    }
    enregistrement.Reussi();
    reussie();
}

} // namespace

EnregistrementsRegles::EnregistrementsRegles(QWidget *fenetre)
    : QObject(fenetre)
    , mFenetre(fenetre)
{
}

void EnregistrementsRegles::Supprimer(const RegleVentilation &regle)
{
    Ecrire(
        mFenetre, u"La suppression a échoué."_s,
        [id = regle.Id](VentilationRepository &depot) { return depot.Supprimer(id); },
        [this, &regle] {
            Environnement::JournaliserInfo(
                u"Règle supprimée, identifiant "_s % QString::number(regle.Id) % u"."_s);
            Q_EMIT RegleSupprimee(regle);
        });
}

void EnregistrementsRegles::EnregistrerOrdre(QList<RegleVentilation> regles, const RegleVentilation &deplacee)
{
    // Saved on a thread while the window repaints: the commit waits for the disk. A click meanwhile is dropped;
    // the keys typed meanwhile reach the window once the order is stored.
    Ecrire(
        mFenetre, u"Le réordonnancement a échoué."_s,
        [&regles](VentilationRepository &depot) { return depot.EnregistrerOrdreModifie(regles); },
        [this, &regles, &deplacee] {
            Environnement::JournaliserInfo(
                u"Ordre des règles modifié, règle "_s % QString::number(deplacee.Id) % u"."_s);
            Q_EMIT OrdreEnregistre(regles, deplacee);
        },
        [this] { Q_EMIT OrdreRefuse(); });
}

void EnregistrementsRegles::Purger(const Dossier &dossier)
{
    qint64 supprimees = -1;
    Ecrire(
        mFenetre, u"La purge a échoué."_s,
        [&supprimees, id = dossier.Id](VentilationRepository &depot) {
            supprimees = depot.SupprimerParDossier(id);
            return supprimees >= 0;
        },
        [this, &supprimees, &dossier] {
            Environnement::JournaliserInfo(u"Purge des règles du dossier "_s % QString::number(dossier.Id)
                % u" : "_s % QString::number(supprimees) % u" règles supprimées."_s);
            Q_EMIT ReglesPurgees();
            Dialogues::Courant().Message(
                mFenetre, QString::number(supprimees) % u" règle(s) supprimée(s)."_s);
        });
}
