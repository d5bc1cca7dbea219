#include "app/Demarrage.h"

#include "app/DemarrageInterne.h"
#include "app/FilDemarrage.h"
#include "app/ProgressionVerification.h"
#include "placement/Placement.h"
#include "platform/DossiersSysteme.h"
#include "platform/EcritureAtomique.h"
#include "platform/OutilsDonnees.h"
#include "platform/SystemeFichiers.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/Logger.h"
#include "storage/LotRepository.h"
#include "storage/MigrationRunner.h"
#include "storage/ParametreRepository.h"
#include "ui/common/Dialogues.h"
#include "ui/common/FabriqueFenetres.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>
#include <typeinfo>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace Demarrage {

QString ErreurDemarrage;
bool CheminAMemoriser = false;
QString AvisFenetrePrincipale;

using namespace Interne;
using CheminsDonnees::CheminConfigure;
using CheminsDonnees::MemeDossier;
using CheminsDonnees::Natif;

namespace {

const QString kSection = ConfigurationDonnees::Section();
const QString kCle = ConfigurationDonnees::CleDonnees();
const QString kNomConfiguration = u"quillmare.ini"_s;

// The worker of the purge of old entry lines; joined by AttendrePurgeHistorique.
std::thread gPurge;
std::atomic<bool> gPurgeEnCours = false;
// Set by ArreterPurgeHistorique: the purge stops after its current slice.
std::atomic<bool> gArretPurge = false;

// The folder that this workstation's configuration named before (DONNEES_PRECEDENTES), as a folder of this system;
// empty when none.
QString DossierPrecedent(IniFile &configuration)
{
    return CheminConfigure(ConfigurationDonnees::DonneesPrecedentes(configuration)).value_or(QString());
}

} // namespace

namespace Interne {

// Where the message on an unwritable data directory suggests to look: the shared application-data folder of
// this system.
QString DossierSuggere()
{
    const QString partage = DossiersSysteme::Courant().DonneesApplicationPartagees();
    return partage.isEmpty() ? u"~/.local/share"_s : Natif(partage);
}

} // namespace Interne

void SignalerEchecDemarrage(const QString &message)
{
    if (Environnement::Journal)
        Environnement::Journal->Erreur(message);
    Dialogues::Courant().Message(nullptr, u"Quillmare ne peut pas démarrer."_s + u"\n\n"_s + message);
}

bool TesterEcriture(const QString &dossier)
{
    return ErreurEcriture(dossier) == 0;
}

int ErreurEcriture(const QString &dossier)
{
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        return ENOTDIR;
    QByteArray sonde;
    const int fd = SystemeFichiers::CreerSonde(dossier, sonde);
    if (fd < 0)
        return errno;
    int erreur = ::write(fd, "quillmare", 9) == 9 ? 0 : (errno != 0 ? errno : EIO);
    if (erreur == 0 && ::fsync(fd) != 0)
        erreur = errno;
    if (::close(fd) != 0 && erreur == 0)
        erreur = errno;
    // The probe goes whatever happened: a full folder keeps no empty file of it.
    if (::unlink(sonde.constData()) != 0 && errno != ENOENT && erreur == 0)
        erreur = errno;
    return erreur;
}

QString PreparerDossierDonnees(const QString &candidat)
{
    if (candidat.isEmpty())
        return {};
    if (!QFileInfo::exists(candidat)) {
        try {
            Environnement::CreerDossierRecursif(candidat);
        } catch (const ErreurEntreeSortie &) {
            return {};
        }
    }
    if (QFileInfo(candidat).isDir() && TesterEcriture(candidat))
        return candidat;
    return {};
}

QString ChoisirRepertoireDonnees()
{
    const QString habituel = PreparerDossierDonnees(Environnement::RepertoireDonneesHabituel());
    if (!habituel.isEmpty())
        return habituel;
    return PreparerDossierDonnees(Environnement::RepertoireDonneesSecours());
}

