/*
 * Drives a dialog by keyboard for tests: DonnerFocus shows and activates the window and focuses a
 * control, Taper sends a key to whatever holds the focus, and BoutonsCliques lists the push
 * buttons clicked meanwhile. The presser functions build BoutonsCliques only after the focus is
 * given, so a click made while focusing is not counted; PresserDepuis first passes the focus
 * through another button.
 */
#include "ClavierFenetres.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace TestSupport {

BoutonsCliques::BoutonsCliques(QWidget *fenetre)
{
    for (QPushButton *bouton : fenetre->findChildren<QPushButton *>()) {
        // Each connection keeps the list alive, so a click that comes after the recorder is gone
        // still appends.
        const std::shared_ptr<QStringList> noms = mNoms;
        QObject::connect(
            bouton, &QPushButton::clicked, bouton, [noms, bouton] { noms->append(bouton->objectName()); });
    }
}

bool DonnerFocus(QWidget *controle)
{
    QWidget *fenetre = controle->window();
    if (!fenetre->isVisible())
        fenetre->show();
    QApplication::setActiveWindow(fenetre);
    // Waiting for activation lets a window that never activates fail here rather than at the focus
    // check.
    if (!QTest::qWaitForWindowActive(fenetre)) {
        ADD_FAILURE() << "fenêtre inactive : " << fenetre->objectName().toStdString();
        return false;
    }
    controle->setFocus(Qt::TabFocusReason);
    if (QApplication::focusWidget() != controle) {
        ADD_FAILURE() << "le focus n'est pas sur " << controle->objectName().toStdString();
        return false;
    }
    return true;
}

void Taper(const Touche &touche)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus) {
        ADD_FAILURE() << "aucun contrôle n'a le focus pour " << touche.Nom;
        return;
    }
    QTest::keyClick(focus, touche.Code, touche.Modificateurs);
}

QPushButton *AutreBouton(QWidget *fenetre, const QPushButton *exclu)
{
    for (QPushButton *bouton : fenetre->findChildren<QPushButton *>()) {
        // Visibility is judged relative to the window, so a button counts even before the window
        // is shown; the first match found is taken.
        if (bouton != exclu && bouton->isVisibleTo(fenetre) && bouton->isEnabled())
            return bouton;
    }
    return nullptr;
}

QStringList PresserBouton(QWidget *fenetre, const QString &bouton, const Touche &touche)
{
    auto *cible = fenetre->findChild<QPushButton *>(bouton);
    if (!cible) {
        ADD_FAILURE() << "bouton introuvable : " << bouton.toStdString();
        return {};
    }
    if (!DonnerFocus(cible))
        return {};
    const BoutonsCliques cliques(fenetre);
    Taper(touche);
    return cliques.Noms();
}

QStringList PresserDepuis(
    QWidget *fenetre, const QString &controle, const QString &defaut, const Touche &touche)
{
    auto *cible = fenetre->findChild<QWidget *>(controle);
    if (!cible) {
        ADD_FAILURE() << "contrôle introuvable : " << controle.toStdString();
        return {};
    }
    // When defaut names no button, any visible, enabled button qualifies; when there is none, this
    // step is skipped.
    if (QPushButton *autre = AutreBouton(fenetre, fenetre->findChild<QPushButton *>(defaut)))
        DonnerFocus(autre);
    if (!DonnerFocus(cible))
        return {};
    const BoutonsCliques cliques(fenetre);
    Taper(touche);
    return cliques.Noms();
}

} // namespace TestSupport
