#pragma once

#include <QtGlobal>

// What a copy of keyword rules does with a rule whose normalised keyword the target client file already holds.
// Stored and passed as a 64-bit integer; any value other than these three acts as CopierQuandMeme.
enum class PolitiqueDoublon : qint64 {
    NePasCopier = 0,        // the rule is left out
    CopierQuandMeme = 1,    // the rule is copied anyway; the target then holds the keyword more than once
    RemplacerExistante = 2, // every rule of the target with that keyword is deleted, then the rule is copied
};
