#pragma once

#include "records/RegleVentilation.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <atomic>

// What a client file's rules tell by themselves, before any statement: the rules a filter keeps, the rule that
// decides for a bank label and the report of overlapping keywords (the rules window shows them). The rules are given in stored
// order (the order in which a processing run tries them); a rule's rank is its position in that list plus 1.
// Only the stored normalised keywords are compared. Pure functions; nothing here fails but for want of memory.
namespace AnalyseRegles {

// Positions, in order, of the rules whose stored normalised keyword or normalised account contains `filtre`
// (already normalised); every position when `filtre` is empty. `comptesNormalises` holds NormaliserTexte of each
// rule's account, position for position.
QList<qsizetype> Filtrer(
    const QList<RegleVentilation> &regles, const QList<QString> &comptesNormalises, const QString &filtre);

// The keyword that a rule compares: its stored normalised keyword with its character references decoded and
// normalised again, as the processing run reads it (a keyword typed "H&amp;M" is "h&m").
QString MotCleCompare(const RegleVentilation &regle);

// Position of the rule that decides for the label: the last one whose non-empty compared keyword (MotCleCompare)
// occurs in the label as NormaliserTexte gives it (accents always folded); -1 when none does.
qsizetype IndexRegleApplicable(const QList<RegleVentilation> &regles, const QString &libelle);

// The pairs of rules whose keywords overlap, each as a block of lines led by a line break, in the order of the
// earlier rule, then the later one. Two kinds of pair: the keyword of the later rule contains that of the earlier
// one (the later rule decides for the labels holding both), or the keyword of the earlier rule contains a
// different, shorter one of a later rule (every label the earlier rule recognises also holds the later keyword,
// so the earlier rule never decides). Two equal keywords make a pair of the first kind whose block also says that
// the earlier rule never decides. `Nombre` counts every pair, `NombreJamaisAppliquees` those whose earlier rule
// never decides (equal keywords included).
//
// The count covers every pair whatever the rules, but the text is bounded: it lists the pairs in order until
// `PairesMax` pairs or `CaracteresMax` characters, then ends with a line saying how many pairs it leaves out
// (`NombreListees` tells how many it lists). Memory and time grow with the rules' characters and the pairs found
// between different keywords, never with the cube of the rules.
struct LimitesRapport
{
    qint64 PairesMax = 100000;
    qsizetype CaracteresMax = qsizetype(24) << 20;
};
struct RapportConflits
{
    qint64 Nombre = 0;
    qint64 NombreJamaisAppliquees = 0;
    qint64 NombreListees = 0;
    // True when `arret` was raised before the end: the rest of the report is then meaningless.
    bool Interrompu = false;
    QString Texte;
};
// `arret`, when given, is read now and then from the thread that runs the analysis: once it holds true, the
// analysis stops within a few milliseconds and answers an interrupted report. std::bad_alloc may escape.
RapportConflits ConstruireRapportConflits(const QList<RegleVentilation> &regles,
    const std::atomic<bool> *arret = nullptr, const LimitesRapport &limites = LimitesRapport());

} // namespace AnalyseRegles
