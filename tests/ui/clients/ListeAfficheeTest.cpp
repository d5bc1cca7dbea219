/*
 * Tests ListeAffichee over a small record type: records are loaded, then each Rafraichir applies
 * the search text and the current sort to give the rows read by NombreAffiches and Affiche. Liste
 * builds an instance with the searched fields and a sort key per column. The tests cover search
 * normalisation, stable sorting, sort ranks prepared on another thread and added afterwards, the
 * counter, the empty state, selection by displayed row, records prepared on a worker and where a
 * hidden record would stand.
 */
#include "ui/clients/ListeAffichee.h"

#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Nombre and Actif are sort keys only; the search never looks at them.
struct Ligne
{
    QString Nom;
    QString Compte;
    qint64 Nombre = 0;
    bool Actif = true;
};

// The first function gives the searched texts (name and account only); the second gives a CleTri
// of a number and a text for each column: 1 by account, 2 by count, 3 active (0) before inactive
// (1), any other column by name.
ListeAffichee<Ligne> Liste()
{
    return ListeAffichee<Ligne>(
        [](const Ligne &l) {
            return QStringList {l.Nom, l.Compte};
        },
        [](const Ligne &l, qint64 colonne) -> ListeAffichee<Ligne>::CleTri {
            switch (colonne) {
            case 1:
                return {0, l.Compte};
            case 2:
                return {l.Nombre, {}};
            case 3:
                return {l.Actif ? 0 : 1, {}};
            default:
                return {0, l.Nom};
            }
        });
}

// Names of the displayed rows, in their displayed order.
QStringList Noms(const ListeAffichee<Ligne> &liste)
{
    QStringList noms;
    for (qsizetype i = 0; i < liste.NombreAffiches(); ++i)
        noms.append(liste.Affiche(i).Nom);
    return noms;
}

// Read order as the repository gives it: by name, case ignored.
const QList<Ligne> kLignes = {
    {u"Alpha"_s, u"471000"_s, 2, true},
    {u"Ecole de danse"_s, u"471100"_s, 0, false},
    {u"les Écoles réunies"_s, u"401000"_s, 2, true},
    {u"Œuvres sociales"_s, u"471200"_s, 10, false},
    {u"zèbre"_s, u"472000"_s, 9, true},
};

// Blank or whitespace-only search shows every record; "  ÉCOLE " is trimmed and folded for case
// and accent so it finds "Ecole" and "Écoles"; "oeuvre" finds "Œuvres"; "9" and "inactif" find
// nothing since counts and states are not searched.
TEST(ListeAffichee, SearchIsNormalisedAndLooksIntoTheGivenFieldsOnly)
{
    struct Cas
    {
        QString recherche;
        QStringList attendus;
    };
    const Cas cas[] = {
        {u""_s, {u"Alpha"_s, u"Ecole de danse"_s, u"les Écoles réunies"_s, u"zèbre"_s, u"Œuvres sociales"_s}},
        {u"   "_s,
            {u"Alpha"_s, u"Ecole de danse"_s, u"les Écoles réunies"_s, u"zèbre"_s, u"Œuvres sociales"_s}},
        {u"  ÉCOLE "_s, {u"Ecole de danse"_s, u"les Écoles réunies"_s}},
        {u"oeuvre"_s, {u"Œuvres sociales"_s}},
        {u"ZEB"_s, {u"zèbre"_s}},
        {u"4710"_s, {u"Alpha"_s}},
        {u"471"_s, {u"Alpha"_s, u"Ecole de danse"_s, u"Œuvres sociales"_s}},
        {u"401"_s, {u"les Écoles réunies"_s}},
        {u"9"_s, {}}, // the counts are not searched
        {u"inactif"_s, {}},
    };
    auto liste = Liste();
    liste.Charger(kLignes);
    for (const auto &c : cas) {
        liste.Rafraichir(c.recherche);
        EXPECT_EQ(Noms(liste), c.attendus) << c.recherche.toStdString();
    }
}

