/*
 * Tests the update check: it reads the site from the configuration file or the build, sends one
 * GET for the version file, then logs the outcome and shows a message, or offers the newer version
 * with download, later or ignore. Each fixture replaces the installed version, the configuration
 * file, the HTTP client factory and the system URL opener, and its destructor undoes them. The
 * fake client only records each request and its callbacks. The test then answers by calling the
 * stored callback itself, so every outcome runs synchronously. The last two tests use the real
 * client against a local HTTPS server or a closed port.
 */
#include "ui/common/fenetres/MiseAJour.h"

#include "platform/OuvreurSysteme.h"
#include "platform/VersionApplication.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "storage/IniFile.h"
#include "support/DossierTemporaire.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/fenetres/ClientHttp.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Bouton = Dialogues::Bouton;

namespace {

// Download page that the expected texts are built from, derived from the site written by the
// fixture constructor.
const QString kPage = u"https://www.quillmare.example/app/quillmare/"_s;
// Suffix that the expected failure messages of menu checks end with.
const QString kConsulter = u"\n\nVous pouvez consulter les versions disponibles sur "_s + kPage;

// What the fake clients of a test saw, and how to answer the last request.
struct Requetes
{
    // Counts only the requests that got through: a refused send throws before incrementing it.
    int Envois = 0;
    // When set, the fake throws an I/O error from EnvoyerGet, as a missing network would.
    bool RefuserEnvoi = false;
    QUrl Adresse;
    std::chrono::milliseconds Delai {0};
    // The callbacks of the latest request are kept so the test can answer it later, with any
    // status, body or error.
    ClientHttp::QuandReponse Reponse;
    ClientHttp::QuandErreur Erreur;
};

// HTTP client that never answers by itself; all its fixture's instances share one Requetes through
// the shared_ptr.
class ClientFactice : public ClientHttp
{
public:
    explicit ClientFactice(std::shared_ptr<Requetes> requetes)
        : mRequetes(std::move(requetes))
    {
    }
    void EnvoyerGet(const QUrl &adresse, std::chrono::milliseconds delai, QuandReponse quandReponse,
        QuandErreur quandErreur) override
    {
        // Throws before recording anything, so Adresse, Delai and the callbacks still hold the
        // previous request's values.
        if (mRequetes->RefuserEnvoi)
            throw ErreurEntreeSortie(u"réseau absent"_s);
        ++mRequetes->Envois;
        mRequetes->Adresse = adresse;
        mRequetes->Delai = delai;
        mRequetes->Reponse = std::move(quandReponse);
        mRequetes->Erreur = std::move(quandErreur);
    }

private:
    std::shared_ptr<Requetes> mRequetes;
};

class MiseAJourTest : public ::testing::Test
{
protected:
    MiseAJourTest()
    {
        VersionApplication::Remplacer(VersionApplication::Numeros {2, 0, 0, 1});
        // A configuration file in a temporary folder, so stored choices such as the ignored
        // version are written there.
        Environnement::Configuration = std::make_shared<IniFile>(mDossier.Fichier(u"quillmare.ini"_s));
        // The installation's site comes from the configuration file; the build gives none here.
        Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"Site"_s, u"https://www.quillmare.example"_s);
        // An empty build site, so in most tests the site can only come from the configuration
        // file.
        MiseAJour::RemplacerSiteConstruction(QString());
        // Clears the check state that MiseAJour keeps between calls, so no earlier test leaves a
        // check running.
        MiseAJour::Reinitialiser();
        // Each client the code creates shares this fixture's mRequetes, so the test sees every
        // request.
        MiseAJour::RemplacerClientHttp([r = mRequetes] { return std::make_unique<ClientFactice>(r); });
        // Records every URL the code asks to open, and fails or succeeds according to
        // mOuvertureReussie.
        OuvreurSysteme::Remplacer([this](const QUrl &adresse) {
            mOuvertes.append(adresse);
            return mOuvertureReussie;
        });
    }
    ~MiseAJourTest() override
    {
        // Undoes every replacement the constructor made, so later tests in the process start from
        // the defaults.
        MiseAJour::Reinitialiser();
        MiseAJour::RemplacerClientHttp(nullptr);
        MiseAJour::RemplacerSiteConstruction(std::nullopt);
        OuvreurSysteme::Remplacer(nullptr);
        Environnement::Configuration.reset();
        VersionApplication::Remplacer(std::nullopt);
    }

