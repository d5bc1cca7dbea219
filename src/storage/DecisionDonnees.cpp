#include "storage/DecisionDonnees.h"

#include <QDir>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace DecisionDonnees {

namespace {

// Two paths name the same folder once cleaned; read from the snapshot only, never from the disk.
bool Meme(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

QString Natif(const QString &chemin)
{
    return QDir::toNativeSeparators(chemin);
}

// The set-aside source of `precedent` belongs to a move into `dossier`.
bool SourceEcarteeVers(const EtatDossier &precedent, const EtatDossier &dossier)
{
    return precedent.SourceEcartee && precedent.Marque && !Meme(precedent.Chemin, dossier.Chemin)
        && Meme(precedent.Marque->Vers, dossier.Chemin);
}

// Whole data seen in a folder: its database, else its checked copy, by file name; empty when none.
QString FichierEntier(const EtatDossier &dossier)
{
    if (dossier.Base)
        return u"quillmare.sqlite"_s;
    if (dossier.Copie)
        return NomFichier(Genre::Copie);
    return {};
}

} // namespace

QString IdentiteFichier::Texte() const
{
    return Connue() ? QString::number(Peripherique) + u':' + QString::number(Noeud) : QString();
}

IdentiteFichier IdentiteFichier::DepuisTexte(const QString &texte)
{
    const QStringList parties = texte.split(u':');
    if (parties.size() != 2)
        return {};
    bool ok1 = false;
    bool ok2 = false;
    IdentiteFichier identite {parties[0].toULongLong(&ok1), parties[1].toULongLong(&ok2)};
    return ok1 && ok2 ? identite : IdentiteFichier {};
}

QString NomFichier(Genre genre)
{
    switch (genre) {
    case Genre::SourceEcartee:
        return u"quillmare.sqlite.avant-deplacement"_s;
    case Genre::Copie:
        return u"quillmare.sqlite.copie-verifiee"_s;
    case Genre::Marque:
        return u"quillmare.sqlite.deplacee"_s;
    case Genre::Recu:
        return u"quillmare.sqlite.origine"_s;
    }
    return {};
}

QString RaisonGarderSource(const EtatDossier &precedent, const EtatDossier &dossierBase)
{
    if (!precedent.SourceEcartee)
        return u"aucune base d'origine n'y est mise de côté"_s;
    if (!SourceEcarteeVers(precedent, dossierBase))
        return u"elle appartient à un déplacement vers un autre répertoire"_s;
    const QString identifiant = precedent.Marque->Identifiant;
    if (identifiant.isEmpty())
        return u"la marque de déplacement ne porte pas d'identifiant qui prouverait que la base "
               u"de destination en est issue"_s;
    if (!dossierBase.Base)
        return u"le répertoire de destination ne contient pas de base"_s;
    if (!dossierBase.Recu || dossierBase.Recu->Identifiant != identifiant)
        return u"rien ne prouve que la base de destination soit issue de ce déplacement"_s;
    if (!dossierBase.Recu->Fichier.Connue() || dossierBase.Recu->Fichier != *dossierBase.Base)
        return u"la base de destination n'est pas le fichier que ce déplacement y a copié"_s;
    return {};
}

QString RaisonGarderCopie(const EtatDossier &dossier, const EtatDossier &origine)
{
    if (!dossier.Copie)
        return u"aucune copie vérifiée"_s;
    // A rename through a hard link that stopped before removing the old name: one file under two names.
    if (dossier.Base && *dossier.Base == *dossier.Copie)
        return {};
    const std::optional<Note> &recu = dossier.Recu;
    if (!recu || recu->Identifiant.isEmpty() || recu->De.isEmpty())
        return u"aucune provenance ne dit de quel déplacement elle vient"_s;
    if (!recu->Fichier.Connue() || recu->Fichier != *dossier.Copie)
        return u"sa provenance ne désigne pas ce fichier"_s;
    if (!Meme(origine.Chemin, recu->De) || !origine.Accessible)
        return u"son répertoire d'origine, « "_s + Natif(recu->De) + u" », est inaccessible"_s;
    const bool ecarteeParCeDeplacement
        = origine.SourceEcartee && origine.Marque && origine.Marque->Identifiant == recu->Identifiant;
    if (ecarteeParCeDeplacement)
        return u"la base d'origine, dans « "_s + Natif(recu->De)
            + u" », a été mise de côté par ce déplacement : cette copie peut être la seule complète"_s;
    // Its move never set its source aside (or put it back): the database there holds everything the copy holds.
    if (origine.Base)
        return {};
    return u"son répertoire d'origine, « "_s + Natif(recu->De)
        + u" », ne contient plus de base : cette copie peut être la seule complète"_s;
}

QString RaisonGarderMarque(const EtatDossier &dossier)
{
    if (!dossier.Marque)
        return u"aucune marque"_s;
    if (!dossier.Base)
        return u"le répertoire ne contient pas de base"_s;
    // The database beside it came in by a later move, proved by its receipt: the data that left came back.
    if (dossier.Recu && !dossier.Recu->Identifiant.isEmpty()
        && dossier.Recu->Identifiant != dossier.Marque->Identifiant && dossier.Recu->Fichier.Connue()
        && dossier.Recu->Fichier == *dossier.Base)
        return {};
    if (dossier.SourceEcartee)
        return u"la base d'origine que ce déplacement a mise de côté est encore là"_s;
    if (!dossier.Marque->Fichier.Connue())
        return u"la marque ne dit pas quel fichier a été déplacé"_s;
    if (dossier.Marque->Fichier != *dossier.Base)
        return u"la base de ce répertoire n'est pas celle que la marque dit déplacée"_s;
    return {};
}

QString RaisonNePasCreer(const EtatDossier &dossier, const EtatDossier &precedent)
{
    if (dossier.Marque)
        return u"une marque y indique que la base a été déplacée vers « "_s + Natif(dossier.Marque->Vers)
            + u" »"_s;
    if (dossier.Copie)
        return u"la copie vérifiée d'un déplacement y attend"_s;
    if (dossier.SourceEcartee)
        return u"la base d'origine d'un déplacement y est mise de côté"_s;
    if (dossier.Recu)
        return u"la provenance d'une copie déplacée s'y trouve"_s;
    if (SourceEcarteeVers(precedent, dossier))
        return u"la base d'origine d'un déplacement vers ce répertoire est mise de côté dans « "_s
            + Natif(precedent.Chemin) + u" »"_s;
    return {};
}

bool PeutReprendre(const EtatDossier &dossier, const EtatDossier &origine)
{
    if (dossier.Base || !dossier.Copie || !dossier.Recu || dossier.Recu->Identifiant.isEmpty())
        return false;
    const Note &recu = *dossier.Recu;
    const bool recuDeLaCopie = recu.Fichier.Connue() && recu.Fichier == *dossier.Copie;
    // A receipt of an earlier version names no file: only the set-aside source of that move proves it.
    if (recu.Fichier.Connue() && !recuDeLaCopie)
        return false;
    if (!Meme(origine.Chemin, recu.De) || !origine.Accessible || origine.Base)
        return false;
    if (origine.SourceEcartee)
        return origine.Marque && origine.Marque->Identifiant == recu.Identifiant;
    // Nothing left at the source: the copy is the only data, and no other database of it is live.
    return recuDeLaCopie;
}

Plan Decider(const Instantane &instantane)
{
    Plan plan;
    const EtatDossier &dossier = instantane.Dossier;
    plan.Dossier = dossier.Chemin;
    if (!dossier.Accessible) {
        plan.Demande = Question::Introuvable;
        plan.Creation = true;
        return plan;
    }

    // What the folder holds once the plan is carried out.
    EtatDossier apres = dossier;
    if (PeutReprendre(dossier, instantane.Origine)) {
        plan.Reprendre = true;
        apres.Base = apres.Copie;
        apres.Copie.reset();
        plan.Journal.append({false,
            u"Déplacement de la base achevé dans "_s + Natif(dossier.Chemin)
                + u" : la copie vérifiée devient quillmare.sqlite."_s});
    }

    if (!apres.Base) {
        if (dossier.Marque) {
            const QString fichier = FichierEntier(instantane.Suivi);
            plan.Demande = fichier.isEmpty() ? Question::SuivreIntrouvable : Question::Suivre;
            plan.DossierDonnees
                = instantane.Suivi.Chemin.isEmpty() ? dossier.Marque->Vers : instantane.Suivi.Chemin;
            plan.FichierDonnees = fichier;
            return plan;
        }
        const QString refus = RaisonNePasCreer(dossier, instantane.Precedent);
        if ((instantane.DossierChoisi || instantane.BaseVideVoulue) && refus.isEmpty()) {
            plan.Creer = true;
            return plan;
        }
        if (!refus.isEmpty() && (instantane.DossierChoisi || instantane.BaseVideVoulue))
            plan.Journal.append(
                {false, u"Base vide non créée dans "_s + Natif(dossier.Chemin) + u" : "_s + refus + u"."_s});
        plan.Demande = Question::SansBase;
        // Where the data is: a copy here that could not be finished, or the source a move into here set aside.
        // The source comes first: whole, and the user may put it back.
        if (SourceEcarteeVers(instantane.Precedent, dossier) && !instantane.Precedent.Base) {
            plan.DossierDonnees = instantane.Precedent.Chemin;
            plan.FichierDonnees = NomFichier(Genre::SourceEcartee);
            plan.Remettre = true;
        } else if (dossier.Copie) {
            plan.DossierDonnees = dossier.Chemin;
            plan.FichierDonnees = NomFichier(Genre::Copie);
        } else if (dossier.SourceEcartee) {
            plan.DossierDonnees = dossier.Chemin;
            plan.FichierDonnees = NomFichier(Genre::SourceEcartee);
            plan.Remettre = true;
        }
        // An empty database never goes where data waits; a lone receipt or an old marker holds none.
        plan.Creation = plan.FichierDonnees.isEmpty();
        return plan;
    }

    // The database is there: what interrupted moves left goes only with proof.
    const IdentiteFichier base = *apres.Base;
    if (apres.Copie) {
        if (const QString raison = RaisonGarderCopie(apres, instantane.Origine); raison.isEmpty())
            plan.Retraits.append({dossier.Chemin, apres.Recu ? apres.Recu->De : QString(), Genre::Copie,
                *apres.Copie,
                u"Copie laissée par un déplacement interrompu retirée : "_s + NomFichier(Genre::Copie),
                u"Copie laissée par un déplacement interrompu non retirée : "_s + NomFichier(Genre::Copie)});
        else
            plan.Journal.append({true,
                u"Copie laissée par un déplacement interrompu non retirée : "_s + NomFichier(Genre::Copie)
                    + u" ("_s + raison + u")."_s});
    }
    if (apres.Marque) {
        if (const QString raison = RaisonGarderMarque(apres); raison.isEmpty())
            plan.Retraits.append({dossier.Chemin, QString(), Genre::Marque, base,
                u"Marque d'un déplacement inachevé retirée : la base est restée dans ce répertoire."_s,
                u"Marque d'un déplacement inachevé non retirée : "_s + Natif(dossier.Chemin)});
        else
            plan.Journal.append({false,
                u"Marque d'un déplacement non retirée : "_s + Natif(dossier.Chemin) + u" ("_s + raison
                    + u")."_s});
    }
    const EtatDossier &precedent = instantane.Precedent;
    if (SourceEcarteeVers(precedent, apres)) {
        const QString ecartee = Natif(QDir(precedent.Chemin).filePath(NomFichier(Genre::SourceEcartee)));
        if (const QString raison = RaisonGarderSource(precedent, apres); raison.isEmpty())
            plan.Retraits.append(
                {precedent.Chemin, dossier.Chemin, Genre::SourceEcartee, *precedent.SourceEcartee,
                    u"Base d'origine laissée par un déplacement interrompu retirée : "_s + ecartee,
                    u"Base d'origine laissée par un déplacement interrompu non retirée : "_s + ecartee});
        else
            plan.Journal.append({true,
                u"Base d'origine laissée par un déplacement interrompu non retirée : "_s + ecartee + u" ("_s
                    + raison + u")."_s});
    } else if (precedent.SourceEcartee && !Meme(precedent.Chemin, dossier.Chemin)) {
        plan.Journal.append({true,
            u"Base d'origine laissée par un déplacement interrompu non retirée : "_s
                + Natif(QDir(precedent.Chemin).filePath(NomFichier(Genre::SourceEcartee)))
                + u" (elle appartient à un déplacement vers un autre répertoire)."_s});
    }
    return plan;
}

} // namespace DecisionDonnees
