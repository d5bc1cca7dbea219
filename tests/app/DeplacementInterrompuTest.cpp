#include "OutilsDemarrage.h"
#include "app/Demarrage.h"
#include "placement/CacheEmpreintes.h"
#include "placement/DeplacementBase.h"
#include "placement/DossierDonnees.h"
#include "placement/MarqueDeplacement.h"
#include "records/Dossier.h"
#include "storage/Connexion.h"
#include "storage/DossierRepository.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "storage/MigrationRunner.h"
#include "support/DossierTemporaire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;
using Etape = DeplacementBase::Etape;
using TestApp::MachineFactice;

namespace {

const QString kAide = QStringLiteral(QUILLMARE_AIDE_DEPLACEMENT);
const QSet<QString> kClients {u"Boulangerie Martin"_s, u"Garage Dupuis"_s, u"Pharmacie Lenoir"_s};

// How this workstation's quillmare.ini stands when the move from A into B begins.
enum class EtatIni {
    Configure, // DONNEES names A
    PlusTard, // B saved in the settings without relaunching: DONNEES B, an empty database wished there, A before
    Assistant, // the first-run wizard moving into B: DONNEES A, DEPLACEMENT_DEMANDE B
    Laisse,    // A received the database by an earlier move from Z, which still holds its set-aside source
    SansIni,   // DONNEES names A, the usual folder, and quillmare.ini is gone before the next start
};

struct Cas
{
    EtatIni Ini;
    bool
        Echec; // the step fails (and the move goes on as after such a failure) rather than the mover being killed
};

std::string NomCas(const Cas &cas)
{
    static const char *const noms[] = {"Configure", "PlusTard", "Assistant", "Laisse", "SansIni"};
    return std::string(noms[static_cast<int>(cas.Ini)]) + (cas.Echec ? "_Echec" : "_Tue");
}

void PrintTo(const Cas &cas, std::ostream *flux)
{
    *flux << NomCas(cas);
}

// The client files of a database file, read without touching it (no journal replayed, nothing created); empty
// when it is missing or cannot be read.
QSet<QString> Clients(const QString &fichier)
{
    QSet<QString> noms;
    sqlite3 *base = nullptr;
    const QByteArray uri = "file:" + QFile::encodeName(fichier) + "?immutable=1";
    if (QFile::exists(fichier)
        && sqlite3_open_v2(uri.constData(), &base, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
            == SQLITE_OK) {
        sqlite3_stmt *requete = nullptr;
        if (sqlite3_prepare_v2(base, "SELECT raison_sociale FROM dossier", -1, &requete, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(requete) == SQLITE_ROW)
                noms.insert(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(requete, 0))));
        }
        sqlite3_finalize(requete);
    }
    sqlite3_close(base);
    return noms;
}

bool Entiere(const QString &fichier)
{
    return Clients(fichier).contains(kClients);
}

// Fake dialogs that give the answer under test to the first question of the start, then "Quitter" (so that
// "Réessayer" on a folder that stays as it is ends), and cancel every folder dialog. Each question runs
// `AvantQuestion` first.
class DialoguesMatrice : public TestSupport::DialoguesFactices
{
public:
    explicit DialoguesMatrice(Bouton reponse)
        : mReponse(reponse)
    {
    }
    Bouton Demander(QWidget *, const MessageDialogue &dialogue) override
    {
        AvantQuestion();
        Questions << dialogue.Message;
        return Questions.size() == 1 ? mReponse : Bouton::Annuler;
    }
    QStringList Questions;
    std::function<void()> AvantQuestion = [] {};

protected:
    QString OuvrirChoixDossier(QWidget *, const QString &, const QString &) override { return {}; }

private:
    Bouton mReponse;
};

class DeplacementInterrompu : public ::testing::TestWithParam<Cas>
{
protected:
    // A migrated database with the firm's three client files, made once and copied for each row.
    static QString Modele()
    {
        static TestSupport::DossierTemporaire dossier;
        static const bool fait = [] {
            auto base = Connexion::OuvrirBase(dossier.Chemin());
            if (!MigrationRunner(base).Appliquer())
                return false;
            for (const QString &nom : kClients) {
                Dossier d;
                d.RaisonSociale = nom;
                d.CompteAttente = u"471000"_s;
                if (!DossierRepository(base).Enregistrer(&d))
                    return false;
            }
            return true;
        }();
        EXPECT_TRUE(fait);
        return Connexion::CheminBase(dossier.Chemin());
    }

