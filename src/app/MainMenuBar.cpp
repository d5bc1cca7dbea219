/*
 * The constructor builds the bar in File, Edit, Window, Help order, which is also the order the
 * menus appear in. AjouterMenu makes each menu a named child of the bar. AjouterElement then finds
 * that menu again by its object name and appends an action to it. A menu must therefore be added
 * before any of its items.
 */
#include "app/MainMenuBar.h"

#include <QCoreApplication>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

MainMenuBar::MainMenuBar()
{
    FileMenu();
    EditMenu();
    WindowMenu();
    HelpMenu();
}

QMenu *MainMenuBar::AjouterMenu(const QString &nom, const QString &titre)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(nom);
    menu->setEnabled(true);
    menu->setTitle(titre);
    addMenu(menu);
    return menu;
}

QAction *MainMenuBar::AjouterElement(
    const QString &menu, const QString &nom, const QString &titre, const QKeySequence &raccourci)
{
    // The lookup is limited to direct children, since AjouterMenu creates each menu with the bar
    // as its parent.
    QMenu *parent = findChild<QMenu *>(menu, Qt::FindDirectChildrenOnly);
    // The menu owns the action, so nothing here deletes it.
    auto *element = new QAction(parent);
    element->setObjectName(nom);
    element->setEnabled(true);
    if (titre == u"-"_s)
        element->setSeparator(true);
    else
        element->setText(titre);
    element->setVisible(true);
    // A separator gets no shortcut; an item passed no shortcut gets the empty default sequence.
    if (!element->isSeparator())
        element->setShortcut(raccourci);
    parent->addAction(element);
    return element;
}

void MainMenuBar::FileMenu()
{
    AjouterMenu(u"FileMenu"_s, u"&File"_s);
    QAction *quitter = AjouterElement(u"FileMenu"_s, u"FileQuit"_s, u"E&xit"_s);
    // QuitRole lets Qt place this item in the application menu on macOS.
    quitter->setMenuRole(QAction::QuitRole);
    connect(quitter, &QAction::triggered, qApp, &QCoreApplication::quit);
}

void MainMenuBar::EditMenu()
{
    AjouterMenu(u"EditMenu"_s, u"&Edit"_s);
    AjouterElement(u"EditMenu"_s, u"EditUndo"_s, u"&Undo"_s, QKeySequence(u"Ctrl+Z"_s));
    AjouterElement(u"EditMenu"_s, u"EditSeparator1"_s, u"-"_s);
    AjouterElement(u"EditMenu"_s, u"EditCut"_s, u"Cu&t"_s, QKeySequence(u"Ctrl+X"_s));
    AjouterElement(u"EditMenu"_s, u"EditCopy"_s, u"&Copy"_s, QKeySequence(u"Ctrl+C"_s));
    AjouterElement(u"EditMenu"_s, u"EditPaste"_s, u"&Paste"_s, QKeySequence(u"Ctrl+V"_s));
    // Delete has no shortcut, so its sequence stays empty.
    AjouterElement(u"EditMenu"_s, u"EditClear"_s, u"&Delete"_s);
    AjouterElement(u"EditMenu"_s, u"EditSeparator2"_s, u"-"_s);
    AjouterElement(u"EditMenu"_s, u"EditSelectAll"_s, u"Select &All"_s, QKeySequence(u"Ctrl+A"_s));
}

void MainMenuBar::WindowMenu()
{
    // Window has no mnemonic and no items.
    AjouterMenu(u"WindowMenu"_s, u"Window"_s);
}

void MainMenuBar::HelpMenu()
{
    AjouterMenu(u"HelpMenu"_s, u"&Help"_s);
}
