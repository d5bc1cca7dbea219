/*
 * Tests the handling of errors that no code caught. Demarrage::DecrireErreur turns an
 * exception_ptr into an optional ErreurDecrite holding a type name, a message and a call stack.
 * MessagePourUtilisateur, RapportTechnique and PremiereLigne derive the user's text and the
 * technical report from that description. TraiterExceptionNonRattrapee logs the error and opens
 * the report window through the Fabrique hook of EnvironnementFenetres, guarded against a second
 * window while one is open. App::DistribuerProtege routes an error escaping an event through that
 * same handling.
 */
#include "app/App.h"
#include "app/Demarrage.h"
#include "records/Erreurs.h"
#include "storage/Environnement.h"
#include "support/EnvironnementFenetres.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using Demarrage::ErreurDecrite;

namespace {

// Derives from ErreurEntreeSortie only to show that messages are chosen by exact type: it gets the
// generic message, and the report names it with its anonymous-namespace prefix.
class ErreurFichierParticuliere : public ErreurEntreeSortie
{
public:
    using ErreurEntreeSortie::ErreurEntreeSortie;
};

// Raises an input/output error from a function of its own, as a reader would.
constexpr int kLigneLevee = __LINE__ + 3;
// noinline keeps this function as a frame of its own, so the stack test can expect it as the
// innermost named frame.
[[gnu::noinline]] void LireReleveIntrouvable(const QString &fichier)
{
    // This throw must stay exactly three lines below the declaration of kLigneLevee; the stack
    // test expects the frame to end with this file name and that line number.
    throw ErreurEntreeSortie(u"fichier introuvable : "_s + fichier);
}

// Rebuilds the version line as the report writes it, so expected reports follow the running
// build's version.
QString Version()
{
    return u"Version : Quillmare "_s + Environnement::VersionCourte();
}

// Each case checks three things together: the type name found, the user message chosen, and the
// report's first line "Type : " followed by that name.
TEST(ErreursNonRattrapees, MessageChoisiParLeGenreExactDeLErreur)
{
    struct Cas
    {
        std::exception_ptr Erreur;
        QString NomType;
        QString Message;
    };
    const QString generique
        = u"Une erreur inattendue est survenue. Le traitement en cours a été interrompu."_s;
    // The list covers program errors, standard library errors and a thrown int, so even a
    // non-class exception gets a type name and the generic message.
    const QList<Cas> cas {
        {std::make_exception_ptr(ErreurHorsLimites(u"i"_s)), u"ErreurHorsLimites"_s,
            u"Le traitement en cours a été interrompu : une donnée attendue est absente."_s},
        {std::make_exception_ptr(std::out_of_range("at")), u"std::out_of_range"_s,
            u"Le traitement en cours a été interrompu : une donnée attendue est absente."_s},
        {std::make_exception_ptr(ErreurObjetNul(u"n"_s)), u"ErreurObjetNul"_s,
            u"Le traitement en cours a été interrompu : un élément nécessaire n'était pas disponible."_s},
        {std::make_exception_ptr(ErreurEntreeSortie(u"f"_s)), u"ErreurEntreeSortie"_s,
            u"Un fichier n'a pas pu être lu ou écrit. Vérifiez que le fichier existe, qu'il n'est pas ouvert "
            u"dans "
            u"un autre programme, et que vous avez les droits nécessaires."_s},
        {std::make_exception_ptr(ErreurBaseDeDonnees(u"b"_s)), u"ErreurBaseDeDonnees"_s,
            u"La base de données a refusé l'opération. Aucune modification n'a été enregistrée."_s},
        {std::make_exception_ptr(ErreurOperationNonSupportee(u"o"_s)), u"ErreurOperationNonSupportee"_s,
            u"Une opération non autorisée a été tentée. Le traitement est interrompu."_s},
        {std::make_exception_ptr(std::bad_alloc()), u"std::bad_alloc"_s,
            u"La mémoire disponible est insuffisante pour poursuivre. Fermez d'autres applications, puis "
            u"recommencez."_s},
        // A more specific kind is not its parent kind: the generic message, its own class in the report.
        {std::make_exception_ptr(ErreurFichierParticuliere(u"p"_s)),
            u"(anonymous namespace)::ErreurFichierParticuliere"_s, generique},
        {std::make_exception_ptr(Erreur(u"e"_s)), u"Erreur"_s, generique},
        {std::make_exception_ptr(std::runtime_error("r")), u"std::runtime_error"_s, generique},
        {std::make_exception_ptr(42), u"int"_s, generique},
    };
    for (const Cas &c : cas) {
        // A non-null exception is always described, so the ASSERT stops the loop if a kind is ever
        // left undescribed.
        const std::optional<ErreurDecrite> decrite = Demarrage::DecrireErreur(c.Erreur);
        ASSERT_TRUE(decrite);
        EXPECT_EQ(decrite->NomType, c.NomType);
        EXPECT_EQ(Demarrage::MessagePourUtilisateur(decrite), c.Message) << (c.NomType).toStdString();
        EXPECT_EQ(Demarrage::PremiereLigne(Demarrage::RapportTechnique(decrite)), u"Type : "_s + c.NomType);
    }
    // With no description at all, both texts fall back to their own fixed wording rather than the
    // generic interrupted-task message.
    EXPECT_EQ(Demarrage::MessagePourUtilisateur(std::nullopt), u"Une erreur inattendue est survenue."_s);
    EXPECT_EQ(Demarrage::RapportTechnique(std::nullopt), u"Exception non identifiée."_s);
    // A null exception_ptr yields no description, not an empty one.
    EXPECT_FALSE(Demarrage::DecrireErreur(nullptr));
}

// Each case traces the report's layout: a "Type" line, a "Message" line for the message's first
// line only, later message lines as they are, the version, a blank line, then the stack heading
// and its frames indented by two spaces.
TEST(ErreursNonRattrapees, LignesDuRapportTechnique)
{
    struct Cas
    {
        ErreurDecrite Erreur;
        QStringList Lignes;
    };
    const QList<Cas> cas {
        {{u"ErreurBaseDeDonnees"_s, u"disk I/O error\nseconde ligne"_s, {u"a"_s, u"b"_s, u"c"_s}},
            {u"Type : ErreurBaseDeDonnees"_s, u"Message : disk I/O error"_s, u"seconde ligne"_s, Version(),
                QString(), u"Pile d'appels :"_s, u"  a"_s, u"  b"_s, u"  c"_s}},
        {{u"ErreurObjetNul"_s, QString(), {u"f"_s}},
            {u"Type : ErreurObjetNul"_s, Version(), QString(), u"Pile d'appels :"_s, u"  f"_s}},
        {{u"std::runtime_error"_s, u"m"_s, {}},
            {u"Type : std::runtime_error"_s, u"Message : m"_s, Version(), QString(),
                u"Pile d'appels : non disponible sur cette version de l'exécutable."_s}},
    };
    // Splitting on newlines compares line by line. The empty message case shows that no "Message"
    // line is written, and the empty stack case that the heading carries the unavailability notice
    // instead.
    for (const Cas &c : cas)
        EXPECT_EQ(Demarrage::RapportTechnique(c.Erreur).split(u'\n'), c.Lignes);

    // The errors of the program carry the stack recorded where they were raised.
    const auto decrite = Demarrage::DecrireErreur(std::make_exception_ptr(ErreurEntreeSortie(u"x"_s)));
    // Unlike the hand-built descriptions above, this one comes from a real program error, whose
    // stack was recorded when it was constructed.
    ASSERT_TRUE(decrite);
    EXPECT_FALSE(decrite->Pile.isEmpty());
    EXPECT_TRUE(Demarrage::RapportTechnique(decrite).contains(u"\nPile d'appels :\n  "_s));
    // The report ends with its last frame, with no trailing newline.
    EXPECT_FALSE(Demarrage::RapportTechnique(decrite).endsWith(u'\n'));
}

// A build with debugging information (RelWithDebInfo, as ./run.sh makes, or Debug) names the functions of the
// call stack with their files and lines; a build without keeps the addresses.
TEST(ErreursNonRattrapees, LaPileDuRapportNommeLaFonctionQuiALeveLErreur)
{
#ifndef QUILLMARE_AVEC_SYMBOLES
    // Without debugging information the frames are addresses, so name and line checks could not
    // hold.
    GTEST_SKIP()
        << "this build carries no debugging information (build type without -g): its call stacks show "
           "addresses, not function names";
#endif
    std::exception_ptr erreur;
    try {
        // The error is captured from a real throw, so the recorded stack contains this test's
        // frames.
        LireReleveIntrouvable(u"releve.qif"_s);
    } catch (...) {
        erreur = std::current_exception();
    }
    const QString rapport = Demarrage::RapportTechnique(Demarrage::DecrireErreur(erreur));
    // Keeps the report from the stack heading on; the mid(1) below drops the heading line itself.
    const QString pile = rapport.mid(rapport.indexOf(u"Pile d'appels :\n"_s));
    const QStringList lignes = pile.split(u'\n').mid(1);
    ASSERT_FALSE(lignes.isEmpty()) << rapport.toStdString();
    // The innermost frame is the function that raised the error, not the error's own constructor.
    const QString premiere = lignes.first();
    EXPECT_TRUE(
        premiere.startsWith(u"  "_s + u"(anonymous namespace)::LireReleveIntrouvable(QString const&)"_s))
        << rapport.toStdString();
    EXPECT_TRUE(
        premiere.endsWith(u"(ErreursNonRattrapeesTest.cpp:"_s + QString::number(kLigneLevee) + u")"_s))
        << rapport.toStdString();
    // Its caller follows, then the test framework's frames, each named.
    EXPECT_TRUE(lignes.value(1).contains(u"LaPileDuRapportNommeLaFonctionQuiALeveLErreur"_s))
        << rapport.toStdString();
    // No frame anywhere in the stack may belong to the error's constructor, not only the first.
    EXPECT_FALSE(pile.contains(u"Erreur::Erreur"_s)) << rapport.toStdString();
}

TEST(ErreursNonRattrapees, PremiereLigne)
{
    // PremiereLigne returns the text before the first newline, the whole text when there is none,
    // and an empty string when the text starts with a newline.
    EXPECT_EQ(Demarrage::PremiereLigne(u"un\ndeux\ntrois"_s), u"un"_s);
    EXPECT_EQ(Demarrage::PremiereLigne(u"seule"_s), u"seule"_s);
    EXPECT_EQ(Demarrage::PremiereLigne(QString()), QString());
    EXPECT_EQ(Demarrage::PremiereLigne(u"\nsuite"_s), QString());
}

// Checks the guard: a second error handled while the report window is open still returns true and
// is logged, but opens no second window.
TEST(ErreursNonRattrapees, JournaliseEtOuvreLeRapportUneSeuleFoisALaFois)
{
    TestSupport::EnvironnementFenetres environnement;
    struct Ouverture
    {
        QString Message;
        QString Rapport;
    };
    QList<Ouverture> ouvertures;
    bool resultatInterieur = false;
    // The hook stands in for the report window; it records each opening and, on the first, raises
    // the nested error as if during the window's display.
    environnement.Fabrique().QuandOuvrirRapportErreur = [&](const QString &message, const QString &rapport) {
        ouvertures.append({message, rapport});
        // A second error while the window is on screen: logged, no second window.
        if (ouvertures.size() == 1)
            resultatInterieur
                = Demarrage::TraiterExceptionNonRattrapee(std::make_exception_ptr(ErreurObjetNul(u"n"_s)));
    };

    EXPECT_TRUE(
        Demarrage::TraiterExceptionNonRattrapee(std::make_exception_ptr(ErreurBaseDeDonnees(u"b"_s))));
    // The nested call's result is only known after the outer call has returned, since it runs
    // inside the hook.
    EXPECT_TRUE(resultatInterieur);
    ASSERT_EQ(ouvertures.size(), 1);
    EXPECT_EQ(ouvertures[0].Message,
        u"La base de données a refusé l'opération. Aucune modification n'a été enregistrée."_s);
    EXPECT_TRUE(ouvertures[0].Rapport.startsWith(u"Type : ErreurBaseDeDonnees\nMessage : b\n"_s));

    // Once the window has closed, the next error opens one again; a null error too.
    EXPECT_TRUE(Demarrage::TraiterExceptionNonRattrapee(nullptr));
    ASSERT_EQ(ouvertures.size(), 2);
    EXPECT_EQ(ouvertures[1].Message, u"Une erreur inattendue est survenue."_s);
    EXPECT_EQ(ouvertures[1].Rapport, u"Exception non identifiée."_s);

    QStringList erreurs;
    for (const QString &ligne : environnement.LignesJournal()) {
        if (ligne.contains(u"[ERREUR]"_s))
            erreurs << ligne.mid(ligne.indexOf(u"]"_s) + 1).trimmed();
    }
    // Each "[ERREUR]" line is cut after its first "]". The outer error's line comes before the
    // nested one's, so logging happens before the window opens. The null error logs its fixed
    // report text.
    EXPECT_EQ(erreurs,
        (QStringList {u"Exception non rattrapée | Type : ErreurBaseDeDonnees"_s,
            u"Exception non rattrapée | Type : ErreurObjetNul"_s,
            u"Exception non rattrapée | Exception non identifiée."_s}));
    // Every error reached the report window, so no message box was shown.
    EXPECT_TRUE(environnement.Dialogues().Affichages().isEmpty());
}

// When opening the window throws, the user still sees the message, prefixed by a fixed line, in a
// message box.
TEST(ErreursNonRattrapees, FenetreImpossibleRemplaceeParUnMessage)
{
    TestSupport::EnvironnementFenetres environnement;
    int appels = 0;
    environnement.Fabrique().QuandOuvrirRapportErreur = [&](const QString &, const QString &) {
        if (++appels == 1)
            throw ErreurOperationNonSupportee(u"fenêtre impossible"_s);
    };

    EXPECT_TRUE(Demarrage::TraiterExceptionNonRattrapee(std::make_exception_ptr(ErreurEntreeSortie(u"f"_s))));
    EXPECT_EQ(environnement.Dialogues().Messages(),
        QStringList {
            u"Quillmare a rencontré une erreur inattendue.\n\nUn fichier n'a pas pu être lu ou écrit. "
            u"Vérifiez que le fichier existe, qu'il n'est pas ouvert dans un autre programme, et que vous "
            u"avez les droits nécessaires."_s});
    // The guard went back down: the next error has its window.
    EXPECT_TRUE(Demarrage::TraiterExceptionNonRattrapee(std::make_exception_ptr(ErreurEntreeSortie(u"g"_s))));
    // Two calls show that the failed first opening released the guard, so the second error reached
    // the hook.
    EXPECT_EQ(appels, 2);
}

TEST(ErreursNonRattrapees, SansJournalRienNestEcritEtLaFenetreSOuvre)
{
    TestSupport::EnvironnementFenetres environnement;
    // With no log installed, handling must neither write anywhere nor fail, and it still opens the
    // window.
    Environnement::Journal.reset();
    int appels = 0;
    environnement.Fabrique().QuandOuvrirRapportErreur = [&](const QString &, const QString &) { ++appels; };
    EXPECT_TRUE(Demarrage::TraiterExceptionNonRattrapee(std::make_exception_ptr(ErreurObjetNul(u"n"_s))));
    EXPECT_EQ(appels, 1);
    EXPECT_TRUE(environnement.LignesJournal().isEmpty());
}

TEST(ErreursNonRattrapees, UneErreurQuiSechappeDUnEvenementEstTraitee)
{
    TestSupport::EnvironnementFenetres environnement;
    QStringList rapports;
    environnement.Fabrique().QuandOuvrirRapportErreur
        = [&](const QString &, const QString &rapport) { rapports << Demarrage::PremiereLigne(rapport); };

    // The protected dispatch returns false when the callable throws and hands the error to the
    // handling. A normal result passes through, and only the thrown error produced a report.
    EXPECT_FALSE(App::DistribuerProtege([]() -> bool { throw ErreurHorsLimites(u"index 3"_s); }));
    EXPECT_TRUE(App::DistribuerProtege([] { return true; }));
    EXPECT_EQ(rapports, QStringList {u"Type : ErreurHorsLimites"_s});
}

} // namespace
