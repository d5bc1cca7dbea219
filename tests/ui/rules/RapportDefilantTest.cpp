#include "OutilsRegles.h"
#include "production/AnalyseRegles.h"
#include "storage/Transaction.h"
#include "support/ClavierFenetres.h"
#include "support/EnvironnementFenetres.h"
#include "ui/common/DialoguesQt.h"
#include "ui/rules/WndVentilations.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace OutilsRegles;

namespace {

// The overlap report of a large client file is far taller than the screen: it is shown unchanged in a read-only
// area that scrolls, one line of the report per row with its blanks, under the message, with the report's one
// button; the lines selected are copied as they stand, every line giving back the whole report.
TEST(RapportDefilant, UnRapportPlusHautQueLEcranDefileSansChangerDeTexte)
{
    QString rapport = u"Ces règles se recouvrent.\n"_s;
    for (int i = 1; i <= 400; ++i)
        rapport
            += u"\n  rang %1 « PRLV  627 »\n  est contenu dans\n  rang %2 « PRLV SEPA  606 »\n"_s.arg(i).arg(
                i + 1);
    Dialogues::MessageDialogue dialogue;
    dialogue.Message = u"400 recouvrement(s) de mots-clés détecté(s)"_s;
    dialogue.Explication = rapport;
    dialogue.Symbole = Dialogues::Icone::Note;
    dialogue.TexteAction = u"Fermer"_s;

    QStringList lu;
    QString copieTout;
    QString copieDeux;
    bool lectureSeule = false;
    QTimer::singleShot(0, [&] {
        QWidget *boite = QApplication::activeModalWidget();
        ASSERT_NE(boite, nullptr);
        if (auto *zone = boite->findChild<QListView *>(u"ExplicationDefilante"_s)) {
            for (int i = 0; i < zone->model()->rowCount(); ++i)
                lu.append(zone->model()->index(i, 0).data().toString());
            lectureSeule = zone->editTriggers() == QAbstractItemView::NoEditTriggers;
            TestSupport::Capturer(boite, u"rapport-defilant"_s);
            zone->setFocus();
            QTest::keyClick(zone, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(zone, Qt::Key_C, Qt::ControlModifier);
            copieTout = QGuiApplication::clipboard()->text();
            zone->selectionModel()->select(zone->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
            zone->selectionModel()->select(zone->model()->index(2, 0), QItemSelectionModel::Select);
            QTest::keyClick(zone, Qt::Key_C, Qt::ControlModifier);
            copieDeux = QGuiApplication::clipboard()->text();
        }
        for (QPushButton *bouton : boite->findChildren<QPushButton *>()) {
            if (bouton->text() == u"Fermer"_s)
                bouton->click();
        }
    });
    // Never left hanging: whatever is still open after a few seconds is closed.
    QTimer::singleShot(5000, [] {
        if (QWidget *boite = QApplication::activeModalWidget())
            boite->close();
    });
    DialoguesQt dialogues;
    EXPECT_EQ(dialogues.Demander(nullptr, dialogue), Dialogues::Bouton::Action);
    EXPECT_EQ(lu, rapport.split(u'\n'));
    EXPECT_EQ(lu.value(2), u"  rang 1 « PRLV  627 »"_s);
    EXPECT_TRUE(lectureSeule);
    EXPECT_EQ(copieTout, rapport);
    EXPECT_EQ(copieDeux, u"  rang 1 « PRLV  627 »\n  rang 2 « PRLV SEPA  606 »"_s);
}

class RapportConflitsTest : public ::testing::Test
{
protected:
    // Opens the rules window on Alpha holding these rules (keyword, account) in that order, presses "Détecter les
    // conflits" from the keyboard and waits until the report is shown; the button keeps the focus.
    std::unique_ptr<WndVentilations> Detecter(const QList<std::pair<QString, QString>> &regles)
    {
        const qint64 alpha = NouveauDossier(mEnv, u"Alpha"_s);
        qint64 ordre = 0;
        for (const auto &[motCle, compte] : regles)
            NouvelleRegle(mEnv, alpha, motCle, compte, ++ordre);
        auto f = std::make_unique<WndVentilations>();
        f->show();
        EXPECT_EQ(TestSupport::PresserBouton(f.get(), u"BoutonConflits"_s, TestSupport::Retour),
            QStringList {u"BoutonConflits"_s});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->TravailEnCours(); }, 30000));
        EXPECT_TRUE(Controle<QPushButton>(*f, "BoutonConflits")->hasFocus());
        return f;
    }

    TestSupport::EnvironnementFenetres mEnv;
};