    // Starts a check and answers it with a status and a body.
    void Repondre(bool silencieux, int statut, const QByteArray &contenu)
    {
        // Starts a check, then answers it as if the server had replied.
        MiseAJour::VerifierMiseAJour(silencieux);
        // Fails at once when no answer callback has been stored yet, for example when no request
        // was sent.
        ASSERT_TRUE(mRequetes->Reponse);
        mRequetes->Reponse(mRequetes->Adresse, statut, contenu);
    }

    // True when a line of the log holds the text, at the level when one is given ("[ERREUR]", "[INFO]").
    bool JournalContient(const QString &texte, const QString &niveau = QString()) const
    {
        // With the default empty level, contains(QString()) is true for every line, so only the
        // text is matched.
        for (const QString &ligne : mEnv.LignesJournal()) {
            if (ligne.contains(texte) && ligne.contains(niveau))
                return true;
        }
        return false;
    }

    TestSupport::EnvironnementFenetres mEnv;
    TestSupport::DossierTemporaire mDossier;
    std::shared_ptr<Requetes> mRequetes = std::make_shared<Requetes>();
    QList<QUrl> mOuvertes;
    bool mOuvertureReussie = true;
};

// Per the table, the version is the first run of digits and dots in the text, with a trailing dot
// kept. Lines starting with '#', after any spaces, are skipped whatever the line endings. A text
// with no such run, or an empty one, gives an empty string.
TEST(MiseAJourVersions, ExtractionFromTheVersionFile)
{
    struct Cas
    {
        QString texte;
        QString version;
    };
    const Cas cas[] = {
        {u"# fichier de version\r\n\r\nversion = V2.1.0 (stable)\r\n"_s, u"2.1.0"_s},
        {u"# fichier de version\r\rversion = V2.1.0 (stable)\r"_s, u"2.1.0"_s},
        {u"[version]\n2.3.4\n"_s, u"2.3.4"_s},
        {u"build 2024.05"_s, u"2024.05"_s},
        {u"2.1.0-beta"_s, u"2.1.0"_s},
        {u"v2.1."_s, u"2.1."_s},
        {u"   \n  # 9.9.9\n  3.0\n"_s, u"3.0"_s},
        {u"clef=valeur=4.5"_s, u"4.5"_s},
        {u"<!DOCTYPE html>\n<html><body>Erreur 500</body></html>"_s, u"500"_s},
        {u"<html>pas de chiffre</html>\n# 1.0\n"_s, QString()},
        {QString(), QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(MiseAJour::ExtraireVersion(c.texte), c.version) << c.texte.toStdString();
}

// Parts are compared as numbers. A missing or empty part counts as 0 ("2.1" equals "2.1.0", "2..1"
// equals "2.0.1"), and so does a part with no leading digits ("x"). Trailing letters and
// surrounding spaces are dropped, and "2.0.10" is above "2.0.9".
TEST(MiseAJourVersions, ComparisonPartByPartAsNumbers)
{
    struct Cas
    {
        QString a;
        QString b;
        int resultat;
    };
    const Cas cas[] = {
        {u"2.0.1"_s, u"2.0.0.1"_s, 1},
        {u"2.0.0"_s, u"2.0.0.1"_s, -1},
        {u"2.0.0.1"_s, u"2.0.0.1"_s, 0},
        {u"2.0.10"_s, u"2.0.9"_s, 1},
        {u"2.1"_s, u"2.1.0"_s, 0},
        {u"2.0.0.1a"_s, u"2.0.0.1"_s, 0},
        {u"2..1"_s, u"2.0.1"_s, 0},
        {u" 3.0 "_s, u"2.99"_s, 1},
        {u"x.1"_s, u"0.1"_s, 0},
        // A part too long for 64 bits stays at the largest value instead of wrapping round to a small one.
        {u"99999999999999999999"_s, u"9223372036854775807"_s, 0},
        {u"2.99999999999999999999"_s, u"2.9223372036854775806"_s, 1},
        {u"1.184467440737095516170"_s, u"1.5"_s, 1},
    };
    for (const auto &c : cas)
        EXPECT_EQ(MiseAJour::ComparerVersions(c.a, c.b), c.resultat)
            << c.a.toStdString() << " / " << c.b.toStdString();
    // Asking for a part past the end, here index 3 of a one-part list, gives 0.
    EXPECT_EQ(MiseAJour::ValeurSegmentVersion({u"7"_s}, 3), 0);
    // A value above 2^64 still gives the qint64 maximum, not a wrapped small number.
    EXPECT_EQ(
        MiseAJour::ValeurSegmentVersion({u"18446744073709551617"_s}, 0), std::numeric_limits<qint64>::max());
}

TEST_F(MiseAJourTest, RequestsTheVersionFileWithASixtySecondTimeout)
{
    // A silent check, as at start-up: only the request is checked here.
    MiseAJour::VerifierMiseAJour(true);
    EXPECT_TRUE(MiseAJour::VerificationEnCours());
    // The version file's fixed path is appended to the site from the constructor.
    EXPECT_EQ(
        mRequetes->Adresse, QUrl(u"https://www.quillmare.example/app/quillmare/version_quillmare.txt"_s));
    EXPECT_EQ(mRequetes->Delai, std::chrono::seconds(60));
}

TEST_F(MiseAJourTest, WithoutASiteTheSilentCheckDoesNothingAndTheMenuSaysWhereToSetIt)
{
    // An empty key, with the build site also empty, leaves no address at all.
    Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"Site"_s, QString());
    EXPECT_TRUE(MiseAJour::AdresseFichierVersion().isEmpty());
    MiseAJour::VerifierMiseAJour(true);
    EXPECT_EQ(mRequetes->Envois, 0);
    EXPECT_FALSE(MiseAJour::VerificationEnCours());
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());

    // From the menu the user is told which file, section and key to edit, and nothing is written
    // to the log.
    MiseAJour::VerifierMiseAJour(false);
    EXPECT_EQ(mRequetes->Envois, 0);
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {u"Aucun site de mise à jour n'est défini pour cette installation.\n\nSon adresse, en "_s
                     u"https://, se règle dans le fichier de configuration "_s
            + QDir::toNativeSeparators(Environnement::Configuration->Fichier())
            + u", section [MISEAJOUR], clé Site."_s});
    EXPECT_FALSE(JournalContient(u"Mise à jour"_s));
}

