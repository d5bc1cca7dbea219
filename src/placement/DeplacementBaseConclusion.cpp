// The end of a database move once its copy is checked (Conclure, or its steps Installer and Poursuivre): the
// marker, the source set aside, the copy checked in, the configuration, the switch of the caller's connection and the
// removals, or the move undone.
#include "placement/ActesDonnees.h"
#include "placement/CacheEmpreintes.h"
#include "placement/DecisionDonnees.h"
#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "records/Erreurs.h"
#include "records/NormalisationTexte.h"
#include "storage/Connexion.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Encode(const QString &chemin)
{
    return QFile::encodeName(chemin);
}

} // namespace

DeplacementBase::Resultat DeplacementBase::Conclure(
    const std::function<bool(const QString &, QString &)> &ecrireConfiguration, Connexion *base,
    const SurFil &surFil)
{
    const auto executer = [&surFil](const std::function<void()> &etape) {
        if (surFil)
            surFil(etape);
        else
            etape();
    };
    executer([this] { Installer(); });
    while (const std::optional<QString> dossier = mConfigurationDemandee) {
        QString raison;
        const bool ecrite = ecrireConfiguration(*dossier, raison);
        executer([this, ecrite, &raison, base] { Poursuivre(ecrite, raison, base); });
    }
    return mEtat;
}

QStringList DeplacementBase::Tenus() const
{
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    return {dossierSource, mSource, QDir(dossierSource).filePath(NomSourceEcartee()),
        QDir(mDossierCible).filePath(NomCopieVerifiee()), mCible};
}

