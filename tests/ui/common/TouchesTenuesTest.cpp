#include "ui/common/attente/TouchesTenues.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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