TEST_F(MiseAJourTest, TheConfigurationFileSetsTheSiteAndTheBuildSettingStandsInForAMissingKey)
{
    struct Cas
    {
        const char *nom;
        QString fichier;
        QString construction;
        QString adresse; // empty: no request
    };
    // The key in the file wins over the build setting. A trailing slash is dropped before the path
    // is appended. A key of only spaces counts as missing, so with no build site nothing is sent.
    const Cas cas[] = {
        {"fichier seul", u"https://maj.exemple.test"_s, QString(), u"https://maj.exemple.test"_s},
        {"fichier avant la construction", u"https://maj.exemple.test:8443/"_s,
            u"https://autre.exemple.test"_s, u"https://maj.exemple.test:8443"_s},
        {"construction seule", QString(), u"https://autre.exemple.test/"_s, u"https://autre.exemple.test"_s},
        {"ni l'un ni l'autre", u"   "_s, QString(), QString()},
    };
    for (const auto &c : cas) {
        Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"Site"_s, c.fichier);
        MiseAJour::RemplacerSiteConstruction(c.construction);
        // Each case starts from a cleared state, so an earlier case's request cannot leave a check
        // running.
        MiseAJour::Reinitialiser();
        mRequetes->Envois = 0;
        MiseAJour::VerifierMiseAJour(true);
        EXPECT_EQ(mRequetes->Envois, c.adresse.isEmpty() ? 0 : 1) << c.nom;
        if (!c.adresse.isEmpty()) {
            EXPECT_EQ(mRequetes->Adresse, QUrl(c.adresse + u"/app/quillmare/version_quillmare.txt"_s))
                << c.nom;
        }
    }
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
}

