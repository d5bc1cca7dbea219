#include "storage/DecisionDonnees.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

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
    // The database beside it came in by a later move, proved by its receipt: the data that left came back.
    if (dossier.Recu && !dossier.Recu->Identifiant.isEmpty()
        && dossier.Recu->Identifiant != dossier.Marque->Identifiant
        && ProuveParContenu(dossier.Recu->Fichier, *dossier.Base))
        return {};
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
        return retour && !retour->Identifiant.isEmpty() && retour->Identifiant != etat.Marque->Identifiant
            && AvecPreuve(retour->Fichier) && ProuveParContenu(retour->Fichier, base);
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

QString RaisonNePasRendre(const EtatDossier &dossier)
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
    const std::optional<IdentiteFichier> &fichier
        = suivi.Base ? suivi.Base : (suivi.NonBase ? suivi.NonBase : suivi.Copie);
    if (!fichier || marque.Identifiant.isEmpty())
        return false;
    // The copy that move checked in there, by what its receipt records: a database written in place keeps the
    // copy's inode.
    if (suivi.Recu && suivi.Recu->Identifiant == marque.Identifiant && AvecPreuve(suivi.Recu->Fichier))
        return !ProuveParContenu(suivi.Recu->Fichier, *fichier);
    // Otherwise by what the file says of itself: the firm the marker moved, made by that move or a later one.
    return !IssueDe(marque, *fichier);
}

QString RaisonRefuser(const Retrait &acte, const EtatDossier &dossier, const EtatDossier &reference)
{
    switch (acte.Faire) {
    case Acte::Reprendre:
        if (acte.Accorde)
            return PeutUtiliser(dossier, reference)
                ? QString()
                : u"une base ou la base d'origine de cette copie est de nouveau en place"_s;
        return PeutReprendre(dossier, reference)
            ? QString()
            : u"rien ne prouve plus que cette copie soit la seule base à jour"_s;
    case Acte::Remettre:
        if (dossier.Base)
            return u"une base est déjà en place"_s;
        if (dossier.NonBase)
            return u"un fichier qui n'est pas une base de données porte le nom quillmare.sqlite dans « "_s
                + Natif(dossier.Chemin) + u" » : retirez-le d'abord"_s;
        if (!dossier.SourceEcartee)
            return u"aucune base d'origine n'y est mise de côté"_s;
        return RaisonNePasRemettre(dossier, reference, acte.Accorde);
    case Acte::Ecarter:
        if (acte.Quoi == Genre::Copie)
            return AncienneCopieRedondante(dossier, reference)
                ? QString()
                : u"sa base d'origine n'est plus la base en place"_s;
        return AncienneMarqueInutile(dossier) ? QString() : u"elle peut encore dire où est la base"_s;
    case Acte::Rendre:
        return RaisonNePasRendre(dossier);
    case Acte::Deblayer:
        return RaisonGarderResteCible(acte.Quoi, dossier, reference);
    case Acte::Retirer:
        break;
    }
    switch (acte.Quoi) {
    case Genre::SourceEcartee:
        return RaisonGarderSource(dossier, reference);
    case Genre::Copie:
        return RaisonGarderCopie(dossier, reference);
    case Genre::Marque: {
        // The marker's very source, still in place, is the folder's database only while the folder the marker
        // names (the act's Reference) holds none of that data.
        EtatDossier ici = dossier;
        if (!ici.Base && MarqueTientBase(ici, reference)) {
            ici.Base = ici.NonBase;
            ici.NonBase.reset();
        }
        return RaisonGarderMarque(ici);
    }
    case Genre::Recu:
        // Carried out once the start has created its database beside it: a database the receipt does not describe.
        if (!dossier.Recu)
            return u"aucune provenance"_s;
        if (RecuProuve(dossier) && dossier.Marque)
            return u"une marque de déplacement se trouve encore à côté de la base qu'elle prouve"_s;
        return RecuSeul(dossier) || RecuProuve(dossier) ? QString()
                                                        : u"elle décrit un fichier de ce répertoire"_s;
    }
    return {};
}

std::optional<IdentiteFichier> FichierVerifie(const Retrait &acte, const EtatDossier &dossier)
{
    if (acte.Faire == Acte::Rendre)
        return dossier.Base;
    switch (acte.Quoi) {
    case Genre::SourceEcartee:
        return dossier.SourceEcartee;
    case Genre::Copie:
        return dossier.Copie;
    case Genre::Marque:
        return dossier.Base ? dossier.Base : dossier.NonBase;
    case Genre::Recu:
        return dossier.Recu ? std::optional(dossier.Recu->Fichier) : std::nullopt;
    }
    return std::nullopt;
}

VerrousActe Verrous(const Retrait &acte, const EtatDossier &dossier, const EtatDossier &reference)
{
    VerrousActe verrous;
    for (const QString &chemin : {dossier.Chemin, reference.Chemin}) {
        if (!chemin.isEmpty() && !verrous.Dossiers.contains(chemin))
            verrous.Dossiers << chemin;
    }
    const auto fichier
        = [](const EtatDossier &etat, const QString &nom) { return QDir(etat.Chemin).filePath(nom); };
    const QString base = u"quillmare.sqlite"_s;
    switch (acte.Faire) {
    case Acte::Reprendre:
        // The copy, and the source its move set aside: a move at work holds the write lock of both.
        verrous.Fichiers << fichier(dossier, NomFichier(Genre::Copie));
        if (reference.SourceEcartee)
            verrous.Fichiers << fichier(reference, NomFichier(Genre::SourceEcartee));
        return verrous;
    case Acte::Remettre:
        verrous.Fichiers << fichier(dossier, NomFichier(Genre::SourceEcartee));
        return verrous;
    case Acte::Rendre:
        verrous.Fichiers << fichier(dossier, base);
        return verrous;
    case Acte::Deblayer:
        // A move at work into that folder holds the write lock of the copy it checked in.
        if (acte.Quoi == Genre::SourceEcartee || acte.Quoi == Genre::Copie)
            verrous.Fichiers << fichier(dossier, NomFichier(acte.Quoi));
        return verrous;
    case Acte::Ecarter:
    case Acte::Retirer:
        break;
    }
    switch (acte.Quoi) {
    case Genre::SourceEcartee:
        verrous.Fichiers << fichier(dossier, NomFichier(Genre::SourceEcartee));
        break;
    case Genre::Copie:
    case Genre::Recu:
        // The move that made it holds its source's lock from the first byte copied.
        if (reference.Base)
            verrous.Fichiers << fichier(reference, base);
        break;
    case Genre::Marque:
        verrous.Fichiers << fichier(dossier, base);
        break;
    }
    return verrous;
}

namespace {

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

    if (!apres.Base)
        PlanSansBase(instantane, plan);
    else
        RetraitsAupresDeLaBase(instantane, apres, sourceEnPlace, plan);
    return plan;
}

} // namespace DecisionDonnees
