#include "OutilsDemarrage.h"
#include "app/App.h"
#include "app/Demarrage.h"
#include "placement/ActesDonnees.h"
#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "platform/SystemeFichiers.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/MigrationRunner.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/DialoguesQt.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestApp::MachineFactice;

namespace {

// Fake dialogs that run an action of the test when a question opens, before it is answered.
class DialoguesAvecAction : public TestSupport::DialoguesFactices
{
public:
    std::function<void()> AvantDemande;

    Bouton Demander(QWidget *parent, const MessageDialogue &dialogue) override
    {
        if (AvantDemande)
            AvantDemande();
        return DialoguesFactices::Demander(parent, dialogue);
    }
};

// A migrated database holding one client file, as another workstation or an earlier run left it.
void BaseAvecDossier(const QString &dossier, const QString &nom)
{
    QDir().mkpath(dossier);
    auto base = Connexion::OuvrirBase(dossier);
    ASSERT_TRUE(MigrationRunner(base).Appliquer());
    Dossier d;
    d.RaisonSociale = nom;
    d.CompteAttente = u"471000"_s;
    ASSERT_TRUE(DossierRepository(base).Enregistrer(&d));
}

// Every entry under a folder, with the size of each file: what "the disk as it was" compares.
QStringList Arborescence(const QString &racine)
{
    QStringList entrees;
    QDirIterator it(racine, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entrees << it.filePath()
                + (it.fileInfo().isFile() ? u" "_s + QString::number(it.fileInfo().size()) : u"/"_s);
    }
    entrees.sort();
    return entrees;
}

QStringList Noms()
{
    QStringList noms;
    for (const Dossier &d : DossierRepository(Environnement::Base).ListerTous())
        noms << d.RaisonSociale;
    return noms;
}

class BaseAbsenteTest : public ::testing::Test
{
protected:
    BaseAbsenteTest()
    {
        Horloge::Remplacer(QDateTime(QDate(2026, 12, 13), QTime(2, 10)));
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
        QDir().mkpath(S);
    }
    ~BaseAbsenteTest() override { Horloge::Remplacer(std::nullopt); }

    // The marker of a move from S to `vers` (naming the file of S's database, or of the source it set aside); with
    // an identifier, the same one in the receipt beside its copy (naming the copy's file, or the database's), both
    // with the file's content as this version records it. Without one, an earlier version's marker: no content.
    void Marquer(const QString &vers, const QString &identifiant = {})
    {
        TestSupport::Vieillir({S, vers});
        QString raison;
        MarqueDeplacement marque {vers, Horloge::Maintenant(), u"POSTE-A"_s, identifiant, {},
            Identite(S, DeplacementBase::NomSourceEcartee())};
        if (!identifiant.isEmpty())
            Decrire(marque, Fichier(S, DeplacementBase::NomSourceEcartee()));
        ASSERT_TRUE(marque.Ecrire(S, raison)) << raison.toStdString();
        if (!identifiant.isEmpty()) {
            MarqueDeplacement recu {vers, Horloge::Maintenant(), u"POSTE-A"_s, identifiant, S,
                Identite(vers, DeplacementBase::NomCopieVerifiee())};
            Decrire(recu, Fichier(vers, DeplacementBase::NomCopieVerifiee()));
            ASSERT_TRUE(recu.EcrireOrigine(vers, raison)) << raison.toStdString();
        }
    }

    // The folder's database, else the file `autre` there.
    static QString Fichier(const QString &dossier, const QString &autre)
    {
        const QString base = Connexion::CheminBase(dossier);
        return QFile::exists(base) ? base : QDir(dossier).filePath(autre);
    }

    // Its identity, as the notes name it.
    static QString Identite(const QString &dossier, const QString &autre)
    {
        return DossierDonnees::Identite(Fichier(dossier, autre)).Texte();
    }

    // The size and content of a file, as this version's notes record them.
    static void Decrire(MarqueDeplacement &note, const QString &fichier)
    {
        note.Taille = QFileInfo(fichier).size();
        note.Empreinte = QString::fromLatin1(DossierDonnees::Empreinte(fichier));
    }

