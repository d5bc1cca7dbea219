// The rule the executor of the acts asks again before and under its locks (ActesDonnees::Executer): whether the
// act is still allowed, which file it checks, and which locks it takes.
#include "placement/DecisionDonnees.h"
#include "placement/DecisionDonneesInterne.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace DecisionDonnees {

using namespace Interne;

std::optional<Genre> TraceAutreCabinet(const EtatDossier &cible, const EtatDossier &source)
{
    if (!source.Base || source.Base->Firme.isEmpty())
        return std::nullopt;
    const QString &firme = source.Base->Firme;
    const auto autre = [&firme](const QString &trace) { return !trace.isEmpty() && trace != firme; };
    if (cible.Marque && autre(cible.Marque->Fichier.Firme))
        return Genre::Marque;
    if (cible.Recu && autre(cible.Recu->Fichier.Firme))
        return Genre::Recu;
    if (cible.SourceEcartee && autre(cible.SourceEcartee->Firme))
        return Genre::SourceEcartee;
    if (cible.Copie && autre(cible.Copie->Firme))
        return Genre::Copie;
    return std::nullopt;
}

namespace {

// Why the database of `dossier` may not be set aside for its copy by hand in `copie` (empty: it may).
QString RaisonNePasDelaisser(const EtatDossier &dossier, const EtatDossier &copie)
{
    const std::optional<IdentiteFichier> &base = dossier.Base ? dossier.Base : dossier.NonBase;
    if (!base)
        return u"aucune base"_s;
    if (dossier.SourceEcartee)
        return u"une base d'origine y est déjà mise de côté"_s;
    const std::optional<Note> &marque = dossier.Marque;
    if (!marque || marque->Identifiant.isEmpty() || !Meme(marque->Vers, copie.Chemin)
        || !(*base == marque->Fichier) || marque->Fichier.Firme.isEmpty()
        || base->Firme != marque->Fichier.Firme || base->Generation != marque->Fichier.Generation)
        return u"aucune marque n'y désigne la copie de cette base"_s;
    if (!copie.Base || copie.Base->Firme != base->Firme || copie.Base->Generation <= base->Generation
        || copie.Base->Deplacement != marque->Identifiant)
        return u"la base de « "_s + Natif(copie.Chemin) + u" » n'est pas la copie que désigne sa marque"_s;
    return {};
}

} // namespace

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
    case Acte::Delaisser:
        return RaisonNePasDelaisser(dossier, reference);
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
    // Beside the marker that names its copy, the old database is no longer taken for the folder's (NonBase).
    if (acte.Faire == Acte::Delaisser)
        return dossier.Base ? dossier.Base : dossier.NonBase;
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
    case Acte::Delaisser:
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

} // namespace DecisionDonnees