// Counts 0, 2, 2, 9, 10 in column 2: Alpha and "les Écoles réunies" tie at 2 and keep read order
// ascending, and that order is exactly reversed descending. Column 3 lists the three active
// records before the two inactive ones.
TEST(ListeAffichee, SortIsStableAscendingAndExactlyReversedDescending)
{
    struct Cas
    {
        qint64 colonne;
        bool descendant;
        QStringList attendus;
    };
    const Cas cas[] = {
        {2, false,
            {u"Ecole de danse"_s, u"Alpha"_s, u"les Écoles réunies"_s, u"zèbre"_s, u"Œuvres sociales"_s}},
        {2, true,
            {u"Œuvres sociales"_s, u"zèbre"_s, u"les Écoles réunies"_s, u"Alpha"_s, u"Ecole de danse"_s}},
        {3, false,
            {u"Alpha"_s, u"les Écoles réunies"_s, u"zèbre"_s, u"Ecole de danse"_s, u"Œuvres sociales"_s}},
        {3, true,
            {u"Œuvres sociales"_s, u"Ecole de danse"_s, u"zèbre"_s, u"les Écoles réunies"_s, u"Alpha"_s}},
        {1, false,
            {u"les Écoles réunies"_s, u"Alpha"_s, u"Ecole de danse"_s, u"Œuvres sociales"_s, u"zèbre"_s}},
        // An unknown column sorts by the name, as column 0.
        {7, false,
            {u"Alpha"_s, u"Ecole de danse"_s, u"les Écoles réunies"_s, u"zèbre"_s, u"Œuvres sociales"_s}},
        {-1, true,
            {u"Œuvres sociales"_s, u"zèbre"_s, u"les Écoles réunies"_s, u"Ecole de danse"_s, u"Alpha"_s}},
    };
    auto liste = Liste();
    liste.Charger(kLignes);
    for (const auto &c : cas) {
        liste.DefinirTri(c.colonne, c.descendant);
        liste.Rafraichir(QString());
        EXPECT_EQ(Noms(liste), c.attendus) << c.colonne << " " << c.descendant;

        // The same order from ranks computed on another thread, as a window's worker does at a header click.
        auto apart = Liste();
        apart.Charger(kLignes);
        QList<qsizetype> rangs;
        // Ranks are computed on a separate thread and count for nothing until AjouterRangs,
        // checked by RangsConnus before and after.
        std::thread([&apart, &rangs, &c] { rangs = apart.PreparerRangs(c.colonne); }).join();
        EXPECT_FALSE(apart.RangsConnus(c.colonne));
        apart.AjouterRangs(c.colonne, rangs);
        EXPECT_TRUE(apart.RangsConnus(c.colonne));
        apart.DefinirTri(c.colonne, c.descendant);
        apart.Rafraichir(QString());
        EXPECT_EQ(Noms(apart), c.attendus) << c.colonne << " " << c.descendant << " apart";
    }
    // Ranks that do not cover every record read (prepared before another read) are not kept.
    liste.AjouterRangs(9, {0, 1});
    EXPECT_FALSE(liste.RangsConnus(9));
}

// "dupont", "Dupont" and "DUPONT" give equal keys: read order ascending, exactly that order
// reversed descending.
TEST(ListeAffichee, CaseOnlyDifferencesAreEqualKeysThatKeepTheReadOrder)
{
    auto liste = Liste();
    liste.Charger({{u"dupont"_s, {}, 0, true}, {u"Dupont"_s, {}, 0, true}, {u"DUPONT"_s, {}, 0, true},
        {u"Aubert"_s, {}, 0, true}});
    liste.Rafraichir(QString());
    EXPECT_EQ(Noms(liste), (QStringList {u"Aubert"_s, u"dupont"_s, u"Dupont"_s, u"DUPONT"_s}));
    liste.DefinirTri(0, true);
    liste.Rafraichir(QString());
    EXPECT_EQ(Noms(liste), (QStringList {u"DUPONT"_s, u"Dupont"_s, u"dupont"_s, u"Aubert"_s}));
}

// Clicks on column 2 go ascending, descending, ascending; a click on another column (0, then 3
// after a descending sort on 1) starts ascending.
TEST(ListeAffichee, HeaderClicksToggleTheSameColumnAndResetOnAnother)
{
    auto liste = Liste();
    const std::pair<qint64, bool> attendus[] = {{2, false}, {2, true}, {2, false}, {0, false}};
    const qint64 clics[] = {2, 2, 2, 0};
    for (int i = 0; i < 4; ++i) {
        liste.CliquerColonne(clics[i]);
        EXPECT_EQ(liste.ColonneTri(), attendus[i].first) << i;
        EXPECT_EQ(liste.TriDescendant(), attendus[i].second) << i;
    }
    liste.DefinirTri(1, true);
    liste.CliquerColonne(3);
    EXPECT_EQ(liste.ColonneTri(), 3);
    EXPECT_FALSE(liste.TriDescendant());
}

