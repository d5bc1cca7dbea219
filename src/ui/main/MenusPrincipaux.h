#pragma once

#include <QObject>

class AideFenetre;
class FenetresGestion;
class QAction;
class QMenuBar;
class QWidget;

// The main window's menu bar, "Fichier", "Bases" and "Aide", and what each item does. The items of "Bases" open
// their management window and those of the Help menu act through the window's AideFenetre; the others depend on
// the page shown and on the run, so they are asked of the window (OuvrirDemande, QuitterDemande,
// AideImportDemandee). The window adds the bar; the items' shortcuts are the window's.
class MenusPrincipaux : public QObject
{
    Q_OBJECT

public:
    MenusPrincipaux(QWidget *fenetre, FenetresGestion &gestion, AideFenetre &aide);

    // The bar, a child of the window, not yet added to it.
    QMenuBar *Barre() const { return mBarre; }
    // "Ouvrir un relevé…", disabled while the options page counts the statement's operations.
    bool OuvrirActif() const;
    void ActiverOuvrir(bool actif);

Q_SIGNALS:
    void OuvrirDemande();
    void QuitterDemande();
    void AideImportDemandee();

private:
    QMenuBar *mBarre = nullptr;
    QAction *mOuvrir = nullptr;
};