void MemoriserCheminDonnees(const QString &dossier)
{
    const std::shared_ptr<IniFile> configuration = Environnement::Configuration;
    if (!configuration || dossier.isEmpty())
        return;
    // A configuration file that exists but could not be read is left as it is: rewriting it from the empty
    // configuration would lose whatever it holds.
    if (!ErreurDemarrage.isEmpty()) {
        if (Environnement::Journal)
            Environnement::Journal->Avertissement(
                u"Chemin retenu non mémorisé : le fichier de configuration n'a pas pu être lu."_s);
        return;
    }
    if (!configuration->EstAccessibleEnEcriture()) {
        if (Environnement::Journal)
            Environnement::Journal->Avertissement(
                u"Chemin retenu non mémorisé : le fichier de configuration est en lecture seule."_s);
        return;
    }
    try {
        configuration->Ecrire(kSection, kCle, Natif(dossier));
        configuration->Enregistrer();
        if (Environnement::Journal)
            Environnement::Journal->Info(
                u"Chemin des données mémorisé dans quillmare.ini : "_s + Natif(dossier));
    } catch (const ErreurEntreeSortie &e) {
        if (Environnement::Journal)
            Environnement::Journal->Erreur(
                u"Échec de l'écriture du chemin dans quillmare.ini : "_s + e.Message());
    }
}

bool BaseOuverteEstLaBaseVue(const DecisionDonnees::Plan &plan, const QString &dossier)
{
    if (!plan.BaseVue || !Environnement::Base)
        return true;
    // The same file, not the same row: another workstation's first start may give the identity meanwhile.
    const DossierDonnees::Ouverture ouverture
        = DossierDonnees::VerifierOuverture(*Environnement::Base, *plan.BaseVue);
    if (ouverture == DossierDonnees::Ouverture::LaBaseVue)
        return true;
    Environnement::Base->Fermer();
    Environnement::Base.reset();
    const QString fichier
        = u"Le fichier quillmare.sqlite de « "_s + OutilsDonnees::CheminAffiche(dossier) + u" »"_s;
    if (ouverture == DossierDonnees::Ouverture::AutreProgramme)
        SignalerEchecDemarrage(fichier
            + u" n'est pas une base Quillmare : c'est la base de données d'un autre programme. Il n'a été ni "_s
            + u"modifié ni utilisé."_s + u"\n\n"_s
            + u"Retirez-le ou renommez-le, ou corrigez le répertoire de données dans quillmare.ini."_s);
    else
        SignalerEchecDemarrage(fichier
            + u" a été remplacé entre sa vérification et son ouverture : il n'a été ni modifié ni utilisé."_s
            + u"\n\n"_s + u"Relancez Quillmare pour vérifier de nouveau où se trouvent les données."_s);
    return false;
}

