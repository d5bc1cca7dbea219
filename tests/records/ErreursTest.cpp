/*
 * Checks that a thrown ErreurBaseDeDonnees is caught as Erreur with its class name, its message
 * (also through what()) and a non-empty call stack that reads the same twice, and that each other
 * subclass, built with an empty message, reports its own name.
 */
#include "records/Erreurs.h"

#include <gtest/gtest.h>

TEST(Erreurs, CarryClassNameMessageAndStack)
{
    try {
        throw ErreurBaseDeDonnees(QStringLiteral("refus : UNIQUE constraint failed"));
    } catch (const Erreur &e) {
        EXPECT_EQ(e.NomClasse(), QStringLiteral("ErreurBaseDeDonnees"));
        EXPECT_EQ(e.Message(), QStringLiteral("refus : UNIQUE constraint failed"));
        EXPECT_STREQ(e.what(), "refus : UNIQUE constraint failed");
        EXPECT_FALSE(e.PileAppels().isEmpty());
        // Read twice, the stack describes the same frames.
        EXPECT_EQ(e.PileAppels(), e.PileAppels());
    }
    EXPECT_EQ(ErreurObjetNul(QString()).NomClasse(), QStringLiteral("ErreurObjetNul"));
    EXPECT_EQ(ErreurEntreeSortie(QString()).NomClasse(), QStringLiteral("ErreurEntreeSortie"));
    EXPECT_EQ(ErreurHorsLimites(QString()).NomClasse(), QStringLiteral("ErreurHorsLimites"));
    EXPECT_EQ(
        ErreurOperationNonSupportee(QString()).NomClasse(), QStringLiteral("ErreurOperationNonSupportee"));
}