    MachineFactice machine;
    const QString S = machine.Chemin(u"partage/ancien"_s);
    const QString T = machine.Chemin(u"partage/nouveau"_s);
};

// A configured folder without a database: the question, never a database, whichever case; quitting leaves no
// database anywhere and no log line claims one.
TEST_F(BaseAbsenteTest, LaQuestionJamaisUneBase)
{
    const struct
    {
        const char *Cas;
        bool Marque;
        bool BaseEnT;
        QString Titre;
        QString Extrait;
    } cas[] = {
        {"dossier vide", false, false, u"Aucune base de données dans le répertoire configuré."_s,
            u"celui-ci n'est peut-être pas encore connecté"_s},
        {"marque, T présent", true, true, u"La base de données a été déplacée."_s,
            u"Travailler désormais sur ce nouvel emplacement"_s},
        {"marque, T absent", true, false, u"La base de données a été déplacée."_s,
            u"Ce répertoire ne contient pas de base Quillmare"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        QDir(T).removeRecursively();
        QFile::remove(S + u"/"_s + MarqueDeplacement::NomFichier());
        if (c.Marque)
            Marquer(T);
        if (c.BaseEnT)
            BaseAvecDossier(T, u"Boulangerie Martin"_s);
        machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
        EXPECT_FALSE(Demarrage::Demarrer());
        const auto question = machine.Dialogues().Dernier();
        EXPECT_EQ(question.Texte, c.Titre);
        EXPECT_TRUE(question.Explication.contains(u"« "_s + S + u" »"_s))
            << question.Explication.toStdString();
        EXPECT_TRUE(question.Explication.contains(c.Extrait)) << question.Explication.toStdString();
        if (c.Marque) {
            EXPECT_TRUE(question.Explication.contains(
                u"déplacée vers « "_s + T + u" » le 13/12/2026 à 02:10 depuis le poste « POSTE-A »"_s))
                << question.Explication.toStdString();
        }
        EXPECT_EQ(question.Dialogue.TexteAnnuler, u"Quitter"_s);
        EXPECT_FALSE(QFile::exists(Connexion::CheminBase(S)));
        EXPECT_FALSE(Environnement::Base);
        EXPECT_EQ(machine.Dialogues().Messages(), QStringList()); // no "cannot start" box: the user quit
        TestApp::ViderEnvironnement();
    }
}

// "Réessayer" once the share is connected: the database that appeared opens, with its records.
TEST_F(BaseAbsenteTest, ReessayerOuvreLaBaseApparue)
{
    auto dialogues = std::make_shared<DialoguesAvecAction>();
    Dialogues::Installer(dialogues);
    int questions = 0;
    dialogues->AvantDemande = [&] {
        if (++questions == 2)
            BaseAvecDossier(S, u"Garage Dupuis"_s);
    };
    dialogues->RepondreDemande(Bouton::Action);
    dialogues->RepondreDemande(Bouton::Action);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(Environnement::RepertoireDonnees, S);
    EXPECT_EQ(Noms(), QStringList {u"Garage Dupuis"_s});
}

// With the marker and the database in T: this workstation follows it (its ini names T from now on), and the
// source that the interrupted move set aside is removed, the copy's receipt proving that the database is that move's
// result; the verified copy that it left is finished first.
TEST_F(BaseAbsenteTest, SuivreLaMarqueAcheveEtNommeLeNouveauDossier)
{
    BaseAvecDossier(T, u"Boulangerie Martin"_s);
    QFile ecartee(S + u"/"_s + DeplacementBase::NomSourceEcartee());
    ASSERT_TRUE(QFile::copy(Connexion::CheminBase(T), ecartee.fileName()));
    ASSERT_TRUE(QFile::rename(Connexion::CheminBase(T), T + u"/"_s + DeplacementBase::NomCopieVerifiee()));
    Marquer(T, u"d1"_s);

    machine.Dialogues().RepondreDemande(Bouton::Action);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(machine.Dialogues().Dernier().Dialogue.TexteAction, u"Utiliser le nouvel emplacement"_s);
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), T);
    EXPECT_FALSE(QFile::exists(ecartee.fileName()));
    EXPECT_FALSE(QFile::exists(T + u"/"_s + DeplacementBase::NomCopieVerifiee()));
    EXPECT_TRUE(MarqueDeplacement::Lire(S)); // for the other workstations
    const QStringList journal = MachineFactice::Journal(T);
    EXPECT_FALSE(journal.filter(u"la copie vérifiée devient quillmare.sqlite"_s).isEmpty())
        << journal.join(u'\n').toStdString();
    EXPECT_FALSE(journal.filter(u"ce poste la suit"_s).isEmpty()) << journal.join(u'\n').toStdString();

    // The next start opens T without a word.
    TestApp::ViderEnvironnement();
    machine.Dialogues().Effacer();
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
}

// A marker that leads, through a folder that another move emptied, to a move stopped halfway (a verified copy, no
// database yet): the question names the folder at the end of the chain, and nothing in any of these folders is
// renamed, finished or removed until the user agrees; "Quitter" leaves them all as they were. Once agreed, the move
// is finished in U; the source set aside in S stays, nothing proving U's database to be its result.
TEST_F(BaseAbsenteTest, MarqueVersUnDeplacementInacheveRienAvantLAccord)
{
    const QString U = machine.Chemin(u"partage/dernier"_s);
    BaseAvecDossier(U, u"Boulangerie Martin"_s);
    QDir().mkpath(T);
    // The sources the moves set aside: databases, as a move leaves them.
    QFile ecarteeT(T + u"/"_s + DeplacementBase::NomSourceEcartee());
    QFile ecartee(S + u"/"_s + DeplacementBase::NomSourceEcartee());
    ASSERT_TRUE(QFile::copy(Connexion::CheminBase(U), ecarteeT.fileName()));
    ASSERT_TRUE(QFile::copy(Connexion::CheminBase(U), ecartee.fileName()));
    ASSERT_TRUE(QFile::rename(Connexion::CheminBase(U), U + u"/"_s + DeplacementBase::NomCopieVerifiee()));
    QString raison;
    ASSERT_TRUE(
        (MarqueDeplacement {U, Horloge::Maintenant(), u"POSTE-B"_s, u"m2"_s, {}, {}}).Ecrire(T, raison));
    ASSERT_TRUE((MarqueDeplacement {U, Horloge::Maintenant(), u"POSTE-B"_s, u"m2"_s, T,
                     Identite(U, DeplacementBase::NomCopieVerifiee())})
                    .EcrireOrigine(U, raison));
    Marquer(T);
    const QStringList avant = Arborescence(machine.Chemin(u"partage"_s));

    auto dialogues = std::make_shared<DialoguesAvecAction>();
    Dialogues::Installer(dialogues);
    int questions = 0;
    dialogues->AvantDemande = [&] {
        ++questions;
        EXPECT_EQ(Arborescence(machine.Chemin(u"partage"_s)), avant);
    };
    dialogues->RepondreDemande(Bouton::Annuler); // "Quitter"
    EXPECT_FALSE(Demarrage::Demarrer());
    const auto question = dialogues->Dernier();
    EXPECT_EQ(question.Dialogue.TexteAction, u"Utiliser le nouvel emplacement"_s);
    EXPECT_TRUE(question.Explication.contains(u"déplacée vers « "_s + U + u" »"_s))
        << question.Explication.toStdString();
    EXPECT_EQ(Arborescence(machine.Chemin(u"partage"_s)), avant);

    // Once agreed: the move finished in U, which this workstation now names.
    TestApp::ViderEnvironnement();
    dialogues->RepondreDemande(Bouton::Action);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(Environnement::RepertoireDonnees, U);
    EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
    EXPECT_FALSE(QFile::exists(U + u"/"_s + DeplacementBase::NomCopieVerifiee()));
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), U);
    // The source that the first move set aside is not proved to be in U (another move came between): it stays.
    EXPECT_TRUE(QFile::exists(ecartee.fileName()));
    EXPECT_EQ(MachineFactice::Journal(U)
                  .filter(u"Base d'origine laissée par un déplacement interrompu non retirée : "_s
                      + ecartee.fileName())
                  .size(),
        1)
        << MachineFactice::Journal(U).join(u'\n').toStdString();
}