void DonnerIdentite(Connexion &base, Logger &journal)
{
    if (IdentiteBase::Lire(base).Connue())
        return;
    // The table there without its row: the identity was removed by hand (or by another tool), not never given. The
    // database still gets one, for its moves to prove it, but it is no longer the one its copies, backups and the
    // markers of earlier moves record: said, so that the firm knows why those are no longer recognised.
    bool retiree = false;
    try {
        Requete table = base.Selectionner(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", IdentiteBase::NomTable());
        retiree = table.Suivante() && table.Entier(0) > 0;
    } catch (const ErreurBaseDeDonnees &) {
        retiree = false;
    }
    QString raison;
    bool donnee = false;
    if (IdentiteBase::Donner(base, raison, &donnee).Connue()) {
        // Another workstation's first start may have given it meanwhile: only the one that wrote it says so.
        if (donnee && retiree)
            journal.Avertissement(
                u"Identité de la base absente de quillmare.sqlite (sa table est vide : elle a "_s
                u"été effacée) : une nouvelle identité lui est donnée. Les copies, sauvegardes et marques de "_s
                u"déplacement antérieures portent l'ancienne et ne seront plus reconnues comme cette base."_s);
        else if (donnee)
            journal.Info(u"Identité de la base enregistrée dans quillmare.sqlite."_s);
    } else
        journal.Erreur(u"Identité de la base non enregistrée : "_s + raison);
}

bool OuvrirBase(const QString &dossier, bool creer)
{
    const QString fichier = Connexion::CheminBase(dossier);
    QString erreurPragma;
    // The connection the snapshot read the database through, when the name still leads to that file.
    std::shared_ptr<Connexion> base = DossierDonnees::PrendreBaseGardee(dossier, &erreurPragma);
    try {
        if (!base)
            base = Connexion::OuvrirBase(dossier, &erreurPragma, creer);
    } catch (const ErreurBaseDeDonnees &e) {
        SignalerEchecDemarrage(u"La base de données n'a pas pu être ouverte :"_s + u"\n"_s
            + OutilsDonnees::CheminAffiche(fichier) + u"\n\n"_s + u"Détail : "_s + e.Message());
        return false;
    }
    if (!erreurPragma.isEmpty() && Environnement::Journal)
        Environnement::Journal->Erreur(erreurPragma);
    Environnement::Base = std::move(base);
    return true;
}

void PurgerHistorique(const std::shared_ptr<Connexion> &base)
{
    const std::shared_ptr<Logger> journal = Environnement::Journal;
    ParametreRepository parametres(base);
    const std::optional<Parametre> parametre = parametres.Charger();
    if (!parametre) {
        if (journal)
            journal->Avertissement(u"Purge non effectuée : "_s + parametres.DerniereErreur());
        return;
    }
    if (parametre->ConservationIllimitee()) {
        if (journal)
            journal->Info(u"Purge non applicable : conservation sans limite de durée."_s);
        return;
    }
    // In slices sized to hold the write lock about 20 ms each (fewer lines when the machine is busy), each followed
    // by a pause as long as it took (5 to 200 ms): the window's connection, whose reads wait only while a slice
    // is committed, finds the lock free at least half the time and never waits long for it. Asked to stop (the
    // application ends), it stops after its slice; the next start goes on from there.
    LotRepository lots(base);
    QElapsedTimer tranche;
    tranche.start();
    const qint64 supprimees = lots.PurgerEcrituresAnciennes(
        parametre->RetentionEcrituresMois, LotRepository::TranchesAuTemps(), [&tranche] {
            if (gArretPurge)
                return false;
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::clamp<qint64>(tranche.elapsed(), 5, 200)));
            tranche.restart();
            return !gArretPurge;
        });
    if (!journal)
        return;
    if (supprimees < 0)
        journal->Erreur(u"Purge de l'historique : "_s + lots.DerniereErreur());
    else if (supprimees > 0)
        journal->Info(u"Purge de l'historique : "_s + QString::number(supprimees)
            + u" écritures supprimées au-delà de "_s + QString::number(parametre->RetentionEcrituresMois)
            + u" mois."_s);
}

void LancerPurgeHistorique()
{
    if (!Environnement::Base || gPurge.joinable())
        return;
    const QString chemin = Environnement::Base->Chemin();
    const std::shared_ptr<Logger> journal = Environnement::Journal;
    gPurgeEnCours = true;
    // At the window's priority: what the window waits for during the purge is its commits, not the processor, and
    // lowered beside busy processors the purge took two to three times as long, holding the write lock the longer.
    gPurge = std::thread([chemin, journal] {
        // Nothing leaves the worker: a failure is logged like a failed purge, and the program goes on.
        try {
            // Never created here: should another workstation have moved the database meanwhile, the purge fails
            // instead of leaving an empty database where it was.
            std::shared_ptr<Connexion> base = Connexion::Ouvrir(chemin, false);
            base->ActiverClesEtrangeres();
            PurgerHistorique(base);
        } catch (const Erreur &e) {
            if (journal)
                journal->Erreur(u"Purge de l'historique : "_s + e.Message());
        } catch (const std::exception &e) {
            if (journal)
                journal->Erreur(u"Purge de l'historique : "_s + QString::fromUtf8(e.what()));
        }
        gPurgeEnCours = false;
    });
}