// Cases: no record gives an empty counter and AucunEnregistrement; one or three records give the
// singular or plural count; "ecole" hiding three of five gives "2 sur 5"; a search hiding all
// gives AucunResultat; "4" matches every account, so nothing is hidden and the plain count shows.
TEST(ListeAffichee, CounterEmptyStateAndSelection)
{
    struct Cas
    {
        qsizetype nombre;
        QString recherche;
        QString compteur;
        ListeAffichee<Ligne>::EtatVide etat;
    };
    using E = ListeAffichee<Ligne>::EtatVide;
    const Cas cas[] = {
        {0, u""_s, u""_s, E::AucunEnregistrement}, {1, u""_s, u"1 dossier"_s, E::Rempli},
        {3, u""_s, u"3 dossiers"_s, E::Rempli}, {5, u"ecole"_s, u"2 sur 5"_s, E::Rempli},
        {5, u"aucun"_s, u"0 sur 5"_s, E::AucunResultat},
        {5, u"4"_s, u"5 dossiers"_s, E::Rempli}, // hides nothing: the plain count
    };
    for (const auto &c : cas) {
        auto liste = Liste();
        liste.Charger(kLignes.mid(0, c.nombre));
        liste.Rafraichir(c.recherche);
        EXPECT_EQ(liste.Compteur(u"dossier"_s, u"dossiers"_s), c.compteur)
            << c.nombre << c.recherche.toStdString();
        EXPECT_EQ(liste.Etat(), c.etat) << c.nombre << c.recherche.toStdString();
    }

    auto liste = Liste();
    liste.Charger(kLignes);
    liste.Rafraichir(u"ecole"_s);
    // Selectionne takes a displayed row: with two rows shown, -1 and 2 give nullptr and 1 gives
    // the second one.
    EXPECT_EQ(liste.Selectionne(-1), nullptr);
    EXPECT_EQ(liste.Selectionne(2), nullptr);
    ASSERT_NE(liste.Selectionne(1), nullptr);
    EXPECT_EQ(liste.Selectionne(1)->Nom, u"les Écoles réunies"_s);
}

// The list windows rank and normalise the records read on their worker: the rows are those of a plain load, for
// the column prepared and for any other.
TEST(ListeAffichee, PreparedRecordsShowTheSameRowsAsLoadedOnes)
{
    // Records run through Preparer, ranked for column 0 or 2 and normalised or not, must show the
    // same rows as a plain load for the prepared column, other columns and several searches.
    for (const qint64 prepare : {0, 2}) {
        for (const bool normaliser : {false, true}) {
            auto preparee = Liste();
            preparee.Charger(preparee.Preparer(kLignes, prepare, normaliser));
            auto chargee = Liste();
            chargee.Charger(kLignes);
            for (const qint64 colonne : {prepare, qint64(1), qint64(3)}) {
                for (const QString &recherche : {u""_s, u"ecole"_s, u"471"_s}) {
                    for (ListeAffichee<Ligne> *liste : {&preparee, &chargee}) {
                        liste->DefinirTri(colonne, colonne == 3);
                        liste->Rafraichir(recherche);
                    }
                    EXPECT_EQ(Noms(preparee), Noms(chargee))
                        << prepare << normaliser << colonne << recherche.toStdString();
                }
            }
        }
    }
}

// A large list is normalised in parts, side by side: every record, at the edges of the parts too, is found.
TEST(ListeAffichee, EveryRecordOfALargeListIsSearched)
{
    // 10000 records, each name unique through its number.
    QList<Ligne> lignes;
    for (int i = 0; i < 10000; ++i)
        lignes.append({u"Écho %1 fin"_s.arg(i), {}, i, true});
    auto liste = Liste();
    liste.Charger(liste.Preparer(lignes, 0, true));
    // The probed indices include neighbouring pairs such as 1249 and 1250 or 4999 and 5000, along
    // with the first and last records.
    for (const int i : {0, 1, 1249, 1250, 2499, 2500, 4999, 5000, 8750, 9999}) {
        liste.Rafraichir(u"echo %1 fin"_s.arg(i));
        EXPECT_EQ(Noms(liste), QStringList {lignes.at(i).Nom}) << i;
    }
    // One search matching every name must show all 10000 records.
    liste.Rafraichir(u"ECHO"_s);
    EXPECT_EQ(liste.NombreAffiches(), 10000);
}

// Where a record stands among the rows shown: its row, or when the search hides it the row it would take.
TEST(ListeAffichee, PlaceOfARecordShownOrHidden)
{
    // "Alpha" comes before both shown rows, so its place is 0 ascending and 2 descending; "Œuvres
    // sociales" comes after both, so 2 ascending and 0 descending. Indices 5 and -1 are outside
    // the five records and give -1.
    struct Cas
    {
        bool descendant;
        qsizetype indice; // in kLignes
        qsizetype place;
    };
    // "ecole" shows "Ecole de danse" (1) and "les Écoles réunies" (2), sorted by name.
    const Cas cas[] = {
        {false, 1, 0}, {false, 2, 1}, {true, 1, 1}, // shown: its row
        {false, 0, 0}, {true, 0, 2},                // "Alpha", before both
        {false, 3, 2}, {true, 3, 0},                // "Œuvres sociales", after both
        {false, 5, -1}, {false, -1, -1},            // no such record
    };
    auto liste = Liste();
    liste.Charger(kLignes);
    for (const auto &c : cas) {
        liste.DefinirTri(0, c.descendant);
        liste.Rafraichir(u"ecole"_s);
        EXPECT_EQ(liste.Place(c.indice), c.place) << c.descendant << " " << c.indice;
    }
}

} // namespace