TEST_F(MiseAJourTest, ASiteThatIsNotAnHttpsHostIsRefusedAndLoggedOnce)
{
    // Refused by the test: a scheme other than https, a path, user info and a missing scheme.
    for (const QString &site : {u"http://www.quillmare.example"_s, u"ftp://www.quillmare.example"_s,
             u"https://www.quillmare.example/app"_s, u"https://moi@www.quillmare.example"_s,
             u"www.quillmare.example"_s}) {
        Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"Site"_s, site);
        mEnv.Dialogues().Effacer();
        // Two silent calls and one from the menu. The log line must appear once across all three,
        // and only the menu call shows a message.
        MiseAJour::VerifierMiseAJour(true);
        MiseAJour::VerifierMiseAJour(true);
        MiseAJour::VerifierMiseAJour(false);
        EXPECT_EQ(mRequetes->Envois, 0) << site.toStdString();
        EXPECT_FALSE(MiseAJour::VerificationEnCours());
        const QString ligne
            = u"Mise à jour : site refusé « "_s + site + u" » (une adresse https:// est attendue)."_s;
        EXPECT_EQ(mEnv.LignesJournal().filter(ligne).size(), 1) << site.toStdString();
        EXPECT_TRUE(JournalContient(ligne, u"[ERREUR]"_s));
        ASSERT_EQ(mEnv.Dialogues().Messages().size(), 1);
        EXPECT_TRUE(mEnv.Dialogues().Messages().value(0).startsWith(
            u"Le site de mise à jour défini pour cette installation n'est pas accepté : « "_s + site
            + u" »."_s))
            << mEnv.Dialogues().Messages().value(0).toStdString();
    }
}

TEST_F(MiseAJourTest, OutcomesOfACheck)
{
    struct Cas
    {
        const char *nom;
        bool silencieux;
        // A status of 0 makes the test call the error callback instead of the answer callback.
        int statut; // 0: the client reports an error
        QByteArray contenu;
        QString journal;
        QString message; // empty: nothing shown
        bool proposition;
    };
    const QString aJour = u"Quillmare 2.0.0\n\nVotre version est à jour."_s;
    const Cas cas[] = {
        {"404 au menu", false, 404, "Not found", u"Mise à jour : réponse HTTP 404."_s,
            u"Le site a répondu 404."_s + kConsulter, false},
        {"404 silencieux", true, 404, "", u"Mise à jour : réponse HTTP 404."_s, QString(), false},
        {"illisible au menu", false, 200, "<html>rien</html>", u"Mise à jour : contenu illisible."_s,
            u"Le numéro de version publié n'a pas pu être lu."_s + kConsulter, false},
        {"illisible silencieux", true, 200, "", u"Mise à jour : contenu illisible."_s, QString(), false},
        {"délai au menu", false, 0, "", u"Mise à jour : pas de réponse dans le délai."_s,
            u"La vérification n'a pas abouti."_s + kConsulter, false},
        {"délai silencieux", true, 0, "", u"Mise à jour : pas de réponse dans le délai."_s, QString(), false},
        {"même version au menu", false, 200, "2.0.0.1",
            u"Mise à jour : version publiée 2.0.0.1, version installée 2.0.0.1."_s, aJour, false},
        {"plus ancienne au menu", false, 200, "2.0.0", u"version publiée 2.0.0,"_s, aJour, false},
        {"même version silencieuse", true, 200, "2.0.0", u"version publiée 2.0.0,"_s, QString(), false},
        {"plus récente silencieuse", true, 200, "version=2.0.1\n",
            u"Mise à jour : version publiée 2.0.1, version installée 2.0.0.1."_s, QString(), true},
        {"plus récente au menu", false, 200, "2.0.1", u"version publiée 2.0.1,"_s, QString(), true},
    };
    for (const auto &c : cas) {
        mEnv.Dialogues().Effacer();
        // Only a proposition shows a question dialog. Answering "Plus tard" (Annuler) must log
        // that the offer was put off.
        if (c.proposition)
            mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
        // What the caller does after the check: once the dialog shown has closed, never when none was shown.
        int apres = 0;
        // Stays -1 if the after-check callback never runs; otherwise it holds how many dialogs had
        // been shown at that moment.
        qsizetype dialoguesVus = -1;
        MiseAJour::VerifierMiseAJour(c.silencieux, [&] {
            ++apres;
            dialoguesVus = mEnv.Dialogues().Affichages().size();
        });
        // The callback cannot run before the answer arrives, because the fake client never answers
        // by itself.
        EXPECT_EQ(apres, 0) << c.nom;
        if (c.statut == 0)
            mRequetes->Erreur(u"pas de réponse dans le délai"_s);
        else
            mRequetes->Reponse(mRequetes->Adresse, c.statut, c.contenu);
        EXPECT_FALSE(MiseAJour::VerificationEnCours()) << c.nom;
        const bool montre = !c.message.isEmpty() || c.proposition;
        // The callback runs exactly once when a message or a question was shown, and after it was
        // shown. Silent checks with nothing to show never call it.
        EXPECT_EQ(apres, montre ? 1 : 0) << c.nom;
        if (montre) {
            EXPECT_EQ(dialoguesVus, 1) << c.nom;
        }
        // Lines reporting a published version are information. Every other outcome is logged as an
        // error.
        const QString niveau = c.journal.contains(u"version publiée"_s) ? u"[INFO]"_s : u"[ERREUR]"_s;
        EXPECT_TRUE(JournalContient(c.journal, niveau)) << c.nom;
        EXPECT_EQ(mEnv.Dialogues().Messages(), c.message.isEmpty() ? QStringList() : QStringList {c.message})
            << c.nom;
        if (c.proposition) {
            ASSERT_EQ(mEnv.Dialogues().Affichages().size(), 1) << c.nom;
            const auto dialogue = mEnv.Dialogues().Dernier().Dialogue;
            EXPECT_EQ(dialogue.Message, u"Une nouvelle version de Quillmare est disponible."_s);
            EXPECT_EQ(dialogue.Explication,
                u"Version installée : 2.0.0.1\nVersion disponible : 2.0.1\n\nLe téléchargement se fait sur "_s
                    + kPage
                    + u". L'installation remplacera la version en place ; vos dossiers, journaux et règles "
                      u"ne sont pas "
                      u"touchés."_s);
            EXPECT_EQ(dialogue.TexteAction, u"Télécharger"_s);
            EXPECT_EQ(dialogue.TexteAnnuler, u"Plus tard"_s);
            EXPECT_EQ(dialogue.TexteAlternative, u"Ignorer cette version"_s);
            EXPECT_EQ(dialogue.Symbole, Dialogues::Icone::Aucune);
            EXPECT_TRUE(dialogue.Titre.isEmpty());
            EXPECT_TRUE(JournalContient(u"Mise à jour : proposition reportée."_s)) << c.nom;
        }
    }
    // Every queued button answer was used, so every proposition case did show its question.
    EXPECT_TRUE(mEnv.Dialogues().ReponsesEpuisees());
}