bool PurgeHistoriqueEnCours()
{
    return gPurgeEnCours;
}

void AttendrePurgeHistorique()
{
    if (gPurge.joinable())
        gPurge.join();
}

void ArreterPurgeHistorique()
{
    gArretPurge = true;
    AttendrePurgeHistorique();
    gArretPurge = false;
}

namespace {

// The database file the last start opened in the data folder, noted beside it: "inode|changes|firm|generation".
const QString kBaseOuverte = u"quillmare.base-ouverte"_s;

// The change counter of the database's header (bytes 24 to 27, raised by every commit), read through the
// connection's own file under a read lock: the file is not opened again.
std::optional<quint32> CompteurModifications(Connexion &base)
{
    return base.AvecPoignee([](sqlite3 *db) -> std::optional<quint32> {
        qint64 compteur = -1;
        if (sqlite3_exec(db, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr)
            == SQLITE_OK)
            compteur = IdentiteBase::CompteurModifications(db);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return compteur < 0 ? std::nullopt : std::optional<quint32>(quint32(compteur));
    });
}

// A file put in the database's place by hand (a backup restored, a copy brought back) holds the same firm at the
// same generation, but as an older state: its header's change counter is below the one the last start saw (or it
// is another file). Nothing the program does makes that (a commit raises the counter, a move raises the
// generation, a put-back renames the very file). It opens as the firm's database, as it is one, but the log says
// so: what was saved after that copy was made is not in it. Then the state seen is noted for the next start of any
// workstation. Only where the file system keeps its numbers across mounts and workstations.
void SignalerBaseRemplacee(const QString &dossier, Logger &journal)
{
    if (!Environnement::Base || SystemeFichiers::NumeroDossier(dossier) == 0)
        return;
    const IdentiteBase::Identite identite = IdentiteBase::Lire(*Environnement::Base);
    const quint64 noeud = DossierDonnees::Identite(Environnement::Base->Chemin()).Noeud;
    std::optional<quint32> compteur;
    try {
        compteur = CompteurModifications(*Environnement::Base);
    } catch (const ErreurBaseDeDonnees &) {
        compteur.reset();
    }
    if (!identite.Connue() || noeud == 0 || !compteur)
        return;
    const QString note = QDir(dossier).filePath(kBaseOuverte);
    QFile fichier(note);
    const QStringList avant
        = (fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.read(256)).trimmed() : QString())
              .split(u'|');
    fichier.close();
    const QStringList maintenant {QString::number(noeud), QString::number(*compteur), identite.Firme,
        QString::number(identite.Generation)};
    if (avant == maintenant)
        return;
    if (avant.size() == 4 && avant.mid(2) == maintenant.mid(2)
        && (avant[0] != maintenant[0] || avant[1].toULongLong() > *compteur))
        journal.Avertissement(
            u"La base quillmare.sqlite n'est plus le fichier vu au dernier démarrage : une "_s
            u"copie ou une sauvegarde antérieure de la même base a été remise à sa place. Ce qui a "_s
            u"été enregistré après cette copie n'y figure pas."_s);
    if (QString raison; !EcritureAtomique::EcrireFichier(
            note, maintenant.join(u'|').toUtf8(), raison, EcritureAtomique::Lien::Remplace))
        journal.Avertissement(u"État de la base non noté dans "_s + kBaseOuverte + u" : "_s + raison);
}

