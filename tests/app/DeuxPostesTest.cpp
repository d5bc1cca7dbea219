#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "placement/ActesDonnees.h"
#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "placement/MarqueDeplacement.h"
#include "placement/VerrouDeplacement.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/MigrationRunner.h"
#include "support/DossierTemporaire.h"
#include "support/EcrituresAutrePoste.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSysInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

// The firm's database with its two client files, made in the folder S.
void PreparerBase(const QString &S)
{
    auto base = Connexion::OuvrirBase(S);
    ASSERT_TRUE(MigrationRunner(base).Appliquer());
    Ajouter(base);
}

struct Partage
{
    QString S;
    QString T;
};

// The folders S and T of the share that `poste` sees, made empty.
Partage PartageVide(const MachineFactice &poste)
{
    Partage partage {poste.Chemin(u"partage/S"_s), poste.Chemin(u"partage/T"_s)};
    QDir().mkpath(partage.S);
    QDir().mkpath(partage.T);
    return partage;
}

// The same, S holding the firm's database with its two client files.
Partage PreparerPartage(const MachineFactice &poste)
{
    Partage partage = PartageVide(poste);
    PreparerBase(partage.S);
    return partage;
}

// The same, with the workstation's quillmare.ini naming S.
Partage PartageNommeParLePoste(const MachineFactice &poste)
{
    Partage partage = PreparerPartage(poste);
    poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + partage.S.toUtf8() + "\r\n");
    return partage;
}

