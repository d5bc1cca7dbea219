#pragma once

#include "ui/clients/FenetreListe.h"

#include <QTest>
#include <QWidget>

// The printed list is built and saved on the window's worker: a test that pressed "Imprimer" waits for its end
// (the dialogs and messages it shows come on the window's thread) before looking at what it did.
inline bool AttendreImpression(QWidget *fenetre)
{
    auto *cadre = qobject_cast<FenetreListe *>(fenetre);
    return cadre && QTest::qWaitFor([cadre] { return !cadre->ImpressionEnCours(); }, 60000);
}