TEST_F(MiseAJourTest, ARequestDuringARunningCheckIsDroppedAndTheCheckStaysSilent)
{
    MiseAJour::VerifierMiseAJour(true);
    // A menu request while the silent check is running is dropped, not queued: one send only.
    MiseAJour::VerifierMiseAJour(false);
    EXPECT_EQ(mRequetes->Envois, 1);
    // The running check stays silent, so its 404 shows nothing even though a menu request came
    // meanwhile.
    mRequetes->Reponse(mRequetes->Adresse, 404, {});
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    // Once the answer has come, a new check starts.
    MiseAJour::VerifierMiseAJour(false);
    EXPECT_EQ(mRequetes->Envois, 2);
}

TEST_F(MiseAJourTest, ARequestThatCannotBeSentEndsTheCheck)
{
    // The client throws from EnvoyerGet: the check must end at once instead of staying in
    // progress.
    mRequetes->RefuserEnvoi = true;
    MiseAJour::VerifierMiseAJour(true);
    EXPECT_FALSE(MiseAJour::VerificationEnCours());
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
    int apres = 0;
    // A silent failure shows nothing, so the after-check callback is not called.
    MiseAJour::VerifierMiseAJour(true, [&] { ++apres; });
    EXPECT_EQ(apres, 0);
    // The same failure from the menu shows a message, and the callback then runs once.
    MiseAJour::VerifierMiseAJour(false, [&] { ++apres; });
    EXPECT_EQ(apres, 1);
    EXPECT_EQ(
        mEnv.Dialogues().Messages(), QStringList {u"La vérification n'a pas pu être lancée."_s + kConsulter});
    EXPECT_TRUE(JournalContient(u"Mise à jour : vérification impossible (réseau absent)."_s, u"[ERREUR]"_s));
}

TEST_F(MiseAJourTest, DownloadOpensTheFixedPage)
{
    // "Télécharger" opens the fixed page and shows no message.
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Repondre(false, 200, "9.0");
    EXPECT_EQ(mOuvertes, QList<QUrl> {QUrl(kPage)});
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
    EXPECT_TRUE(JournalContient(u"Mise à jour : page de téléchargement ouverte."_s));

    // If the system opener fails, the page address is shown so the user can open it by hand.
    mOuvertureReussie = false;
    mEnv.Dialogues().RepondreDemande(Bouton::Action);
    Repondre(false, 200, "9.0");
    EXPECT_EQ(mEnv.Dialogues().Messages(), QStringList {u"La page n'a pas pu être ouverte.\n\n"_s + kPage});
}