// The marker's folder has no database: another folder is chosen; one without a database gets an empty one only
// once that is confirmed.
TEST_F(BaseAbsenteTest, MarqueSansBaseChoisirUnAutreDossier)
{
    Marquer(T);
    const QString autre = machine.Chemin(u"partage/autre"_s);
    QDir().mkpath(autre);
    machine.Dialogues().RepondreDemande(Bouton::Alternative); // "Choisir un répertoire…"
    machine.Dialogues().RepondreFichier(autre);
    machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Revenir"
    machine.Dialogues().RepondreDemande(Bouton::Alternative);
    machine.Dialogues().RepondreFichier(autre);
    machine.Dialogues().RepondreDemande(Bouton::Action); // "Créer une base vide"
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().ReponsesEpuisees());
    EXPECT_EQ(Environnement::RepertoireDonnees, autre);
    EXPECT_TRUE(Noms().isEmpty());
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), autre);
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(S)));
}

// A move that this workstation had followed into T was undone (the previous version puts its source back on its
// own): T holds nothing, the folder named before holds the live database. The question names it and goes back to
// it; nothing is created in T.
TEST_F(BaseAbsenteTest, DeplacementDefaitLaQuestionNommeLaBaseEnService)
{
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    QDir().mkpath(T);
    machine.EcrireIni(
        "[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\nDONNEES_PRECEDENTES=" + S.toUtf8() + "\r\n");

    machine.Dialogues().RepondreDemande(Bouton::Alternative);
    ASSERT_TRUE(Demarrage::Demarrer());
    const auto question = machine.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"Aucune base de données dans le répertoire configuré."_s);
    EXPECT_TRUE(question.Explication.contains(u"Une base Quillmare est en service dans « "_s + S + u" »"_s))
        << question.Explication.toStdString();
    EXPECT_EQ(question.Dialogue.TexteAlternative, u"Revenir à l'emplacement précédent"_s);
    EXPECT_EQ(Environnement::RepertoireDonnees, S);
    EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), S);
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(T)));
    EXPECT_TRUE(MachineFactice::Journal(S).contains(u"INFO Retour à la base en service dans "_s + S
        + u" à la demande : "_s + T + u" n'en contient pas."_s))
        << MachineFactice::Journal(S).join(u'\n').toStdString();
}

// A finished move from S into T, a save in T, then T's database copied by hand back into S: the start of a
// workstation that still names S neither opens that copy nor removes S's marker. It asks, naming the file it leaves
// alone and the folder the move went to; following the marker opens T, the firm's live database.
TEST_F(BaseAbsenteTest, CopieDeLaBaseDeplaceeRemiseALaMainNOuvreRien)
{
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    QDir().mkpath(T);
    {
        DeplacementBase deplacement(Connexion::CheminBase(S), T);
        ASSERT_TRUE(deplacement.Copier()) << deplacement.Raison().toStdString();
        ASSERT_EQ(deplacement.Conclure([](const QString &, QString &) { return true; }, nullptr),
            DeplacementBase::Resultat::Deplacee)
            << deplacement.Raison().toStdString();
    }
    BaseAvecDossier(T, u"Garage Dupuis"_s);
    ASSERT_TRUE(QFile::copy(Connexion::CheminBase(T), Connexion::CheminBase(S)));
    TestSupport::Vieillir({S, T});
    const QStringList avant = Arborescence(machine.Chemin(u"partage"_s));

    machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
    EXPECT_FALSE(Demarrage::Demarrer());
    const auto question = machine.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"La base de données a été déplacée."_s);
    EXPECT_EQ(question.Dialogue.TexteAction, u"Utiliser le nouvel emplacement"_s);
    EXPECT_TRUE(question.Explication.contains(u"vers « "_s + T + u" »"_s))
        << question.Explication.toStdString();
    EXPECT_TRUE(question.Explication.contains(u"Le fichier « quillmare.sqlite » qui se trouve dans « "_s + S
        + u" » est une base Quillmare que rien ne relie aux données déplacées"_s))
        << question.Explication.toStdString();
    EXPECT_EQ(Arborescence(machine.Chemin(u"partage"_s)), avant);
    TestApp::ViderEnvironnement();

    machine.Dialogues().RepondreDemande(Bouton::Action); // "Utiliser le nouvel emplacement"
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    EXPECT_EQ(Noms(), (QStringList {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}));
    EXPECT_TRUE(MarqueDeplacement::Lire(S));
    EXPECT_TRUE(QFile::exists(Connexion::CheminBase(S)));
}

// The marker leads to a database that the move's receipt shows is not its copy (another file, another content:
// another firm's database put there since): the question never offers to follow it; it names it, and the source
// the move set aside here, which holds the data.
TEST_F(BaseAbsenteTest, MarqueVersUneBaseQueLeRecuDement)
{
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    const QString ecartee = S + u"/"_s + DeplacementBase::NomSourceEcartee();
    ASSERT_TRUE(QFile::rename(Connexion::CheminBase(S), ecartee));
    BaseAvecDossier(T, u"Autre cabinet"_s);
    Marquer(T, u"m1"_s);
    QString raison;
    ASSERT_TRUE(
        (MarqueDeplacement {T, Horloge::Maintenant(), u"POSTE-A"_s, u"m1"_s, S, u"1:1"_s, 10, u"0123"_s})
            .EcrireOrigine(T, raison));
    const QStringList avant = Arborescence(machine.Chemin(u"partage"_s));

    machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
    EXPECT_FALSE(Demarrage::Demarrer());
    const auto question = machine.Dialogues().Dernier();
    EXPECT_NE(question.Dialogue.TexteAction, u"Utiliser le nouvel emplacement"_s);
    EXPECT_EQ(question.Dialogue.TexteAlternative, u"Remettre la base d'origine"_s);
    EXPECT_TRUE(question.Explication.contains(
        u"« "_s + S + u" », sous le nom « "_s + DeplacementBase::NomSourceEcartee() + u" »"_s))
        << question.Explication.toStdString();
    EXPECT_TRUE(question.Explication.contains(
        u"La base qui se trouve dans « "_s + T + u" » n'est pas la copie que ce déplacement y a faite"_s))
        << question.Explication.toStdString();
    EXPECT_EQ(Arborescence(machine.Chemin(u"partage"_s)), avant);

    // "Remettre la base d'origine" acts: the other firm's database is not this move's copy, so putting the source
    // back makes no second database of the same data. Both firms' databases stay, each in its folder.
    TestApp::ViderEnvironnement();
    machine.Dialogues().Effacer();
    machine.Dialogues().RepondreDemande(Bouton::Alternative);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().ReponsesEpuisees());
    EXPECT_EQ(Environnement::RepertoireDonnees, S);
    EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
    EXPECT_FALSE(QFile::exists(ecartee));
    EXPECT_TRUE(QFile::exists(Connexion::CheminBase(T)));
}

