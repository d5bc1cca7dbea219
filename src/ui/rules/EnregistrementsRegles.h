#pragma once

#include "records/Dossier.h"
#include "records/RegleVentilation.h"

#include <QList>
#include <QObject>

class QWidget;

// The stores that the rules window's tools ask for: a rule deleted, the rules' new order, every rule of a client
// file purged. Each runs on a thread while the window waits and keeps the keys typed meanwhile for after it; a
// failure is logged and shown over the window with the repository's reason. What follows a store (the list read
// again, the focus, what is said) is the window's, on the signals, given while the store still holds the keys.
class EnregistrementsRegles : public QObject
{
    Q_OBJECT

public:
    explicit EnregistrementsRegles(QWidget *fenetre);

    void Supprimer(const RegleVentilation &regle);
    // `regles` in their new order, `deplacee` the rule that moved.
    void EnregistrerOrdre(QList<RegleVentilation> regles, const RegleVentilation &deplacee);
    // Ends by showing how many rules were deleted, after ReglesPurgees.
    void Purger(const Dossier &dossier);

Q_SIGNALS:
    void RegleSupprimee(const RegleVentilation &regle);
    // The order stored: the same rules in the same order, with their stored numbers.
    void OrdreEnregistre(const QList<RegleVentilation> &regles, const RegleVentilation &deplacee);
    // The order could not be stored (the failure was shown): the list shows the order it shows no longer holds.
    void OrdreRefuse();
    void ReglesPurgees();

private:
    QWidget *mFenetre;
};