TEST_F(MiseAJourTest, AnIgnoredVersionSilencesOnlyTheSilentChecksOfThatExactVersion)
{
    // "Ignorer cette version" stores the offered version text.
    mEnv.Dialogues().RepondreDemande(Bouton::Alternative);
    Repondre(true, 200, "2.1.0");
    EXPECT_EQ(MiseAJour::LireVersionEcartee(), u"2.1.0"_s);
    EXPECT_TRUE(JournalContient(u"Mise à jour : version 2.1.0 écartée par l'utilisateur."_s));
    // Written to the file, not only kept in memory.
    IniFile relu(Environnement::Configuration->Fichier());
    EXPECT_EQ(relu.Lire(u"MISEAJOUR"_s, u"VersionEcartee"_s), u"2.1.0"_s);

    mEnv.Dialogues().Effacer();
    // "V2.1.0" extracts to the stored "2.1.0", so this silent check shows nothing.
    Repondre(true, 200, "V2.1.0");
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());

    for (const QByteArray &contenu : {QByteArray("2.1.0"), QByteArray("2.2")}) {
        // "2.1.0" is checked from the menu, which ignores the stored choice. "2.2" is checked
        // silently and differs from it. Both are offered, for two dialogs in all.
        const bool silencieux = contenu == "2.2";
        mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
        Repondre(silencieux, 200, contenu);
    }
    EXPECT_EQ(mEnv.Dialogues().Affichages().size(), 2);

    // "2.1" is another text than "2.1.0": it does not silence it.
    Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"VersionEcartee"_s, u"2.1"_s);
    mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
    Repondre(true, 200, "2.1.0");
    EXPECT_EQ(mEnv.Dialogues().Affichages().size(), 3);
    EXPECT_TRUE(mEnv.Dialogues().ReponsesEpuisees());
}

TEST_F(MiseAJourTest, AnIgnoredVersionThatCannotBeStoredIsOnlyLogged)
{
    // A file inside a missing folder, so storing the ignored version fails.
    Environnement::Configuration = std::make_shared<IniFile>(mDossier.Fichier(u"absent/quillmare.ini"_s));
    // The new configuration file has no site, so the build setting supplies it.
    MiseAJour::RemplacerSiteConstruction(u"https://www.quillmare.example"_s);
    mEnv.Dialogues().RepondreDemande(Bouton::Alternative);
    Repondre(false, 200, "3.0");
    EXPECT_TRUE(JournalContient(u"Mise à jour : version écartée non mémorisée ("_s, u"[ERREUR]"_s));
    EXPECT_TRUE(JournalContient(u"Mise à jour : version 3.0 écartée par l'utilisateur."_s));
    // Storing failed, yet the choice is still logged and the offer was still shown once.
    EXPECT_EQ(mEnv.Dialogues().Affichages().size(), 1);

    // With no configuration at all, reading gives an empty string, and storing must return without
    // throwing.
    Environnement::Configuration.reset();
    EXPECT_TRUE(MiseAJour::LireVersionEcartee().isEmpty());
    MiseAJour::MemoriserVersionEcartee(u"4.0"_s);
}

// A one-shot HTTPS server on 127.0.0.1 answering every request with the given raw response. Its certificate, for
// 127.0.0.1, is trusted by the process while the server exists, as a site's certificate would be.
class ServeurLocal
{
public:
    explicit ServeurLocal(QByteArray reponse)
        : mReponse(std::move(reponse))
    {
        // The server's own TLS setup: the fixture certificate and its EC key, with no certificate
        // requested from the client.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(TestSupport::LireFixture(u"serveur_local_test.crt"_s)));
        tls.setPrivateKey(QSslKey(TestSupport::LireFixture(u"serveur_local_test.key"_s), QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        mServeur.setSslConfiguration(tls);
        // Adds the fixture certificate to the process default's CA certificates, so the real
        // client accepts the server. The previous default is put back by the destructor.
        QSslConfiguration confiance = mConfigurationAvant;
        confiance.addCaCertificates(
            QSslCertificate::fromData(TestSupport::LireFixture(u"serveur_local_test.crt"_s)));
        QSslConfiguration::setDefaultConfiguration(confiance);

        // Port 0 lets the system pick a free port; Site() reports it.
        EXPECT_TRUE(mServeur.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&mServeur, &QTcpServer::pendingConnectionAvailable, &mServeur, [this] {
            QTcpSocket *client = mServeur.nextPendingConnection();
            QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
                mRequete += client->readAll();
                // A GET has no body, so the end of the headers ends the request. The whole canned
                // response is then written and the connection closed.
                if (mRequete.contains("\r\n\r\n")) {
                    client->write(mReponse);
                    client->disconnectFromHost();
                }
            });
        });
    }
    ~ServeurLocal() { QSslConfiguration::setDefaultConfiguration(mConfigurationAvant); }
    ServeurLocal(const ServeurLocal &) = delete;
    ServeurLocal &operator=(const ServeurLocal &) = delete;