// Two workstations, each with its own quillmare.ini naming the shared folder S. A moves the database to T; B,
// running, has its next save refused with a text that names T; B starts again (the real start-up sequence),
// is asked, follows, and works on T with every record; it never sees an empty database.
TEST(DeuxPostes, DeplacementPuisRedemarrageDeB)
{
    MachineFactice posteB;
    const auto [S, T] = PartageVide(posteB);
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
    const auto [S, T] = PartageNommeParLePoste(poste);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(DeplacerAilleurs(S, T, poste.Ini(), static_cast<int>(Etape::Configuration)), 9);
    const QString ecartee = S + u"/"_s + DeplacementBase::NomSourceEcartee();
    ASSERT_TRUE(QFile::exists(ecartee));
    EXPECT_EQ(IniFile(poste.Ini()).Lire(u"CHEMINS"_s, u"DONNEES_PRECEDENTES"_s), S);

    TestSupport::Vieillir({S, T});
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
        const auto [S, T] = PartageVide(poste);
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
        TestSupport::Vieillir({S, T});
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

// Workstation W1, another process, moves the database of S into T and is held right after each of its steps while
// this workstation, its quillmare.ini naming S (or naming T, saved there ahead of the move), tries a move of S and
// starts. The second move is refused at once, naming W1's move; the start opens the database of its folder while it
// is whole in place, and otherwise says that a move is at work, into T, from W1, offering "Réessayer" and
// "Quitter"; it changes no file of the move. W1 then ends: every record is in T alone, and this workstation's next
// start finds it there.
TEST(DeuxPostes, UnSecondPostePendantChaqueEtapeDUnDeplacement)
{
    const QString hote = QSysInfo::machineHostName();
    for (int etape = static_cast<int>(Etape::Essai); etape <= static_cast<int>(Etape::Suppression); ++etape) {
        for (const bool nommeT : {false, true}) {
            SCOPED_TRACE(u"étape %1, %2"_s.arg(etape).arg(nommeT ? u"T"_s : u"S"_s).toStdString());
            MachineFactice poste;
            const QString S = poste.Chemin(u"partage/S"_s);
            const QString T = poste.Chemin(u"partage/T"_s);
            const QString C = poste.Chemin(u"partage/C"_s);
            for (const QString &dossier : {S, T, C})
                QDir().mkpath(dossier);
            {
                auto base = Connexion::OuvrirBase(S);
                ASSERT_TRUE(MigrationRunner(base).Appliquer());
                Ajouter(base);
            }
            poste.EcrireIni(nommeT ? QByteArray("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\nNOUVELLE_BASE="
                                + T.toUtf8() + "\r\nDONNEES_PRECEDENTES=" + S.toUtf8() + "\r\n")
                                   : QByteArray("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n"));
            QDir().mkpath(poste.Chemin(u"posteW1"_s));

            QProcess w1;
            w1.start(kAide,
                {u"deplacer"_s, S, T, poste.Chemin(u"posteW1/quillmare.ini"_s), QString::number(etape),
                    u"tenir"_s});
            QByteArray sortie;
            while (!sortie.contains("TENU") && w1.waitForReadyRead(30000))
                sortie += w1.readAllStandardOutput();
            ASSERT_TRUE(sortie.contains("TENU")) << w1.readAllStandardError().toStdString();
            // The files of the move, by name and identity.
            const auto fichiers = [&] {
                QStringList vus;
                for (const QString &dossier : {S, T}) {
                    for (const QString &nom :
                        QDir(dossier).entryList({u"quillmare.sqlite*"_s}, QDir::Files | QDir::Hidden))
                        vus << nom + u' ' + DossierDonnees::Identite(QDir(dossier).filePath(nom)).Texte();
                }
                return vus;
            };
            const QStringList avant = fichiers();

            {
                DeplacementBase second(Connexion::CheminBase(S), C);
                EXPECT_FALSE(second.Copier());
                EXPECT_EQ(second.Etat(), DeplacementBase::Resultat::DeplacementEnCours);
                EXPECT_TRUE(second.Raison().contains(u"vers « "_s + T + u" »"_s))
                    << second.Raison().toStdString();
                EXPECT_TRUE(second.Raison().contains(u"depuis le poste « "_s + hote + u" »"_s));
            }
            EXPECT_FALSE(QFile::exists(Connexion::CheminBase(C)));

            const QString nomme = nommeT ? T : S;
            const bool enPlace = QFile::exists(Connexion::CheminBase(nomme));
            if (!enPlace)
                poste.Dialogues().RepondreDemande(Bouton::Annuler);
            const bool demarre = Demarrage::Demarrer();
            EXPECT_EQ(demarre, enPlace);
            if (demarre) {
                EXPECT_EQ(Environnement::RepertoireDonnees, nomme);
                EXPECT_EQ(
                    Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
            } else {
                const auto question = poste.Dialogues().Dernier();
                EXPECT_EQ(question.Texte, u"Un déplacement de la base est en cours."_s);
                EXPECT_TRUE(question.Explication.contains(u"vers « "_s + T + u" »"_s))
                    << question.Explication.toStdString();
                EXPECT_TRUE(question.Explication.contains(u"depuis le poste « "_s + hote + u" »"_s));
                EXPECT_EQ(question.Dialogue.TexteAction, u"Réessayer"_s);
                EXPECT_EQ(question.Dialogue.TexteAlternative, QString());
                EXPECT_EQ(question.Dialogue.TexteAnnuler, u"Quitter"_s);
                EXPECT_EQ(question.Dialogue.ParDefaut, Bouton::Action);
            }
            TestApp::ViderEnvironnement();
            EXPECT_EQ(fichiers(), avant);

            // W1 goes on to its end.
            w1.write("\n");
            w1.closeWriteChannel();
            ASSERT_TRUE(w1.waitForFinished(30000));
            EXPECT_EQ(w1.exitCode(), 0) << w1.readAllStandardError().toStdString();
            EXPECT_FALSE(QFile::exists(Connexion::CheminBase(S)));
            EXPECT_FALSE(QFile::exists(S + u"/"_s + DeplacementBase::NomSourceEcartee()));
            EXPECT_FALSE(QFile::exists(T + u"/"_s + DeplacementBase::NomCopieVerifiee()));
            EXPECT_FALSE(VerrouDeplacement::EnCours(S));

            poste.Dialogues().Effacer();
            if (!nommeT)
                poste.Dialogues().RepondreDemande(Bouton::Action); // follow the marker
            ASSERT_TRUE(Demarrage::Demarrer());
            EXPECT_EQ(Environnement::RepertoireDonnees, T);
            EXPECT_EQ(
                Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
            TestApp::ViderEnvironnement();
        }
    }
}

// After a finished move from S into T, a program that opens S's database path with "create" (a technician's
// sqlite3, a sync tool) leaves there a file that is not a database: empty, a few bytes, or a file of another kind
// with no SQLite header. The next start of a workstation whose quillmare.ini names S neither opens nor migrates it:
// it asks to follow the marker, naming T and that file, and works in T with every record; the file stays as it was.
TEST(DeuxPostes, FichierQuiNestPasUneBaseAupresDUneMarque)
{
    const QList<QByteArray> contenus {QByteArray(), QByteArray("abc\n"), QByteArray(4096, 'x')};
    for (const QByteArray &contenu : contenus) {
        SCOPED_TRACE(contenu.size());
        MachineFactice poste;
        const auto [S, T] = PreparerPartage(poste);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        QDir().mkpath(poste.Chemin(u"posteA"_s));
        ASSERT_EQ(DeplacerAilleurs(S, T, poste.Chemin(u"posteA/quillmare.ini"_s), 99), 0);
        ASSERT_TRUE(MarqueDeplacement::Lire(S));
        {
            QFile nonBase(Connexion::CheminBase(S));
            ASSERT_TRUE(nonBase.open(QIODevice::WriteOnly));
            ASSERT_EQ(nonBase.write(contenu), contenu.size());
        }
        poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");

        poste.Dialogues().RepondreDemande(Bouton::Action);
        ASSERT_TRUE(Demarrage::Demarrer());
        const auto question = poste.Dialogues().Dernier();
        EXPECT_EQ(question.Texte, u"La base de données a été déplacée."_s);
        EXPECT_TRUE(question.Explication.contains(u"vers « "_s + T + u" »"_s))
            << question.Explication.toStdString();
        EXPECT_TRUE(question.Explication.contains(u"n'est pas une base de données"_s));
        EXPECT_EQ(question.Dialogue.TexteAction, u"Utiliser le nouvel emplacement"_s);
        EXPECT_EQ(Environnement::RepertoireDonnees, T);
        EXPECT_EQ(Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
        TestApp::ViderEnvironnement();
        QFile nonBase(Connexion::CheminBase(S));
        ASSERT_TRUE(nonBase.open(QIODevice::ReadOnly));
        EXPECT_EQ(nonBase.readAll(), contenu);
        EXPECT_TRUE(MarqueDeplacement::Lire(S));
    }
}

// A workstation starts on S while W1's move out of S holds its marker whole under its staging name: the start's
// clean-up of what killed moves left never takes that file for a leftover, and W1's move then ends in T. Once a
// move killed there leaves that file behind, the next start with no move at work removes it.
TEST(DeuxPostes, DemarrageDurantLaPreparationDeLaMarque)
{
    MachineFactice poste;
    const auto [S, T] = PartageNommeParLePoste(poste);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QDir().mkpath(poste.Chemin(u"posteW1"_s));
    const auto preparees = [&S] {
        return QDir(S).entryList({MarqueDeplacement::NomFichier() + u".*"_s}, QDir::Files | QDir::Hidden);
    };

    QProcess w1;
    w1.start(kAide,
        {u"deplacer"_s, S, T, poste.Chemin(u"posteW1/quillmare.ini"_s),
            QString::number(static_cast<int>(Etape::MarquePreparee)), u"tenir"_s});
    QByteArray sortie;
    while (!sortie.contains("TENU") && w1.waitForReadyRead(30000))
        sortie += w1.readAllStandardOutput();
    ASSERT_TRUE(sortie.contains("TENU")) << w1.readAllStandardError().toStdString();
    ASSERT_EQ(preparees().size(), 1);

    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, S);
    TestApp::ViderEnvironnement();
    EXPECT_EQ(preparees().size(), 1);

    w1.write("\n");
    w1.closeWriteChannel();
    ASSERT_TRUE(w1.waitForFinished(30000));
    EXPECT_EQ(w1.exitCode(), 0) << w1.readAllStandardError().toStdString();
    EXPECT_TRUE(preparees().isEmpty());
    const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(S);
    ASSERT_TRUE(marque);
    EXPECT_EQ(marque->Vers, T);

    // A move of T killed with its marker staged: the next start on T, with no move at work, removes what it left.
    poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
    const QString U = poste.Chemin(u"partage/U"_s);
    QDir().mkpath(U);
    EXPECT_EQ(DeplacerAilleurs(
                  T, U, poste.Chemin(u"posteW1/quillmare.ini"_s), static_cast<int>(Etape::MarquePreparee)),
        9);
    const QStringList laissees = QDir(T).entryList({MarqueDeplacement::NomFichier() + u".*"_s}, QDir::Files);
    ASSERT_EQ(laissees.size(), 1);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    EXPECT_TRUE(QDir(T).entryList({MarqueDeplacement::NomFichier() + u".*"_s}, QDir::Files).isEmpty());
    EXPECT_TRUE(MachineFactice::Journal(T).contains(
        u"INFO Marque inachevée laissée par un déplacement interrompu retirée : "_s + laissees.first()))
        << MachineFactice::Journal(T).join(u'\n').toStdString();
    TestApp::ViderEnvironnement();
}

// A button a question offers always acts. A checked copy that nothing proves (its receipt names another file) whose
// source folder holds no database any more: "Utiliser la copie non prouvée" makes it the database. A receipt alone
// (its copy never came): "Créer une base vide" creates it, and the receipt goes, said in the log.
TEST(DeuxPostes, ChaqueBoutonDUneQuestionAgit)
{
    MachineFactice poste;
    const auto [S, T] = PartageVide(poste);
    {
        auto base = Connexion::OuvrirBase(T);
        ASSERT_TRUE(MigrationRunner(base).Appliquer());
        Ajouter(base);
    }
    ASSERT_TRUE(QFile::rename(Connexion::CheminBase(T), T + u"/"_s + DeplacementBase::NomCopieVerifiee()));
    QString raison;
    ASSERT_TRUE(
        (MarqueDeplacement {T, QDateTime::currentDateTime(), u"W1"_s, u"m1"_s, S, u"1:1"_s, 10, u"0123"_s})
            .EcrireOrigine(T, raison));
    poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
    poste.Dialogues().RepondreDemande(Bouton::Alternative);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(poste.Dialogues().Dernier().Dialogue.TexteAlternative, u"Utiliser la copie non prouvée"_s);
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    EXPECT_EQ(Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
    TestApp::ViderEnvironnement();

    // The copy used is the database: its receipt, which described another file, went with the answer.
    poste.Dialogues().Effacer();
    ASSERT_TRUE(QFile::remove(Connexion::CheminBase(T)));
    EXPECT_FALSE(QFile::exists(T + u"/"_s + MarqueDeplacement::NomFichierOrigine()));
    ASSERT_TRUE(
        (MarqueDeplacement {T, QDateTime::currentDateTime(), u"W1"_s, u"m1"_s, S, u"1:1"_s, 10, u"0123"_s})
            .EcrireOrigine(T, raison));
    poste.Dialogues().RepondreDemande(Bouton::Alternative);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(poste.Dialogues().Dernier().Dialogue.TexteAlternative, u"Créer une base vide"_s);
    EXPECT_TRUE(Noms(Environnement::Base).isEmpty());
    EXPECT_FALSE(QFile::exists(T + u"/"_s + MarqueDeplacement::NomFichierOrigine()));
    EXPECT_TRUE(MachineFactice::Journal(T).contains(
        u"INFO Provenance d'une copie qui n'est jamais arrivée retirée : quillmare.sqlite.origine"_s))
        << MachineFactice::Journal(T).join(u'\n').toStdString();
    TestApp::ViderEnvironnement();
}

} // namespace

namespace {

// The kinds of file that end up under the database's name beside a move's traces, written into `fichier`: the
// empty Quillmare database that a workstation of the previous version makes of a zero-byte file, a SQLite file
// without tables, another program's SQLite file, and a copy of the firm's database `firme` cut short.
enum class Intrus { BaseVide, SansTables, AutreProgramme, CopieTronquee };

void PoserIntrus(Intrus intrus, const QString &fichier, const QString &firme)
{
    TestSupport::DossierTemporaire atelier;
    const QString fait = Connexion::CheminBase(atelier.Chemin());
    switch (intrus) {
    case Intrus::BaseVide:
        ASSERT_TRUE(MigrationRunner(Connexion::OuvrirBase(atelier.Chemin())).Appliquer());
        break;
    case Intrus::SansTables:
    case Intrus::AutreProgramme: {
        sqlite3 *base = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fait).constData(), &base), SQLITE_OK);
        const char *requete = intrus == Intrus::SansTables
            ? "PRAGMA user_version = 7"
            : "CREATE TABLE notes(texte); INSERT INTO notes VALUES('courses')";
        EXPECT_EQ(sqlite3_exec(base, requete, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(base);
        break;
    }
    case Intrus::CopieTronquee: {
        QFile source(firme);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile coupee(fait);
        ASSERT_TRUE(coupee.open(QIODevice::WriteOnly));
        coupee.write(source.read(source.size() / 2));
        break;
    }
    }
    // Under the database's name as another program puts it there: renamed over whatever stood there.
    const QString pose = fichier + u".pose"_s;
    QFile::remove(pose);
    ASSERT_TRUE(QFile::copy(fait, pose));
    ASSERT_EQ(::rename(QFile::encodeName(pose).constData(), QFile::encodeName(fichier).constData()), 0);
}

QByteArray Octets(const QString &fichier)
{
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Beside a move's traces, a database that they do not prove is never opened, migrated or written, whatever it is:
// the start asks and names where the traces say the data is. After a finished move from S into T (the marker in S),
// after a move killed once its source was set aside (marker and source in S, the copy in T), the file lies in S,
// whose quillmare.ini names it: the start offers to follow into T and works there with every record. After a move
// killed once the configuration named T (the receipt in T), the file lies in T, renamed over the copy: the start
// names S, where the source is set aside, and quitting leaves everything as it was.
TEST(DeuxPostes, FichierNonProuveAupresDesTracesDUnDeplacement)
{
    enum class Trace { Marque, SourceEcartee, Recu };
    for (const Trace trace : {Trace::Marque, Trace::SourceEcartee, Trace::Recu}) {
        for (const Intrus intrus :
            {Intrus::BaseVide, Intrus::SansTables, Intrus::AutreProgramme, Intrus::CopieTronquee}) {
            SCOPED_TRACE(static_cast<int>(trace) * 10 + static_cast<int>(intrus));
            MachineFactice poste;
            const auto [S, T] = PreparerPartage(poste);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            TestSupport::DossierTemporaire modele;
            const QString firme = Connexion::CheminBase(modele.Chemin());
            ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), firme));
            QDir().mkpath(poste.Chemin(u"posteA"_s));
            const int arret = trace == Trace::Marque ? 99
                : trace == Trace::SourceEcartee      ? static_cast<int>(Etape::Retrait)
                                                     : static_cast<int>(Etape::Configuration);
            DeplacerAilleurs(S, T, poste.Chemin(u"posteA/quillmare.ini"_s), arret);
            const QString fichier = Connexion::CheminBase(trace == Trace::Recu ? T : S);
            PoserIntrus(intrus, fichier, firme);
            if (::testing::Test::HasFatalFailure())
                return;
            const QByteArray avant = Octets(fichier);
            poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + (trace == Trace::Recu ? T : S).toUtf8() + "\r\n");
            TestSupport::Vieillir({S, T});

            if (trace == Trace::Recu) {
                poste.Dialogues().RepondreDemande(Bouton::Annuler);
                EXPECT_FALSE(Demarrage::Demarrer());
                const auto question = poste.Dialogues().Dernier();
                EXPECT_EQ(question.Texte, u"Aucune base de données dans le répertoire configuré."_s);
                EXPECT_TRUE(question.Explication.contains(u"Les données de la base se trouvent dans « "_s + S
                    + u" », sous le nom « "_s + DeplacementBase::NomSourceEcartee() + u" »"_s))
                    << question.Explication.toStdString();
                EXPECT_TRUE(question.Explication.contains(
                    u"Le fichier « quillmare.sqlite » qui se trouve dans « "_s + T + u" »"_s))
                    << question.Explication.toStdString();
                EXPECT_FALSE(Environnement::Base);
            } else {
                poste.Dialogues().RepondreDemande(Bouton::Action);
                ASSERT_TRUE(Demarrage::Demarrer());
                const auto question = poste.Dialogues().Dernier();
                EXPECT_EQ(question.Texte, u"La base de données a été déplacée."_s);
                EXPECT_TRUE(question.Explication.contains(u"vers « "_s + T + u" »"_s))
                    << question.Explication.toStdString();
                EXPECT_TRUE(question.Explication.contains(
                    u"Le fichier « quillmare.sqlite » qui se trouve dans « "_s + S + u" »"_s))
                    << question.Explication.toStdString();
                EXPECT_EQ(Environnement::RepertoireDonnees, T);
                EXPECT_EQ(
                    Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
            }
            TestApp::ViderEnvironnement();
            EXPECT_EQ(Octets(fichier), avant);
            EXPECT_TRUE(MarqueDeplacement::Lire(S));
        }
    }
}

// Beside a live database with no move at work, a start removes what killed moves left, known by its exact name
// (which carries the move's identity) and by what it holds, and nothing else: a person's files named after the
// database stay whole, a whole copy of it first.
TEST(DeuxPostes, UnDemarrageNeRetireQueCeQueLeProgrammeAFait)
{
    MachineFactice poste;
    const auto [S, T] = PreparerPartage(poste);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString identifiant = u"0123456789abcdef0123456789abcdef"_s;
    const QByteArray note = R"({"vers": ")" + T.toUtf8() + R"(", "id": ")" + identifiant.toUtf8() + R"("})";
    const QMap<QString, QByteArray> aGarder {
        {u"quillmare.sqlite.copie-janvier"_s, Octets(Connexion::CheminBase(S))},
        {u"quillmare.sqlite.origine.old"_s, note},
        {u"quillmare.sqlite.deplacee.notes"_s, "à relire"},
        {u".quillmare.sqlite.sauvegarde.tmp"_s, "sauvegarde"},
        {u".quillmare.sqlite.deplacee.notes.tmp"_s, "brouillon"},
        {u"quillmare.sqlite.copie-"_s + identifiant + u".bak"_s, "copie"},
        // A note under a move's own name that holds what no move writes.
        {u"quillmare.sqlite.deplacee."_s + identifiant, "mes notes"},
    };
    const QStringList aRetirer {u"quillmare.sqlite.copie-"_s + identifiant,
        u"quillmare.sqlite.copie-essai-"_s + identifiant + u"-renomme"_s,
        u"quillmare.sqlite.origine."_s + identifiant, u".quillmare.sqlite.deplacee.k3x9.tmp"_s};
    const auto ecrire = [&S](const QString &nom, const QByteArray &octets) {
        QFile fichier(QDir(S).filePath(nom));
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(octets);
    };
    for (auto it = aGarder.cbegin(); it != aGarder.cend(); ++it)
        ecrire(it.key(), it.value());
    for (const QString &nom : aRetirer)
        ecrire(nom, nom.contains(u"origine"_s) ? note : QByteArray());
    poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");

    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, S);
    TestApp::ViderEnvironnement();
    for (auto it = aGarder.cbegin(); it != aGarder.cend(); ++it)
        EXPECT_EQ(Octets(QDir(S).filePath(it.key())), it.value()) << it.key().toStdString();
    for (const QString &nom : aRetirer)
        EXPECT_FALSE(QFile::exists(QDir(S).filePath(nom))) << nom.toStdString();
}

