/*
 * Preparer copies the text and records the start of each line after every line break. It then
 * estimates the row size and checks the stop flag once between the two. Longueur, Ligne and
 * Extrait read those starts. mDebuts always holds at least the 0 pushed first, so an empty text
 * has one empty line and NombreLignes is never below 1.
 */
#include "ui/common/apparence/TexteEnLignes.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

std::shared_ptr<const TexteEnLignes> TexteEnLignes::Preparer(
    const QString &texte, const QFont &police, const std::atomic<bool> *arret)
{
    // Relaxed load; the flag is read at one point only, after cutting and before measuring.
    const auto arreter = [arret] { return arret && arret->load(std::memory_order_relaxed); };
    auto lignes = std::make_shared<TexteEnLignes>();
    lignes->mTexte = texte;
    std::vector<qsizetype> &debuts = lignes->mDebuts;
    // One start per line break plus the first line: the exact count.
    debuts.reserve(static_cast<size_t>(texte.count(u'\n')) + 1);
    debuts.push_back(0);
    const QChar *debut = texte.constData();
    const QChar *fin = debut + texte.size();
    for (const QChar *c = debut; c != fin; ++c) {
        // A line starts just after its break. "ab\ncd" gives starts 0 and 3; a text that ends with
        // a break gets a last empty line.
        if (*c == u'\n')
            debuts.push_back(c - debut + 1);
    }
    if (arreter())
        return nullptr;
    // Every row takes the size of the widest line, so that the view scrolls sideways to the end of any line
    // without measuring them all: among the lines nearly as long in characters as the longest, 64 are measured,
    // and some air is added.
    qsizetype longueurMax = 0;
    for (int ligne = 0; ligne < lignes->NombreLignes(); ++ligne)
        longueurMax = std::max(longueurMax, lignes->Longueur(ligne));
    const QFontMetrics mesure(police);
    int largeur = 0;
    int mesurees = 0;
    for (int ligne = 0; ligne < lignes->NombreLignes() && mesurees < 64; ++ligne) {
        // Only lines of at least nine tenths of the longest in characters are measured. With a
        // longest of 100 characters, a 90-character line qualifies (900 ≥ 900) and an 89-character
        // line does not.
        if (lignes->Longueur(ligne) * 10 >= longueurMax * 9) {
            largeur = std::max(largeur, mesure.horizontalAdvance(lignes->Ligne(ligne)));
            ++mesurees;
        }
    }
    // Four average character widths are added to the width, and 2 pixels to the line height.
    lignes->mTaille = QSize(largeur + mesure.averageCharWidth() * 4, mesure.height() + 2);
    return lignes;
}

qsizetype TexteEnLignes::Longueur(int ligne) const
{
    const auto i = static_cast<size_t>(ligne);
    // The next start minus 1 leaves out the break; the last line runs to the end of the text.
    // "ab\ncd" gives 3 − 1 − 0 = 2 and 5 − 3 = 2.
    return (i + 1 < mDebuts.size() ? mDebuts[i + 1] - 1 : mTexte.size()) - mDebuts[i];
}

QString TexteEnLignes::Ligne(int ligne) const
{
    return mTexte.mid(mDebuts[static_cast<size_t>(ligne)], Longueur(ligne));
}

QString TexteEnLignes::Extrait(QList<std::pair<int, int>> plages) const
{
    for (auto &[premiere, derniere] : plages) {
        // Clamping keeps every range inside the lines, and `derniere` at least `premiere`: (5, 2)
        // becomes (5, 5).
        premiere = std::clamp(premiere, 0, NombreLignes() - 1);
        derniere = std::clamp(derniere, premiere, NombreLignes() - 1);
    }
    std::sort(plages.begin(), plages.end());
    // Runs of lines that touch or overlap are one run.
    QList<std::pair<int, int>> suites;
    for (const auto &plage : std::as_const(plages)) {
        // (0, 2) and (3, 4) touch and merge into (0, 4); (0, 2) and (4, 5) stay two runs.
        if (!suites.isEmpty() && plage.first <= suites.last().second + 1)
            suites.last().second = std::max(suites.last().second, plage.second);
        else
            suites.append(plage);
    }
    // Returns the QString itself, which is implicitly shared rather than copied.
    if (suites.size() == 1 && suites.first().first == 0 && suites.first().second == NombreLignes() - 1)
        return mTexte;
    QStringList morceaux;
    morceaux.reserve(suites.size());
    for (const auto &[premiere, derniere] : std::as_const(suites)) {
        const qsizetype debut = mDebuts[static_cast<size_t>(premiere)];
        // The end stops before the last line's break; the runs are joined by single breaks below.
        const qsizetype fin = mDebuts[static_cast<size_t>(derniere)] + Longueur(derniere);
        morceaux.append(mTexte.mid(debut, fin - debut));
    }
    return morceaux.join(u'\n');
}