// A folder named on purpose without a database (the settings or the wizard) gets one at the next start without a
// question, once.
TEST_F(BaseAbsenteTest, DossierChoisiSansBaseCreeSansQuestion)
{
    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\nNOUVELLE_BASE=" + S.toUtf8() + "\r\n");
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
    EXPECT_TRUE(QFile::exists(Connexion::CheminBase(S)));
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"NOUVELLE_BASE"_s), QString());
}

// Beside what a move left, a file under the database's name that is not a database (here an empty one, beside a
// receipt whose copy never came): no empty database can take its name, so the question never offers one; it names
// the file, leaves it alone and offers only to try again or quit.
TEST_F(BaseAbsenteTest, FichierQuiNEstPasUneBaseJamaisDeBaseVideProposee)
{
    QFile vide(Connexion::CheminBase(S));
    ASSERT_TRUE(vide.open(QIODevice::WriteOnly));
    vide.close();
    QString raison;
    MarqueDeplacement recu {S, Horloge::Maintenant(), u"POSTE-A"_s, IdentiteBase::NouvelleFirme(), T, {}};
    recu.Firme = IdentiteBase::NouvelleFirme();
    recu.Generation = 1;
    ASSERT_TRUE(recu.EcrireOrigine(S, raison)) << raison.toStdString();
    const QStringList avant = Arborescence(S);

    machine.Dialogues().RepondreDemande(Bouton::Action);  // "Réessayer"
    machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
    EXPECT_FALSE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().ReponsesEpuisees());
    const auto affichages = machine.Dialogues().Affichages();
    ASSERT_EQ(affichages.size(), 2);
    for (const auto &question : affichages) {
        EXPECT_EQ(question.Texte, u"Aucune base de données dans le répertoire configuré."_s);
        EXPECT_TRUE(question.Explication.contains(u"n'est pas une base de données"_s))
            << question.Explication.toStdString();
        EXPECT_FALSE(question.Explication.contains(u"base vide dans ce répertoire"_s))
            << question.Explication.toStdString();
        EXPECT_EQ(question.Dialogue.TexteAction, u"Réessayer"_s);
        EXPECT_TRUE(question.Dialogue.TexteAlternative.isEmpty())
            << question.Dialogue.TexteAlternative.toStdString();
        EXPECT_EQ(question.Dialogue.TexteAnnuler, u"Quitter"_s);
    }
    EXPECT_EQ(Arborescence(S), avant);
    EXPECT_FALSE(Environnement::Base);
}

// The folder that this workstation's quillmare.ini names, saved for an empty database, received a move that stopped
// between setting the source aside in S and renaming the checked copy (as an earlier version left it): the start
// finishes the move there without a question, never creates an empty database, and removes the source set aside in
// S only when the copy's receipt carries the identifier of S's marker; otherwise it stays, and the log says why.
// Without the copy, nothing is finished nor created without the question, and an empty database created on the
// user's answer proves nothing: the source set aside stays.
TEST_F(BaseAbsenteTest, DeplacementInacheveVersLeDossierConfigure)
{
    const struct
    {
        const char *Cas;
        bool Copie;       // the checked copy is in T
        QString IdMarque; // S's marker's identifier (none: an earlier version's)
        QString IdRecu;   // the identifier of the receipt beside the copy (none: no receipt)
        bool Preuve;      // the copy is finished and S's set-aside source removed at the start; else the
                          // question names the source set aside in S, which the user puts back
    } cas[] = {
        {"copie et preuve", true, u"m1"_s, u"m1"_s, true},
        {"copie d'une version antérieure", true, {}, {}, false},
        {"reçu d'un autre déplacement", true, u"m1"_s, u"m2"_s, false},
        {"sans la copie, base vide demandée", false, u"m1"_s, u"m1"_s, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        QDir(S).removeRecursively();
        QDir(T).removeRecursively();
        BaseAvecDossier(S, u"Boulangerie Martin"_s);
        QDir().mkpath(T);
        const QString ecartee = S + u"/"_s + DeplacementBase::NomSourceEcartee();
        const QString copie = T + u"/"_s + DeplacementBase::NomCopieVerifiee();
        ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), copie));
        ASSERT_TRUE(QFile::rename(Connexion::CheminBase(S), ecartee));
        if (!c.Copie)
            QFile::remove(copie);
        TestSupport::Vieillir({S, T});
        QString raison;
        MarqueDeplacement marque {T, Horloge::Maintenant(), u"POSTE-A"_s, c.IdMarque, {},
            c.IdMarque.isEmpty() ? QString() : Identite(S, DeplacementBase::NomSourceEcartee())};
        if (!c.IdMarque.isEmpty())
            Decrire(marque, Fichier(S, DeplacementBase::NomSourceEcartee()));
        ASSERT_TRUE(marque.Ecrire(S, raison));
        if (!c.IdRecu.isEmpty()) {
            MarqueDeplacement recu {T, Horloge::Maintenant(), u"POSTE-A"_s, c.IdRecu, S,
                Identite(T, DeplacementBase::NomCopieVerifiee())};
            Decrire(recu, Fichier(T, DeplacementBase::NomCopieVerifiee()));
            ASSERT_TRUE(recu.EcrireOrigine(T, raison));
        }
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\nNOUVELLE_BASE=" + T.toUtf8()
            + "\r\nDONNEES_PRECEDENTES=" + S.toUtf8() + "\r\n");
        TestApp::ViderEnvironnement();
        machine.Dialogues().Effacer();
        if (!c.Preuve)
            machine.Dialogues().RepondreDemande(Bouton::Alternative); // "Remettre la base d'origine"

        ASSERT_TRUE(Demarrage::Demarrer());
        EXPECT_TRUE(machine.Dialogues().ReponsesEpuisees());
        EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
        EXPECT_FALSE(QFile::exists(ecartee));
        if (c.Preuve) {
            EXPECT_EQ(Environnement::RepertoireDonnees, T);
            EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
            EXPECT_FALSE(QFile::exists(copie));
            const QStringList journal = MachineFactice::Journal(T);
            EXPECT_EQ(journal.filter(u"INFO Déplacement de la base achevé dans "_s + T).size(), 1)
                << journal.join(u'\n').toStdString();
        } else {
            // Never an empty database over the data: the question says where it is and puts it back.
            const auto question = machine.Dialogues().Dernier();
            EXPECT_EQ(question.Texte, u"Aucune base de données dans le répertoire configuré."_s);
            EXPECT_TRUE(question.Explication.contains(
                u"« "_s + S + u" », sous le nom « "_s + DeplacementBase::NomSourceEcartee() + u" »"_s))
                << question.Explication.toStdString();
            EXPECT_EQ(question.Dialogue.TexteAlternative, u"Remettre la base d'origine"_s);
            EXPECT_EQ(Environnement::RepertoireDonnees, S);
            EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), S);
            EXPECT_FALSE(QFile::exists(Connexion::CheminBase(T)));
        }
    }
}

