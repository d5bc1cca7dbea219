#pragma once

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// A long text cut into its lines, ready to be shown one line per row of a list: the start of every line and the
// size that every row takes (the widest line's width, measured in the font given). Everything that grows with the
// text is worked out by Preparer, which may run on a worker thread; the result is immutable, shared between
// threads without copying the text.
class TexteEnLignes
{
public:
    // The lines of `texte`, cut where it has a line break, with the rows' size in `police`. Empty when `arret`
    // (read now and then) rose meanwhile. std::bad_alloc may escape.
    static std::shared_ptr<const TexteEnLignes> Preparer(
        const QString &texte, const QFont &police, const std::atomic<bool> *arret = nullptr);

    const QString &Texte() const { return mTexte; }
    int NombreLignes() const { return static_cast<int>(mDebuts.size()); }
    QSize TailleLigne() const { return mTaille; }
    qsizetype Longueur(int ligne) const;
    QString Ligne(int ligne) const;
    // The lines of the given ranges of rows (first, last, both included; in any order, overlapping or not), in
    // the text's order and joined by line breaks: the whole text, shared and not copied, when they cover every
    // line. One copy of each run of lines otherwise, however many lines it holds.
    QString Extrait(QList<std::pair<int, int>> plages) const;

private:
    QString mTexte;
    std::vector<qsizetype> mDebuts;
    QSize mTaille;
};
