#pragma once

#include "records/Erreurs.h"

#include <QString>
#include <gtest/gtest.h>

namespace TestStorage {

// Building a T on no connection raises the null-object error "<nomClasse> : la base ne peut pas être Nil.".
template <typename T> void AttendreRefusBaseNulle(const QString &nomClasse)
{
    try {
        T objet(nullptr);
        FAIL() << "objet créé sur une base nulle";
    } catch (const ErreurObjetNul &e) {
        EXPECT_EQ(e.Message(), nomClasse + QStringLiteral(" : la base ne peut pas être Nil."));
    }
}

} // namespace TestStorage
