#include "app/Demarrage.h"

#include "platform/DossiersSysteme.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DeplacementBase.h"
#include "storage/DossierDonnees.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/Logger.h"
#include "storage/LotRepository.h"
#include "storage/MarqueDeplacement.h"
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
#include <chrono>
#include <cxxabi.h>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

namespace Demarrage {

QString ErreurDemarrage;
bool CheminAMemoriser = false;
QString AvisFenetrePrincipale;

namespace {

const QString kSection = ConfigurationDonnees::Section();
const QString kCle = ConfigurationDonnees::CleDonnees();
const QString kNomConfiguration = u"quillmare.ini"_s;

// The worker of the purge of old entry lines; joined by AttendrePurgeHistorique.
std::thread gPurge;
std::atomic<bool> gPurgeEnCours = false;

QString Natif(const QString &chemin)
{
    return QDir::toNativeSeparators(chemin);
}

// A path the user wrote in the configuration file, as a folder of this system: an absolute path without a NUL
// character. A relative path would depend on the folder the program happens to be started from.
std::optional<QString> CheminConfigure(const QString &texte)
{
    if (texte.contains(QChar(u'\0')))
        return std::nullopt;
    const QString chemin = QDir::fromNativeSeparators(texte.trimmed());
    if (!QDir::isAbsolutePath(chemin))
        return std::nullopt;
    return QDir::cleanPath(chemin);
}

// Where the message on an unwritable data directory suggests to look: the shared application-data folder of
// this system.
QString DossierSuggere()
{
    const QString partage = DossiersSysteme::Courant().DonneesApplicationPartagees();
    return partage.isEmpty() ? u"~/.local/share"_s : Natif(partage);
}

bool MemeDossier(const QString &a, const QString &b)
{
    const std::optional<QString> x = CheminConfigure(a);
    const std::optional<QString> y = CheminConfigure(b);
    return x && y && *x == *y;
}

// Log lines written before the log exists, kept for it.
struct LigneDiffere
{
    bool Erreur = false;
    QString Texte;
};

// Names the folder in the configuration for the next starts; on failure the user is told that the folder serves
// this time only.
void NommerDonnees(const QString &dossier, QList<LigneDiffere> &lignes)
{
    try {
        ConfigurationDonnees::NommerDonnees(*Environnement::Configuration, Natif(dossier), false);
        lignes.append({false, u"Chemin des données mémorisé dans quillmare.ini : "_s + Natif(dossier)});
    } catch (const ErreurEntreeSortie &e) {
        lignes.append({true, u"Échec de l'écriture du chemin dans quillmare.ini : "_s + e.Message()});
        Dialogues::Courant().Message(nullptr,
            u"Quillmare travaillera cette fois dans « "_s + OutilsDonnees::CheminAffiche(dossier)
                + u" », mais quillmare.ini n'a pas pu être écrit : "_s + e.Message() + u"\n\n"_s
                + u"La même question reviendra au prochain démarrage."_s);
    }
}

// Another folder chosen by the user when the configured one has lost its database: one that holds a database, or
// an empty one once the creation is confirmed. False when nothing was chosen.
bool ChoisirAutreDossier(QString &dossier, bool &creer, QList<LigneDiffere> &lignes)
{
    const QString choisi
        = Dialogues::Courant().ChoisirDossier(nullptr, u"Répertoire des données de Quillmare"_s);
    if (choisi.isEmpty())
        return false;
    if (!DossierDonnees::ContientBase(choisi)) {
        Dialogues::MessageDialogue question;
        question.Message = u"Ce répertoire ne contient pas de base Quillmare."_s;
        question.Explication
            = OutilsDonnees::CheminAffiche(choisi) + u"\n\n"_s + u"Une base vide y sera créée."_s;
        question.Symbole = Dialogues::Icone::Attention;
        question.TexteAction = u"Créer une base vide"_s;
        question.TexteAnnuler = u"Revenir"_s;
        question.ParDefaut = Dialogues::Bouton::Annuler;
        if (Dialogues::Courant().Demander(nullptr, question) != Dialogues::Bouton::Action)
            return false;
        creer = true;
        lignes.append({false, u"Base vide créée à la demande dans "_s + Natif(choisi)});
    }
    NommerDonnees(choisi, lignes);
    dossier = QDir::cleanPath(choisi);
    return true;
}

// The folder that this workstation's configuration named before (DONNEES_PRECEDENTES), as a folder of this system;
// empty when none.
QString DossierPrecedent(IniFile &configuration)
{
    return CheminConfigure(ConfigurationDonnees::DonneesPrecedentes(configuration)).value_or(QString());
}

// The folder that this workstation's configuration named before `dossier`: a move from it that stopped once it had
// named `dossier` left there the source it had set aside, whole. It is removed, with a log line, only when the
// database of `dossier` is proved to be that move's result (never one that this start created, `baseNeuve`); else it
// stays, and the log says why. The note is forgotten once that folder has been seen and holds nothing of a move
// into `dossier`; kept while it is out of reach (a share not connected) or its source stays.
void RetirerSourcePrecedente(IniFile &configuration, const QString &dossier, bool baseNeuve, Logger &journal)
{
    if (ConfigurationDonnees::DonneesPrecedentes(configuration).isEmpty()
        || !configuration.EstAccessibleEnEcriture())
        return;
    if (const QString precedent = DossierPrecedent(configuration); !precedent.isEmpty()) {
        if (!QFileInfo(precedent).isDir())
            return;
        const QString ecartee = QDir(precedent).filePath(DeplacementBase::NomSourceEcartee());
        QString pourquoi;
        if (DeplacementBase::RetirerSourceEcartee(precedent, dossier, baseNeuve, pourquoi)) {
            journal.Info(
                u"Base d'origine laissée par un déplacement interrompu retirée : "_s + Natif(ecartee));
        } else if (!pourquoi.isEmpty()) {
            journal.Avertissement(u"Base d'origine laissée par un déplacement interrompu non retirée : "_s
                + Natif(ecartee) + u" ("_s + pourquoi + u")."_s);
            return;
        }
    }
    try {
        ConfigurationDonnees::OublierDonneesPrecedentes(configuration);
    } catch (const ErreurEntreeSortie &e) {
        journal.Erreur(u"Échec de l'écriture de quillmare.ini : "_s + e.Message());
    }
}

// The question on a configured folder that cannot serve as it is: missing or out of reach (`absent`), or without a
// database. The user tries again (a share connected meanwhile; the default), has an empty database made there (and
// the folder first, when it is missing), or quits. Answers the button pressed.
Dialogues::Bouton DemanderDossierSansBase(const QString &dossier, bool absent)
{
    Dialogues::MessageDialogue question;
    const QString nom = OutilsDonnees::CheminAffiche(dossier);
    if (absent) {
        question.Message = u"Le répertoire de données est introuvable."_s;
        question.Explication = u"Le répertoire de données de ce poste, « "_s + nom
            + u" », n'existe pas ou n'est pas accessible. S'il se trouve sur un partage réseau, "_s
            + u"celui-ci n'est peut-être pas encore connecté."_s + u"\n\n"_s
            + u"Réessayez une fois le partage connecté, créez ce répertoire avec une base vide, ou quittez."_s;
    } else {
        question.Message = u"Aucune base de données dans le répertoire configuré."_s;
        question.Explication = u"Le répertoire de données de ce poste, « "_s + nom
            + u" », ne contient pas de base Quillmare (quillmare.sqlite). S'il se trouve sur un partage réseau, "_s
            + u"celui-ci n'est peut-être pas encore connecté."_s + u"\n\n"_s
            + u"Réessayez une fois le partage connecté, créez une base vide dans ce répertoire, ou quittez."_s;
    }
    question.Symbole = Dialogues::Icone::Attention;
    question.TexteAction = u"Réessayer"_s;
    question.TexteAlternative = u"Créer une base vide"_s;
    question.TexteAnnuler = u"Quitter"_s;
    question.ParDefaut = Dialogues::Bouton::Action;
    return Dialogues::Courant().Demander(nullptr, question);
}

// The configured folder is missing or holds no database. A move's marker there names where it went: the start-up
// offers to follow it, and only once the user agrees does it finish there a move that stopped before its copy took
// its name. Without a marker, or when the folder it names holds no database, the user chooses: try again (a share
// connected meanwhile), another folder or an empty database, or quit. Creates neither a folder nor a database
// without that choice. `creer` set on entry (an empty database wished there) spares the question once the folder
// exists. May change `dossier` (and then names it in the configuration); false when the user chose to quit.
bool ResoudreBaseAbsente(QString &dossier, bool &creer, QList<LigneDiffere> &lignes)
{
    for (;;) {
        const bool absent = !QFileInfo::exists(dossier);
        if (!absent && (creer || DossierDonnees::ContientBase(dossier)))
            return true;
        std::optional<MarqueDeplacement> marque = absent ? std::nullopt : MarqueDeplacement::Lire(dossier);
        if (!marque) {
            switch (DemanderDossierSansBase(dossier, absent)) {
            case Dialogues::Bouton::Action:
                continue;
            case Dialogues::Bouton::Alternative:
                if (absent) {
                    QString raison;
                    if (!DossierDonnees::CreerDossier(dossier, raison)) {
                        Dialogues::Courant().Message(nullptr,
                            u"Le répertoire de données n'a pas pu être créé :"_s + u"\n"_s
                                + OutilsDonnees::CheminAffiche(dossier) + u"\n\n"_s + u"Détail : "_s
                                + raison);
                        continue;
                    }
                    lignes.append({false, u"Répertoire de données créé à la demande : "_s + Natif(dossier)});
                }
                creer = true;
                lignes.append({false, u"Base vide créée à la demande dans le répertoire configuré."_s});
                return true;
            case Dialogues::Bouton::Annuler:
                return false;
            }
        }

        // A move that another one followed: the marker of each folder leads to the next, a few times at most.
        // Nothing in these folders is touched until the user has agreed to follow.
        for (int saut = 0; saut < 8; ++saut) {
            if (DossierDonnees::ContientBase(marque->Vers) || DeplacementBase::Inacheve(marque->Vers))
                break;
            const std::optional<MarqueDeplacement> suivante = MarqueDeplacement::Lire(marque->Vers);
            if (!suivante)
                break;
            marque = suivante;
        }
        const QString vers = QDir::cleanPath(marque->Vers);
        Dialogues::MessageDialogue question;
        question.Message = u"La base de données a été déplacée."_s;
        question.Symbole = Dialogues::Icone::Attention;
        const QString debut = u"Le répertoire de données de ce poste, « "_s
            + OutilsDonnees::CheminAffiche(dossier) + u" », ne contient plus la base : elle a été déplacée "_s
            + marque->Description() + u"."_s;
        if (DossierDonnees::ContientBase(vers) || DeplacementBase::Inacheve(vers)) {
            question.Explication
                = debut + u"\n\n"_s + u"Travailler désormais sur ce nouvel emplacement depuis ce poste ?"_s;
            question.TexteAction = u"Utiliser le nouvel emplacement"_s;
            question.TexteAnnuler = u"Quitter"_s;
            if (Dialogues::Courant().Demander(nullptr, question) != Dialogues::Bouton::Action)
                return false;
            if (DeplacementBase::Reprendre(vers))
                lignes.append({false,
                    u"Déplacement de la base achevé dans "_s + Natif(vers)
                        + u" : la copie vérifiée devient quillmare.sqlite."_s});
            if (!DossierDonnees::ContientBase(vers)) {
                Dialogues::Courant().Message(nullptr,
                    u"La base n'a pas pu être retrouvée dans « "_s + OutilsDonnees::CheminAffiche(vers)
                        + u" » : le déplacement n'a pas pu y être achevé."_s);
                continue;
            }
            lignes.append({false, u"Base déplacée "_s + marque->Description() + u" : ce poste la suit."_s});
            NommerDonnees(vers, lignes);
            // The source that the move set aside, left when it stopped before its end, goes once the database
            // followed is proved to be that move's result.
            const QString ecartee = QDir(dossier).filePath(DeplacementBase::NomSourceEcartee());
            if (QString pourquoi; DeplacementBase::RetirerSourceEcartee(dossier, vers, false, pourquoi)) {
                lignes.append({false,
                    u"Base d'origine laissée par un déplacement interrompu retirée : "_s + Natif(ecartee)});
            } else if (QFileInfo::exists(ecartee)) {
                if (pourquoi.isEmpty())
                    pourquoi = u"la base suivie est celle d'un déplacement ultérieur"_s;
                lignes.append({false,
                    u"Base d'origine laissée par un déplacement interrompu non retirée : "_s + Natif(ecartee)
                        + u" ("_s + pourquoi + u")."_s});
            }
            dossier = vers;
            return true;
        }
        question.Explication = debut + u"\n\n"_s + u"Ce répertoire ne contient pas de base Quillmare : "_s
            + u"s'il se trouve sur un partage réseau, celui-ci n'est peut-être pas encore connecté. Réessayez une "_s
            + u"fois le partage connecté, choisissez le répertoire où se trouve désormais la base, ou quittez."_s;
        question.TexteAction = u"Réessayer"_s;
        question.TexteAlternative = u"Choisir un répertoire…"_s;
        question.TexteAnnuler = u"Quitter"_s;
        switch (Dialogues::Courant().Demander(nullptr, question)) {
        case Dialogues::Bouton::Action:
            continue;
        case Dialogues::Bouton::Alternative:
            if (ChoisirAutreDossier(dossier, creer, lignes))
                return true;
            continue;
        case Dialogues::Bouton::Annuler:
            return false;
        }
    }
}

} // namespace

void SignalerEchecDemarrage(const QString &message)
{
    if (Environnement::Journal)
        Environnement::Journal->Erreur(message);
    Dialogues::Courant().Message(nullptr, u"Quillmare ne peut pas démarrer."_s + u"\n\n"_s + message);
}

bool TesterEcriture(const QString &dossier)
{
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        return false;
    QFile sonde(QDir(dossier).filePath(u".quillmare_ecriture"_s));
    if (!sonde.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    if (sonde.write("quillmare") != 9)
        return false;
    sonde.close();
    if (sonde.error() != QFileDevice::NoError)
        return false;
    if (sonde.exists() && !sonde.remove())
        return false;
    return true;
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

bool OuvrirBase(const QString &dossier, bool creer)
{
    const QString fichier = Connexion::CheminBase(dossier);
    std::shared_ptr<Connexion> base;
    QString erreurPragma;
    try {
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
    // In slices of 5,000 lines, each followed by a pause as long as it took (5 to 200 ms): the window's connection,
    // whose reads wait only while a slice is committed, finds the lock free at least half the time.
    LotRepository lots(base);
    QElapsedTimer tranche;
    tranche.start();
    const qint64 supprimees
        = lots.PurgerEcrituresAnciennes(parametre->RetentionEcrituresMois, 5000, [&tranche] {
              std::this_thread::sleep_for(
                  std::chrono::milliseconds(std::clamp<qint64>(tranche.elapsed(), 5, 200)));
              tranche.restart();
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

bool Demarrer()
{
    ErreurDemarrage.clear();
    CheminAMemoriser = false;
    AvisFenetrePrincipale.clear();

    // The configuration file beside the executable.
    const QString fichierConfiguration = Environnement::FichierConfiguration();
    if (fichierConfiguration.isEmpty()) {
        SignalerEchecDemarrage(u"Impossible de déterminer le répertoire de l'application."_s + u"\n"_s
            + u"Le fichier de configuration ne peut pas être localisé."_s);
        return false;
    }
    auto configuration = std::make_shared<IniFile>(fichierConfiguration);
    Environnement::Configuration = configuration;
    try {
        configuration->Charger();
    } catch (const ErreurEntreeSortie &e) {
        ErreurDemarrage = u"Le fichier de configuration existe mais n'a pas pu être lu : "_s + e.Message();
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
        if (!TesterEcriture(candidat)) {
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

    // A move into this workstation's own folder that stopped before its checked copy took the database's name is
    // finished here: the copy is whole, and its source may already be set aside. An empty database never takes its
    // place.
    QList<LigneDiffere> lignes;
    if (!absent && !CheminAMemoriser && DeplacementBase::Inacheve(dossier)) {
        if (DeplacementBase::Reprendre(dossier))
            lignes.append({false,
                u"Déplacement de la base achevé dans "_s + Natif(dossier)
                    + u" : la copie vérifiée devient quillmare.sqlite."_s});
        else
            lignes.append({true,
                u"Déplacement de la base inachevé dans "_s + Natif(dossier)
                    + u" : la copie vérifiée n'a pas pu devenir quillmare.sqlite."_s});
    }

    // A database is created without asking only where the program chose the folder itself, or where the user
    // named a folder knowing it held none; a configured folder that is missing or has lost its database makes the
    // start-up ask. So does a folder noted for an empty database once a move into it has begun (its copy still
    // there, or the folder before holding the source that the move set aside).
    const QString baseVideVoulue = ConfigurationDonnees::BaseVideVoulue(*configuration);
    bool creer = CheminAMemoriser || MemeDossier(baseVideVoulue, dossier);
    if (creer && !CheminAMemoriser && !DossierDonnees::ContientBase(dossier)
        && (DeplacementBase::Inacheve(dossier)
            || DeplacementBase::SourceEcarteeVers(DossierPrecedent(*configuration), dossier))) {
        creer = false;
        lignes.append({false,
            u"Base vide non créée dans "_s + Natif(dossier)
                + u" : un déplacement de la base vers ce répertoire est inachevé."_s});
    }
    if (absent || (!creer && !DossierDonnees::ContientBase(dossier))) {
        const QString configureNettoye = dossier;
        if (!ResoudreBaseAbsente(dossier, creer, lignes))
            return false;
        if ((absent || dossier != configureNettoye)
            && !verifierDossier(dossier, dossier == configureNettoye ? configure : Natif(dossier)))
            return false;
    }

    // The log.
    Environnement::RepertoireDonnees = dossier;
    auto journal = std::make_shared<Logger>(dossier, u"quillmare"_s);
    Environnement::Journal = journal;
    journal->Info(u"Démarrage de Quillmare version "_s + Environnement::VersionCourte() + u"."_s);
    journal->Info(u"Répertoire de données : "_s + Natif(dossier));
    if (!ErreurDemarrage.isEmpty())
        journal->Avertissement(ErreurDemarrage);
    for (const LigneDiffere &ligne : std::as_const(lignes)) {
        if (ligne.Erreur)
            journal->Erreur(ligne.Texte);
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

    // The database and its schema; the purge of old entry lines follows once the main window is shown. A database
    // created here is no move's result: a receipt left beside it by a move would claim otherwise.
    const bool baseNeuve = !DossierDonnees::ContientBase(dossier);
    if (baseNeuve && creer && !MarqueDeplacement::RetirerOrigine(dossier))
        journal->Avertissement(u"Provenance d'un déplacement non retirée : "_s
            + Natif(QDir(dossier).filePath(MarqueDeplacement::NomFichierOrigine())));
    if (!OuvrirBase(dossier, creer))
        return false;
    journal->Info(u"Base ouverte : quillmare.sqlite"_s);

    // What interrupted moves left here: a marker of a move that never set this database aside, and copies.
    if (DeplacementBase::RetirerMarquePerimee(dossier))
        journal->Info(u"Marque d'un déplacement inachevé retirée : la base est restée dans ce répertoire."_s);
    QString copieGardee;
    for (const QString &nom : DeplacementBase::RetirerRestes(dossier, &copieGardee))
        journal->Info(u"Copie laissée par un déplacement interrompu retirée : "_s + nom);
    if (!copieGardee.isEmpty())
        journal->Avertissement(u"Copie laissée par un déplacement interrompu non retirée : "_s
            + DeplacementBase::NomCopieVerifiee() + u" ("_s + copieGardee + u")."_s);
    RetirerSourcePrecedente(*configuration, dossier, baseNeuve, *journal);
    // The configuration's notes about this folder, now answered.
    if (!baseVideVoulue.isEmpty() && configuration->EstAccessibleEnEcriture()) {
        try {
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
    return true;
}

// ---- Errors that no code caught ----

namespace {

QString NomDuType(const std::type_info *type)
{
    if (!type)
        return u"exception inconnue"_s;
    int etat = 0;
    std::unique_ptr<char, decltype(&std::free)> nom(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &etat), &std::free);
    return QString::fromUtf8(etat == 0 && nom ? nom.get() : type->name());
}

struct Genre
{
    QStringList Types;
    QString Message;
};

// The kinds recognised by the exact name of the error's own class, in the order they are tried.
const QList<Genre> &Genres()
{
    static const QList<Genre> genres {
        {{u"ErreurHorsLimites"_s, u"std::out_of_range"_s},
            u"Le traitement en cours a été interrompu : une donnée attendue est absente."_s},
        {{u"ErreurObjetNul"_s},
            u"Le traitement en cours a été interrompu : un élément nécessaire n'était pas disponible."_s},
        {{u"ErreurEntreeSortie"_s},
            u"Un fichier n'a pas pu être lu ou écrit. Vérifiez que le fichier existe, qu'il n'est pas ouvert "
            u"dans un autre programme, et que vous avez les droits nécessaires."_s},
        {{u"ErreurBaseDeDonnees"_s},
            u"La base de données a refusé l'opération. Aucune modification n'a été enregistrée."_s},
        {{u"ErreurOperationNonSupportee"_s},
            u"Une opération non autorisée a été tentée. Le traitement est interrompu."_s},
        {{u"std::bad_alloc"_s},
            u"La mémoire disponible est insuffisante pour poursuivre. Fermez d'autres applications, puis "
            u"recommencez."_s},
    };
    return genres;
}

// True while the error-report window is being created or shown: an error raised meanwhile (through the window's
// own event loop) is only logged.
bool RapportEnCours = false;

class MarqueRapport
{
public:
    MarqueRapport() { RapportEnCours = true; }
    ~MarqueRapport() { RapportEnCours = false; }
    MarqueRapport(const MarqueRapport &) = delete;
    MarqueRapport &operator=(const MarqueRapport &) = delete;
};

} // namespace

std::optional<ErreurDecrite> DecrireErreur(const std::exception_ptr &erreur)
{
    if (!erreur)
        return std::nullopt;
    ErreurDecrite decrite;
    try {
        std::rethrow_exception(erreur);
    } catch (const Erreur &e) {
        decrite.NomType = NomDuType(&typeid(e));
        decrite.Message = e.Message();
        decrite.Pile = e.PileAppels();
    } catch (const std::exception &e) {
        decrite.NomType = NomDuType(&typeid(e));
        decrite.Message = QString::fromUtf8(e.what());
    } catch (...) {
        decrite.NomType = NomDuType(abi::__cxa_current_exception_type());
    }
    return decrite;
}

QString PremiereLigne(const QString &texte)
{
    const qsizetype fin = texte.indexOf(u'\n');
    return fin < 0 ? texte : texte.left(fin);
}

QString MessagePourUtilisateur(const std::optional<ErreurDecrite> &erreur)
{
    if (!erreur)
        return u"Une erreur inattendue est survenue."_s;
    for (const Genre &genre : Genres()) {
        if (genre.Types.contains(erreur->NomType))
            return genre.Message;
    }
    return u"Une erreur inattendue est survenue. Le traitement en cours a été interrompu."_s;
}

QString RapportTechnique(const std::optional<ErreurDecrite> &erreur)
{
    if (!erreur)
        return u"Exception non identifiée."_s;
    QStringList lignes;
    lignes << u"Type : "_s + erreur->NomType;
    if (!erreur->Message.isEmpty())
        lignes << u"Message : "_s + erreur->Message;
    lignes << u"Version : Quillmare "_s + Environnement::VersionCourte();
    lignes << QString();
    if (erreur->Pile.isEmpty()) {
        lignes << u"Pile d'appels : non disponible sur cette "_s + u"version de l'exécutable."_s;
    } else {
        lignes << u"Pile d'appels :"_s;
        for (const QString &entree : erreur->Pile)
            lignes << u"  "_s + entree;
    }
    return lignes.join(u'\n');
}

bool TraiterExceptionNonRattrapee(const std::exception_ptr &erreur)
{
    const std::optional<ErreurDecrite> decrite = DecrireErreur(erreur);
    const QString rapport = RapportTechnique(decrite);
    Environnement::JournaliserErreur(u"Exception non rattrapée | "_s + PremiereLigne(rapport));
    if (RapportEnCours)
        return true;

    MarqueRapport marque;
    const QString message = MessagePourUtilisateur(decrite);
    try {
        FabriqueFenetres::Courante().OuvrirRapportErreur(message, rapport);
    } catch (...) {
        Dialogues::Courant().Message(
            nullptr, u"Quillmare a rencontré une erreur inattendue."_s + u"\n\n"_s + message);
    }
    return true;
}

} // namespace Demarrage
