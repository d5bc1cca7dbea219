#include "app/App.h"
#include "app/Demarrage.h"
#include "app/FabriqueFenetresQt.h"
#include "placement/ActesDonnees.h"
#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "placement/MarqueDeplacement.h"
#include "platform/DossierExecutable.h"
#include "records/Dossier.h"
#include "storage/ConfigurationDonnees.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/ParametreRepository.h"
#include "support/BaseTenueAilleurs.h"
#include "support/DialoguesFactices.h"
#include "support/DossierTemporaire.h"
#include "support/PiloteModal.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/settings/WndParametres.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The application as it starts, with two client files, and its main window; the settings window is opened from
// the main window's "Options" and driven while it is modal.
class DeplacementFenetrePrincipaleTest : public ::testing::Test
{
protected:
    DeplacementFenetrePrincipaleTest()
    {
        DossierExecutable::Remplacer(mExe.Chemin());
        EcrireIni();
        Dialogues::Installer(mDialogues);
        FabriqueFenetres::Installer(std::make_shared<FabriqueFenetresQt>());
    }
    ~DeplacementFenetrePrincipaleTest() override
    {
        Arreter();
        DeplacementBase::RemplacerSonde(nullptr);
        FabriqueFenetres::Installer(nullptr);
        Dialogues::Installer(nullptr);
        DossierExecutable::Remplacer(std::nullopt);
    }

    // The first start's configuration: the data folder, where an empty database is wished.
    void EcrireIni() const
    {
        mExe.Ecrire(u"quillmare.ini"_s,
            (u"[CHEMINS]\r\nDONNEES="_s + mDonnees.Chemin() + u"\r\nNOUVELLE_BASE="_s + mDonnees.Chemin()
                + u"\r\n"_s)
                .toUtf8());
    }

    // The program ends: its main window and everything it held in memory go.
    void Arreter()
    {
        mPrincipale.reset();
        Environnement::Base.reset();
        Environnement::Journal.reset();
        Environnement::Configuration.reset();
        Environnement::RepertoireDonnees.clear();
    }

