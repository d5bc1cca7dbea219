#pragma once

#include <QAccessibleWidget>

class QLineEdit;
class QVersionNumber;

// What a screen reader is told of a one-line field (QLineEdit: typed, read-only or a password). The toolkit's own
// interface answers, for any offset of the field's text, a run of text attributes that starts and ends at that
// offset: the desktop's reader on Linux reads a field's text run by run, up to the end of the last run it was
// given, and so said a field one character short ("DEM" for DEMO). It also never answers a word or a sentence asked
// at the end of the text, where the caret stands after typing: the program stopped there for good. This interface
// is the toolkit's, but for those two: the text is one run, without attributes, from its start to its end, and the
// word, sentence or line at the end of the text is the last one. Its offsets count characters, as the bus does, where
// the field's text counts UTF-16 units.
class InterfaceChamp : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface
{
public:
    explicit InterfaceChamp(QLineEdit *champ);

    // The interface for any one-line field, whatever its class; else none. Installed through
    // QAccessible::installFactory (Accessibilite::Installer), on the toolkit versions that need it (Necessaire).
    static QAccessibleInterface *Fabriquer(const QString &classe, QObject *objet);
    // True for the toolkit versions whose own interface of a field has the faults above (up to Qt 6.4).
    static bool Necessaire(const QVersionNumber &versionQt);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text quoi) const override;
    void setText(QAccessible::Text quoi, const QString &texte) override;
    QAccessible::State state() const override;

    void addSelection(int debut, int fin) override;
    QString attributes(int position, int *debut, int *fin) const override;
    int cursorPosition() const override;
    QRect characterRect(int position) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint &point) const override;
    void selection(int index, int *debut, int *fin) const override;
    QString text(int debut, int fin) const override;
    QString textBeforeOffset(
        int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const override;
    QString textAfterOffset(
        int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const override;
    QString textAtOffset(
        int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const override;
    void removeSelection(int index) override;
    void setSelection(int index, int debut, int fin) override;
    void setCursorPosition(int position) override;
    void scrollToSubstring(int debut, int fin) override;
    int characterCount() const override;

    void deleteText(int debut, int fin) override;
    void insertText(int position, const QString &texte) override;
    void replaceText(int debut, int fin, const QString &texte) override;

private:
    QLineEdit *Champ() const;
    // False for a password field, whose characters are never given (only their number, as stars).
    bool TexteLisible() const;
    // A position on the bus (in characters) in the field's text (in UTF-16 units); -1 and -2 kept.
    int Unites(int position) const;
    // The toolkit's text before, at or after `position` (in characters; -2 the caret, -1 the end), its bounds turned
    // into characters.
    enum class Sens { Avant, Sur, Apres };
    QString Morceau(
        Sens sens, int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const;
    // The same of a password field, as the stars it shows: a reader moving its caret (Left, Home, End) says
    // "star", never "blank". A field that shows nothing gives nothing.
    QString MorceauMasque(
        Sens sens, int position, QAccessible::TextBoundaryType limite, int *debut, int *fin) const;
};
