// What a file of a data folder is, and why each file may or may not go: the rules on one snapshot of the folders.
#include "placement/DecisionDonnees.h"

#include "placement/DecisionDonneesInterne.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace DecisionDonnees {

using namespace Interne;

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

bool AvecPreuve(const IdentiteFichier &note)
{
    return !note.Firme.isEmpty() || !note.Empreinte.isEmpty();
}

bool Prouve(const IdentiteFichier &note, const IdentiteFichier &fichier)
{
    if (AvecPreuve(note))
        return ProuveParContenu(note, fichier);
    return note.Connue() && note == fichier;
}

bool ProuveParContenu(const IdentiteFichier &note, const IdentiteFichier &fichier)
{
    // The database says whose it is and which move made it: saves change its bytes, never that. The move's
    // identifier, written into the file it describes, tells that very file from a same-identity copy (a second firm
    // started from a copy of the first's folder) at that generation.
    if (!note.Firme.isEmpty())
        return fichier.Firme == note.Firme && fichier.Generation == note.Generation
            && (note.Deplacement.isEmpty() || fichier.Deplacement == note.Deplacement);
    return !note.Empreinte.isEmpty() && note.Taille >= 0 && fichier.Taille == note.Taille
        && fichier.Empreinte == note.Empreinte;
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

QString NomAncienneVersion(Genre genre)
{
    return u"quillmare.sqlite.ancienne-version."_s
        + NomFichier(genre).mid(QStringLiteral("quillmare.sqlite.").size());
}

bool AncienneCopieRedondante(const EtatDossier &dossier, const EtatDossier &origine)
{
    if (!dossier.Copie || !dossier.Recu || AvecPreuve(dossier.Recu->Fichier) || dossier.Recu->De.isEmpty())
        return false;
    if (!Meme(origine.Chemin, dossier.Recu->De) || !origine.Accessible || !origine.Base)
        return false;
    return !(origine.SourceEcartee && origine.Marque && !origine.Marque->Identifiant.isEmpty()
        && origine.Marque->Identifiant == dossier.Recu->Identifiant);
}

bool AncienneMarqueInutile(const EtatDossier &dossier)
{
    return dossier.Marque && !AvecPreuve(dossier.Marque->Fichier) && dossier.Base && !dossier.SourceEcartee;
}

bool SourcePerimee(const EtatDossier &dossier)
{
    if (!dossier.Base || !dossier.SourceEcartee || *dossier.SourceEcartee == *dossier.Base)
        return false;
    const IdentiteFichier &source = *dossier.SourceEcartee;
    return !source.Firme.isEmpty() && source.Firme == dossier.Base->Firme
        && source.Generation < dossier.Base->Generation && BaseProuvee(dossier);
}

QString RaisonGarderSource(const EtatDossier &precedent, const EtatDossier &dossierBase)
{
    // The set-aside source beside a later generation of the same firm's database: a leftover.
    if (Meme(precedent.Chemin, dossierBase.Chemin))
        return SourcePerimee(precedent) ? QString()
                                        : u"la base en place n'est pas d'une génération plus récente"_s;
    if (!precedent.SourceEcartee)
        return u"aucune base d'origine n'y est mise de côté"_s;
    if (!SourceEcarteeVers(precedent, dossierBase))
        return u"elle appartient à un déplacement vers un autre répertoire"_s;
    const QString identifiant = precedent.Marque->Identifiant;
    if (identifiant.isEmpty())
        return u"la marque de déplacement ne porte pas d'identifiant qui prouverait que la base "
               u"de destination en est issue"_s;
    if (!dossierBase.Base && dossierBase.NonBase)
        return u"la base de destination n'est pas le fichier que ce déplacement y a copié"_s;
    if (!dossierBase.Base)
        return u"le répertoire de destination ne contient pas de base"_s;
    if (!dossierBase.Recu || dossierBase.Recu->Identifiant != identifiant)
        return u"rien ne prouve que la base de destination soit issue de ce déplacement"_s;
    if (!AvecPreuve(dossierBase.Recu->Fichier))
        return u"la provenance de la base de destination, écrite par une version antérieure, ne dit pas son "
               u"contenu : rien ne prouve que cette base soit le fichier que ce déplacement y a copié"_s;
    if (!ProuveParContenu(dossierBase.Recu->Fichier, *dossierBase.Base))
        return u"la base de destination n'est pas le fichier que ce déplacement y a copié"_s;
    return {};
}

QString RaisonGarderResteCible(Genre quoi, const EtatDossier &cible, const EtatDossier &source)
{
    if (Meme(cible.Chemin, source.Chemin) || !cible.Accessible)
        return u"le répertoire de destination n'est pas accessible"_s;
    if (!source.Base || source.Base->Firme.isEmpty() || source.Base->Generation < 0)
        return u"la base déplacée ne dit pas de quelle firme elle est"_s;
    if (cible.Base || cible.NonBase)
        return u"un fichier porte le nom quillmare.sqlite dans le répertoire de destination"_s;
    // The same firm at a lower generation: the data moved on from there, and the database moved holds it all.
    const IdentiteFichier &vivante = *source.Base;
    const auto depasse = [&vivante](const std::optional<IdentiteFichier> &fichier) {
        return fichier && fichier->Firme == vivante.Firme && fichier->Generation >= 0
            && fichier->Generation < vivante.Generation;
    };
    const QString pasDepasse
        = u"rien ne prouve qu'il soit d'une génération plus ancienne que la base déplacée"_s;
    switch (quoi) {
    case Genre::SourceEcartee:
        return depasse(cible.SourceEcartee) ? QString() : pasDepasse;
    case Genre::Copie:
        return depasse(cible.Copie) ? QString() : pasDepasse;
    case Genre::Recu:
        if (!cible.Recu || !depasse(cible.Recu->Fichier))
            return pasDepasse;
        // A receipt says what its copy is: it stays as long as a copy that stays stands beside it.
        return !cible.Copie || depasse(cible.Copie)
            ? QString()
            : u"elle décrit peut-être la copie vérifiée qui reste dans ce répertoire"_s;
    case Genre::Marque:
        break;
    }
    return u"une marque dit encore où sont allées les données"_s;
}

QList<Retrait> RestesDepasses(const EtatDossier &cible, const EtatDossier &source)
{
    QList<Retrait> actes;
    const auto ajouter = [&](Genre quoi, const std::optional<IdentiteFichier> &fichier, const QString &quel) {
        if (!fichier || !RaisonGarderResteCible(quoi, cible, source).isEmpty())
            return;
        const QString chemin = Natif(QDir(cible.Chemin).filePath(NomFichier(quoi)));
        actes.append({Acte::Deblayer, false, cible.Chemin, source.Chemin, quoi, *fichier,
            quel + u" d'un déplacement ancien, dépassée par la base déplacée, retirée : "_s + chemin,
            quel + u" d'un déplacement ancien non retirée : "_s + chemin});
    };
    ajouter(Genre::SourceEcartee, cible.SourceEcartee, u"Base d'origine"_s);
    ajouter(Genre::Copie, cible.Copie, u"Copie vérifiée"_s);
    ajouter(Genre::Recu, cible.Recu ? std::optional(cible.Recu->Fichier) : std::nullopt,
        u"Provenance d'une copie"_s);
    return actes;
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
    if (!AvecPreuve(recu->Fichier))
        return u"sa provenance, écrite par une version antérieure, ne dit pas son contenu"_s;
    if (!ProuveParContenu(recu->Fichier, *dossier.Copie))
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
    // The database beside it came in by that move's own move back, proved by its receipt: the data that left came
    // back. A database that another move brought in (another firm's, or a copy's) leaves the marker where it is.
    if (dossier.Recu && ProuveParContenu(dossier.Recu->Fichier, *dossier.Base)
        && !dossier.Recu->Identifiant.isEmpty() && dossier.Recu->Identifiant != dossier.Marque->Identifiant) {
        if (RetourDe(*dossier.Marque, *dossier.Recu))
            return {};
        return u"la base de ce répertoire y a été apportée par un autre déplacement que le retour de celui "
               u"que "
               u"la marque décrit"_s;
    }
    if (dossier.SourceEcartee)
        return u"la base d'origine que ce déplacement a mise de côté est encore là"_s;
    if (!dossier.Marque->Fichier.Connue() && dossier.Marque->Fichier.Firme.isEmpty())
        return u"la marque ne dit pas quel fichier a été déplacé"_s;
    if (!AvecPreuve(dossier.Marque->Fichier))
        return u"la marque, écrite par une version antérieure, ne dit pas le contenu du fichier déplacé"_s;
    // This version's marker: the very source still bears the move's identifier; a backup of it does not.
    if (!ProuveParContenu(dossier.Marque->Fichier, *dossier.Base)
        || (!dossier.Marque->Fichier.Firme.isEmpty()
            && dossier.Base->Deplacement != dossier.Marque->Identifiant))
        return u"la base de ce répertoire n'est pas celle que la marque dit déplacée"_s;
    return {};
}

QString RaisonNePasCreer(const EtatDossier &dossier, const EtatDossier &precedent)
{
    if (dossier.NonBase)
        return u"un fichier qui n'est pas la base de ce répertoire y porte le nom quillmare.sqlite"_s;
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

QString RaisonNePasRemettre(const EtatDossier &dossier, const EtatDossier &cible, bool accorde)
{
    if (Meme(cible.Chemin, dossier.Chemin))
        return {};
    const QString resteEcartee = u" ; la base d'origine reste mise de côté dans « "_s
        + Natif(QDir(dossier.Chemin).filePath(NomFichier(Genre::SourceEcartee))) + u" »"_s;
    // The copy became a database there (finished by a start, perhaps of an earlier version, and maybe written to
    // since): the source set aside back in place would make a second live database of the same data. A file there
    // that the move's receipt shows is not its copy holds other data: the source may come back beside it.
    const bool dementie = dossier.Marque && BaseDementie(*dossier.Marque, cible);
    if (cible.Base && !dementie)
        return u"la base de données est désormais dans « "_s + Natif(cible.Chemin) + u" »"_s + resteEcartee;
    // Unless it is the copy's own file, whose content changed: another program wrote over it, or a workstation
    // worked in it since, which nothing here tells apart. Only the move that saw it change under its own lock may
    // put its source back.
    const std::optional<IdentiteFichier> &fichier = cible.Base ? cible.Base : cible.NonBase;
    if (dementie && !accorde && fichier && cible.Recu && *fichier == cible.Recu->Fichier)
        return u"le fichier « quillmare.sqlite » de « "_s + Natif(cible.Chemin)
            + u" » est la copie de ce déplacement, modifiée depuis : un autre poste a pu y travailler"_s
            + resteEcartee;
    return {};
}

bool TraceDeDeplacement(const EtatDossier &etat)
{
    return etat.Marque || etat.SourceEcartee || etat.Copie || etat.Recu;
}

// What the identities say of the folder's database, when a note beside it records the firm's identity (this
// version's): the file is the firm's only when it holds that identity, at a generation that no trace of the folder
// outruns. At the generation of the marker's source it is that very source only when it still bears that move's
// identifier and was never set aside (the move stopped before its commit point); a backup or a copy of the source
// bears neither. Nothing when no note records an identity: the notes of earlier versions are read as before.
std::optional<bool> BaseParIdentite(const EtatDossier &etat)
{
    const auto firme = [](const std::optional<Note> &note) -> const IdentiteFichier * {
        return note && !note->Fichier.Firme.isEmpty() ? &note->Fichier : nullptr;
    };
    const IdentiteFichier *marque = firme(etat.Marque);
    const IdentiteFichier *recu = firme(etat.Recu);
    // A set-aside source that holds the firm speaks too, unless a note of the previous version (its content
    // recorded) stands beside it: that version's moves raise no generation, and its notes keep their own reading.
    const auto parContenu = [](const std::optional<Note> &note) {
        return note && note->Fichier.Firme.isEmpty() && AvecPreuve(note->Fichier);
    };
    const bool sourceParlante = etat.SourceEcartee && !etat.SourceEcartee->Firme.isEmpty()
        && !parContenu(etat.Marque) && !parContenu(etat.Recu);
    if (!marque && !recu && !sourceParlante)
        return std::nullopt;
    const IdentiteFichier &base = *etat.Base;
    if (base.Firme.isEmpty())
        return false;
    for (const IdentiteFichier *note : {marque, recu}) {
        if (note && note->Firme != base.Firme)
            return false;
    }
    // The receipt's copy is the file that bears that move's identifier at its generation; or that file once a later
    // move out of here wrote its own identifier into it before copying (its marker stands beside it).
    const bool recuProuve = recu
        && (ProuveParContenu(*recu, base)
            || (etat.Marque && etat.Marque->Identifiant == base.Deplacement && base.Firme == recu->Firme
                && base.Generation == recu->Generation));
    if (recu && !recuProuve)
        return false;
    if (etat.SourceEcartee && !(*etat.SourceEcartee == base)) {
        // The set-aside source of a move out of here is the data of its generation: only a later one outruns it.
        const IdentiteFichier &source = *etat.SourceEcartee;
        if (source.Firme.isEmpty() || source.Firme != base.Firme || base.Generation <= source.Generation)
            return false;
    }
    if (marque) {
        // At the marker's generation the file may be its very source, still in place because the move stopped
        // before the data left: only the folder the marker names tells (MarqueTientBase); a copy of the source put
        // back by hand once the move ended bears the same identifier.
        if (base.Generation <= marque->Generation)
            return false;
        // A later generation came in by a move back, which proves itself by its own receipt. A copy of the
        // target's database put back by hand, or a backup of it restored, has none: it is not the live one.
        const std::optional<Note> &retour = etat.Recu;
        return retour && RetourDe(*etat.Marque, *retour) && ProuveParContenu(retour->Fichier, base);
    }
    return true;
}

bool BaseProuvee(const EtatDossier &etat)
{
    if (!etat.Base)
        return false;
    if (const std::optional<bool> parIdentite = BaseParIdentite(etat))
        return *parIdentite;
    const auto avecContenu
        = [](const std::optional<Note> &note) { return note && AvecPreuve(note->Fichier); };
    // The set-aside source itself under a second name (a rename through a hard link that stopped before removing
    // the old one) is the database, as it was.
    const bool sourceAilleurs = etat.SourceEcartee && !(*etat.SourceEcartee == *etat.Base);
    if (!avecContenu(etat.Marque) && !avecContenu(etat.Recu) && !sourceAilleurs)
        return true;
    // Likewise the checked copy's file itself.
    if (etat.Copie && *etat.Copie == *etat.Base)
        return true;
    if (avecContenu(etat.Recu) && ProuveParContenu(etat.Recu->Fichier, *etat.Base))
        return true;
    return avecContenu(etat.Marque) && !sourceAilleurs && ProuveParContenu(etat.Marque->Fichier, *etat.Base);
}

bool BaseSqliteNonProuvee(const EtatDossier &etat)
{
    return etat.NonBase && etat.NatureNonBase != Nature::PasUneBase;
}

bool MarqueTientBase(const EtatDossier &dossier, const EtatDossier &cible)
{
    const std::optional<IdentiteFichier> &fichier = dossier.Base ? dossier.Base : dossier.NonBase;
    if (!fichier || (!dossier.Base && !BaseSqliteNonProuvee(dossier)) || !dossier.Marque
        || dossier.Marque->Identifiant.isEmpty()
        || (!dossier.Marque->Fichier.Connue() && dossier.Marque->Fichier.Firme.isEmpty())
        || dossier.SourceEcartee)
        return false;
    const IdentiteFichier &marque = dossier.Marque->Fichier;
    // This version's marker: the very source by what the file says, never by an inode number, which another file
    // gets once the source is gone.
    const bool source = marque.Firme.isEmpty()
        ? *fichier == marque
        : fichier->Firme == marque.Firme && fichier->Generation == marque.Generation
            && fichier->Deplacement == dossier.Marque->Identifiant;
    return source && Meme(cible.Chemin, dossier.Marque->Vers) && cible.Accessible && !cible.Base
        && !BaseSqliteNonProuvee(cible);
}

EtatDossier SansBaseNonProuvee(EtatDossier etat)
{
    if (etat.Base && TraceDeDeplacement(etat) && !BaseProuvee(etat)) {
        etat.NonBase = etat.Base;
        etat.NatureNonBase = Nature::Quillmare;
        etat.Base.reset();
    }
    return etat;
}

QString Interne::RaisonNePasRendre(const EtatDossier &dossier)
{
    const QString ici = u" dans « "_s + Natif(dossier.Chemin) + u" »"_s;
    if (!dossier.Base && !dossier.NonBase)
        return u"aucune base"_s + ici;
    if (dossier.Copie)
        return u"une copie vérifiée attend déjà"_s + ici;
    // This version's receipt names the copy by what it says of itself; the previous version's by its file too.
    const bool parFichier = dossier.Recu && dossier.Recu->Fichier.Firme.isEmpty();
    if (!dossier.Base || !dossier.Recu || dossier.Recu->Identifiant.isEmpty()
        || (parFichier && (!dossier.Recu->Fichier.Connue() || !(*dossier.Base == dossier.Recu->Fichier)))
        || !ProuveParContenu(dossier.Recu->Fichier, *dossier.Base))
        return u"la base qui se trouve"_s + ici
            + u" n'est pas la copie de ce déplacement : un autre programme l'y a mise, elle y reste"_s;
    return {};
}

bool PeutReprendre(const EtatDossier &dossier, const EtatDossier &origine)
{
    if (dossier.Base || dossier.NonBase || !dossier.Copie || !dossier.Recu
        || dossier.Recu->Identifiant.isEmpty())
        return false;
    const Note &recu = *dossier.Recu;
    const bool recuDeLaCopie = Prouve(recu.Fichier, *dossier.Copie);
    // A receipt of an earlier version names no file: only the set-aside source of that move proves it.
    if ((recu.Fichier.Connue() || !recu.Fichier.Firme.isEmpty()) && !recuDeLaCopie)
        return false;
    if (!Meme(origine.Chemin, recu.De) || !origine.Accessible || origine.Base)
        return false;
    if (origine.SourceEcartee)
        return origine.Marque && origine.Marque->Identifiant == recu.Identifiant;
    // Nothing left at the source: the copy is the only data, and no other database of it is live (a database there
    // that nothing proves may be the very source, worked in since). This version's receipt tells: only a file that
    // holds the firm and bears the move's identifier may be that source; another firm's, another program's, an
    // empty one or an older state of the firm (a backup) is not.
    const bool peutEtreLaSource = BaseSqliteNonProuvee(origine)
        && (recu.Fichier.Firme.isEmpty()
            || (origine.NonBase->Firme == recu.Fichier.Firme
                && origine.NonBase->Deplacement == recu.Identifiant));
    return recuDeLaCopie && !peutEtreLaSource;
}

bool PeutUtiliser(const EtatDossier &dossier, const EtatDossier &origine)
{
    if (dossier.Base || dossier.NonBase || !dossier.Copie || !dossier.Recu || dossier.Recu->De.isEmpty())
        return false;
    return Meme(origine.Chemin, dossier.Recu->De) && origine.Accessible && !origine.Base
        && !BaseSqliteNonProuvee(origine) && !origine.SourceEcartee;
}

bool RecuProuve(const EtatDossier &dossier)
{
    return dossier.Base && !dossier.Copie && dossier.Recu && !dossier.Recu->Identifiant.isEmpty()
        && ProuveParContenu(dossier.Recu->Fichier, *dossier.Base);
}

bool RecuSeul(const EtatDossier &dossier)
{
    if (!dossier.Recu || dossier.Copie)
        return false;
    if (!dossier.Base)
        return true;
    // The copy's own file keeps its inode once it is the database, whatever the firm wrote into it since.
    const IdentiteFichier &decrit = dossier.Recu->Fichier;
    if (!decrit.Firme.isEmpty())
        return !Prouve(decrit, *dossier.Base);
    return decrit.Connue() && !(*dossier.Base == decrit) && !Prouve(decrit, *dossier.Base);
}

bool RetourDe(const Note &marque, const Note &recu)
{
    if (marque.Identifiant.isEmpty() || recu.Identifiant.isEmpty() || recu.Identifiant == marque.Identifiant
        || recu.Retour != marque.Identifiant || !Meme(recu.De, marque.Vers))
        return false;
    // A marker of an earlier version records no firm: its identifier and the folder it names say it all.
    return marque.Fichier.Firme.isEmpty()
        || (recu.Fichier.Firme == marque.Fichier.Firme
            && recu.Fichier.Generation > marque.Fichier.Generation);
}

bool IssueDe(const Note &marque, const IdentiteFichier &fichier)
{
    const IdentiteFichier &source = marque.Fichier;
    if (source.Firme.isEmpty())
        return true;
    return fichier.Firme == source.Firme && fichier.Generation > source.Generation
        && (fichier.Deplacement == marque.Identifiant || fichier.Generation > source.Generation + 1);
}

bool BaseDementie(const Note &marque, const EtatDossier &suivi)
{
    if (marque.Identifiant.isEmpty())
        return false;
    // The copy that move checked in there, by what its receipt records: a database written in place keeps the
    // copy's inode.
    const std::optional<IdentiteFichier> &fichier = suivi.Base ? suivi.Base : suivi.NonBase;
    if (fichier && suivi.Recu && suivi.Recu->Identifiant == marque.Identifiant
        && AvecPreuve(suivi.Recu->Fichier))
        return !ProuveParContenu(suivi.Recu->Fichier, *fichier);
    // Otherwise by what the database there (else its checked copy) says of itself: the firm the marker moved, made
    // by that move or a later one.
    const std::optional<IdentiteFichier> &lu
        = suivi.Base ? suivi.Base : (BaseSqliteNonProuvee(suivi) ? suivi.NonBase : suivi.Copie);
    return lu && !IssueDe(marque, *lu);
}

} // namespace DecisionDonnees