DeplacementBase::Resultat DeplacementBase::Installer()
{
    using namespace DecisionDonnees;
    if (mEtat != Resultat::CopieVerifiee || mConfigurationDemandee)
        return mEtat;
    mRaison.clear();
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QString ecartee = QDir(dossierSource).filePath(NomSourceEcartee());
    const QString verifiee = QDir(mDossierCible).filePath(NomCopieVerifiee());
    const QStringList tenus = Tenus();
    const auto sonder = [](Etape etape) { return AppelerSonde(etape); };
    const auto avecSysteme = [](const QString &phrase, int erreur) {
        return erreur == 0 ? phrase : phrase + u" : "_s + OutilsDonnees::MessageSysteme(erreur);
    };

    // The copy is held by the database's own lock from before the source is set aside until the move ends: a start
    // of an earlier version, which does not see the move lock, honours this one and finishes nothing meanwhile.
    if (ActesDonnees::Verrouiller(mVerrouCopie, Encode(verifiee), 5000) != SQLITE_OK)
        return Defaire(Resultat::EchecRenommage,
            u"la copie vérifiée n'a pas pu être verrouillée : "_s + Connexion::Message(mVerrouCopie.get()),
            false, false);
    // After the copy and that wait: still the source this move set out to move, and no other move's marker.
    if (const QString change = SourceChangee(); !change.isEmpty())
        return Defaire(Resultat::SourceAbsente, change, false, false);

    // Where the database goes, written before anything makes the source stop being the database; never in place of
    // another move's marker.
    const MarqueDeplacement marque {mDossierCible, Horloge::Maintenant(), QSysInfo::machineHostName(),
        mIdentifiant, QString(), QString(), -1, QString(), mIdentiteBase.Firme, mIdentiteBase.Generation};
    QString raison;
    const auto preparee = [&sonder] { return sonder(Etape::MarquePreparee); };
    bool marqueEcrite = false;
    if (mMarqueAvant.Connue()) {
        const int erreur = preparee();
        if (erreur != 0)
            raison = OutilsDonnees::MessageSysteme(erreur);
        else
            marqueEcrite = marque.Ecrire(dossierSource, raison);
    } else {
        marqueEcrite = marque.EcrireSansRemplacer(dossierSource, raison, preparee);
    }
    if (!marqueEcrite)
        return Defaire(Resultat::EchecMarque,
            u"écriture de la marque de déplacement impossible : "_s + raison, false, false);
    mMarqueEcrite = true;
    if (const int erreur = sonder(Etape::Marque))
        return Defaire(Resultat::EchecMarque,
            avecSysteme(u"écriture de la marque de déplacement impossible"_s, erreur), false, false);

    // Set aside under the lock: another connection's next write finds the file gone from its name and is refused
    // by the engine as a database that moved, even once this process has ended. Never in place of a source another
    // move set aside.
    if (const QString change = SourceChangee(); !change.isEmpty())
        return Defaire(Resultat::SourceAbsente, change, false, false);
    // The lock file still the one this move locked: removed or replaced, it would let another move of this folder
    // begin beside this one.
    if (const QString perdu = VerrouPerdu(); !perdu.isEmpty())
        return Defaire(Resultat::EchecRenommage, perdu, false, false);
    int erreur = ActesDonnees::RenommerSansRemplacer(Encode(mSource), Encode(ecartee));
    if (erreur != 0)
        return Defaire(Resultat::EchecRenommage,
            erreur == EEXIST
                ? u"la base d'origine n'a pas pu être mise de côté : une autre y est déjà mise de "_s
                  u"côté"_s
                : avecSysteme(u"la base d'origine n'a pas pu être mise de côté"_s, erreur),
            false, false);
    erreur = ActesDonnees::ViderDossier(dossierSource);
    if (erreur == 0)
        erreur = sonder(Etape::Retrait);
    if (erreur != 0)
        return Defaire(Resultat::EchecRenommage,
            avecSysteme(u"la base d'origine n'a pas pu être mise de côté"_s, erreur), true, false);

    // The verified copy takes the database's name as any finished copy does: through the rule and under the locks,
    // its receipt and this move's marker proving it.
    const QString phraseRenommage
        = u"la copie vérifiée n'a pas pu prendre le nom "_s + Connexion::NomFichierBase();
    QString pourquoi;
    if (!ActesDonnees::Executer({Acte::Reprendre, false, mDossierCible, dossierSource, Genre::Copie,
                                    DossierDonnees::Identite(verifiee), {}, {}},
            pourquoi, tenus))
        return Defaire(Resultat::EchecRenommage, phraseRenommage + u" : "_s + pourquoi, true, false);
    mTemporaire = Encode(mCible);
    mCopieEnPlace = true;
    if (const int refus = sonder(Etape::Renommage))
        return Defaire(Resultat::EchecRenommage, avecSysteme(phraseRenommage, refus), true, false);
    // A marker there would tell of an older move out of the target folder: the database is back, proved by this
    // move's receipt.
    if (const EtatDossier cible = DossierDonnees::Relever(mDossierCible, false); cible.Marque && cible.Base)
        ActesDonnees::Executer(
            {Acte::Retirer, false, mDossierCible, QString(), Genre::Marque, *cible.Base, {}, {}}, pourquoi,
            tenus);

    // The copy holds the database's name: the configuration names the target next (Poursuivre).
    mConfigurationDemandee = mDossierCible;
    return mEtat;
}

void DeplacementBase::Poursuivre(bool configurationEcrite, const QString &raison, Connexion *base)
{
    if (!mConfigurationDemandee)
        return;
    mConfigurationDemandee.reset();
    if (mDefaireEnAttente) {
        const DefaireEnAttente defaire = std::move(*mDefaireEnAttente);
        mDefaireEnAttente.reset();
        const Resultat defait = Remettre(defaire.Issue, defaire.Raison, true, configurationEcrite);
        if (defaire.RouvrirSource && base && defait != Resultat::Interrompu) {
            try {
                base->Rouvrir(mSource);
            } catch (const ErreurBaseDeDonnees &e) {
                mRaison += u" ; la base d'origine n'a pas pu être rouverte : "_s + e.Message();
            }
        }
        return;
    }
    if (!configurationEcrite) {
        Defaire(Resultat::EchecConfiguration, raison, true, false);
        return;
    }
    Achever(base);
}