    // The whole copies of the data in A and B, by file.
    QStringList CopiesEntieres() const { return Identites().keys(); }

    // The same with the identity of each file, which its renames keep.
    QMap<QString, QString> Identites() const
    {
        QMap<QString, QString> entieres;
        const QStringList fichiers {Connexion::CheminBase(A),
            A + u"/"_s + DeplacementBase::NomSourceEcartee(), Connexion::CheminBase(B),
            B + u"/"_s + DeplacementBase::NomCopieVerifiee()};
        for (const QString &fichier : fichiers) {
            if (Entiere(fichier))
                entieres.insert(fichier, DossierDonnees::Identite(fichier).Texte());
        }
        return entieres;
    }

    void Preparer(MachineFactice &poste, EtatIni etat)
    {
        QDir().mkpath(A);
        QDir().mkpath(B);
        ASSERT_TRUE(QFile::copy(Modele(), Connexion::CheminBase(A)));
        switch (etat) {
        case EtatIni::Configure:
        case EtatIni::SansIni:
            poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + A.toUtf8() + "\r\n");
            break;
        case EtatIni::PlusTard:
            poste.EcrireIni("[CHEMINS]\r\nDONNEES=" + B.toUtf8() + "\r\nNOUVELLE_BASE=" + B.toUtf8()
                + "\r\nDONNEES_PRECEDENTES=" + A.toUtf8() + "\r\n");
            break;
        case EtatIni::Assistant:
            poste.EcrireIni(
                "[CHEMINS]\r\nDONNEES=" + A.toUtf8() + "\r\nDEPLACEMENT_DEMANDE=" + B.toUtf8() + "\r\n");
            break;
        case EtatIni::Laisse: {
            // Z keeps an older state of the data (one client file): it is never a whole copy.
            QDir().mkpath(Z);
            {
                auto base = Connexion::OuvrirBase(Z);
                ASSERT_TRUE(MigrationRunner(base).Appliquer());
                Dossier d;
                d.RaisonSociale = u"Boulangerie Martin"_s;
                d.CompteAttente = u"471000"_s;
                ASSERT_TRUE(DossierRepository(base).Enregistrer(&d));
            }
            ASSERT_TRUE(
                QFile::rename(Connexion::CheminBase(Z), Z + u"/"_s + DeplacementBase::NomSourceEcartee()));
            QString raison;
            const MarqueDeplacement marque {A, QDateTime::currentDateTime(), u"POSTE"_s, u"z1"_s, Z, {}};
            ASSERT_TRUE(marque.Ecrire(Z, raison));
            ASSERT_TRUE(marque.EcrireOrigine(A, raison));
            poste.EcrireIni(
                "[CHEMINS]\r\nDONNEES=" + A.toUtf8() + "\r\nDONNEES_PRECEDENTES=" + Z.toUtf8() + "\r\n");
            break;
        }
        }
    }

    TestSupport::DossierTemporaire mRacine;
    const QString A = mRacine.Chemin() + u"/partage/A"_s;
    const QString B = mRacine.Chemin() + u"/partage/B"_s;
    const QString Z = mRacine.Chemin() + u"/partage/Z"_s;
};