    void Demarrer()
    {
        ASSERT_TRUE(Demarrage::Demarrer());
        ASSERT_TRUE(ParametreRepository(Environnement::Base).MarquerAssistantTermine());
        for (const QString &nom : {u"Boulangerie Martin"_s, u"Garage Dupuis"_s}) {
            Dossier d;
            d.RaisonSociale = nom;
            d.CompteAttente = u"471000"_s;
            ASSERT_TRUE(DossierRepository(Environnement::Base).Enregistrer(&d));
        }
        mPrincipale = FabriqueFenetres::Courante().CreerFenetrePrincipale();
        mPrincipale->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mPrincipale.get()));
    }

    // Opens the settings from the main window, chooses `mAutre`, runs `avant` on the window, moves the database
    // into `mAutre` with the answers given, then closes the settings; the main window reloads its lists.
    void DeplacerDepuisLesOptions(
        const QList<Dialogues::Bouton> &reponses, const std::function<void(WndParametres &)> &avant = {})
    {
        TestSupport::PiloteModal<WndParametres> pilote([&](WndParametres &parametres) {
            mDialogues->RepondreFichier(mAutre.Chemin());
            parametres.findChild<QPushButton *>(u"BoutonChoisirDonnees"_s)->click();
            if (avant)
                avant(parametres);
            for (const Dialogues::Bouton reponse : reponses)
                mDialogues->RepondreDemande(reponse);
            parametres.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->click();
            parametres.BoutonFermer()->click();
        });
        mPrincipale->findChild<QPushButton *>(u"BoutonOptions"_s)->click();
        EXPECT_TRUE(pilote.Vu());
    }

    // The files of the data folders and the configuration file, as a kill at this moment would leave them.
    using Photo = QList<std::pair<QString, QByteArray>>;
    Photo Photographier() const
    {
        Photo photo;
        for (const QString &dossier : {mDonnees.Chemin(), mAutre.Chemin()}) {
            for (const QString &nom : QDir(dossier).entryList(QDir::Files | QDir::Hidden)) {
                QFile fichier(QDir(dossier).filePath(nom));
                if (fichier.open(QIODevice::ReadOnly))
                    photo.append({fichier.fileName(), fichier.readAll()});
            }
        }
        QFile ini(mExe.Fichier(u"quillmare.ini"_s));
        if (ini.open(QIODevice::ReadOnly))
            photo.append({ini.fileName(), ini.readAll()});
        return photo;
    }
    // Puts back the data folders as photographed (an empty photo empties them); the ini too when it is in the photo.
    void Restaurer(const Photo &photo) const
    {
        for (const QString &dossier : {mDonnees.Chemin(), mAutre.Chemin()}) {
            for (const QString &nom : QDir(dossier).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(QDir(dossier).filePath(nom));
        }
        for (const auto &[chemin, octets] : photo) {
            QFile fichier(chemin);
            ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            fichier.write(octets);
        }
    }

    // Files put back from a photo are new files, where a kill leaves the very ones that the move's notes name: the
    // marker and the receipt of the folder are bound again to the files they describe there.
    static void RelierNotes(const QString &dossier)
    {
        for (const bool recu : {false, true}) {
            std::optional<MarqueDeplacement> note
                = recu ? MarqueDeplacement::LireOrigine(dossier) : MarqueDeplacement::Lire(dossier);
            if (!note || note->Fichier.isEmpty())
                continue;
            const QString decrit = QDir(dossier).filePath(
                recu ? DeplacementBase::NomCopieVerifiee() : DeplacementBase::NomSourceEcartee());
            note->Fichier
                = DossierDonnees::Identite(QFile::exists(decrit) ? decrit : Connexion::CheminBase(dossier))
                      .Texte();
            QString raison;
            ASSERT_TRUE(recu ? note->EcrireOrigine(dossier, raison) : note->Ecrire(dossier, raison));
        }
    }

    // The program ends and starts again on the same machine: the main window opens.
    void Redemarrer()
    {
        Arreter();
        ASSERT_TRUE(Demarrage::Demarrer());
        mPrincipale = FabriqueFenetres::Courante().CreerFenetrePrincipale();
        mPrincipale->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mPrincipale.get()));
    }

    QStringList DossiersListes() const
    {
        QStringList textes;
        const auto *choix = mPrincipale->findChild<QComboBox *>(u"ChoixDossier"_s);
        for (int i = 0; i < choix->count(); ++i)
            textes << choix->itemText(i);
        return textes;
    }

    void VerifierListes()
    {
        const QStringList dossiers = DossiersListes();
        EXPECT_EQ(dossiers.filter(u"Boulangerie Martin"_s).size(), 1) << dossiers.join(u'|').toStdString();
        EXPECT_EQ(dossiers.filter(u"Garage Dupuis"_s).size(), 1) << dossiers.join(u'|').toStdString();
        EXPECT_FALSE(
            mPrincipale->findChild<QLabel *>(u"MessageManquant"_s)->text().contains(u"Aucun dossier"_s));
    }

    TestSupport::DossierTemporaire mExe;
    TestSupport::DossierTemporaire mDonnees;
    TestSupport::DossierTemporaire mAutre;
    std::shared_ptr<TestSupport::DialoguesFactices> mDialogues
        = std::make_shared<TestSupport::DialoguesFactices>();
    std::unique_ptr<QWidget> mPrincipale;
};

} // namespace

TEST_F(DeplacementFenetrePrincipaleTest, CopieEchoueePuisListes)
{
    Demarrer();
    DeplacementBase::RemplacerSonde(
        [](DeplacementBase::Etape e) { return e == DeplacementBase::Etape::Copie ? ENOSPC : 0; });
    DeplacerDepuisLesOptions({Dialogues::Bouton::Action});
    ASSERT_FALSE(mDialogues->Messages().isEmpty());
    EXPECT_TRUE(mDialogues->Messages().last().startsWith(u"La copie a échoué. Rien n'a été supprimé."_s));
    VerifierListes();
    EXPECT_TRUE(QFile::exists(Connexion::CheminBase(mDonnees.Chemin())));
}

