#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "app/ProgressionVerification.h"
#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "placement/MarqueDeplacement.h"
#include "platform/Relanceur.h"
#include "records/Dossier.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/settings/WndParametres.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray Lire(const QString &fichier)
{
    QFile f(fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts the program and stores one client file; answers the data folder.
QString DemarrerAvecUnClient()
{
    EXPECT_TRUE(Demarrage::Demarrer());
    Dossier dossier;
    dossier.RaisonSociale = u"Boulangerie Martin"_s;
    dossier.CompteAttente = u"471000"_s;
    EXPECT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&dossier));
    return Environnement::RepertoireDonnees;
}

// Shows the settings window and picks `nouveau`, made first (the folder dialog answers folders that exist), as
// the data folder: the move is then offered.
void ChoisirDossier(TestApp::MachineFactice &machine, WndParametres &fenetre, const QString &nouveau)
{
    ASSERT_TRUE(QDir().mkpath(nouveau));
    fenetre.show();
    machine.Dialogues().RepondreFichier(nouveau);
    fenetre.findChild<QPushButton *>(u"BoutonChoisirDonnees"_s)->click();
    ASSERT_TRUE(fenetre.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
}

// The database moved by the settings window is the one that the next start-up opens, with its client files,
// and the relaunch is asked for once.
TEST(DeplacementPuisDemarrage, LeDemarrageSuivantOuvreLaBaseDeplacee)
{
    TestApp::MachineFactice machine;
    int relances = 0;
    Relanceur::Remplacer([&relances](QString &) {
        ++relances;
        return true;
    });

    const QString ancien = DemarrerAvecUnClient();

    const QString nouveau = machine.Chemin(u"partage-reseau/quillmare"_s);
    {
        WndParametres fenetre;
        ChoisirDossier(machine, fenetre, nouveau);
        machine.Dialogues().RepondreDemande(Dialogues::Bouton::Action); // move
        machine.Dialogues().RepondreDemande(Dialogues::Bouton::Action); // relaunch now
        fenetre.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
        fenetre.close();
    }
    EXPECT_EQ(relances, 1);
    EXPECT_FALSE(QFile::exists(ancien + u"/quillmare.sqlite"_s));
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), nouveau);

    // The program starts again: the same machine, nothing kept in memory.
    TestApp::ViderEnvironnement();
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, nouveau);
    const QList<Dossier> dossiers = DossierRepository(Environnement::Base).ListerTous();
    ASSERT_EQ(dossiers.size(), 1);
    EXPECT_EQ(dossiers[0].RaisonSociale, u"Boulangerie Martin"_s);
    EXPECT_FALSE(QFile::exists(ancien + u"/quillmare.sqlite"_s));

    Relanceur::Remplacer(nullptr);
}

// An old folder that refuses writing (it could take neither the marker for the other workstations nor the source
// set aside): the move is refused at once, in French with the system's reason, before a byte is copied; the program
// goes on with its database where it was.
TEST(DeplacementPuisDemarrage, AncienDossierEnLectureSeuleRefuseAvantLaCopie)
{
    TestApp::MachineFactice machine;
    const QString ancien = DemarrerAvecUnClient();
    const QByteArray ini = Lire(machine.Ini());

    const QString nouveau = machine.Chemin(u"partage-reseau/quillmare"_s);
    WndParametres fenetre;
    ChoisirDossier(machine, fenetre, nouveau);

    TestApp::LectureSeule verrou(ancien);
    if (!verrou.Obtenue())
        GTEST_SKIP() << "ce système ne permet pas de protéger un dossier en écriture";
    machine.Dialogues().RepondreDemande(Dialogues::Bouton::Action); // "Déplacer"
    fenetre.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();

    ASSERT_EQ(machine.Dialogues().Messages().size(), 1);
    const QString message = machine.Dialogues().Messages()[0];
    EXPECT_TRUE(
        message.startsWith(u"La base ne peut pas quitter ce répertoire : elle doit y laisser l'indication "
                           u"de son nouvel emplacement pour les autres postes. Rien n'a été copié ni "
                           u"supprimé.\n\nL'ancien répertoire n'autorise pas l'écriture : "_s))
        << message.toStdString();
    EXPECT_TRUE(QDir(nouveau).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(Lire(machine.Ini()), ini);
    EXPECT_TRUE(QFile::exists(ancien + u"/quillmare.sqlite"_s));
    EXPECT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), 1);
    EXPECT_TRUE(fenetre.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
    fenetre.close();
}