DeplacementBase::Resultat DeplacementBase::Achever(Connexion *base)
{
    using namespace DecisionDonnees;
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QString ecartee = QDir(dossierSource).filePath(NomSourceEcartee());
    const QStringList tenus = Tenus();
    const auto sonder = [](Etape etape) { return AppelerSonde(etape); };
    const auto avecSysteme = [](const QString &phrase, int erreur) {
        return erreur == 0 ? phrase : phrase + u" : "_s + OutilsDonnees::MessageSysteme(erreur);
    };
    int erreur = 0;
    if (const int refus = sonder(Etape::Configuration))
        return Defaire(Resultat::EchecConfiguration,
            avecSysteme(u"écriture de la configuration impossible"_s, refus), true, true);
    // Before anything opens it as the database: still the copy this move checked in, by its file and its content.
    if (const QString changee = CopieChangee(); !changee.isEmpty()) {
        mCopieEtrangere = true;
        return Defaire(Resultat::CibleEtrangere, changee, true, true);
    }
    // The move still holds its folder: a move that lost its lock file undoes itself before anything works in its
    // copy, so that no workstation is left saving in a database another move may be taking away.
    if (const QString perdu = VerrouPerdu(); !perdu.isEmpty())
        return Defaire(Resultat::EchecRenommage, perdu, true, true);
    mTemporaire.clear();
    // From here the copy is the database: its receipt stays until the source set aside is gone, as its proof.
    mOrigineEcrite = false;

    if (base) {
        try {
            base->Rouvrir(mCible);
            // Read through the connection now used: the file it opened is this move's copy, or it goes back.
            if (const IdentiteBase::Identite ouverte = IdentiteBase::Lire(*base);
                !ouverte.MemeBase(IdentiteCopie())) {
                mOrigineEcrite = true;
                mTemporaire = Encode(mCible);
                mCopieEtrangere = true;
                // The connection goes back to the source once the undo has put it back.
                Defaire(Resultat::CibleEtrangere,
                    u"le fichier ouvert sous le nom "_s + Connexion::NomFichierBase() + u" dans « "_s
                        + OutilsDonnees::CheminAffiche(mDossierCible)
                        + u" » n'est pas la copie de ce déplacement, il y reste"_s,
                    true, true);
                mDefaireEnAttente->RouvrirSource = true;
                return mEtat;
            }
        } catch (const ErreurBaseDeDonnees &e) {
            mRaison = u"la base déplacée n'a pas pu être rouverte : "_s + e.Message();
        }
    }
    // The source set aside goes only when the database of the target is this move's copy: its receipt carries
    // this move's identity and the identity of the copy's file, and the rule (the marker beside the source this
    // move's, the receipt proving the database) lets it go.
    QString garde = VerrouPerdu();
    const EtatDossier cible = DossierDonnees::Relever(mDossierCible, false);
    if (!garde.isEmpty())
        garde += u" : la base d'origine reste mise de côté"_s;
    else if (!cible.Recu || cible.Recu->Identifiant != mIdentifiant || !cible.Base
        || !ProuveParContenu(cible.Recu->Fichier, *cible.Base))
        garde = u"la base du répertoire de destination n'est pas la copie de ce déplacement"_s;
    else if (ActesDonnees::Executer({Acte::Retirer, false, dossierSource, mDossierCible, Genre::SourceEcartee,
                                        DossierDonnees::Identite(ecartee), {}, {}},
                 garde, tenus))
        erreur = sonder(Etape::Suppression);
    // The source stays: the receipt, whose content the firm's first write in the database will no longer match,
    // goes now that the copy is proved the database, so that no start takes it for another program's file.
    if (const std::optional<MarqueDeplacement> recu = MarqueDeplacement::LireOrigine(mDossierCible);
        !garde.isEmpty() && VerrouPerdu().isEmpty() && recu && recu->Identifiant == mIdentifiant
        && !MarqueDeplacement::RetirerOrigine(mDossierCible))
        garde += u" ; la provenance de la copie, « "_s
            + OutilsDonnees::CheminAffiche(
                QDir(mDossierCible).filePath(MarqueDeplacement::NomFichierOrigine()))
            + u" », n'a pas pu être retirée"_s;
    Liberer();
    if (erreur != 0 || !garde.isEmpty()) {
        mRaison = u"l'original n'a pas pu être supprimé : "_s
            + (garde.isEmpty() ? OutilsDonnees::MessageSysteme(erreur) : garde);
        mEtat = Resultat::SourceConservee;
        return mEtat;
    }
    mEtat = Resultat::Deplacee;
    return mEtat;
}

