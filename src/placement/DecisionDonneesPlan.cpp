// The start-up's plan (Decider): what it asks, finishes, creates and removes, from a snapshot of the folders.
#include "placement/DecisionDonnees.h"
#include "placement/DecisionDonneesInterne.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace DecisionDonnees {

using namespace Interne;

namespace {

// Whole data seen in a folder: its database, else its checked copy, by file name; empty when none.
QString FichierEntier(const EtatDossier &dossier)
{
    if (dossier.Base)
        return u"quillmare.sqlite"_s;
    if (dossier.Copie)
        return NomFichier(Genre::Copie);
    return {};
}

// The plan when the folder holds no database once the plan's finishing is done: where the data is (a marker to
// follow, a source set aside, a checked copy, a live database elsewhere), what the question offers, and whether an
// empty database may be created.
void PlanSansBase(const Instantane &instantane, Plan &plan)
{
    const EtatDossier &dossier = instantane.Dossier;
    if (dossier.Marque) {
        const EtatDossier &suivi = instantane.Suivi;
        plan.Deplacement = instantane.MarqueSuivie ? instantane.MarqueSuivie : dossier.Marque;
        // The folder the move led to holds a database that its receipt or its own identity shows is not the move's
        // copy: it is never offered as the firm's; the source the move set aside here is.
        if (Meme(suivi.Chemin, plan.Deplacement->Vers) && BaseDementie(*plan.Deplacement, suivi)) {
            plan.BaseDementie = suivi.Chemin;
            if (dossier.SourceEcartee && Meme(suivi.Chemin, dossier.Marque->Vers)) {
                plan.Demande = Question::SansBase;
                plan.DossierDonnees = dossier.Chemin;
                plan.FichierDonnees = NomFichier(Genre::SourceEcartee);
                plan.Remettre = !dossier.NonBase && RaisonNePasRemettre(dossier, suivi).isEmpty();
                return;
            }
            plan.Demande = Question::SuivreIntrouvable;
            plan.DossierDonnees = suivi.Chemin;
            return;
        }
        const QString fichier = FichierEntier(suivi);
        plan.Demande = fichier.isEmpty() ? Question::SuivreIntrouvable : Question::Suivre;
        const QString &suivie = dossier.Marque->Fichier.Firme;
        const auto autre = [&suivie](const QString &firme) {
            return !suivie.isEmpty() && !firme.isEmpty() && firme != suivie;
        };
        plan.AutreCabinet = (dossier.NonBase && autre(dossier.NonBase->Firme))
            || (dossier.Recu && autre(dossier.Recu->Fichier.Firme));
        plan.DossierDonnees = suivi.Chemin.isEmpty() ? dossier.Marque->Vers : suivi.Chemin;
        plan.FichierDonnees = fichier;
        return;
    }
    // A receipt whose copy never came (its move stopped before checking it in) describes nothing: it goes with
    // the creation it would otherwise refuse for ever.
    EtatDossier sansRecuSeul = dossier;
    const bool recuSeul = RecuSeul(dossier);
    if (recuSeul)
        sansRecuSeul.Recu.reset();
    const QString refus = RaisonNePasCreer(sansRecuSeul, instantane.Precedent);
    if ((instantane.DossierChoisi || instantane.BaseVideVoulue) && refus.isEmpty()) {
        plan.Creer = true;
        if (recuSeul)
            plan.Retraits.append(
                {Acte::Retirer, false, dossier.Chemin, dossier.Recu->De, Genre::Recu, dossier.Recu->Fichier,
                    u"Provenance d'une copie qui n'est jamais arrivée retirée : "_s + NomFichier(Genre::Recu),
                    u"Provenance d'une copie qui n'est jamais arrivée non retirée : "_s
                        + NomFichier(Genre::Recu)});
        return;
    }
    if (!refus.isEmpty() && (instantane.DossierChoisi || instantane.BaseVideVoulue))
        plan.Journal.append(
            {false, u"Base vide non créée dans "_s + Natif(dossier.Chemin) + u" : "_s + refus + u"."_s});
    plan.Demande = Question::SansBase;
    // Where the data is: a copy here that could not be finished, or the source a move into here set aside.
    // The source comes first: whole, and the user may put it back.
    // It is in the folder named before, or in the one the receipt here says the copy came from.
    const bool sourceDuRecu = dossier.Recu && instantane.Origine.Marque
        && !dossier.Recu->Identifiant.isEmpty()
        && instantane.Origine.Marque->Identifiant == dossier.Recu->Identifiant;
    const EtatDossier &source = SourceEcarteeVers(instantane.Precedent, dossier) || !sourceDuRecu
        ? instantane.Precedent
        : instantane.Origine;
    if (SourceEcarteeVers(source, dossier) && !source.Base) {
        plan.DossierDonnees = source.Chemin;
        plan.FichierDonnees = NomFichier(Genre::SourceEcartee);
        if (BaseDementie(*source.Marque, dossier))
            plan.BaseDementie = dossier.Chemin;
        plan.Remettre = !source.NonBase && RaisonNePasRemettre(source, dossier).isEmpty();
        if (source.NonBase) {
            plan.NonBase = source.Chemin;
            plan.NatureNonBase = source.NatureNonBase;
        }
    } else if (dossier.Copie) {
        plan.DossierDonnees = dossier.Chemin;
        plan.FichierDonnees = NomFichier(Genre::Copie);
        plan.Utiliser = PeutUtiliser(dossier, instantane.Origine);
    } else if (dossier.SourceEcartee) {
        plan.DossierDonnees = dossier.Chemin;
        plan.FichierDonnees = NomFichier(Genre::SourceEcartee);
        plan.Remettre = !dossier.NonBase;
    }
    // A live database in the folder named before, or in the one the copy here came from: a move into this
    // folder that never ended, or was undone (an earlier version's move puts its source back on its own). The
    // question names it and offers to work there again; putting a source back or using a copy beside it would
    // make a second live database.
    for (const EtatDossier *autre : {&instantane.Precedent, &instantane.Origine}) {
        if (autre->Accessible && autre->Base && !Meme(autre->Chemin, dossier.Chemin)) {
            plan.DossierVivant = autre->Chemin;
            plan.Revenir = true;
            plan.Remettre = false;
            plan.Utiliser = false;
            break;
        }
    }
    // An empty database never goes where data waits, nor beside a live one; a lone receipt or an old marker
    // holds none. The offer and the creation follow one rule: what refuses the one refuses the other.
    plan.Creation = plan.FichierDonnees.isEmpty() && plan.DossierVivant.isEmpty() && refus.isEmpty();
    return;
}

// The plan beside the folder's database: what interrupted moves left goes only with proof, each a removal the
// executor checks again; what stays is logged with its reason.
void RetraitsAupresDeLaBase(
    const Instantane &instantane, const EtatDossier &apres, bool sourceEnPlace, Plan &plan)
{
    const EtatDossier &dossier = instantane.Dossier;
    // The database is there: what interrupted moves left goes only with proof.
    const IdentiteFichier base = *apres.Base;
    plan.BaseVue = base;
    if (apres.Copie) {
        if (const QString raison = RaisonGarderCopie(apres, instantane.Origine); raison.isEmpty())
            plan.Retraits.append({Acte::Retirer, false, dossier.Chemin,
                apres.Recu ? apres.Recu->De : QString(), Genre::Copie, *apres.Copie,
                u"Copie laissée par un déplacement interrompu retirée : "_s + NomFichier(Genre::Copie),
                u"Copie laissée par un déplacement interrompu non retirée : "_s + NomFichier(Genre::Copie)});
        else if (AncienneCopieRedondante(apres, instantane.Origine))
            plan.Retraits.append(
                {Acte::Ecarter, false, dossier.Chemin, apres.Recu->De, Genre::Copie, *apres.Copie,
                    u"Copie d'un déplacement d'une version antérieure mise de côté : "_s
                        + NomAncienneVersion(Genre::Copie),
                    u"Copie d'un déplacement d'une version antérieure non mise de côté : "_s
                        + NomFichier(Genre::Copie)});
        else
            plan.Journal.append({true,
                u"Copie laissée par un déplacement interrompu non retirée : "_s + NomFichier(Genre::Copie)
                    + u" ("_s + raison + u")."_s});
    }
    if (apres.Marque) {
        if (const QString raison = RaisonGarderMarque(apres); raison.isEmpty())
            plan.Retraits.append({Acte::Retirer, false, dossier.Chemin,
                sourceEnPlace ? apres.Marque->Vers : QString(), Genre::Marque, base,
                u"Marque d'un déplacement inachevé retirée : la base est restée dans ce répertoire."_s,
                u"Marque d'un déplacement inachevé non retirée : "_s + Natif(dossier.Chemin)});
        else if (AncienneMarqueInutile(apres))
            plan.Retraits.append({Acte::Ecarter, false, dossier.Chemin, QString(), Genre::Marque, base,
                u"Marque d'un déplacement d'une version antérieure mise de côté : "_s
                    + NomAncienneVersion(Genre::Marque),
                u"Marque d'un déplacement d'une version antérieure non mise de côté : "_s
                    + Natif(dossier.Chemin)});
        else
            plan.Journal.append({false,
                u"Marque d'un déplacement non retirée : "_s + Natif(dossier.Chemin) + u" ("_s + raison
                    + u")."_s});
    }
    // A source set aside here by an earlier move out, outrun by the database that came back since: a leftover.
    if (SourcePerimee(apres)) {
        const QString ecartee = NomFichier(Genre::SourceEcartee);
        plan.Retraits.append({Acte::Retirer, false, dossier.Chemin, dossier.Chemin, Genre::SourceEcartee,
            *apres.SourceEcartee,
            u"Base d'origine d'un déplacement ancien, dépassée par la base en place, retirée : "_s + ecartee,
            u"Base d'origine d'un déplacement ancien non retirée : "_s + ecartee});
    }
    // The source that a move into here set aside: in the folder named before, else in the one the receipt here
    // says the copy came from.
    const EtatDossier &precedent
        = !SourceEcarteeVers(instantane.Precedent, apres) && SourceEcarteeVers(instantane.Origine, apres)
        ? instantane.Origine
        : instantane.Precedent;
    const qsizetype retraitsAvant = plan.Retraits.size();
    if (SourceEcarteeVers(precedent, apres)) {
        const QString ecartee = Natif(QDir(precedent.Chemin).filePath(NomFichier(Genre::SourceEcartee)));
        if (const QString raison = RaisonGarderSource(precedent, apres); raison.isEmpty())
            plan.Retraits.append({Acte::Retirer, false, precedent.Chemin, dossier.Chemin,
                Genre::SourceEcartee, *precedent.SourceEcartee,
                u"Base d'origine laissée par un déplacement interrompu retirée : "_s + ecartee,
                u"Base d'origine laissée par un déplacement interrompu non retirée : "_s + ecartee});
        else
            plan.Journal.append({true,
                u"Base d'origine laissée par un déplacement interrompu non retirée : "_s + ecartee + u" ("_s
                    + raison + u")."_s});
    }
    const EtatDossier &avant = instantane.Precedent;
    if (avant.SourceEcartee && !Meme(avant.Chemin, dossier.Chemin) && !SourceEcarteeVers(avant, apres))
        plan.Journal.append({true,
            u"Base d'origine laissée par un déplacement interrompu non retirée : "_s
                + Natif(QDir(avant.Chemin).filePath(NomFichier(Genre::SourceEcartee)))
                + u" (elle appartient à un déplacement vers un autre répertoire)."_s});
    // A receipt whose copy is proved the database here by its content has said what it had to: once the firm works
    // in the database, that content is gone and the receipt would disprove its own copy. It goes with the source
    // its move set aside, or alone when that source stays.
    const bool sourceRetiree
        = plan.Retraits.size() > retraitsAvant && plan.Retraits.constLast().Quoi == Genre::SourceEcartee;
    // A marker that stays beside it may still need it: the receipt is what proves the data came back.
    const bool marqueRestante = apres.Marque
        && std::none_of(plan.Retraits.cbegin(), plan.Retraits.cend(),
            [](const Retrait &retrait) { return retrait.Quoi == Genre::Marque; });
    if (!sourceRetiree && !marqueRestante && RecuProuve(apres))
        plan.Retraits.append(
            {Acte::Retirer, false, dossier.Chemin, apres.Recu->De, Genre::Recu, apres.Recu->Fichier,
                u"Provenance d'une copie devenue la base retirée : "_s + NomFichier(Genre::Recu),
                u"Provenance d'une copie devenue la base non retirée : "_s + NomFichier(Genre::Recu)});
}

} // namespace