// A move killed during its copy or its check leaves its copy in the target folder, and one killed with its marker
// staged leaves that in the old folder: the next start on the old folder removes the copy (its lock file names
// the target), and a start that follows the marker away from the old folder still removes what was staged there.
TEST(DeuxPostes, RestesDUnDeplacementTueRetiresDesDeuxDossiers)
{
    const auto copies = [](const QString &dossier) {
        QStringList noms;
        for (const QString &nom : QDir(dossier).entryList(QDir::Files | QDir::Hidden)) {
            if (ActesDonnees::Reste(nom) != ActesDonnees::GenreReste::Aucun)
                noms << nom;
        }
        return noms;
    };
    for (const Etape etape : {Etape::Copie, Etape::Verification}) {
        SCOPED_TRACE(static_cast<int>(etape));
        MachineFactice poste;
        const auto [S, T] = PreparerPartage(poste);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        QDir().mkpath(poste.Chemin(u"posteA"_s));
        ASSERT_EQ(
            DeplacerAilleurs(S, T, poste.Chemin(u"posteA/quillmare.ini"_s), static_cast<int>(etape)), 9);
        ASSERT_EQ(copies(T).size(), 1);
        poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
        ASSERT_TRUE(Demarrage::Demarrer());
        EXPECT_EQ(Environnement::RepertoireDonnees, S);
        TestApp::ViderEnvironnement();
        EXPECT_TRUE(copies(T).isEmpty()) << copies(T).join(u' ').toStdString();
    }

    MachineFactice poste;
    const auto [S, T] = PreparerPartage(poste);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QDir().mkpath(poste.Chemin(u"posteA"_s));
    ASSERT_EQ(DeplacerAilleurs(S, T, poste.Chemin(u"posteA/quillmare.ini"_s), 99), 0);
    const QString identifiant = u"fedcba9876543210fedcba9876543210"_s;
    {
        QFile preparee(QDir(S).filePath(
            MarqueDeplacement::NomPreparation(MarqueDeplacement::NomFichier(), identifiant)));
        ASSERT_TRUE(preparee.open(QIODevice::WriteOnly));
        preparee.write(R"({"vers": ")" + T.toUtf8() + R"(", "id": ")" + identifiant.toUtf8() + R"("})");
    }
    poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
    poste.Dialogues().RepondreDemande(Bouton::Action);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    TestApp::ViderEnvironnement();
    EXPECT_TRUE(copies(S).isEmpty()) << copies(S).join(u' ').toStdString();
    EXPECT_TRUE(MarqueDeplacement::Lire(S));
}