// Every step of a move × every way this workstation's quillmare.ini stands when it begins × every answer to the
// next start's question: the mover killed (or the step failing) there never leaves the firm without a whole copy
// of its data, and after the next start every record is in the database that quillmare.ini names, or, when the
// user quits, where the question pointed (the folder that quillmare.ini names, or the one the marker names).
TEST_P(DeplacementInterrompu, ToujoursUneCopieEntiereEtChaqueEnregistrementRetrouve)
{
    const Cas cas = GetParam();
    // Past the last step, in the rows where steps fail: the flush of quillmare.ini's folder fails once the file
    // took its new content, and the move goes on.
    const int vidage = static_cast<int>(Etape::Suppression) + 1;
    for (int etape = static_cast<int>(Etape::Essai); etape <= (cas.Echec ? vidage : vidage - 1); ++etape) {
        for (const Bouton reponse : {Bouton::Action, Bouton::Alternative, Bouton::Annuler}) {
            SCOPED_TRACE(u"étape %1, réponse %2"_s.arg(etape).arg(static_cast<int>(reponse)).toStdString());
            QDir(mRacine.Chemin() + u"/partage"_s).removeRecursively();
            MachineFactice poste;
            Preparer(poste, cas.Ini);
            if (HasFatalFailure())
                return;

            QProcess aide;
            QStringList arguments {u"deplacer"_s, A, B, poste.Ini(), QString::number(etape)};
            if (etape == vidage)
                arguments << u"vidage"_s;
            else if (cas.Echec)
                arguments << u"echec"_s;
            aide.start(kAide, arguments);
            ASSERT_TRUE(aide.waitForFinished(30000));
            if (!cas.Echec) {
                EXPECT_EQ(aide.exitCode(), 9) << aide.readAllStandardError().toStdString();
            } else if (etape == vidage) {
                // The configuration names B: the move is done, never undone behind it.
                EXPECT_EQ(aide.exitCode(), 0) << aide.readAllStandardError().toStdString();
                EXPECT_EQ(QDir::cleanPath(IniFile(poste.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s)), B);
                EXPECT_TRUE(Entiere(Connexion::CheminBase(B)));
            }
            EXPECT_FALSE(CopiesEntieres().isEmpty()) << "après l'arrêt";
            if (cas.Ini == EtatIni::SansIni) {
                // The program reinstalled: no quillmare.ini, and A is the usual folder.
                QFile::remove(poste.Ini());
                QDir().mkpath(QFileInfo(poste.Habituel()).path());
                ASSERT_TRUE(QFile::link(A, poste.Habituel()));
            }
            const QMap<QString, QString> avant = Identites();

            auto dialogues = std::make_shared<DialoguesMatrice>(reponse);
            dialogues->AvantQuestion = [this] {
                const TestApp::CompteurOuvertures::Ignorees ignorees;
                EXPECT_FALSE(CopiesEntieres().isEmpty()) << "à la question";
            };
            Dialogues::Installer(dialogues);
            CacheEmpreintes::Oublier();
            TestSupport::Vieillir({A, B, Z});
            std::optional<TestApp::CompteurOuvertures> ouvertures;
            ouvertures.emplace();
            const bool demarre = Demarrage::Demarrer();
            // Each file of the share (the databases, a set-aside source, a checked copy, a temporary copy, a marker,
            // a receipt) opened once at most, whatever the start checked, asked, removed and opened: through one
            // connection kept for the start, the one descriptor that locked it, or what was read of it.
            EXPECT_EQ(ouvertures->PlusDUneFois(mRacine.Chemin() + u"/partage"_s), QStringList {});
            ouvertures.reset();
            // Each file's content read once at most, whatever the start checked, asked and did; and never for a
            // digest, which only an earlier version's notes would ask for.
            EXPECT_LE(CacheEmpreintes::LecturesMax(), 1);
            EXPECT_EQ(CacheEmpreintes::LecturesContenu(), 0);
            const QString nomme = QDir::cleanPath(IniFile(poste.Ini()).Lire(u"CHEMINS"_s, u"DONNEES"_s));
            const QStringList entieres = CopiesEntieres();
            EXPECT_FALSE(entieres.isEmpty()) << "après le démarrage suivant";
            // Nothing removed without proof: a whole copy gone under every name is allowed only to a start that
            // opened one of the whole copies found after the stop (the very file, never one created), and never
            // before the user's answer ("Quitter" removes nothing).
            const QList<QString> restantes = Identites().values();
            QStringList retirees;
            for (auto it = avant.cbegin(); it != avant.cend(); ++it) {
                if (!restantes.contains(it.value()))
                    retirees << it.key();
            }
            if (!retirees.isEmpty()) {
                ASSERT_TRUE(demarre) << retirees.join(u' ').toStdString();
                EXPECT_TRUE(
                    avant.values().contains(DossierDonnees::Identite(Environnement::Base->Chemin()).Texte()))
                    << retirees.join(u' ').toStdString();
            }
            if (demarre) {
                EXPECT_EQ(Environnement::RepertoireDonnees, nomme);
                EXPECT_TRUE(Clients(Environnement::Base->Chemin()).contains(kClients))
                    << Environnement::Base->Chemin().toStdString() << " "
                    << dialogues->Questions.join(u" | "_s).toStdString();
            } else {
                // Quitting: the data is where quillmare.ini leads, or where the question said it went.
                const bool offert = dialogues->Questions.contains(u"La base de données a été déplacée."_s);
                // Without quillmare.ini, no empty database in the usual folder either.
                EXPECT_TRUE(!QFile::exists(Connexion::CheminBase(A)) || Entiere(Connexion::CheminBase(A)));
                const bool trouvee = Entiere(Connexion::CheminBase(nomme))
                    || Entiere(nomme + u"/"_s + DeplacementBase::NomCopieVerifiee())
                    || (offert
                        && (Entiere(Connexion::CheminBase(B))
                            || Entiere(B + u"/"_s + DeplacementBase::NomCopieVerifiee())));
                EXPECT_TRUE(trouvee) << nomme.toStdString() << " " << entieres.join(u' ').toStdString() << " "
                                     << dialogues->Questions.join(u" | "_s).toStdString();
            }
            TestApp::ViderEnvironnement();
            Dialogues::Installer(nullptr);
        }
    }
}

