#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DeplacementBase.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/MarqueDeplacement.h"
#include "storage/MigrationRunner.h"
#include "support/EcrituresAutrePoste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using Etape = DeplacementBase::Etape;
using TestApp::MachineFactice;

namespace {

const QString kAide = QStringLiteral(QUILLMARE_AIDE_DEPLACEMENT);

// Workstation A, another process, moves the database of folder `source` into `cible` and names it in its own
// quillmare.ini; it dies right after the step `arret` (past the last step: the move ends).
int DeplacerAilleurs(const QString &source, const QString &cible, const QString &ini, int arret)
{
    QProcess aide;
    aide.start(kAide, {u"deplacer"_s, source, cible, ini, QString::number(arret)});
    if (!aide.waitForFinished(30000))
        return -1;
    return aide.exitCode();
}

QSet<QString> Noms(const std::shared_ptr<Connexion> &base)
{
    QSet<QString> noms;
    for (const Dossier &d : DossierRepository(base).ListerTous())
        noms.insert(d.RaisonSociale);
    return noms;
}

// Stores the firm's two client files.
void Ajouter(const std::shared_ptr<Connexion> &base)
{
    for (const QString &nom : {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}) {
        Dossier d;
        d.RaisonSociale = nom;
        d.CompteAttente = u"471000"_s;
        ASSERT_TRUE(DossierRepository(base).Enregistrer(&d));
    }
}

// Two workstations, each with its own quillmare.ini naming the shared folder S. A moves the database to T; B,
// running, has its next save refused with a text that names T; B starts again (the real start-up sequence),
// is asked, follows, and works on T with every record; it never sees an empty database.
TEST(DeuxPostes, DeplacementPuisRedemarrageDeB)
{
    MachineFactice posteB;
    const QString S = posteB.Chemin(u"partage/S"_s);
    const QString T = posteB.Chemin(u"partage/T"_s);
    QDir().mkpath(S);
    QDir().mkpath(T);
    posteB.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\nNOUVELLE_BASE=" + S.toUtf8() + "\r\n");
    ASSERT_TRUE(Demarrage::Demarrer());
    Ajouter(Environnement::Base);

    const QString iniA = posteB.Chemin(u"posteA/quillmare.ini"_s);
    QDir().mkpath(posteB.Chemin(u"posteA"_s));
    ASSERT_EQ(DeplacerAilleurs(S, T, iniA, 99), 0);
    EXPECT_EQ(IniFile(iniA).Lire(u"CHEMINS"_s, u"DONNEES"_s), T);

    Dossier refuse;
    refuse.RaisonSociale = u"Pharmacie Lenoir"_s;
    refuse.CompteAttente = u"471000"_s;
    DossierRepository depot(Environnement::Base);
    EXPECT_FALSE(depot.Enregistrer(&refuse));
    EXPECT_TRUE(
        depot.DerniereErreur().contains(u"la base de données a été déplacée vers « "_s + T + u" » le "_s))
        << depot.DerniereErreur().toStdString();

    TestApp::ViderEnvironnement();
    posteB.Dialogues().RepondreDemande(Bouton::Action);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(posteB.Dialogues().Dernier().Texte, u"La base de données a été déplacée."_s);
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    EXPECT_EQ(Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
    EXPECT_EQ(IniFile(posteB.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), T);
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(S)));
}

