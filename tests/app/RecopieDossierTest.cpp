#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "placement/DeplacementBase.h"
#include "placement/IdentiteBase.h"
#include "placement/MarqueDeplacement.h"
#include "platform/Horloge.h"
#include "platform/OutilsDonnees.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/MigrationRunner.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using TestApp::MachineFactice;

namespace {

// A workstation working in a folder: its own connection saving a row every two milliseconds, each save counted
// once the engine acknowledged it. Under `Garde` no save is halfway through.
class PosteQuiEnregistre
{
public:
    explicit PosteQuiEnregistre(const QString &dossier)
    {
        sqlite3 *ouverte = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(Connexion::CheminBase(dossier)).constData(), &ouverte,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr),
            SQLITE_OK);
        mBase = ouverte;
        sqlite3_busy_timeout(mBase, 10000);
        EXPECT_EQ(
            sqlite3_exec(mBase, "CREATE TABLE IF NOT EXISTS saisies (n INTEGER)", nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    ~PosteQuiEnregistre()
    {
        Arreter();
        sqlite3_close_v2(mBase);
    }
    PosteQuiEnregistre(const PosteQuiEnregistre &) = delete;
    PosteQuiEnregistre &operator=(const PosteQuiEnregistre &) = delete;

    void Demarrer()
    {
        mArret = false;
        mFil = std::thread([this] {
            while (!mArret) {
                Enregistrer();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void Arreter()
    {
        mArret = true;
        if (mFil.joinable())
            mFil.join();
    }
    // One save; true when acknowledged.
    bool Enregistrer()
    {
        const std::lock_guard verrou(Garde);
        const bool fait = sqlite3_exec(mBase, "INSERT INTO saisies (n) VALUES (1)", nullptr, nullptr, nullptr)
            == SQLITE_OK;
        if (fait)
            ++mAcquittees;
        return fait;
    }
    int Acquittees() const { return mAcquittees; }

    std::mutex Garde;

private:
    sqlite3 *mBase = nullptr;
    std::thread mFil;
    std::atomic<bool> mArret {true};
    std::atomic<int> mAcquittees {0};
};

// The rows saved in a database file.
int Saisies(const QString &fichier)
{
    sqlite3 *ouverte = nullptr;
    sqlite3_open_v2(QFile::encodeName(fichier).constData(), &ouverte, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *instruction = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(ouverte, "SELECT COUNT(*) FROM saisies", -1, &instruction, nullptr) == SQLITE_OK
        && sqlite3_step(instruction) == SQLITE_ROW)
        n = sqlite3_column_int(instruction, 0);
    sqlite3_finalize(instruction);
    sqlite3_close_v2(ouverte);
    return n;
}

class RecopieDossierTest : public ::testing::Test
{
protected:
    RecopieDossierTest()
    {
        Horloge::Remplacer(QDateTime(QDate(2026, 12, 13), QTime(2, 10)));
        QDir().mkpath(S);
        auto base = Connexion::OuvrirBase(S);
        EXPECT_TRUE(MigrationRunner(base).Appliquer());
        Dossier d;
        d.RaisonSociale = u"Boulangerie Martin"_s;
        d.CompteAttente = u"471000"_s;
        EXPECT_TRUE(DossierRepository(base).Enregistrer(&d));
        base.reset();
        // A first start in S gives the database its identity and records its folder.
        machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
        EXPECT_TRUE(Demarrage::Demarrer());
        TestApp::ViderEnvironnement();
    }
    ~RecopieDossierTest() override { Horloge::Remplacer(std::nullopt); }

    // The folder S copied whole into T while no save is halfway through, as a person copies it.
    void Recopier(PosteQuiEnregistre &poste)
    {
        const std::lock_guard verrou(poste.Garde);
        QDir().mkpath(T);
        ASSERT_TRUE(QFile::copy(Connexion::CheminBase(S), Connexion::CheminBase(T)));
    }

    MachineFactice machine;
    const QString S = machine.Chemin(u"partage/ancien"_s);
    const QString T = machine.Chemin(u"partage/nouveau"_s);
};

// A workstation saves on in the old folder after it was copied: "Même cabinet" answered in the copy marks nothing,
// records nothing, and says so naming both folders; every acknowledged save is in the old folder, still live.
TEST_F(RecopieDossierTest, MemeCabinetRefuseQuandLAncienneBaseAChange)
{
    PosteQuiEnregistre poste(S);
    poste.Demarrer();
    while (poste.Acquittees() < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Recopier(poste);
    const int aLaCopie = poste.Acquittees();
    while (poste.Acquittees() < aLaCopie + 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const quint64 dossierEnregistre = IdentiteBase::LireFichier(Connexion::CheminBase(T)).Dossier;

    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
    machine.Dialogues().RepondreDemande(
        Bouton::Action); // "Même cabinet", the old folder saved into meanwhile
    machine.Dialogues().RepondreDemande(Bouton::Annuler); // the question again: "Quitter"
    EXPECT_FALSE(Demarrage::Demarrer());
    poste.Arreter();
    TestApp::ViderEnvironnement();

    ASSERT_EQ(machine.Dialogues().Messages().size(), 1);
    const QString message = machine.Dialogues().Messages().constFirst();
    EXPECT_TRUE(
        message.contains(u"« "_s + OutilsDonnees::CheminAffiche(S) + u" » a reçu des enregistrements"_s))
        << message.toStdString();
    EXPECT_TRUE(message.contains(u"« "_s + OutilsDonnees::CheminAffiche(T) + u" »"_s))
        << message.toStdString();
    EXPECT_EQ(machine.Dialogues().Dernier().Texte, u"Cette base Quillmare vient d'un autre répertoire."_s);
    EXPECT_FALSE(MarqueDeplacement::Lire(S));
    EXPECT_EQ(Saisies(Connexion::CheminBase(S)), poste.Acquittees());
    EXPECT_EQ(IdentiteBase::LireFichier(Connexion::CheminBase(T)).Dossier, dossierEnregistre);
}

// Nothing saved in the old folder since the copy: "Même cabinet" marks it and sets its database aside under its
// lock, so that the workstation still working there has its next save refused, not hidden; a workstation configured
// there is offered the copy and follows the marker to it, with every acknowledged save.
TEST_F(RecopieDossierTest, MemeCabinetRetireLAncienDossierEtLaMarqueEstSuivie)
{
    PosteQuiEnregistre poste(S);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(poste.Enregistrer());
    Recopier(poste);

    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + T.toUtf8() + "\r\n");
    machine.Dialogues().RepondreDemande(Bouton::Action); // "Même cabinet"
    ASSERT_TRUE(Demarrage::Demarrer());
    TestApp::ViderEnvironnement();
    EXPECT_TRUE(machine.Dialogues().Messages().isEmpty())
        << machine.Dialogues().Messages().join(u'\n').toStdString();
    const std::optional<MarqueDeplacement> marque = MarqueDeplacement::Lire(S);
    ASSERT_TRUE(marque);
    EXPECT_EQ(QDir::cleanPath(marque->Vers), QDir::cleanPath(T));
    EXPECT_FALSE(QFile::exists(Connexion::CheminBase(S)));
    EXPECT_TRUE(QFile::exists(QDir(S).filePath(DeplacementBase::NomSourceEcartee())));
    EXPECT_FALSE(poste.Enregistrer());

    machine.EcrireIni("[CHEMINS]\r\nDONNEES=" + S.toUtf8() + "\r\n");
    machine.Dialogues().RepondreDemande(Bouton::Action); // "Utiliser le nouvel emplacement"
    ASSERT_TRUE(Demarrage::Demarrer());
    EXPECT_EQ(machine.Dialogues().Dernier().Texte, u"La base de données a été déplacée."_s);
    EXPECT_EQ(QDir::cleanPath(Environnement::RepertoireDonnees), QDir::cleanPath(T));
    TestApp::ViderEnvironnement();
    EXPECT_EQ(Saisies(Connexion::CheminBase(T)), poste.Acquittees());
}

} // namespace