// What interrupted moves left beside a live database: the copies go, with a log line each; a marker of a move that
// never set the database aside goes too; the database stays whole. A person's files under the names of a move's
// temporary copy or probe (a note, a whole database that no move wrote there) stay, each logged.
TEST_F(BaseAbsenteTest, RestesRetiresBaseGardee)
{
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    QFile base(Connexion::CheminBase(S));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const QByteArray entiere = base.readAll();
    base.close();
    ASSERT_GT(entiere.size(), 4096);
    for (const QString &nom : {ActesDonnees::NomCopieTemporaire(u"00000000000000000000000000003c19"_s),
             DeplacementBase::NomCopieVerifiee()}) {
        QFile copie(S + u"/"_s + nom);
        ASSERT_TRUE(copie.open(QIODevice::WriteOnly));
        // A copy cut short by a kill: the start of the database, fewer pages than its header says.
        copie.write(entiere.left(4096));
    }
    // Probes a killed move left: empty, or its one character.
    for (const auto &[identite, octets] : {std::pair {"00000000000000000000000000000e51", QByteArray()},
             std::pair {"00000000000000000000000000000e52", QByteArray("x")}}) {
        QFile essai(S + u"/"_s + ActesDonnees::NomEssai(QString::fromLatin1(identite)));
        ASSERT_TRUE(essai.open(QIODevice::WriteOnly));
        essai.write(octets);
    }
    const QStringList aGarder {ActesDonnees::NomCopieTemporaire(u"0123456789abcdef0123456789abcdef"_s),
        ActesDonnees::NomEssai(u"fedcba9876543210fedcba9876543210"_s),
        ActesDonnees::NomCopieTemporaire(u"00000000000000000000000000000b0b"_s)};
    for (qsizetype i = 0; i < aGarder.size(); ++i) {
        QFile personnel(S + u"/"_s + aGarder[i]);
        ASSERT_TRUE(personnel.open(QIODevice::WriteOnly));
        personnel.write(i < 2 ? QByteArray("Notes du cabinet : relances de janvier") : entiere);
    }
    // The verified copy of a move from T, which still holds its database: a leftover.
    BaseAvecDossier(T, u"Garage Dupuis"_s);
    QString raison;
    MarqueDeplacement recu {S, Horloge::Maintenant(), u"POSTE-A"_s, u"c1"_s, T,
        DossierDonnees::Identite(S + u"/"_s + DeplacementBase::NomCopieVerifiee()).Texte()};
    Decrire(recu, S + u"/"_s + DeplacementBase::NomCopieVerifiee());
    ASSERT_TRUE(recu.EcrireOrigine(S, raison));
    Marquer(T, u"m0"_s);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
    EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
    QStringList attendus = aGarder;
    attendus << u"quillmare.sqlite"_s;
    attendus.sort();
    EXPECT_EQ(QDir(S).entryList({u"quillmare.sqlite*"_s}, QDir::Files | QDir::Hidden, QDir::Name), attendus);
    const QStringList journal = MachineFactice::Journal(S);
    EXPECT_EQ(
        journal.filter(u"Copie laissée par un déplacement interrompu retirée : quillmare.sqlite.copie-"_s)
            .size(),
        4)
        << journal.join(u'\n').toStdString();
    for (const QString &nom : aGarder)
        EXPECT_EQ(journal.filter(u"AVERT Fichier laissé en place : "_s + nom + u" ("_s).size(), 1)
            << journal.join(u'\n').toStdString();
    EXPECT_EQ(journal.filter(u"Marque d'un déplacement inachevé retirée"_s).size(), 1)
        << journal.join(u'\n').toStdString();
}

// A move of the first-run wizard that was interrupted: the program starts on the old folder and the main window
// says once that the chosen folder was not applied.
TEST_F(BaseAbsenteTest, DeplacementDeLAssistantInterrompuDitUneFois)
{
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    machine.EcrireIni(
        "[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\nDEPLACEMENT_DEMANDE=" + T.toUtf8() + "\r\n");
    auto fenetre = std::make_unique<QWidget>();
    QWidget *principale = fenetre.get();
    machine.Fabrique().QuandCreerFenetrePrincipale = [&fenetre] { return std::move(fenetre); };
    std::unique_ptr<QWidget> ouverte;
    ASSERT_TRUE(App::Lancer(ouverte));
    ASSERT_EQ(ouverte.get(), principale);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !machine.Dialogues().Messages().isEmpty(); }, 5000));
    ASSERT_EQ(machine.Dialogues().Messages().size(), 1);
    EXPECT_EQ(machine.Dialogues().Messages()[0],
        u"Le répertoire choisi dans l'assistant de premier lancement, « "_s + T
            + u" », n'a pas été appliqué : le déplacement de la base a été interrompu.\n\nQuillmare "
              u"travaille "
              u"toujours dans « "_s
            + S + u" ». Pour déplacer la base, ouvrez « Options »."_s);
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DEPLACEMENT_DEMANDE"_s), QString());

    ouverte.reset();
    TestApp::ViderEnvironnement();
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(Demarrage::AvisFenetrePrincipale.isEmpty());
}

