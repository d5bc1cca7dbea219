/*
 * Builds the main window's menu bar with three menus, Fichier, Bases and Aide, each item an action
 * with an object name and, for some, a shortcut. Opening a statement, quitting and the import help
 * are passed on as this object's signals. The Bases items call the management windows, and the
 * remaining help items call the help object, both directly. Only the open item is kept, so the
 * window can turn it on and off.
 */
#include "ui/main/MenusPrincipaux.h"

#include "ui/main/AideFenetre.h"
#include "ui/main/FenetresGestion.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

// Parented to the window, this object and its menu bar go with it. The item lambdas hold `gestion`
// and `aide` by reference, so both must outlive the window's actions.
MenusPrincipaux::MenusPrincipaux(QWidget *fenetre, FenetresGestion &gestion, AideFenetre &aide)
    : QObject(fenetre)
    , mBarre(new QMenuBar(fenetre))
{
    mBarre->setObjectName(u"BarreMenus"_s);
    // The items belong to the window, whose shortcuts they are.
    const auto ajouter = [this, fenetre](QMenu *menu, const QString &nom, const QString &legende,
                             const QKeySequence &raccourci, std::function<void()> action) {
        auto *element = new QAction(legende, fenetre);
        element->setObjectName(nom);
        if (!raccourci.isEmpty())
            element->setShortcut(raccourci);
        // With `this` as context, an item does nothing once this object is gone, even though the
        // action lives on with the window.
        connect(element, &QAction::triggered, this, std::move(action));
        menu->addAction(element);
        return element;
    };

    QMenu *fichier = mBarre->addMenu(u"&Fichier"_s);
    fichier->setObjectName(u"MenuFichier"_s);
    mOuvrir = ajouter(fichier, u"MenuOuvrir"_s, u"&Ouvrir un relevé…"_s, QKeySequence(u"Ctrl+O"_s),
        [this] { Q_EMIT OuvrirDemande(); });
    ajouter(fichier, u"MenuQuitter"_s, u"&Quitter"_s, QKeySequence(u"Ctrl+Q"_s),
        [this] { Q_EMIT QuitterDemande(); });

    QMenu *bases = mBarre->addMenu(u"&Bases"_s);
    bases->setObjectName(u"MenuBases"_s);
    ajouter(bases, u"MenuDossiers"_s, u"&Dossiers clients…"_s, QKeySequence(),
        [&gestion] { gestion.OuvrirDossiers(nullptr); });
    ajouter(bases, u"MenuJournaux"_s, u"&Journaux de banque…"_s, QKeySequence(),
        [&gestion] { gestion.OuvrirJournaux(nullptr); });
    ajouter(bases, u"MenuRegles"_s, u"&Règles de ventilation…"_s, QKeySequence(),
        [&gestion] { gestion.OuvrirRegles(nullptr); });

    QMenu *menuAide = mBarre->addMenu(u"&Aide"_s);
    menuAide->setObjectName(u"MenuAide"_s);
    ajouter(menuAide, u"MenuManuel"_s, u"&Manuel utilisateur"_s, QKeySequence(Qt::Key_F1),
        [&aide] { aide.OuvrirManuel(); });
    ajouter(menuAide, u"MenuAideImport"_s, u"Aide à l'&import Coala"_s, QKeySequence(),
        [this] { Q_EMIT AideImportDemandee(); });
    ajouter(menuAide, u"MenuMaj"_s, u"Rechercher une &mise à jour…"_s, QKeySequence(),
        [&aide] { aide.VerifierMiseAJour(false); });
    ajouter(menuAide, u"MenuAPropos"_s, u"À &propos de Quillmare"_s, QKeySequence(),
        [&aide] { aide.MontrerAPropos(); });
}

bool MenusPrincipaux::OuvrirActif() const
{
    return mOuvrir->isEnabled();
}

// A disabled action also ignores its Ctrl+O shortcut, since the shortcut belongs to the action.
void MenusPrincipaux::ActiverOuvrir(bool actif)
{
    mOuvrir->setEnabled(actif);
}
