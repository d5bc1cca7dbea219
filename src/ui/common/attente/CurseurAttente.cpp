/*
 * Each instance pushes one override cursor; mActif lets Retablir or the destructor pop it only
 * once.
 */
#include "ui/common/attente/CurseurAttente.h"

#include <QCursor>
#include <QGuiApplication>

CurseurAttente::CurseurAttente()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CurseurAttente::~CurseurAttente()
{
    Retablir();
}

void CurseurAttente::Retablir()
{
    if (!mActif)
        return;
    mActif = false;
    QGuiApplication::restoreOverrideCursor();
}
