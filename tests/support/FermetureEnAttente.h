#pragma once

#include "support/BaseTenueAilleurs.h"
#include "ui/common/attente/AttenteFenetre.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace TestSupport {

// Runs `action` (a save) while another connection holds the write lock of the database file `base`, and asks
// `fenetre` to close as soon as the action waits on it; the lock goes once the action has returned. Answers whether
// the close was asked during that wait.
inline bool FermetureDemandeePendantLAttente(
    QWidget *fenetre, const QString &base, const std::function<void()> &action)
{
    BaseTenueAilleurs ailleurs(base);
    ailleurs.Base().Executer("BEGIN IMMEDIATE");
    bool pendantLAttente = false;
    QTimer::singleShot(0, fenetre, [fenetre, &pendantLAttente] {
        pendantLAttente = AttenteFenetre::AttenteEnCours();
        fenetre->close();
    });
    action();
    ailleurs.Base().Executer("COMMIT");
    return pendantLAttente;
}

} // namespace TestSupport