// A share whose server's clock runs ten minutes ahead stamps every file ten minutes ahead: after the mover is killed
// at any step, the next start (answering its first question by its first offer) is never held up as though a
// move were at work; it opens the whole data, and so does the one after it.
TEST_F(DeplacementInterrompu, FichiersEnAvanceSurLHorlogeDuPoste)
{
    const int fin = static_cast<int>(Etape::Suppression);
    for (int etape = static_cast<int>(Etape::Essai); etape <= fin; ++etape) {
        SCOPED_TRACE(etape);
        QDir(mRacine.Chemin() + u"/partage"_s).removeRecursively();
        MachineFactice poste;
        Preparer(poste, EtatIni::Configure);
        if (HasFatalFailure())
            return;
        QProcess aide;
        aide.start(kAide, {u"deplacer"_s, A, B, poste.Ini(), QString::number(etape)});
        ASSERT_TRUE(aide.waitForFinished(30000));
        EXPECT_EQ(aide.exitCode(), 9) << aide.readAllStandardError().toStdString();
        timespec maintenant {};
        ::clock_gettime(CLOCK_REALTIME, &maintenant);
        const timespec enAvance[2] = {{maintenant.tv_sec + 600, 0}, {maintenant.tv_sec + 600, 0}};
        for (const QString &dossier : {A, B}) {
            const QDir repertoire(dossier);
            for (const QString &nom : repertoire.entryList(QDir::Files | QDir::Hidden | QDir::System))
                ::utimensat(AT_FDCWD, QFile::encodeName(repertoire.filePath(nom)).constData(), enAvance,
                    AT_SYMLINK_NOFOLLOW);
        }
        for (int demarrage = 0; demarrage < 2; ++demarrage) {
            auto dialogues = std::make_shared<DialoguesMatrice>(Bouton::Action);
            Dialogues::Installer(dialogues);
            CacheEmpreintes::Oublier();
            const bool demarre = Demarrage::Demarrer();
            EXPECT_TRUE(demarre) << demarrage << " " << dialogues->Questions.join(u" | "_s).toStdString()
                                 << " " << dialogues->Messages().join(u" | "_s).toStdString();
            if (demarre) {
                EXPECT_TRUE(Clients(Environnement::Base->Chemin()).contains(kClients));
            }
            TestApp::ViderEnvironnement();
            Dialogues::Installer(nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Matrice, DeplacementInterrompu,
    ::testing::Values(Cas {EtatIni::Configure, false}, Cas {EtatIni::Configure, true},
        Cas {EtatIni::PlusTard, false}, Cas {EtatIni::PlusTard, true}, Cas {EtatIni::Assistant, false},
        Cas {EtatIni::Assistant, true}, Cas {EtatIni::Laisse, false}, Cas {EtatIni::Laisse, true},
        Cas {EtatIni::SansIni, false}, Cas {EtatIni::SansIni, true}),
    [](const ::testing::TestParamInfo<Cas> &ligne) { return NomCas(ligne.param); });

} // namespace
