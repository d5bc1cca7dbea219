#include "ui/common/attente/TouchesTenues.h"

#include "ui/common/attente/TouchesDevancees.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// One event from the display: a press ('P') or a release ('R') of a key, at a time, marked as a repeat or not; and
// whether it is to be dropped. 'E' sets the keys down aside (a wait starts).
struct Evenement
{
    char Nature;
    quint32 Code;
    quint64 Temps;
    bool Marquee;
    bool Ecartee;
};

struct Cas
{
    std::string Nom;
    std::vector<Evenement> Evenements;
};

constexpr quint32 Entree = 36;
constexpr quint32 A = 38;

} // namespace

// The repeats of a key held when a wait starts are dropped as the display sends them, until the key is released
// and pressed again; the other keys, and the same key pressed again, pass.
TEST(TouchesTenues, LesRepetitionsDUneToucheTenueSontEcarteesCommeLAffichageLesEnvoie)
{
    const std::vector<Cas> cas {
        {"paires relâche-appui au même instant, non marquées",
            {{'P', Entree, 1000, false, false}, {'E', 0, 0, false, false}, {'R', Entree, 1660, false, false},
                {'P', Entree, 1660, false, true}, {'R', Entree, 1700, false, false},
                {'P', Entree, 1700, false, true}, {'P', A, 1710, false, false}, {'R', A, 1720, false, false},
                {'R', Entree, 1800, false, false}, {'P', Entree, 1900, false, false},
                {'R', Entree, 1950, false, false}, {'P', Entree, 1950, false, false}}},
        {"appuis seuls (répétition détectable)",
            {{'P', Entree, 1000, false, false}, {'E', 0, 0, false, false}, {'P', Entree, 1660, false, true},
                {'P', Entree, 1700, false, true}, {'R', Entree, 1800, false, false},
                {'P', Entree, 1900, false, false}, {'P', Entree, 2560, false, false}}},
        {"répétitions marquées par la boîte à outils",
            {{'P', Entree, 1000, false, false}, {'E', 0, 0, false, false}, {'R', Entree, 1660, true, true},
                {'P', Entree, 1660, true, true}, {'R', Entree, 1800, false, false},
                {'P', Entree, 1900, false, false}}},
        {"touche relâchée avant l'attente",
            {{'P', Entree, 1000, false, false}, {'R', Entree, 1080, false, false}, {'E', 0, 0, false, false},
                {'P', Entree, 1080, false, false}}},
        {"relâche perdue : un appui bien plus tard est un nouvel appui",
            {{'P', Entree, 1000, false, false}, {'E', 0, 0, false, false},
                {'P', Entree, 1000 + TouchesTenues::IntervalleRepetitionMaxMs + 1, false, false},
                {'P', Entree, 1000 + TouchesTenues::IntervalleRepetitionMaxMs + 40, false, false}}},
        {"instant inconnu : seules les répétitions marquées",
            {{'P', Entree, 0, false, false}, {'E', 0, 0, false, false}, {'R', Entree, 0, false, false},
                {'P', Entree, 0, true, true}, {'R', Entree, 0, false, false},
                {'P', Entree, 0, false, false}}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        TouchesTenues touches;
        for (std::size_t i = 0; i < c.Evenements.size(); ++i) {
            const Evenement &e = c.Evenements[i];
            SCOPED_TRACE(i);
            if (e.Nature == 'E')
                touches.Ecarter();
            else if (e.Nature == 'P')
                EXPECT_EQ(touches.Appui(e.Code, e.Temps, e.Marquee), e.Ecartee);
            else
                EXPECT_EQ(touches.Relache(e.Code, e.Temps, e.Marquee), e.Ecartee);
        }
    }
}

namespace {

// A dialog with a field, its default button "Enregistrer", a second button and a shortcut, counting what each key
// did.
struct Dialogue
{
    QDialog Fenetre;
    QLineEdit *Champ = new QLineEdit(&Fenetre);
    QPushButton *Enregistrer = new QPushButton(u"Enregistrer"_s, &Fenetre);
    QPushButton *Ajouter = new QPushButton(u"Ajouter"_s, &Fenetre);
    int Enregistrements = 0;
    int Ajouts = 0;
    int Raccourcis = 0;
    int Refus = 0;

    Dialogue()
    {
        Enregistrer->setDefault(true);
        Enregistrer->move(0, 40);
        Ajouter->move(120, 40);
        QObject::connect(Enregistrer, &QPushButton::clicked, [this] { ++Enregistrements; });
        // As a window's "Ajouter" does: the focus goes to the field where the next one is typed.
        QObject::connect(Ajouter, &QPushButton::clicked, [this] {
            ++Ajouts;
            Champ->setFocus();
        });
        auto *raccourci = new QShortcut(QKeySequence(u"Ctrl+S"_s), &Fenetre);
        QObject::connect(raccourci, &QShortcut::activated, [this] { ++Raccourcis; });
        QObject::connect(&Fenetre, &QDialog::rejected, [this] {
            ++Refus;
            // Shown again at once, as a list behind a closed dialog stays.
            Fenetre.show();
        });
        Fenetre.resize(260, 80);
        Fenetre.show();
    }
};

void Taper(
    QWidget *cible, Qt::Key cle, Qt::KeyboardModifiers modificateurs, const QString &texte, bool repetee)
{
    QTest::simulateEvent(cible, true, cle, modificateurs, texte, repetee);
}

} // namespace

// A key that acts does so on its press only: while it is held, its repeats reach nothing (the default button, a
// focused button, a dialog's Escape, a shortcut), wherever the press has moved the focus; pressed again after its
// release, it acts again. A key that only types repeats in its field as ever.
TEST(TouchesTenues, UneToucheQuiAgitNAgitQuUneFoisParAppui)
{
    struct Cas
    {
        const char *Nom;
        Qt::Key Cle;
        Qt::KeyboardModifiers Modificateurs;
        QString Texte;
        bool SurAjouter; // pressed on the focused "Ajouter" rather than in the field
        std::function<int(const Dialogue &)> Actes;
    };
    const std::vector<Cas> cas {
        {"Entrée dans le champ", Qt::Key_Return, Qt::NoModifier, u"\r"_s, false,
            [](const Dialogue &d) { return d.Enregistrements; }},
        {"Échap", Qt::Key_Escape, Qt::NoModifier, u"\x1b"_s, false,
            [](const Dialogue &d) { return d.Refus; }},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, u"\x13"_s, false,
            [](const Dialogue &d) { return d.Raccourcis; }},
        {"Entrée sur un bouton", Qt::Key_Return, Qt::NoModifier, u"\r"_s, true,
            [](const Dialogue &d) { return d.Ajouts; }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        Dialogue d;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d.Fenetre));
        QWidget *cible = c.SurAjouter ? static_cast<QWidget *>(d.Ajouter) : d.Champ;
        cible->setFocus();
        Taper(cible, c.Cle, c.Modificateurs, c.Texte, false);
        EXPECT_EQ(c.Actes(d), 1);
        for (int i = 0; i < 3; ++i)
            Taper(d.Fenetre.focusWidget(), c.Cle, c.Modificateurs, c.Texte, true);
        EXPECT_EQ(c.Actes(d), 1);
        EXPECT_EQ(d.Enregistrements + d.Ajouts + d.Raccourcis + d.Refus, 1);
        EXPECT_EQ(d.Champ->text(), QString());
        QTest::keyRelease(d.Fenetre.focusWidget(), c.Cle, c.Modificateurs);
        Taper(cible, c.Cle, c.Modificateurs, c.Texte, false);
        EXPECT_EQ(c.Actes(d), 2);
    }

    // A letter or Space held in the field repeats there.
    Dialogue d;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.Fenetre));
    d.Champ->setFocus();
    for (const auto &[cle, texte] : {std::pair {Qt::Key_A, u"a"_s}, std::pair {Qt::Key_Space, u" "_s}}) {
        Taper(d.Champ, cle, Qt::NoModifier, texte, false);
        Taper(d.Champ, cle, Qt::NoModifier, texte, true);
        Taper(d.Champ, cle, Qt::NoModifier, texte, true);
        QTest::keyRelease(d.Champ, cle);
    }
    EXPECT_EQ(d.Champ->text(), u"aaa   "_s);
    EXPECT_EQ(d.Enregistrements + d.Ajouts + d.Raccourcis + d.Refus, 0);
}