// Another program writes another firm's database over T's in the move's last steps (in place, or renamed over the
// copy), the mover held there: the move puts S's database back and ends without naming T, the mover's quillmare.ini
// names S; a workstation whose quillmare.ini names T is asked, S named, and T's file is never opened or written.
TEST(DeuxPostes, BaseEtrangereALaFinDuDeplacementJamaisSuivie)
{
    for (const Etape etape : {Etape::Renommage, Etape::Configuration}) {
        for (const bool enPlace : {true, false}) {
            SCOPED_TRACE(static_cast<int>(etape) * 10 + int(enPlace));
            MachineFactice poste;
            const auto [S, T] = PreparerPartage(poste);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            TestSupport::DossierTemporaire atelier;
            {
                auto autre = Connexion::OuvrirBase(atelier.Chemin());
                ASSERT_TRUE(MigrationRunner(autre).Appliquer());
                Dossier d;
                d.RaisonSociale = u"Autre cabinet"_s;
                d.CompteAttente = u"471000"_s;
                ASSERT_TRUE(DossierRepository(autre).Enregistrer(&d));
            }
            const QByteArray etrangere = Octets(Connexion::CheminBase(atelier.Chemin()));
            const QString iniA = poste.Chemin(u"posteA/quillmare.ini"_s);
            QDir().mkpath(poste.Chemin(u"posteA"_s));

            QProcess mover;
            mover.start(
                kAide, {u"deplacer"_s, S, T, iniA, QString::number(static_cast<int>(etape)), u"tenir"_s});
            ASSERT_TRUE(mover.waitForStarted(10000));
            QByteArray sortie;
            while (!sortie.contains("TENU") && mover.waitForReadyRead(30000))
                sortie += mover.readAllStandardOutput();
            ASSERT_TRUE(sortie.contains("TENU"));
            const QString fichier = Connexion::CheminBase(T);
            if (enPlace) {
                QFile ecrase(fichier);
                ASSERT_TRUE(ecrase.open(QIODevice::WriteOnly));
                ecrase.write(etrangere);
            } else {
                ASSERT_TRUE(QFile::copy(Connexion::CheminBase(atelier.Chemin()), T + u"/autre"_s));
                ASSERT_EQ(::rename(QFile::encodeName(T + u"/autre"_s).constData(),
                              QFile::encodeName(fichier).constData()),
                    0);
            }
            mover.write("\n");
            mover.closeWriteChannel();
            ASSERT_TRUE(mover.waitForFinished(30000));
            const QString raison = QString::fromUtf8(mover.readAllStandardError());
            EXPECT_EQ(mover.exitCode(), 2) << raison.toStdString();
            EXPECT_FALSE(raison.contains(u"désormais"_s)) << raison.toStdString();
            EXPECT_EQ(QDir::cleanPath(IniFile(iniA).Lire(u"CHEMINS"_s, u"DONNEES"_s)), S);

            poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
            TestSupport::Vieillir({S, T});
            poste.Dialogues().RepondreDemande(Bouton::Annuler);
            EXPECT_FALSE(Demarrage::Demarrer());
            const auto question = poste.Dialogues().Dernier();
            EXPECT_TRUE(
                question.Explication.contains(u"Une base Quillmare est en service dans « "_s + S + u" »"_s))
                << question.Explication.toStdString();
            EXPECT_FALSE(Environnement::Base);
            TestApp::ViderEnvironnement();
            EXPECT_EQ(Octets(fichier), etrangere);

            poste.Dialogues().Effacer();
            poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
            ASSERT_TRUE(Demarrage::Demarrer());
            EXPECT_EQ(Environnement::RepertoireDonnees, S);
            EXPECT_EQ(
                Noms(Environnement::Base), (QSet<QString> {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
            TestApp::ViderEnvironnement();
            EXPECT_EQ(Octets(fichier), etrangere);
        }
    }
}

// The move killed once its checked copy and receipt stand in the target, before its marker: the next start works in
// the source, still live, and removes that copy and its receipt, which nothing else would ever remove.
TEST(DeuxPostes, CopieVerifieeDUnDeplacementTueAvantSaMarqueRetireeAuDemarrage)
{
    MachineFactice poste;
    const auto [S, T] = PartageNommeParLePoste(poste);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(DeplacerAilleurs(S, T, poste.Ini(), static_cast<int>(Etape::Validation)), 9);
    ASSERT_TRUE(QFile::exists(T + u"/"_s + DeplacementBase::NomCopieVerifiee()));
    ASSERT_TRUE(MarqueDeplacement::LireOrigine(T));

    TestSupport::Vieillir({S, T});
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, S);
    EXPECT_FALSE(QFile::exists(T + u"/"_s + DeplacementBase::NomCopieVerifiee()));
    EXPECT_FALSE(MarqueDeplacement::LireOrigine(T));
    EXPECT_TRUE(
        MachineFactice::Journal(S).contains(u"INFO Copie laissée par un déplacement interrompu retirée : "_s
            + T + u"/"_s + DeplacementBase::NomCopieVerifiee()))
        << MachineFactice::Journal(S).join(u'\n').toStdString();
}