const QString kDebutExplication
    = u"Ces règles se recouvrent : un même libellé peut satisfaire les deux, et c'est "
      u"alors la DERNIÈRE dans l'ordre qui décide.\n\nCe n'est pas nécessairement "
      u"une erreur, mais le résultat dépend de l'ordre.\n"_s;
const QString kJamaisAppliquee
    = u"En revanche, une règle qui contient le mot-clé d'une règle placée après elle ne s'applique "
      u"jamais : c'est une erreur.\n"_s;

// A longer keyword before a shorter one that it contains: the earlier rule never decides, and the report says so,
// counts it and says how to put it right.
TEST_F(RapportConflitsTest, UneRegleQuiNeSAppliqueJamais)
{
    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Action);
    auto f = Detecter({{u"carte bleue"_s, u"626"_s}, {u"carte"_s, u"625"_s}});
    const auto rapport = mEnv.Dialogues().Dernier();
    EXPECT_EQ(rapport.Genre, u"demande"_s);
    EXPECT_EQ(rapport.Texte, u"1 recouvrement(s) de mots-clés détecté(s)"_s);
    EXPECT_EQ(rapport.Explication,
        kDebutExplication % kJamaisAppliquee
            % u"\n  rang 1 « carte bleue  626 »\n  contient\n  rang 2 « carte  625 »\n"
              u"  -> la règle de rang 1 ne s'applique jamais : placez-la après la règle de rang 2\n"_s);
    EXPECT_EQ(rapport.Dialogue.Symbole, Dialogues::Icone::Note);
    EXPECT_EQ(rapport.Dialogue.TexteAction, u"Fermer"_s);
}

// Only overlaps of the other kind: the explanation is the usual one, without the sentence on rules that never apply.
TEST_F(RapportConflitsTest, SansRegleJamaisAppliqueeLExplicationResteLaMeme)
{
    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Action);
    auto f = Detecter({{u"carte"_s, u"625"_s}, {u"carte bleue"_s, u"626"_s}});
    EXPECT_EQ(mEnv.Dialogues().Dernier().Explication,
        kDebutExplication
            % u"\n  rang 1 « carte  625 »\n  est contenu dans\n  rang 2 « carte bleue  626 »\n"
              u"  -> les libellés contenant « carte bleue » iront au compte 626\n"_s);
}

TEST_F(RapportConflitsTest, AucunConflitQuandAucunMotCleNEnContientUnAutre)
{
    auto f
        = Detecter({{u"loyer"_s, u"613"_s}, {u"edf"_s, u"606"_s}, {u"fd"_s, u"607"_s}, {u"gaz"_s, u"608"_s}});
    EXPECT_EQ(mEnv.Dialogues().Affichages().size(), 1);
    EXPECT_EQ(mEnv.Dialogues().Messages().value(0),
        u"Aucun conflit détecté.\n\nAucun mot-clé de ce dossier n'en contient un autre."_s);
}

// The report with both kinds of pair, as the user sees it in light and dark mode (pictures to look at).
TEST_F(RapportConflitsTest, RapportDesDeuxSortesAffiche)
{
    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Action);
    auto f = Detecter({{u"PRLV"_s, u"627"_s}, {u"CB"_s, u"625"_s}, {u"PRLV SEPA"_s, u"606"_s},
        {u"CB CARREFOUR"_s, u"607"_s}, {u"loyer"_s, u"613"_s}, {u"EDF"_s, u"606100"_s},
        {u"SEPA"_s, u"628"_s}});
    const Dialogues::MessageDialogue dialogue = mEnv.Dialogues().Dernier().Dialogue;
    EXPECT_EQ(dialogue.Message, u"3 recouvrement(s) de mots-clés détecté(s)"_s);
    EXPECT_TRUE(dialogue.Explication.startsWith(kDebutExplication % kJamaisAppliquee));
    EXPECT_TRUE(dialogue.Explication.endsWith(
        u"\n  rang 3 « PRLV SEPA  606 »\n  contient\n  rang 7 « SEPA  628 »\n"
        u"  -> la règle de rang 3 ne s'applique jamais : placez-la après la règle de rang 7\n"_s));

    for (const bool sombre : {false, true}) {
        TestSupport::EnvironnementFenetres::ModeSombre(sombre);
        QTimer::singleShot(0, [sombre] {
            QWidget *boite = QApplication::activeModalWidget();
            ASSERT_NE(boite, nullptr);
            TestSupport::Capturer(boite, sombre ? u"rapport-conflits-sombre"_s : u"rapport-conflits-clair"_s);
            boite->close();
        });
        DialoguesQt dialogues;
        dialogues.Demander(f.get(), dialogue);
    }
}

