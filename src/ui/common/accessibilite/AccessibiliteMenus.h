#pragma once

#include <QAccessibleWidget>

class QComboBox;
class QVersionNumber;

// What a screen reader is told of a menu (a combo box that is not editable). The desktop's reader on Linux says a
// menu's label (through the label tied to it) and then the menu's value, which it reads as the menu's text, and it
// says a new choice made with the menu closed (Up, Down, Home, End, a letter) as text inserted there while that
// text is selected. So the menu offers its current choice as its text, the whole of it selected, and tells a new
// choice as that text inserted and the old one removed. It is named by its choice, unless a name was given to it, and its one child is its
// list, as the toolkit's own interface has it.
class InterfaceMenu : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit InterfaceMenu(QComboBox *menu);

    // The interface for any menu that is not editable, whatever its class, but those of the toolkit's own dialogs
    // (a file dialog's); else none. Installed through QAccessible::installFactory (Accessibilite::Installer).
    static QAccessibleInterface *Fabriquer(const QString &classe, QObject *objet);
    // Whether the toolkit of version `versionQt` needs this interface: before Qt 6.5 a menu's list offers
    // assistive technology no selection, and the desktop's reader finds a menu's choice only as its text. From 6.5
    // the toolkit's own interface is left to say it.
    static bool Necessaire(const QVersionNumber &versionQt);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text quoi) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *enfant) const override;
    QStringList actionNames() const override;
    void doAction(const QString &action) override;

    // Text: the current choice, wholly selected; nothing in it can be changed.
    void selection(int index, int *debut, int *fin) const override;
    int selectionCount() const override;
    void addSelection(int debut, int fin) override;
    void removeSelection(int index) override;
    void setSelection(int index, int debut, int fin) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int debut, int fin) const override;
    int characterCount() const override;
    QRect characterRect(int position) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int debut, int fin) override;
    QString attributes(int position, int *debut, int *fin) const override;

private:
    QComboBox *Menu() const;
};