TEST_F(DeplacementFenetrePrincipaleTest, PlusTardPuisListes)
{
    Demarrer();
    DeplacerDepuisLesOptions({Dialogues::Bouton::Action, Dialogues::Bouton::Annuler});
    EXPECT_EQ(mDialogues->Dernier().Texte, u"Le répertoire des données a changé."_s);
    VerifierListes();
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(mDonnees.Chemin())));
    EXPECT_EQ(Environnement::Base->Chemin(), Connexion::CheminBase(mAutre.Chemin()));
}

// The settings: another folder chosen and saved with "Plus tard" (quillmare.ini names it, for an empty database),
// then "Déplacer la base vers ce répertoire" into that same folder, the move stopped at the rename. Whether the
// step failed or the program was killed there, the next start ends on the main window with every client file.
TEST_F(DeplacementFenetrePrincipaleTest, EnregistrerPlusTardPuisDeplacerArreteAuRenommage)
{
    for (const bool tue : {false, true}) {
        SCOPED_TRACE(tue ? "tué" : "échec");
        Demarrer();
        Photo photo;
        DeplacementBase::RemplacerSonde([&](DeplacementBase::Etape e) {
            if (e == DeplacementBase::Etape::Retrait)
                photo = Photographier(); // the source set aside, the copy not renamed yet
            return e == DeplacementBase::Etape::Renommage ? EIO : 0;
        });
        DeplacerDepuisLesOptions({Dialogues::Bouton::Action}, [this](WndParametres &parametres) {
            mDialogues->RepondreDemande(Dialogues::Bouton::Annuler); // "Plus tard"
            parametres.BoutonEnregistrer()->click();
            EXPECT_EQ(mDialogues->Dernier().Texte, u"Le répertoire des données a changé."_s);
            EXPECT_TRUE(parametres.findChild<QPushButton *>(u"BoutonDeplacerBase"_s)->isEnabled());
        });
        DeplacementBase::RemplacerSonde(nullptr);
        ASSERT_FALSE(photo.isEmpty());
        EXPECT_TRUE(mDialogues->Messages().last().startsWith(u"Le déplacement n'a pas pu aboutir"_s))
            << mDialogues->Messages().last().toStdString();

        if (tue) {
            Restaurer(photo);
            RelierNotes(mDonnees.Chemin());
            RelierNotes(mAutre.Chemin());
            TestSupport::Vieillir({mDonnees.Chemin(), mAutre.Chemin()});
            mDialogues->RepondreDemande(Dialogues::Bouton::Action); // "Utiliser le nouvel emplacement"
        }
        mDialogues->Effacer();
        Redemarrer();
        EXPECT_TRUE(mDialogues->ReponsesEpuisees());
        EXPECT_EQ(Environnement::RepertoireDonnees, tue ? mAutre.Chemin() : mDonnees.Chemin());
        VerifierListes();
        EXPECT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), 2);

        // Back to the first start for the next way of stopping.
        Arreter();
        Restaurer({});
        EcrireIni();
        mDialogues->Effacer();
    }
}