DeplacementBase::Resultat DeplacementBase::Defaire(
    Resultat resultat, const QString &raison, bool sourceEcartee, bool configurationEcrite)
{
    if (!configurationEcrite)
        return Remettre(resultat, raison, sourceEcartee, true);
    // The configuration names the source again first; the rest waits for Poursuivre.
    mConfigurationDemandee = QFileInfo(mSource).absolutePath();
    mDefaireEnAttente = DefaireEnAttente {resultat, raison, false};
    return mEtat;
}

DeplacementBase::Resultat DeplacementBase::Remettre(
    Resultat resultat, const QString &raison, bool sourceEcartee, bool configurationRemise)
{
    using namespace DecisionDonnees;
    const QString dossierSource = QFileInfo(mSource).absolutePath();
    const QString ecartee = QDir(dossierSource).filePath(NomSourceEcartee());
    const QString verifiee = QDir(mDossierCible).filePath(NomCopieVerifiee());
    QString refus;
    bool remise = configurationRemise;
    const QStringList tenus = Tenus();
    QString etrangere;
    // Under the move's lock nobody of Quillmare writes the copy: a copy changed meanwhile is another program's doing,
    // and the source may come back beside it.
    if (mCopieEnPlace && !mCopieEtrangere && !CopieChangee().isEmpty())
        mCopieEtrangere = true;
    // What the copy said of itself when the move locked it no longer holds: the file under its lock is another's.
    if (mCopieEtrangere)
        CacheEmpreintes::NoterIdentite(mVerrouCopie.get(), {});
    if (remise && sourceEcartee) {
        // The copy this move named as the database leaves that name first, through the rule: only while it is still
        // its own file with its content. A database that another program put there meanwhile stays, and is never
        // removed as the copy.
        if (mCopieEnPlace) {
            IdentiteFichier copie = IdentiteFichier::DepuisTexte(mIdentiteCopie);
            copie.Taille = mTaille;
            if (ActesDonnees::Executer(
                    {Acte::Rendre, false, mDossierCible, dossierSource, Genre::Copie, copie, {}, {}},
                    etrangere, tenus)) {
                etrangere.clear();
                mTemporaire = Encode(verifiee);
            } else {
                // Another program's file stays under the name: the receipt stays beside it, so that no start takes
                // it for the data, and every start there names where the data is.
                mTemporaire.clear();
                mOrigineEcrite = false;
            }
            mCopieEnPlace = false;
        }
        // The source back, through the rule: never beside a database that the target folder holds by now.
        remise = ActesDonnees::Executer({Acte::Remettre, mCopieEtrangere, dossierSource, mDossierCible,
                                            Genre::SourceEcartee, DossierDonnees::Identite(ecartee), {}, {}},
            refus, tenus);
    }
    QString texte = raison;
    if (!etrangere.isEmpty())
        texte += u" ; "_s + etrangere;
    if (!remise) {
        // The source cannot serve again: the move stays described by the marker and the copy, which the next
        // start finishes and offers to follow.
        mTemporaire.clear();
        mOrigineEcrite = false;
        mRaison = refus.isEmpty() ? texte : texte + u" ; "_s + refus;
        Liberer();
        mEtat = Resultat::Interrompu;
        return mEtat;
    }
    // Only this move's own marker goes.
    if (mMarqueEcrite) {
        const std::optional<MarqueDeplacement> lue = MarqueDeplacement::Lire(dossierSource);
        if (lue && lue->Identifiant == mIdentifiant && !MarqueDeplacement::Retirer(dossierSource))
            texte += u" ; la marque de déplacement n'a pas pu être retirée de « "_s
                + OutilsDonnees::CheminAffiche(dossierSource) + u" »"_s;
        mMarqueEcrite = false;
    }
    if (!etrangere.isEmpty())
        texte += u" ; la base d'origine est de nouveau en place dans « "_s
            + OutilsDonnees::CheminAffiche(dossierSource) + u" »"_s;
    Echouer(resultat, texte);
    return mEtat;
}
