// "Même cabinet": a folder copied by hand recognised as the firm's, and the folder it was copied from retired.
#include "placement/ActesDonnees.h"
#include "placement/CacheEmpreintes.h"
#include "placement/CheminsDonnees.h"
#include "placement/DossierDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "placement/VerrouDeplacement.h"
#include "platform/Horloge.h"
#include "storage/Connexion.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// How long the old database's write lock is waited for: a workstation saving there holds it for a commit's flushes.
constexpr int kAttenteVerrouMs = 5000;

quint64 NoeudActuel(const QString &fichier)
{
    struct stat vu
    {
    };
    return ::stat(QFile::encodeName(fichier).constData(), &vu) == 0 ? quint64(vu.st_ino) : 0;
}

} // namespace

ActesDonnees::Recopie ActesDonnees::ReconnaitreRecopie(
    const QString &source, const QString &copie, const DecisionDonnees::IdentiteFichier &vue, QString &raison)
{
    raison.clear();
    // The copy recorded alone, the old folder left as it is: `pourquoi` says why it was not told.
    const auto seule = [&](const QString &pourquoi) {
        if (!Situer(copie, vue, false, raison))
            return Recopie::Echec;
        raison = pourquoi;
        return Recopie::NonAverti;
    };
    if (source.isEmpty() || CheminsDonnees::MemeDossier(source, copie))
        return seule({});

    VerrouDeplacement partage;
    {
        std::optional<DecisionDonnees::DeplacementEnCours> enCours;
        if (QString refus; !partage.Partager(source, enCours, refus))
            return seule(enCours ? u"un déplacement de la base y est en cours"_s : refus);
    }
    const DecisionDonnees::EtatDossier etat = DossierDonnees::Relever(source, false);
    if (!etat.Accessible)
        return seule(u"ce répertoire n'est pas accessible"_s);
    if (etat.Marque)
        return seule(u"une marque de déplacement s'y trouve déjà"_s);
    // What the database there is, is read under its lock below: a look without it may meet a save halfway.
    if (!etat.Base || vue.Firme.isEmpty())
        return seule(u"il ne contient pas la base dont ce répertoire est la copie"_s);
    const QString fichier = Connexion::CheminBase(source);
    if (DossierDonnees::GardeeSurLeFichier(fichier))
        return seule(u"ce poste y tient la base ouverte"_s);

    // Under the old database's write lock no save can commit there: what its header says now is what it holds
    // until the lock goes, after the marker is written and the file set aside.
    PoigneesSqlite::Connexion tenu;
    const int code = Verrouiller(tenu, QFile::encodeName(fichier), kAttenteVerrouMs);
    const auto finir = [&tenu](Recopie resultat) {
        Relacher(tenu);
        return resultat;
    };
    if (code != SQLITE_OK) {
        raison = u"la base de « "_s + QDir::toNativeSeparators(source)
            + u" » n'a pas pu être verrouillée : "_s + Connexion::Message(tenu.get());
        return finir(Recopie::Echec);
    }
    const IdentiteBase::Identite ancienne = IdentiteBase::Lire(tenu.get());
    // The snapshots the act below takes give the held file what it says of itself without opening it.
    CacheEmpreintes::NoterIdentite(tenu.get(), ancienne);
    if (NoeudActuel(fichier) != etat.Base->Noeud || !ancienne.MemeBase({vue.Firme, vue.Generation, {}}))
        return finir(seule(u"il ne contient plus la base dont ce répertoire est la copie"_s));
    if (ancienne.Compteur < 0 || vue.Compteur < 0 || ancienne.Compteur != vue.Compteur)
        return finir(Recopie::Enregistree);

    // A move's traces, as if the firm had moved the data itself: the copy bears the marker's identifier at the next
    // generation, which is what lets a workstation of the old folder follow the marker to it.
    const QString identifiant = IdentiteBase::NouvelleFirme();
    if (!Situer(copie, vue, false, raison, identifiant))
        return finir(Recopie::Echec);
    const MarqueDeplacement marque {QDir::cleanPath(copie), Horloge::Maintenant(),
        QSysInfo::machineHostName(), identifiant, QString(), etat.Base->Texte(), -1, QString(), vue.Firme,
        vue.Generation};
    if (QString refus; !marque.EcrireSansRemplacer(source, refus))
        return finir(seule(refus));
    // Set aside under the lock, by the one executor and its rule: a workstation still working in the old file has its
    // next save refused as moved, never acknowledged into a folder that no start opens any more.
    DecisionDonnees::IdentiteFichier attendue = *etat.Base;
    attendue.Taille = -1; // the very file, by its inode: a save since would have changed the counter above
    if (QString pourquoi; !Executer({DecisionDonnees::Acte::Delaisser, false, source, copie,
                                        DecisionDonnees::Genre::SourceEcartee, attendue, {}, {}},
            pourquoi, {source, fichier}))
        raison = u"la base n'a pas pu y être mise de côté ("_s + pourquoi
            + u") ; les postes qui y travaillent encore doivent être redémarrés"_s;
    return finir(Recopie::Retiree);
}