    QString Site() const { return u"https://127.0.0.1:"_s + QString::number(mServeur.serverPort()); }
    const QByteArray &Requete() const { return mRequete; }

private:
    // Initialised before the constructor body runs, so it holds the default configuration from
    // before the CA certificate was added.
    QSslConfiguration mConfigurationAvant = QSslConfiguration::defaultConfiguration();
    QSslServer mServeur;
    QByteArray mReponse;
    QByteArray mRequete;
};

// Builds a raw HTTP/1.1 response whose Content-Length is the body size; for example, a body of
// "absent" gives "Content-Length: 6".
QByteArray ReponseHttp(const QByteArray &statut, const QByteArray &corps)
{
    return "HTTP/1.1 " + statut + "\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps;
}

TEST_F(MiseAJourTest, RealClientAgainstALocalServer)
{
    // Passing nullptr makes the code create its real client instead of the fake.
    MiseAJour::RemplacerClientHttp(nullptr);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    struct Cas
    {
        const char *nom;
        QByteArray reponse;
        QString journal;
        bool proposition;
    };
    const Cas cas[] = {
        {"version plus récente", ReponseHttp("200 OK", "# Quillmare\r\nversion=2.0.2\r\n"),
            u"Mise à jour : version publiée 2.0.2, version installée 2.0.0.1."_s, true},
        {"page absente", ReponseHttp("404 Not Found", "absent"), u"Mise à jour : réponse HTTP 404."_s, false},
        {"réponse trop longue", ReponseHttp("200 OK", QByteArray(200 * 1024, '1')),
            u"Mise à jour : réponse de plus de 65536 octets."_s, false},
    };
    for (const auto &c : cas) {
        // A new server and site for each case, so each request is read separately.
        ServeurLocal serveur(c.reponse);
        Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"Site"_s, serveur.Site());
        if (c.proposition)
            mEnv.Dialogues().RepondreDemande(Bouton::Annuler);
        // Silent checks: no message may be shown, and only the newer version asks a question.
        MiseAJour::VerifierMiseAJour(true);
        EXPECT_TRUE(QTest::qWaitFor([] { return !MiseAJour::VerificationEnCours(); }, 10000)) << c.nom;
        EXPECT_TRUE(serveur.Requete().startsWith("GET /app/quillmare/version_quillmare.txt HTTP/1.1\r\n"))
            << c.nom;
        EXPECT_TRUE(JournalContient(c.journal)) << c.nom;
    }
    EXPECT_TRUE(mEnv.Dialogues().ReponsesEpuisees());
    EXPECT_TRUE(mEnv.Dialogues().Messages().isEmpty());
}

TEST_F(MiseAJourTest, RealClientReportsARefusedConnection)
{
    MiseAJour::RemplacerClientHttp(nullptr);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    quint16 port = 0;
    {
        // The server only picks a free port and is destroyed at the end of this block, so the port
        // then refuses connections.
        QTcpServer ferme;
        ASSERT_TRUE(ferme.listen(QHostAddress::LocalHost, 0));
        port = ferme.serverPort();
    }
    const QString site = u"https://127.0.0.1:"_s + QString::number(port);
    Environnement::Configuration->Ecrire(u"MISEAJOUR"_s, u"Site"_s, site);
    MiseAJour::VerifierMiseAJour(false);
    EXPECT_TRUE(QTest::qWaitFor([] { return !MiseAJour::VerificationEnCours(); }, 10000));
    QString attendu = u"La vérification n'a pas abouti."_s + kConsulter;
    // The expected suffix names the configured site, so the default site in kConsulter is replaced
    // with it.
    attendu.replace(u"https://www.quillmare.example"_s, site);
    EXPECT_EQ(mEnv.Dialogues().Messages(), QStringList {attendu});
}

} // namespace