// The start-up's steps, on the start-up's worker (FilDemarrage): true when the main window may open.
bool Etapes()
{
    // The configuration file beside the executable.
    const QString fichierConfiguration = Environnement::FichierConfiguration();
    if (fichierConfiguration.isEmpty()) {
        SignalerEchecDemarrage(u"Impossible de déterminer le répertoire de l'application."_s + u"\n"_s
            + u"Le fichier de configuration ne peut pas être localisé."_s);
        return false;
    }
    auto configuration = std::make_shared<IniFile>(fichierConfiguration);
    Environnement::Configuration = configuration;
    // A configuration that exists but cannot be read may name a data folder elsewhere (a share): working in the
    // usual folder instead would split the firm's data in two. The start stops before anything is created. One that
    // exists but names no folder (empty, cut short, a link whose target is gone) is asked about, never taken for a
    // first start.
    QString avisIni;
    for (;;) {
        try {
            configuration->Charger();
        } catch (const ErreurEntreeSortie &e) {
            ErreurDemarrage = NormalisationTexte::TexteAffichable(e.Message());
            SignalerEchecDemarrage(u"Le fichier de configuration existe mais n'a pas pu être lu :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(fichierConfiguration) + u"\n\n"_s + u"Détail : "_s
                + ErreurDemarrage + u"\n\n"_s
                + u"Ce fichier indique où se trouvent les données de ce poste ; sans lui, Quillmare risquerait de "_s
                + u"travailler sur une autre base. Vérifiez que ce compte peut le lire, puis relancez Quillmare."_s);
            return false;
        }
        if (!ConfigurationDonnees::Donnees(*configuration).trimmed().isEmpty() || !configuration->Present())
            break;
        const ReponseIni reponse = DemanderIniSansDonnees(fichierConfiguration);
        if (reponse == ReponseIni::Quitter)
            return false;
        if (reponse == ReponseIni::Habituel) {
            avisIni
                = u"quillmare.ini n'indique aucun répertoire de données : le répertoire habituel est utilisé "_s
                + u"à la demande."_s;
            break;
        }
    }

    // The data directory: the configured one, else one chosen here.
    const QString configure = ConfigurationDonnees::Donnees(*configuration);
    QString dossier;
    if (!configure.trimmed().isEmpty()) {
        const std::optional<QString> chemin = CheminConfigure(configure);
        if (!chemin) {
            SignalerEchecDemarrage(u"Le chemin du répertoire de données est invalide :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(configure) + u"\n\n"_s + u"Corrigez la clé "_s + kCle
                + u" de la section ["_s + kSection + u"] dans "_s + kNomConfiguration + u"."_s);
            return false;
        }
        dossier = *chemin;
    } else {
        dossier = ChoisirRepertoireDonnees();
        if (dossier.isEmpty()) {
            SignalerEchecDemarrage(u"Aucun répertoire de données utilisable n'a pu être déterminé."_s
                + u"\n\n"_s + u"Ni l'emplacement habituel, ni l'emplacement de secours du système "_s
                + u"n'ont accepté la création de fichiers."_s + u"\n\n"_s
                + u"Renseignez un répertoire accessible dans la clé "_s + kCle + u" de la section ["_s
                + kSection + u"] du fichier "_s + kNomConfiguration + u"."_s);
            return false;
        }
        CheminAMemoriser = true;
    }

    // The directory is tested whichever way it was found; a configured one that is missing or out of reach (a share
    // not connected yet) is created only once the user has asked for it, below. The messages name the configured
    // text; a directory chosen here has none, so its path stands in for it. What they quote is shown as the lists
    // show names, on one line.
    const auto verifierDossier = [](const QString &candidat, const QString &nomAffiche) {
        if (!QFileInfo::exists(candidat)) {
            try {
                Environnement::CreerDossierRecursif(candidat);
            } catch (const ErreurEntreeSortie &e) {
                SignalerEchecDemarrage(u"Le répertoire de données n'existe pas et n'a pas pu être créé :"_s
                    + u"\n"_s + OutilsDonnees::CheminAffiche(nomAffiche) + u"\n\n"_s + u"Détail : "_s
                    + NormalisationTexte::TexteAffichable(e.Message()));
                return false;
            }
        }
        if (!QFileInfo(candidat).isDir()) {
            SignalerEchecDemarrage(u"Le chemin indiqué pour les données ne désigne pas un répertoire :"_s
                + u"\n"_s + OutilsDonnees::CheminAffiche(nomAffiche));
            return false;
        }
        if (const int erreur = ErreurEcriture(candidat); erreur == ENOSPC || erreur == EDQUOT) {
            SignalerEchecDemarrage(u"Le répertoire de données est plein :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(candidat) + u"\n\n"_s
                + OutilsDonnees::PhraseComplete(OutilsDonnees::MessageSysteme(erreur)) + u"\n"_s
                + u"Libérez de la place dans ce répertoire, puis relancez Quillmare."_s);
            return false;
        } else if (erreur != 0) {
            SignalerEchecDemarrage(u"Le répertoire de données n'autorise pas l'écriture :"_s + u"\n"_s
                + OutilsDonnees::CheminAffiche(candidat) + u"\n\n"_s
                + u"Quillmare ne peut pas fonctionner sans y écrire."_s + u"\n"_s
                + u"Choisissez un répertoire accessible, par exemple sous "_s + DossierSuggere()
                + u" ou dans vos documents, puis renseignez-le dans "_s + kNomConfiguration + u"."_s);
            return false;
        }
        return true;
    };
    const bool absent = !CheminAMemoriser && !QFileInfo::exists(dossier);
    if (!absent && !verifierDossier(dossier, configure.trimmed().isEmpty() ? Natif(dossier) : configure))
        return false;

    // Where the data is: one decision over a snapshot of the folders (DecisionDonnees), its question asked when it
    // has one, then the snapshot taken again, until nothing is left to ask. Nothing is created or removed before.
    QList<LigneDiffere> lignes;
    const QString configureNettoye = dossier;
    QString precedent = DossierPrecedent(*configuration);
    const QString baseVideVoulue = ConfigurationDonnees::BaseVideVoulue(*configuration);
    bool choisi = CheminAMemoriser;
    DecisionDonnees::Plan plan;
    if (!ResoudreDossier(dossier, precedent, choisi, MemeDossier(baseVideVoulue, dossier), plan, lignes))
        return false;
    if ((absent || dossier != configureNettoye)
        && !verifierDossier(dossier, dossier == configureNettoye ? configure : Natif(dossier)))
        return false;
    // A move into this folder that stopped before its checked copy took the database's name is finished, checked
    // again under the copy's lock; an empty database never takes its place.
    if (plan.Reprendre && !ActesDonnees::Reprendre(dossier)) {
        SignalerEchecDemarrage(u"Le déplacement de la base n'a pas pu être achevé dans « "_s
            + OutilsDonnees::CheminAffiche(dossier) + u" » : la copie vérifiée n'a pas pu devenir "_s
            + u"quillmare.sqlite."_s + u"\n\n"_s
            + u"Relancez Quillmare une fois le déplacement en cours terminé."_s);
        return false;
    }
    for (const DecisionDonnees::Ligne &ligne : std::as_const(plan.Journal))
        lignes.append({false, ligne.Texte, ligne.Avertissement});
    if (!avisIni.isEmpty())
        lignes.prepend({false, avisIni, true});

    // The log.
    Environnement::RepertoireDonnees = dossier;
    auto journal = std::make_shared<Logger>(dossier, u"quillmare"_s);
    Environnement::Journal = journal;
    journal->Info(u"Démarrage de Quillmare version "_s + Environnement::VersionConstruction() + u"."_s);
    journal->Info(u"Répertoire de données : "_s + Natif(dossier));
    for (const LigneDiffere &ligne : std::as_const(lignes)) {
        if (ligne.Erreur)
            journal->Erreur(ligne.Texte);
        else if (ligne.Avertissement)
            journal->Avertissement(ligne.Texte);
        else
            journal->Info(ligne.Texte);
    }

    // The configuration file.
    if (CheminAMemoriser)
        MemoriserCheminDonnees(dossier);
    if (!configuration->EstAccessibleEnEcriture()) {
        journal->Avertissement(
            u"Le fichier de configuration est en lecture seule : "_s + Natif(configuration->Fichier()));
        Dialogues::Courant().Message(nullptr,
            u"Le fichier de configuration quillmare.ini est en lecture seule."_s + u"\n\n"_s
                + u"Quillmare fonctionnera normalement, mais toute modification du chemin des "_s
                + u"données sera perdue à la fermeture."_s);
    }

    // The database and its schema; the purge of old entry lines follows once the main window is shown.
    if (!OuvrirBase(dossier, plan.Creer))
        return false;
    if (!BaseOuverteEstLaBaseVue(plan, dossier))
        return false;
    journal->Info(u"Base ouverte : quillmare.sqlite"_s);
    // Where folder numbers are not kept, a copy of the whole folder is not told apart: said once for the folder.
    if (QString pourquoi; ConfigurationDonnees::DireSansNumero(
            *configuration, dossier, SystemeFichiers::NumeroDossier(dossier, &pourquoi) == 0))
        journal->Info(u"Une copie du répertoire de données ne sera pas reconnue comme telle dans "_s
            + Natif(dossier) + u" : "_s + pourquoi + u"."_s);

    // What interrupted moves left, removed only as the plan allows, each checked again under its lock.
    for (const DecisionDonnees::Retrait &retrait : std::as_const(plan.Retraits)) {
        QString pourquoi;
        if (ActesDonnees::Executer(retrait, pourquoi))
            journal->Info(retrait.Journal);
        else
            journal->Avertissement(retrait.JournalGarde + u" ("_s + pourquoi + u")."_s);
    }
    // What killed moves left, in this folder, in the configured one this start left for it, and in the folders the
    // last moves out of them were copying into: removed only where its name proves it a move's own and nothing
    // holds it.
    QStringList nettoyes;
    for (const QString &vu : {dossier, configureNettoye}) {
        for (const QString &autre :
            {vu, VerrouDeplacement::Dernier(vu).value_or(DecisionDonnees::DeplacementEnCours {}).Vers}) {
            const QString propre = autre.isEmpty() ? QString() : QDir::cleanPath(autre);
            if (propre.isEmpty() || nettoyes.contains(propre))
                continue;
            nettoyes << propre;
            // In a folder a move out of here was copying into, its checked copy and receipt go too where the rule
            // lets them (the source still live here, never set aside): nothing else would ever remove them.
            const bool cible
                = propre != QDir::cleanPath(dossier) && propre != QDir::cleanPath(configureNettoye);
            // Meanwhile no move out of `vu` may begin: a new one's copy, created in its target before its writer
            // locks it, would otherwise be taken for a killed move's. A move at work there is left alone.
            VerrouDeplacement partage;
            std::optional<DecisionDonnees::DeplacementEnCours> enCours;
            QString refus;
            if (cible && !partage.Partager(vu, enCours, refus))
                continue;
            QStringList gardes;
            const QStringList retires = cible ? ActesDonnees::RetirerRestes(propre, nullptr, {}, &gardes)
                                              : ActesDonnees::RetirerTemporaires(propre, {}, &gardes);
            for (const QString &nom : std::as_const(gardes))
                journal->Avertissement(u"Fichier laissé en place : "_s
                    + (propre == dossier ? nom : Natif(QDir(propre).filePath(nom)))
                    + u" (il porte le nom d'une copie temporaire de Quillmare, mais ce qu'il contient n'est "
                      u"pas "
                      u"une copie faite par Quillmare)."_s);
            for (const QString &nom : retires) {
                QString quoi = nom == MarqueDeplacement::NomFichierOrigine()
                    ? u"Provenance d'une copie laissée par un déplacement interrompu retirée : "_s
                    : u"Copie laissée par un déplacement interrompu retirée : "_s;
                switch (ActesDonnees::Reste(nom)) {
                case ActesDonnees::GenreReste::NoteTemporaire:
                    quoi = u"Fichier temporaire laissé par un déplacement interrompu retiré : "_s;
                    break;
                case ActesDonnees::GenreReste::RecuPrepare:
                    quoi = u"Provenance laissée par un déplacement interrompu retirée : "_s;
                    break;
                case ActesDonnees::GenreReste::MarquePreparee:
                    quoi = u"Marque inachevée laissée par un déplacement interrompu retirée : "_s;
                    break;
                case ActesDonnees::GenreReste::Aucun:
                case ActesDonnees::GenreReste::Copie:
                case ActesDonnees::GenreReste::Essai:
                    break;
                }
                journal->Info(quoi + (propre == dossier ? nom : Natif(QDir(propre).filePath(nom))));
            }
        }
    }
    // The configuration's notes about this folder, now answered. The folder named before is forgotten once it has
    // been seen holding nothing of a move into this one; kept while it is out of reach or its source stays.
    if (configuration->EstAccessibleEnEcriture()) {
        try {
            if (const QString note = DossierPrecedent(*configuration); !note.isEmpty()) {
                const DecisionDonnees::EtatDossier vu = DossierDonnees::Relever(note, false);
                const bool sourceVers
                    = vu.SourceEcartee && vu.Marque && MemeDossier(vu.Marque->Vers, dossier);
                if (MemeDossier(note, dossier) || (vu.Accessible && !sourceVers))
                    ConfigurationDonnees::OublierDonneesPrecedentes(*configuration);
            }
            if (!baseVideVoulue.isEmpty())
                ConfigurationDonnees::OublierBaseVideVoulue(*configuration);
        } catch (const ErreurEntreeSortie &e) {
            journal->Erreur(u"Échec de l'écriture de quillmare.ini : "_s + e.Message());
        }
    }
    if (const QString demande = ConfigurationDonnees::DeplacementDemande(*configuration);
        !demande.isEmpty()) {
        if (!MemeDossier(demande, dossier)) {
            AvisFenetrePrincipale = u"Le répertoire choisi dans l'assistant de premier lancement, « "_s
                + OutilsDonnees::CheminAffiche(demande)
                + u" », n'a pas été appliqué : le déplacement de la base a été interrompu."_s + u"\n\n"_s
                + u"Quillmare travaille toujours dans « "_s + OutilsDonnees::CheminAffiche(dossier)
                + u" ». Pour déplacer la base, ouvrez « Options »."_s;
            journal->Avertissement(u"Déplacement demandé par l'assistant non appliqué : "_s + Natif(demande));
        }
        try {
            ConfigurationDonnees::OublierDeplacementDemande(*configuration);
        } catch (const ErreurEntreeSortie &e) {
            journal->Erreur(u"Échec de l'écriture de quillmare.ini : "_s + e.Message());
        }
    }

    MigrationRunner migration(Environnement::Base, journal);
    if (!migration.Appliquer()) {
        SignalerEchecDemarrage(
            u"La base de données n'a pas pu être mise à jour."_s + u"\n\n"_s + migration.DerniereErreur());
        return false;
    }
    // A database made by an earlier version, or just created, gets the firm's identity, unless a move is at work
    // on it (the move decides which file carries the firm on).
    if (!plan.EnCours)
        DonnerIdentite(*Environnement::Base, *journal);
    SignalerBaseRemplacee(dossier, *journal);
    return true;
}

// Set when the last start-up stopped because the application was asked to end during it.
bool gInterrompu = false;

} // namespace

bool Demarrer()
{
    ErreurDemarrage.clear();
    CheminAMemoriser = false;
    AvisFenetrePrincipale.clear();
    gInterrompu = false;
    // The proofs read data files whole: a long reading shows what it checks, until the start's acts are done.
    ProgressionVerification progression;
    bool reussi = false;
    {
        // Each database file the start reads is opened once: its snapshots keep a connection on it, which its acts
        // lock through and its database is taken from; the rest is closed at the start's end.
        const DossierDonnees::GardeDemarrage garde;
        gInterrompu = !FilDemarrage::Executer([&reussi] { reussi = Etapes(); });
    }
    return reussi && !gInterrompu;
}

bool DemarrageInterrompu()
{
    return gInterrompu;
}

} // namespace Demarrage