// The mover killed once its quillmare.ini names the new folder and before it removed the source it had set aside:
// its next start opens the new folder without a question, removes that full copy of the data from the old one with
// a log line, and forgets the note of the old folder in its quillmare.ini.
TEST(DeuxPostes, TueApresLaConfigurationRienNeResteAuDemarrageSuivant)
{
    MachineFactice poste;
    const QString S = poste.Chemin(u"partage/S"_s);
    const QString T = poste.Chemin(u"partage/T"_s);
    QDir().mkpath(S);
    QDir().mkpath(T);
    {
        auto base = Connexion::OuvrirBase(S);
        ASSERT_TRUE(MigrationRunner(base).Appliquer());
        Ajouter(base);
    }
    poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
    ASSERT_EQ(DeplacerAilleurs(S, T, poste.Ini(), static_cast<int>(Etape::Configuration)), 9);
    const QString ecartee = S + u"/"_s + DeplacementBase::NomSourceEcartee();
    ASSERT_TRUE(QFile::exists(ecartee));
    EXPECT_EQ(IniFile(poste.Ini()).Lire(u"CHEMINS"_s, u"DONNEES_PRECEDENTES"_s), S);

    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(poste.Dialogues().Affichages().isEmpty());
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    EXPECT_EQ(Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
    EXPECT_FALSE(QFile::exists(ecartee));
    EXPECT_TRUE(QDir(S).entryList({u"*avant-deplacement*"_s}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(MachineFactice::Journal(T).contains(
        u"INFO Base d'origine laissée par un déplacement interrompu retirée : "_s + ecartee))
        << MachineFactice::Journal(T).join(u'\n').toStdString();
    EXPECT_EQ(IniFile(poste.Ini()).Lire(u"CHEMINS"_s, u"DONNEES_PRECEDENTES"_s), QString());
    // The other workstations still learn where the database went.
    EXPECT_TRUE(MarqueDeplacement::Lire(S));
}

// The move killed right after each of its steps while workstation B, another process, saves a client file every few
// milliseconds: after the mover's next start (the real sequence, following the marker when asked), every save
// acknowledged to B is in the database it opened, and every other one was refused in French.
TEST(DeuxPostes, DeplacementTueSousEcritures)
{
    const int premiere = static_cast<int>(Etape::Verrou);
    const int derniere = static_cast<int>(Etape::Suppression);
    const int essais = std::max(20, 2 * (derniere - premiere + 1));
    for (int essai = 0; essai < essais; ++essai) {
        const int arret = premiere + essai % (derniere - premiere + 1);
        SCOPED_TRACE(u"essai %1, arrêt après l'étape %2"_s.arg(essai).arg(arret).toStdString());
        MachineFactice poste;
        const QString S = poste.Chemin(u"partage/S"_s);
        const QString T = poste.Chemin(u"partage/T"_s);
        QDir().mkpath(T);
        QDir().mkpath(S);
        ASSERT_TRUE(MigrationRunner(Connexion::OuvrirBase(S)).Appliquer());
        poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");

        QProcess autre;
        autre.start(kAide, {u"ecrire"_s, S});
        ASSERT_TRUE(autre.waitForStarted(10000));
        QByteArray sortie;
        while (sortie.count('\n') < 15 + essai && autre.waitForReadyRead(10000))
            sortie += autre.readAllStandardOutput();

        EXPECT_EQ(DeplacerAilleurs(S, T, poste.Ini(), arret), 9);
        // B goes on a while after the kill.
        for (int i = 0; i < 4; ++i)
            autre.waitForReadyRead(100);
        autre.kill();
        autre.waitForFinished(10000);
        sortie += autre.readAllStandardOutput();

        poste.Dialogues().RepondreDemande(Bouton::Action); // follow the marker, when asked
        ASSERT_TRUE(Demarrage::Demarrer());
        const QSet<QString> enBase = Noms(Environnement::Base);
        EXPECT_GT(TestSupport::VerifierEcrituresAutrePoste(sortie, enBase, T).Acquittees, 0);
        EXPECT_EQ(Environnement::RepertoireDonnees, arret >= static_cast<int>(Etape::Retrait) ? T : S);
        // No full copy of the data left behind: the source set aside is gone from either folder.
        for (const QString &dossier : {S, T})
            EXPECT_FALSE(QFile::exists(dossier + u"/"_s + DeplacementBase::NomSourceEcartee()))
                << dossier.toStdString();
    }
}

} // namespace