namespace {

// Runs `parcours` from the application's own event loop, as the program does, and answers what that loop
// returned once it ended. A loop that never ends is ended with 1 after a minute, so that the test fails rather
// than hangs.
int DansLaBoucle(const std::function<void()> &parcours)
{
    QTimer::singleShot(0, parcours);
    QTimer secours;
    secours.setSingleShot(true);
    QObject::connect(&secours, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    secours.start(60000);
    return QCoreApplication::exec();
}

// Whether the database file is whole.
QString Integrite(const QString &fichier)
{
    auto base = Connexion::Ouvrir(fichier, false);
    auto q = base->Selectionner("PRAGMA integrity_check");
    return q.Suivante() ? q.Texte(0) : QString();
}

} // namespace

// SIGTERM (a logout), the desktop's end of session (a quit event) or a quit asked by the program while the
// settings wait for a save that another workstation holds up: the application ends once the save has rolled back,
// the database whole, the old name stored. A quit asked the usual way would be refused by the waiting window.
TEST_F(DeplacementFenetrePrincipaleTest, UnSignalDeFinPendantUneAttenteTermineLeProgramme)
{
    const std::unique_ptr<QObject> fin(App::InstallerFinPendantAttente());
    const std::unique_ptr<QObject> signaux(App::InstallerSignaux());
    ASSERT_TRUE(signaux);
    const std::pair<const char *, std::function<void()>> demandes[] = {
        {"signal", [] { App::Terminer(); }},
        {"SIGHUP", [] { ::kill(::getpid(), SIGHUP); }},
        {"fin de session", [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }},
        {"quit", [] { QCoreApplication::quit(); }},
    };
    for (const auto &[nom, demander] : demandes) {
        SCOPED_TRACE(nom);
        Demarrer();
        const QString fichier = Environnement::Base->Chemin();
        const QString avant = ParametreRepository(Environnement::Base).Charger()->RaisonSociale;
        TestSupport::BaseTenueAilleurs ailleurs(fichier);
        ailleurs.Base().Executer("BEGIN IMMEDIATE");
        bool signale = false;
        QElapsedTimer duree;
        const int code = DansLaBoucle([&] {
            QTimer pilote;
            pilote.setInterval(20);
            QObject::connect(&pilote, &QTimer::timeout, [&] {
                auto *parametres = dynamic_cast<WndParametres *>(QApplication::activeModalWidget());
                if (!parametres)
                    return;
                pilote.stop();
                parametres->ChampRaisonSociale()->setText(u"Cabinet Lemoine"_s);
                QTimer::singleShot(0, [&signale, &duree, &demander] {
                    signale = AttenteFenetre::AttenteEnCours();
                    duree.start();
                    demander();
                });
                parametres->BoutonEnregistrer()->click();
            });
            pilote.start();
            mPrincipale->findChild<QPushButton *>(u"BoutonOptions"_s)->click();
        });
        ailleurs.Base().Executer("COMMIT");
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(signale);
        EXPECT_LT(duree.elapsed(), 20000);
        EXPECT_EQ(Integrite(fichier), u"ok"_s);
        EXPECT_EQ(ParametreRepository(Environnement::Base).Charger()->RaisonSociale, avant);
        Arreter();
        Restaurer({});
        EcrireIni();
    }
}

// SIGTERM at each step of a move: during its copy and check, the configuration then written and the move ended
// after the application's loop has gone; during its end; during an end that undoes the move, the configuration
// naming the old folder again. The move is finished or undone whole, never left half-way, and the program ends.
TEST_F(DeplacementFenetrePrincipaleTest, UnSignalDeFinAChaqueEtapeDuDeplacement)
{
    using Etape = DeplacementBase::Etape;
    struct Cas
    {
        const char *Nom;
        Etape Signal;   // the step after which the signal comes
        int Refus;      // errno failing that step once signalled, 0 for none
        bool Deplacee;  // where the data ends
        bool Raccroche; // the signal is a real SIGHUP, else Terminer called as the handler does
    };
    const Cas cas[] = {
        {"SIGHUP pendant la copie", Etape::Copie, 0, false, true},
        {"pendant la copie", Etape::Copie, 0, false, false},
        {"entre la copie et la vérification", Etape::Verification, 0, true, false},
        {"entre la copie et la configuration", Etape::Renommage, 0, true, false},
        {"pendant la fin", Etape::Configuration, 0, true, false},
        {"pendant une fin qui défait", Etape::Configuration, EIO, false, false},
    };
    const std::unique_ptr<QObject> signaux(App::InstallerSignaux());
    ASSERT_TRUE(signaux);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        Demarrer();
        // Several blocks to copy, so that the copy's first block leaves more to copy.
        Environnement::Base->Executer("CREATE TABLE IF NOT EXISTS lest (b BLOB)");
        Environnement::Base->Executer("INSERT INTO lest (b) VALUES (zeroblob(3000000))");
        bool signale = false;
        auto recu = std::make_shared<std::promise<void>>();
        // Told once the program's end has been handled on the windows' thread.
        const QMetaObject::Connection traite = QObject::connect(static_cast<QSocketNotifier *>(signaux.get()),
            &QSocketNotifier::activated, signaux.get(), [recu] { recu->set_value(); });
        DeplacementBase::RemplacerSonde([&signale, &c, recu](Etape e) {
            if (e != c.Signal || signale)
                return 0;
            // From the move's worker: the signal reaches the windows' thread, which ends its loops meanwhile.
            signale = true;
            std::future<void> fait = recu->get_future();
            if (c.Raccroche) {
                ::kill(::getpid(), SIGHUP);
            } else {
                QMetaObject::invokeMethod(
                    qApp,
                    [recu] {
                        App::Terminer();
                        recu->set_value();
                    },
                    Qt::QueuedConnection);
            }
            fait.wait();
            return c.Refus;
        });
        const int code = DansLaBoucle([this, &c] {
            // The question that follows a finished move answers at once once the application ends ("Plus tard");
            // a move stopped during its copy asks none.
            if (c.Signal == Etape::Copie)
                DeplacerDepuisLesOptions({Dialogues::Bouton::Action});
            else
                DeplacerDepuisLesOptions({Dialogues::Bouton::Action, Dialogues::Bouton::Annuler});
        });
        DeplacementBase::RemplacerSonde(nullptr);
        QObject::disconnect(traite);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(signale);
        // No copy, whole or partial, stays in the new folder (its move lock file stays, as ever).
        if (!c.Deplacee) {
            for (const QString &nom : QDir(mAutre.Chemin()).entryList(QDir::Files | QDir::Hidden))
                EXPECT_TRUE(
                    !nom.startsWith(u"quillmare.sqlite"_s) && !nom.startsWith(ActesDonnees::PrefixeCopie()))
                    << nom.toStdString();
        }
        // The file in use is whole, holds every client file, and is the one the configuration names; nothing of
        // the move is left but, after it, the marker that tells the other workstations where the data went.
        const QString dossier = c.Deplacee ? mAutre.Chemin() : mDonnees.Chemin();
        const QString fichier = Environnement::Base->Chemin();
        EXPECT_EQ(fichier, Connexion::CheminBase(dossier));
        ASSERT_TRUE(QFile::exists(fichier));
        EXPECT_EQ(Integrite(fichier), u"ok"_s);
        EXPECT_EQ(DossierRepository(Environnement::Base).ListerTous().size(), 2);
        IniFile ini(mExe.Fichier(u"quillmare.ini"_s));
        EXPECT_EQ(QDir::fromNativeSeparators(ConfigurationDonnees::Donnees(ini)), dossier);
        for (const QString &ici : {mDonnees.Chemin(), mAutre.Chemin()}) {
            EXPECT_FALSE(QFile::exists(QDir(ici).filePath(DeplacementBase::NomSourceEcartee())));
            EXPECT_FALSE(QFile::exists(QDir(ici).filePath(DeplacementBase::NomCopieVerifiee())));
        }
        EXPECT_EQ(MarqueDeplacement::Lire(mDonnees.Chemin()).has_value(), c.Deplacee);
        EXPECT_FALSE(MarqueDeplacement::Lire(mAutre.Chemin()));
        Arreter();
        Restaurer({});
        EcrireIni();
        mDialogues->Effacer();
    }
}
