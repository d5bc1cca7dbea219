#pragma once

#include <QMenuBar>

// The application's default menu bar: File, Edit, Window and Help, with English captions and no behaviour of the
// program's own. The application object keeps one instance for its whole life; no window shows it here (the main
// window builds its own menus).
class MainMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    MainMenuBar();

private:
    void FileMenu();
    void EditMenu();
    void WindowMenu();
    void HelpMenu();

    // A menu of the bar, named and captioned.
    QMenu *AjouterMenu(const QString &nom, const QString &titre);
    // An item of the named menu; a caption "-" makes a separator.
    QAction *AjouterElement(const QString &menu, const QString &nom, const QString &titre,
        const QKeySequence &raccourci = QKeySequence());
};