// The configured folder is missing: a share not connected yet leaves an empty mount point, or one that this user
// cannot write into, or a file where a folder should be. Whichever: the question ("Réessayer" by default), nothing
// created on disk before "Créer une base vide"; "Réessayer" opens the database once folder and database appear;
// "Quitter" leaves the disk as it was.
TEST(DossierAbsent, LaQuestionRienSurLeDisqueAvantLeChoix)
{
    enum class Montage { Vide, LectureSeule, Fichier };
    const struct
    {
        const char *Cas;
        Montage Point;
    } cas[] = {
        {"point de montage vide", Montage::Vide},
        {"point de montage en lecture seule", Montage::LectureSeule},
        {"un fichier à la place du point de montage", Montage::Fichier},
    };
    const struct
    {
        const char *Reponse;
        Bouton Choix;
    } reponses[] = {{"Quitter", Bouton::Annuler}, {"Créer une base vide", Bouton::Alternative},
        {"Réessayer", Bouton::Action}};
    for (const auto &c : cas) {
        for (const auto &r : reponses) {
            SCOPED_TRACE(std::string(c.Cas) + ", " + r.Reponse);
            MachineFactice machine;
            auto dialogues = std::make_shared<DialoguesAvecAction>();
            Dialogues::Installer(dialogues);
            const QString montage = machine.Chemin(u"mnt/cabinet"_s);
            const QString donnees = montage + u"/QUILLMARE/DATA"_s;
            machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + donnees.toUtf8() + "\r\n");
            if (c.Point == Montage::Fichier) {
                QDir().mkpath(machine.Chemin(u"mnt"_s));
                QFile fichier(montage);
                ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
            } else {
                QDir().mkpath(montage);
            }
            std::optional<TestApp::LectureSeule> protege;
            if (c.Point == Montage::LectureSeule) {
                protege.emplace(montage);
                if (!protege->Obtenue()) {
                    std::printf("[  SKIPPED ] %s : ce système ne permet pas de protéger un dossier\n", c.Cas);
                    break;
                }
            }
            const bool creable = c.Point == Montage::Vide;
            const QStringList avant = Arborescence(machine.Chemin(QString()));

            int questions = 0;
            dialogues->AvantDemande = [&] {
                ++questions;
                // Nothing made before the answer, whatever the answers before.
                EXPECT_FALSE(QFileInfo::exists(montage + u"/QUILLMARE"_s));
                if (r.Choix == Bouton::Action && questions == 2) {
                    // The share is connected meanwhile, with the firm's database.
                    protege.reset();
                    QFile::remove(montage);
                    BaseAvecDossier(donnees, u"Boulangerie Martin"_s);
                }
            };
            dialogues->RepondreDemande(r.Choix);
            if (r.Choix == Bouton::Action || (r.Choix == Bouton::Alternative && !creable))
                dialogues->RepondreDemande(r.Choix == Bouton::Action ? Bouton::Action : Bouton::Annuler);
            const bool demarre = Demarrage::Demarrer();
            EXPECT_TRUE(dialogues->ReponsesEpuisees());

            const QList<TestSupport::DialoguesFactices::Affichage> affichages = dialogues->Affichages();
            ASSERT_FALSE(affichages.isEmpty());
            const auto &question = affichages.first();
            EXPECT_EQ(question.Texte, u"Le répertoire de données est introuvable."_s);
            EXPECT_TRUE(question.Explication.startsWith(u"Le répertoire de données de ce poste, « "_s
                + donnees
                + u" », n'existe pas ou n'est pas accessible. S'il se trouve sur un partage réseau, celui-ci "
                  u"n'est peut-être pas encore connecté."_s))
                << question.Explication.toStdString();
            EXPECT_EQ(question.Dialogue.TexteAction, u"Réessayer"_s);
            EXPECT_EQ(question.Dialogue.TexteAlternative, u"Créer une base vide"_s);
            EXPECT_EQ(question.Dialogue.TexteAnnuler, u"Quitter"_s);
            EXPECT_EQ(question.Dialogue.ParDefaut, Bouton::Action);

            switch (r.Choix) {
            case Bouton::Annuler:
                EXPECT_FALSE(demarre);
                EXPECT_EQ(affichages.size(), 1);
                EXPECT_EQ(Arborescence(machine.Chemin(QString())), avant);
                break;
            case Bouton::Alternative:
                if (creable) {
                    ASSERT_TRUE(demarre);
                    EXPECT_EQ(Environnement::RepertoireDonnees, donnees);
                    EXPECT_TRUE(Noms().isEmpty());
                    EXPECT_FALSE(MachineFactice::Journal(donnees)
                                     .filter(u"INFO Répertoire de données créé à la demande : "_s + donnees)
                                     .isEmpty());
                } else {
                    // Said why, then asked again; quitting then leaves the disk as it was.
                    EXPECT_FALSE(demarre);
                    ASSERT_EQ(dialogues->Messages().size(), 1);
                    EXPECT_TRUE(dialogues->Messages()[0].startsWith(
                        u"Le répertoire de données n'a pas pu être créé :\n"_s + donnees
                        + u"\n\nDétail : "_s))
                        << dialogues->Messages()[0].toStdString();
                    EXPECT_EQ(affichages.size(), 3);
                    EXPECT_EQ(affichages.last().Texte, u"Le répertoire de données est introuvable."_s);
                    EXPECT_EQ(Arborescence(machine.Chemin(QString())), avant);
                }
                break;
            case Bouton::Action:
                ASSERT_TRUE(demarre);
                EXPECT_EQ(questions, 2);
                EXPECT_EQ(Environnement::RepertoireDonnees, donnees);
                EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
                break;
            }
            EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), donnees);
        }
    }
}

// From the keyboard, with the program's own dialogs: the question on a missing folder opens with "Réessayer" as the
// button that Return presses; Return there asks again while the folder is still missing, Escape quits and leaves
// nothing on the disk.
TEST(DossierAbsent, AuClavierReessayerPuisQuitter)
{
    MachineFactice machine;
    Dialogues::Installer(std::make_shared<DialoguesQt>());
    const QString donnees = machine.Chemin(u"mnt/cabinet/QUILLMARE/DATA"_s);
    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + donnees.toUtf8() + "\r\n");

    QStringList parDefaut;
    QTimer clavier;
    clavier.setInterval(20);
    QObject::connect(&clavier, &QTimer::timeout, [&] {
        QWidget *boite = QApplication::activeModalWidget();
        if (!boite || boite->property("vue").toBool())
            return;
        boite->setProperty("vue", true);
        const bool sombre = parDefaut.size() == 1;
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        TestSupport::Capturer(boite, sombre ? u"DossierAbsent-sombre"_s : u"DossierAbsent-clair"_s);
        for (const QPushButton *bouton : boite->findChildren<QPushButton *>()) {
            if (bouton->isDefault())
                parDefaut << bouton->text();
        }
        QTest::keyClick(boite, sombre ? Qt::Key_Escape : Qt::Key_Return);
    });
    clavier.start();
    EXPECT_FALSE(Demarrage::Demarrer());
    clavier.stop();
    TestSupport::EnvironnementFenetres::ModeSombre(false);

    EXPECT_EQ(parDefaut, (QStringList {u"Réessayer"_s, u"Réessayer"_s}));
    EXPECT_FALSE(QFileInfo::exists(machine.Chemin(u"mnt"_s)));
    EXPECT_FALSE(Environnement::Base);
}

} // namespace