// The window's overlap analysis replaced for one test, put back afterwards.
struct AnalyseRemplacee
{
    explicit AnalyseRemplacee(WndVentilations::Analyse analyse)
    {
        WndVentilations::RemplacerAnalyse(std::move(analyse));
    }
    ~AnalyseRemplacee() { WndVentilations::RemplacerAnalyse(nullptr); }
};

// 3,000 rules of nested keywords ("a", "ab", "aba", ...), whose analysis is long: every keyword holds every earlier one.
void ReglesEmboitees(TestSupport::EnvironnementFenetres &env, qint64 dossier)
{
    const auto base = env.Base().Base();
    Transaction t(*base);
    const QString motif = u"ab"_s.repeated(1500);
    for (qint64 i = 1; i <= 3000; ++i)
        base->Executer("INSERT INTO ventilation_auto (dossier_id, declencheur, declencheur_normalise, "
                       "compte_affectation, ordre) VALUES (?, ?, ?, ?, ?)",
            dossier, motif.left(i), motif.left(i), u"606"_s, i);
    t.Valider();
}

// "Fermer", Escape or the window's close box during the analysis of a large rule set: the analysis, really under way,
// is stopped and the window closes without waiting for its end; no report is shown.
TEST_F(RapportConflitsTest, FermerPendantLAnalyseArreteLeTravail)
{
    ReglesEmboitees(mEnv, NouveauDossier(mEnv, u"Alpha"_s));
    std::atomic<bool> fermeture {false};
    std::atomic<int> interrompues {0};
    std::atomic<int> finies {0};
    AnalyseRemplacee analyse([&](const QList<RegleVentilation> &regles, const std::atomic<bool> &arret) {
        // Starts once the window is being closed, so that the close always meets the analysis under way.
        QDeadlineTimer limite(30000);
        while (!fermeture && !limite.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        AnalyseRegles::RapportConflits rapport = AnalyseRegles::ConstruireRapportConflits(regles, &arret);
        ++(rapport.Interrompu ? interrompues : finies);
        return rapport;
    });
    const std::vector<std::pair<const char *, std::function<void(WndVentilations &)>>> facons = {
        {"Fermer", [](WndVentilations &f) { Controle<QPushButton>(f, "BoutonFermer")->click(); }},
        {"Échap", [](WndVentilations &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"case de fermeture", [](WndVentilations &f) { f.close(); }},
    };
    for (const auto &[nom, fermer] : facons) {
        fermeture = false;
        auto f = std::make_unique<WndVentilations>();
        f->show();
        // Thousands of rules are read on a worker.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Lignes(*f).size() == 3000; })) << nom;
        Controle<QPushButton>(*f, "BoutonConflits")->click();
        EXPECT_TRUE(f->TravailEnCours()) << nom;
        fermeture = true;
        fermer(*f);
        EXPECT_FALSE(f->isVisible()) << nom;
        EXPECT_FALSE(f->TravailEnCours()) << nom;
        QApplication::processEvents();
    }
    EXPECT_EQ(interrompues, 3);
    EXPECT_EQ(finies, 0);
    EXPECT_TRUE(mEnv.Dialogues().Affichages().isEmpty());
}

// An analysis that fails (here for want of memory) is said over the window; the window goes on, and the next press
// gives the report.
TEST_F(RapportConflitsTest, EchecDeLAnalyseSignaleDansLaFenetre)
{
    auto echec = std::make_unique<AnalyseRemplacee>(
        [](const QList<RegleVentilation> &, const std::atomic<bool> &) -> AnalyseRegles::RapportConflits {
            throw std::bad_alloc();
        });
    auto f = Detecter({{u"carte"_s, u"625"_s}, {u"carte bleue"_s, u"626"_s}});
    EXPECT_EQ(mEnv.Dialogues().Messages(),
        QStringList {
            u"La détection des conflits a échoué.\n\nLa mémoire disponible ne suffit pas pour cette analyse."_s});
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(Controle<QPushButton>(*f, "BoutonConflits")->isEnabled());

    echec.reset();
    mEnv.Dialogues().RepondreDemande(Dialogues::Bouton::Action);
    Controle<QPushButton>(*f, "BoutonConflits")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->TravailEnCours(); }, 30000));
    EXPECT_EQ(mEnv.Dialogues().Dernier().Texte, u"1 recouvrement(s) de mots-clés détecté(s)"_s);
}

} // namespace
