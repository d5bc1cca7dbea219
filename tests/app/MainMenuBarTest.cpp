/*
 * Builds a parentless menu bar and checks its four top menus by object name and title, then each
 * menu's entries as object name, text (a dash for a separator) and shortcut, every entry enabled
 * and visible.
 */
#include "app/MainMenuBar.h"

#include <QMenu>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(MainMenuBar, MenusEtElementsNommes)
{
    MainMenuBar barre;
    EXPECT_EQ(barre.parentWidget(), nullptr);

    QStringList menus;
    // Each top-level action of the bar is read through its menu, whose object name and title make
    // one entry such as "FileMenu &File".
    for (QAction *action : barre.actions())
        menus << action->menu()->objectName() + u' ' + action->menu()->title();
    EXPECT_EQ(menus,
        (QStringList {
            u"FileMenu &File"_s, u"EditMenu &Edit"_s, u"WindowMenu Window"_s, u"HelpMenu &Help"_s}));

    auto decrire = [&](const QString &menu) {
        QStringList elements;
        // A menu is found by object name and listed as "name|text|shortcut"; an empty shortcut
        // leaves the last field blank, as in "FileQuit|E&xit|".
        for (QAction *action : barre.findChild<QMenu *>(menu)->actions()) {
            EXPECT_TRUE(action->isEnabled() && action->isVisible());
            elements << action->objectName() + u'|' + (action->isSeparator() ? u"-"_s : action->text()) + u'|'
                    + action->shortcut().toString();
        }
        return elements;
    };
    EXPECT_EQ(decrire(u"FileMenu"_s), QStringList {u"FileQuit|E&xit|"_s});
    EXPECT_EQ(barre.findChild<QMenu *>(u"FileMenu"_s)->actions()[0]->menuRole(), QAction::QuitRole);
    EXPECT_EQ(decrire(u"EditMenu"_s),
        (QStringList {u"EditUndo|&Undo|Ctrl+Z"_s, u"EditSeparator1|-|"_s, u"EditCut|Cu&t|Ctrl+X"_s,
            u"EditCopy|&Copy|Ctrl+C"_s, u"EditPaste|&Paste|Ctrl+V"_s, u"EditClear|&Delete|"_s,
            u"EditSeparator2|-|"_s, u"EditSelectAll|Select &All|Ctrl+A"_s}));
    EXPECT_TRUE(decrire(u"WindowMenu"_s).isEmpty());
    EXPECT_TRUE(decrire(u"HelpMenu"_s).isEmpty());
}

} // namespace