namespace {

// quillmare.ini lost (the program reinstalled elsewhere) after the data moved from the usual folder into a share: the
// start says where the data went and offers to follow it; "Quitter" creates and removes nothing; once agreed, the
// start ends on that database and quillmare.ini names it again.
TEST_F(BaseAbsenteTest, SansIniLaMarqueDuDossierHabituelMeneALaBase)
{
    const QString habituel = machine.Habituel();
    BaseAvecDossier(T, u"Boulangerie Martin"_s);
    QDir().mkpath(habituel);
    QString raison;
    ASSERT_TRUE((MarqueDeplacement {T, Horloge::Maintenant(), u"POSTE-A"_s, u"m1"_s, {}, u"1:2"_s})
                    .Ecrire(habituel, raison));
    QFile::remove(machine.Ini());
    const QStringList avant = Arborescence(habituel) + Arborescence(T);

    machine.Dialogues().RepondreDemande(Bouton::Annuler); // "Quitter"
    EXPECT_FALSE(Demarrage::Demarrer());
    const auto question = machine.Dialogues().Dernier();
    EXPECT_EQ(question.Texte, u"La base de données a été déplacée."_s);
    EXPECT_TRUE(question.Explication.contains(u"Aucun fichier quillmare.ini"_s))
        << question.Explication.toStdString();
    EXPECT_TRUE(question.Explication.contains(u"« "_s + T + u" »"_s)) << question.Explication.toStdString();
    EXPECT_EQ(Arborescence(habituel) + Arborescence(T), avant);
    EXPECT_FALSE(Environnement::Base);

    TestApp::ViderEnvironnement();
    machine.Dialogues().RepondreDemande(Bouton::Action); // "Utiliser le nouvel emplacement"
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(Environnement::RepertoireDonnees, T);
    EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
    EXPECT_EQ(IniFile(machine.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s), T);
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(habituel)));
    EXPECT_TRUE(MarqueDeplacement::Lire(habituel));
}

} // namespace

namespace {

// The firm's folder copied whole for a second firm: the copy's first start asks once; "Second cabinet" gives it an
// identity of its own, the next start asks nothing, and the first firm's database stays as it was.
TEST_F(BaseAbsenteTest, CopieDuDossierDuCabinetDemandeeUneFois)
{
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    ASSERT_TRUE(Demarrage::Demarrer());
    const QString premiere = IdentiteBase::Lire(*Environnement::Base).Firme;
    ASSERT_FALSE(premiere.isEmpty());
    TestApp::ViderEnvironnement();
    QDir().mkpath(T);
    ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), Connexion::CheminBase(T)));
    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");

    // "Second cabinet", its confirmation refused (back to the question), then "Second cabinet" confirmed.
    const qsizetype avant = machine.Dialogues().Affichages().size();
    for (const Bouton bouton : {Bouton::Alternative, Bouton::Annuler, Bouton::Alternative, Bouton::Action})
        machine.Dialogues().RepondreDemande(bouton);
    ASSERT_TRUE(Demarrage::Demarrer());
    ASSERT_EQ(machine.Dialogues().Affichages().size(), avant + 4);
    const auto question = machine.Dialogues().Affichages()[avant];
    EXPECT_EQ(question.Texte, u"Cette base Quillmare vient d'un autre répertoire."_s);
    EXPECT_EQ(question.Dialogue.TexteAction, u"Même cabinet"_s);
    EXPECT_EQ(question.Dialogue.TexteAlternative, u"Second cabinet"_s);
    // Where it came from, as the database records it.
    EXPECT_TRUE(question.Dialogue.Explication.contains(u"Elle a été enregistrée en dernier dans « "_s
        + OutilsDonnees::CheminAffiche(QDir::cleanPath(S)) + u" »."_s))
        << question.Dialogue.Explication.toStdString();
    EXPECT_EQ(machine.Dialogues().Affichages()[avant + 2].Texte, question.Texte);
    const auto confirmation = machine.Dialogues().Dernier();
    EXPECT_EQ(confirmation.Texte, u"Donner à cette base l'identité d'un second cabinet ?"_s);
    EXPECT_TRUE(confirmation.Dialogue.Explication.contains(u"Ce choix ne se défait pas."_s));
    EXPECT_EQ(confirmation.Dialogue.ParDefaut, Bouton::Annuler);
    const QString seconde = IdentiteBase::Lire(*Environnement::Base).Firme;
    EXPECT_FALSE(seconde.isEmpty());
    EXPECT_NE(seconde, premiere);
    EXPECT_EQ(Noms(), QStringList {u"Boulangerie Martin"_s});
    TestApp::ViderEnvironnement();

    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(machine.Dialogues().Affichages().size(), avant + 4);
    EXPECT_EQ(IdentiteBase::Lire(*Environnement::Base).Firme, seconde);
    EXPECT_EQ(IdentiteBase::LireFichier(Connexion::CheminBase(S)).Firme, premiere);
}

// The system calls behind folder numbers replaced for a test, the system's own back when it ends.
struct AppelsRemplaces
{
    explicit AppelsRemplaces(const SystemeFichiers::Appels &appels)
    {
        SystemeFichiers::RemplacerAppels(appels);
    }
    ~AppelsRemplaces() { SystemeFichiers::RemplacerAppels({}); }
    AppelsRemplaces(const AppelsRemplaces &) = delete;
    AppelsRemplaces &operator=(const AppelsRemplaces &) = delete;
};