bool RevenueParMarques(const Instantane &instantane)
{
    const EtatDossier &dossier = instantane.Dossier;
    if (!BaseSqliteNonProuvee(dossier) || !dossier.Marque || !dossier.Recu || dossier.Copie
        || dossier.SourceEcartee || !instantane.MarqueSuivie
        || !Meme(instantane.Suivi.Chemin, dossier.Chemin))
        return false;
    const Note &marque = *dossier.Marque;
    const Note &recu = *dossier.Recu;
    const Note &derniere = *instantane.MarqueSuivie;
    return !marque.Identifiant.isEmpty() && !recu.Identifiant.isEmpty()
        && recu.Identifiant != marque.Identifiant && derniere.Identifiant == recu.Identifiant
        && !recu.Fichier.Firme.isEmpty()
        && (marque.Fichier.Firme.isEmpty()
            || (recu.Fichier.Firme == marque.Fichier.Firme
                && recu.Fichier.Generation > marque.Fichier.Generation))
        && ProuveParContenu(recu.Fichier, *dossier.NonBase);
}

Plan Decider(const Instantane &vu)
{
    // A database beside a move's traces that they do not prove is not the folder's: never opened, followed or
    // offered as the data.
    Instantane instantane = vu;
    for (EtatDossier *etat :
        {&instantane.Dossier, &instantane.Precedent, &instantane.Origine, &instantane.Suivi})
        *etat = SansBaseNonProuvee(std::move(*etat));
    // Except the very file a move set out to move, still in place while its data never reached the target: the
    // move stopped before setting it aside, and the firm worked on in it.
    const auto tenue = [](EtatDossier &etat, const EtatDossier &cible) {
        if (!etat.Base && MarqueTientBase(etat, cible)) {
            etat.Base = etat.NonBase;
            etat.NonBase.reset();
        }
    };
    // The database of a folder whose marker leads, through the markers of the moves after it, back to that very
    // folder, brought by the last of them (its receipt proves it): the firm's data came back by another way than its
    // first move's own move back.
    if (RevenueParMarques(instantane)) {
        instantane.Dossier.Base = instantane.Dossier.NonBase;
        instantane.Dossier.NonBase.reset();
    }
    const bool baseVue = instantane.Dossier.Base.has_value();
    tenue(instantane.Dossier, instantane.Suivi);
    const bool sourceEnPlace = !baseVue && instantane.Dossier.Base;
    tenue(instantane.Precedent, instantane.Dossier);
    tenue(instantane.Origine, instantane.Dossier);
    Plan plan;
    const EtatDossier &dossier = instantane.Dossier;
    plan.Dossier = dossier.Chemin;
    if (!dossier.Accessible) {
        plan.Demande = Question::Introuvable;
        plan.Creation = true;
        return plan;
    }

    // A move at work decides where the data will be: this start finishes, puts back and removes nothing of it. A
    // database whole in place is opened as always; otherwise the user waits for the move's end.
    std::optional<DeplacementEnCours> enCours = dossier.EnCours;
    if (!enCours)
        enCours = instantane.Origine.EnCours;
    if (!enCours && instantane.Precedent.EnCours && Meme(instantane.Precedent.EnCours->Vers, dossier.Chemin))
        enCours = instantane.Precedent.EnCours;
    if (enCours) {
        plan.EnCours = enCours;
        if (dossier.Base) {
            plan.Journal.append({false,
                u"Déplacement de la base en cours depuis le poste « "_s + enCours->Poste + u" » vers "_s
                    + Natif(enCours->Vers)
                    + u" : ce démarrage n'achève, ne remet en place ni ne retire aucun de ses fichiers."_s});
            return plan;
        }
        plan.Demande = Question::DeplacementEnCours;
        return plan;
    }

    if (dossier.NonBase) {
        plan.NonBase = dossier.Chemin;
        plan.NatureNonBase = dossier.NatureNonBase;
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
        PlanSansBase(instantane, plan);
        return plan;
    }
    // The folder the firm's database says it lives in. A move records its target in its copy, so a copy it checks
    // in here (or whose receipt proves it) records this folder, or none when an earlier version moved it.
    // A database that records a path but no number was seen in a folder that keeps none (FAT, a share without the
    // server's numbers): only a folder of that path is its own, and a copy elsewhere is asked about like any other.
    // One that records neither was last opened by an earlier program, and records this folder.
    const IdentiteFichier &base = *apres.Base;
    if (!base.Firme.isEmpty() && dossier.Noeud != 0 && base.Dossier != dossier.Noeud) {
        const bool sansNumero
            = base.Dossier == 0 && (base.CheminDossier.isEmpty() || Meme(base.CheminDossier, dossier.Chemin));
        // This very folder as the previous version numbered its root, at the path it recorded: numbered again.
        const bool renumerote = base.Dossier != 0 && base.Dossier == dossier.NoeudAncien
            && Meme(base.CheminDossier, dossier.Chemin);
        if (sansNumero || renumerote || plan.Reprendre || RecuProuve(apres)) {
            plan.NoterDossier = true;
        } else {
            plan.Demande = Question::CopieDuCabinet;
            plan.DossierDonnees = dossier.Chemin;
            plan.BaseVue = base;
            // A database that records its folder's number but not its path (the previous version's) came from
            // the folder the start knows under that number, or whose marker sent the data here: named by it.
            if (base.CheminDossier.isEmpty()) {
                for (const EtatDossier *autre : {&instantane.Precedent, &instantane.Origine}) {
                    if (autre->Chemin.isEmpty() || Meme(autre->Chemin, dossier.Chemin))
                        continue;
                    const bool numero = base.Dossier != 0
                        && (autre->Noeud == base.Dossier || autre->NoeudAncien == base.Dossier);
                    if (numero || (autre->Marque && Meme(autre->Marque->Vers, dossier.Chemin))) {
                        plan.BaseVue->CheminDossier = autre->Chemin;
                        break;
                    }
                }
            }
            plan.Journal.clear();
            return plan;
        }
    }
    RetraitsAupresDeLaBase(instantane, apres, sourceEnPlace, plan);
    return plan;
}

} // namespace DecisionDonnees