// A start whose proof of the previous version's notes reads a database for longer than a moment (here at once: the delay is set to nothing) shows a
// window that says which file it checks, with its progress, instead of a blank screen; the window is gone once the
// start is done.
TEST(DeplacementPuisDemarrage, LaPreuveMontreSaProgression)
{
    TestApp::MachineFactice machine;
    const QString A = machine.Chemin(u"partage/A"_s);
    const QString B = machine.Chemin(u"partage/B"_s);
    ASSERT_TRUE(QDir().mkpath(A));
    ASSERT_TRUE(QDir().mkpath(B));
    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + A.toUtf8() + "\r\nNOUVELLE_BASE=" + A.toUtf8() + "\r\n");
    ASSERT_EQ(DemarrerAvecUnClient(), A);
    TestApp::ViderEnvironnement();
    // The move killed once quillmare.ini names B: the next start proves B's database before removing A's source.
    QProcess aide;
    aide.start(QStringLiteral(QUILLMARE_AIDE_DEPLACEMENT),
        {u"deplacer"_s, A, B, machine.Ini(),
            QString::number(static_cast<int>(DeplacementBase::Etape::Configuration))});
    ASSERT_TRUE(aide.waitForFinished(30000));
    ASSERT_EQ(aide.exitCode(), 9);
    // The move's notes as the previous version writes them (the file and its content, no identity): only they make
    // a start read data files whole.
    const auto commeAvant = [](std::optional<MarqueDeplacement> note, const QString &fichier) {
        EXPECT_TRUE(note);
        QFile lu(fichier);
        EXPECT_TRUE(lu.open(QIODevice::ReadOnly));
        note->Firme.clear();
        note->Generation = -1;
        note->Fichier = DossierDonnees::Identite(fichier).Texte();
        note->Taille = lu.size();
        note->Empreinte
            = QString::fromLatin1(QCryptographicHash::hash(lu.readAll(), QCryptographicHash::Sha256).toHex());
        return *note;
    };
    QString raison;
    ASSERT_TRUE(commeAvant(MarqueDeplacement::Lire(A), A + u"/"_s + DeplacementBase::NomSourceEcartee())
                    .Ecrire(A, raison));
    ASSERT_TRUE(
        commeAvant(MarqueDeplacement::LireOrigine(B), B + u"/quillmare.sqlite"_s).EcrireOrigine(B, raison));
    TestSupport::Vieillir({A, B});

    QStringList textes;
    QProgressDialog *vue = nullptr;
    ProgressionVerification::RemplacerDelai(0);
    ProgressionVerification::RemplacerSonde([&](QProgressDialog *fenetre) {
        vue = fenetre;
        textes << fenetre->labelText();
        EXPECT_TRUE(fenetre->isVisible());
        if (textes.size() == 1) {
            for (const bool sombre : {false, true}) {
                TestSupport::EnvironnementFenetres::ModeSombre(sombre);
                TestSupport::Capturer(fenetre, sombre ? u"progression-sombre"_s : u"progression-clair"_s);
            }
            TestSupport::EnvironnementFenetres::ModeSombre(false);
        }
    });
    const bool demarre = Demarrage::Demarrer();
    ProgressionVerification::RemplacerSonde(nullptr);
    ProgressionVerification::RemplacerDelai(-1);
    ASSERT_TRUE(demarre);
    EXPECT_EQ(Environnement::RepertoireDonnees, B);
    ASSERT_FALSE(textes.isEmpty());
    EXPECT_TRUE(textes[0].startsWith(u"Vérification des données avant leur ouverture :\n"_s))
        << textes[0].toStdString();
    EXPECT_TRUE(textes.filter(B + u"/quillmare.sqlite"_s).size() == 1) << textes.join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(A + u"/"_s + DeplacementBase::NomSourceEcartee()));
    ASSERT_TRUE(vue);
    for (const QWidget *fenetre : QApplication::topLevelWidgets())
        EXPECT_NE(fenetre->objectName(), u"ProgressionVerification"_s);
}

} // namespace