// A share mounted without the server's inode numbers: each workstation (here, each look) sees another number for
// the folder. No start asks whether its database is a copy, and the log says why.
TEST_F(BaseAbsenteTest, PartageSansNumerosDuServeurJamaisDeQuestion)
{
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    ASSERT_TRUE(Demarrage::Demarrer());
    TestApp::ViderEnvironnement();
    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
    struct stat partage
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(S).constData(), &partage), 0);
    const QByteArray montage = "40 1 " + QByteArray::number(major(partage.st_dev)) + ':'
        + QByteArray::number(minor(partage.st_dev)) + " / " + QFile::encodeName(machine.Chemin(u"partage"_s))
        + " rw,relatime shared:7 - cifs //serveur/compta rw,vers=3.1.1,cache=strict,noserverino,actimeo=1\n";
    const quint64 enregistre = IdentiteBase::LireFichier(Connexion::CheminBase(S)).Dossier;
    quint64 numero = 900000;
    const AppelsRemplaces appels(
        {[&](const char *chemin, struct stat *info) {
             const int r = ::stat(chemin, info);
             if (r == 0 && QDir::cleanPath(QFile::decodeName(chemin)) == QDir::cleanPath(S))
                 info->st_ino = ++numero;
             return r;
         },
            [](const char *chemin, struct statfs *info) {
                const int r = ::statfs(chemin, info);
                if (r == 0)
                    info->f_type = 0xFF534D42;
                return r;
            },
            [&montage] { return montage; }, {}});
    for (int poste = 0; poste < 4; ++poste) {
        SCOPED_TRACE(poste);
        // Each workstation with its own quillmare.ini: each one's first start there logs why.
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
        ASSERT_TRUE(Demarrage::Demarrer());
        EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
        EXPECT_EQ(Environnement::RepertoireDonnees, S);
        TestApp::ViderEnvironnement();
    }
    const QStringList journal = MachineFactice::Journal(S);
    EXPECT_EQ(journal.filter(u"noserverino"_s).size(), 4) << journal.join(u'\n').toStdString();
    EXPECT_EQ(IdentiteBase::LireFichier(Connexion::CheminBase(S)).Dossier, enregistre);
}

// Two local disks' roots share their folder number: the firm's folder copied onto another disk's root is asked
// about all the same, and the folder's own start never is.
TEST_F(BaseAbsenteTest, RacinesDeMontageDUnMemeTypeDemandees)
{
    const auto racine = [this](const QString &chemin) {
        const QString propre = QDir::cleanPath(chemin);
        return propre == QDir::cleanPath(S) ? 1001 : propre == QDir::cleanPath(T) ? 1002 : 0;
    };
    const AppelsRemplaces appels({[&racine](const char *chemin, struct stat *info) {
                                      const int r = ::stat(chemin, info);
                                      if (const int disque = racine(QFile::decodeName(chemin));
                                          r == 0 && disque) {
                                          info->st_ino = 2;
                                          info->st_dev = dev_t(disque);
                                      }
                                      return r;
                                  },
        [&racine](const char *chemin, struct statfs *info) {
            const int r = ::statfs(chemin, info);
            if (r == 0) {
                info->f_type = 0xEF53;
                // Each disk its own file system's identity.
                if (const int disque = racine(QFile::decodeName(chemin)))
                    std::memcpy(&info->f_fsid, &disque, sizeof disque);
            }
            return r;
        },
        {}, {}});
    BaseAvecDossier(S, u"Boulangerie Martin"_s);
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
    TestApp::ViderEnvironnement();
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_TRUE(machine.Dialogues().Affichages().isEmpty());
    TestApp::ViderEnvironnement();
    QDir().mkpath(T);
    ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), Connexion::CheminBase(T)));
    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
    machine.Dialogues().RepondreDemande(Bouton::Annuler);
    EXPECT_FALSE(Demarrage::Demarrer());
    ASSERT_EQ(machine.Dialogues().Affichages().size(), 1);
    EXPECT_EQ(machine.Dialogues().Dernier().Texte, u"Cette base Quillmare vient d'un autre répertoire."_s);
}

// The firm's folder copied whole to a new place, "Même cabinet" answered there: the old folder, still reachable, is
// told where the data now is, and a workstation still configured on it is asked to follow instead of working on in
// the old file. Out of reach, it is not told, and the log says what to do.
TEST_F(BaseAbsenteTest, MemeCabinetAvertitLAncienDossier)
{
    for (const bool accessible : {true, false}) {
        SCOPED_TRACE(accessible);
        QDir(S).removeRecursively();
        QDir(T).removeRecursively();
        machine.Dialogues().Effacer();
        BaseAvecDossier(S, u"Boulangerie Martin"_s);
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
        ASSERT_TRUE(Demarrage::Demarrer());
        TestApp::ViderEnvironnement();
        QDir().mkpath(T);
        ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), Connexion::CheminBase(T)));
        const QString ailleurs = S + u"-hors-ligne"_s;
        if (!accessible) {
            ASSERT_TRUE(QDir().rename(S, ailleurs));
        }

        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
        machine.Dialogues().RepondreDemande(Bouton::Action); // "Même cabinet"
        ASSERT_TRUE(Demarrage::Demarrer());
        EXPECT_EQ(
            machine.Dialogues().Dernier().Texte, u"Cette base Quillmare vient d'un autre répertoire."_s);
        TestApp::ViderEnvironnement();
        const QStringList journal = MachineFactice::Journal(T);
        if (!accessible) {
            EXPECT_EQ(journal.filter(u"AVERT Répertoire d'origine de la copie non averti : "_s).size(), 1)
                << journal.join(u'\n').toStdString();
            QDir(ailleurs).removeRecursively();
            continue;
        }
        const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(S);
        ASSERT_TRUE(marque);
        EXPECT_EQ(QDir::cleanPath(marque->Vers), QDir::cleanPath(T));
        EXPECT_EQ(journal.filter(u"INFO Répertoire d'origine de la copie averti"_s).size(), 1)
            << journal.join(u'\n').toStdString();

        // A workstation still configured on the old folder.
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
        machine.Dialogues().RepondreDemande(Bouton::Annuler);
        EXPECT_FALSE(Demarrage::Demarrer());
        EXPECT_EQ(machine.Dialogues().Dernier().Texte, u"La base de données a été déplacée."_s);
        EXPECT_TRUE(machine.Dialogues().Dernier().Dialogue.Explication.contains(
            OutilsDonnees::CheminAffiche(QDir::cleanPath(T))))
            << machine.Dialogues().Dernier().Dialogue.Explication.toStdString();
        // The old file set aside, so that no workstation saves on into it unawares.
        EXPECT_FALSE(QFile::exists(Connexion::CheminBase(S)));
        EXPECT_TRUE(QFile::exists(QDir(S).filePath(DeplacementBase::NomSourceEcartee())));
        TestApp::ViderEnvironnement();
    }
}

} // namespace