// A key held down when something new comes in front (a window shown) repeats nothing there, not even in a field;
// pressed again, it types. Alt with a letter that no shortcut takes types nothing; one a shortcut takes runs it.
TEST(TouchesTenues, UneToucheTenueAvantUneFenetreEtAltSansRaccourciNeTapentRien)
{
    Dialogue derriere;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&derriere.Fenetre));
    derriere.Champ->setFocus();
    QTest::keyPress(derriere.Champ, Qt::Key_B);
    ASSERT_EQ(derriere.Champ->text(), u"b"_s);
    Dialogue devant;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&devant.Fenetre));
    devant.Champ->setFocus();
    Taper(devant.Champ, Qt::Key_B, Qt::NoModifier, u"b"_s, true);
    QTest::keyRelease(devant.Champ, Qt::Key_B);
    EXPECT_EQ(devant.Champ->text(), QString());
    QTest::keyClick(devant.Champ, Qt::Key_B);
    EXPECT_EQ(devant.Champ->text(), u"b"_s);

    int altO = 0;
    auto *raccourci = new QShortcut(QKeySequence(u"Alt+O"_s), &devant.Fenetre);
    QObject::connect(raccourci, &QShortcut::activated, [&altO] { ++altO; });
    QTest::keyClick(devant.Champ, Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(devant.Champ, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(devant.Champ->text(), u"b"_s);
    EXPECT_EQ(altO, 1);
}

namespace {

// One step of the display's keys for the windows of the program: a key ('K', its number, sent back by the program
// or not, for a window a dialog holds or not, at a time: whether it is kept), or the keyboard reaching a window that
// takes keys ('S', at a time: the numbers of the keys sent to it, in order).
struct Etape
{
    char Nature;
    char Numero;
    bool Renvoyee;
    bool Retenue;
    qint64 Temps;
    bool Gardee;
    std::string Envoyees;
};

TouchesDevancees::Evenement Touche(char numero)
{
    TouchesDevancees::Evenement evenement {};
    evenement[1] = numero;
    return evenement;
}

} // namespace

// A key for a window a dialog holds is kept with every key after it, and all go to the window that gets the
// keyboard in the order they were typed; the keys that come meanwhile wait behind the ones sent, until these are
// back; nothing waits past its bound.
TEST(TouchesDevancees, LesTouchesTapeesPendantQuUnDialoguePrendLeClavierLuiParviennentDansLOrdre)
{
    const qint64 borne = TouchesDevancees::BorneMs;
    const std::vector<std::pair<std::string, std::vector<Etape>>> cas {
        {"aucune fenêtre retenue : rien n'est gardé",
            {{'K', 'a', false, false, 0, false, ""}, {'S', 0, false, false, 10, false, ""}}},
        {"une touche retenue, puis celles qui la suivent, envoyées ensemble dans l'ordre",
            {{'K', 'r', false, false, 0, false, ""}, {'K', 'e', false, true, 10, true, ""},
                {'K', 'l', false, false, 20, true, ""}, {'S', 0, false, false, 30, false, "el"},
                // On their way back, a new key waits behind them; the ones sent back pass.
                {'K', 'x', false, false, 40, true, ""}, {'K', 'e', true, false, 50, false, ""},
                {'S', 0, false, false, 55, false, "x"}, {'K', 'l', true, false, 60, false, ""},
                {'K', 'x', true, false, 70, false, ""}, {'K', 'y', false, false, 80, false, ""}}},
        {"des touches envoyées qui ne reviennent pas ne retiennent plus rien passé la borne",
            {{'K', 'a', false, true, 0, true, ""}, {'S', 0, false, false, 10, false, "a"},
                {'K', 'b', false, false, 10 + borne, false, ""}}},
        {"une touche renvoyée par un autre programme passe",
            {{'K', 'z', true, false, 0, false, ""}, {'K', 'a', false, false, 10, false, ""}}},
    };
    for (const auto &[nom, etapes] : cas) {
        SCOPED_TRACE(nom);
        TouchesDevancees touches;
        for (std::size_t i = 0; i < etapes.size(); ++i) {
            SCOPED_TRACE(i);
            const Etape &e = etapes[i];
            if (e.Nature == 'K') {
                EXPECT_EQ(touches.Recue(Touche(e.Numero), e.Renvoyee, e.Retenue, e.Temps), e.Gardee);
                continue;
            }
            std::string envoyees;
            for (const auto &evenement : touches.Prendre(e.Temps))
                envoyees += evenement[1];
            EXPECT_EQ(envoyees, e.Envoyees);
        }
    }
}

// Kept keys wait their bound for the dialog to get the keyboard, then are given to it all the same.
TEST(TouchesDevancees, DesTouchesGardeesEchoientApresLeurBorne)
{
    TouchesDevancees touches;
    EXPECT_FALSE(touches.Echues(5000));
    ASSERT_TRUE(touches.Recue(Touche('a'), false, true, 100));
    ASSERT_TRUE(touches.Recue(Touche('b'), false, false, 900));
    EXPECT_TRUE(touches.Gardees());
    EXPECT_FALSE(touches.Echues(100 + TouchesDevancees::BorneMs - 1));
    EXPECT_TRUE(touches.Echues(100 + TouchesDevancees::BorneMs));
    EXPECT_EQ(touches.Prendre(1200).size(), 2u);
    EXPECT_FALSE(touches.Gardees());
}
