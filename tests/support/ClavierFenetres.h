#pragma once

#include <QString>
#include <QStringList>
#include <Qt>
#include <memory>

class QPushButton;
class QWidget;

// Keys sent to a window as the keyboard sends them, and the push buttons they pressed: what the tables of the
// Enter-key tests of each window folder share.
namespace TestSupport {

// A key that presses a push button, named for the failure messages.
struct Touche
{
    Qt::Key Code;
    Qt::KeyboardModifiers Modificateurs;
    const char *Nom;
};

inline const Touche Retour {Qt::Key_Return, Qt::NoModifier, "Entrée"};
inline const Touche EntreePave {Qt::Key_Enter, Qt::KeypadModifier, "Entrée du pavé numérique"};
inline const Touche Espace {Qt::Key_Space, Qt::NoModifier, "Espace"};

// Records, by objectName and in order, every push button of the window (and of its children) clicked from the
// moment it is built.
class BoutonsCliques
{
public:
    explicit BoutonsCliques(QWidget *fenetre);
    const QStringList &Noms() const { return *mNoms; }

private:
    std::shared_ptr<QStringList> mNoms = std::make_shared<QStringList>();
};

// Gives the focus to the push button `bouton` of the window, presses the key and answers the push buttons that
// the key pressed.
QStringList PresserBouton(QWidget *fenetre, const QString &bouton, const Touche &touche);
// Gives the focus to another push button than `defaut` first, then to the control `controle` (a field, a list, a
// check box), presses the key and answers the push buttons that the key pressed.
QStringList PresserDepuis(
    QWidget *fenetre, const QString &controle, const QString &defaut, const Touche &touche);

// Shows the control's window, makes it the active window and gives the control the focus as the Tab key would.
// Answers false (and fails the test) when the focus did not land on it (a hidden or disabled control).
bool DonnerFocus(QWidget *controle);
// Sends the key, pressed and released, to the control that has the focus.
void Taper(const Touche &touche);
// A push button of the window other than `exclu`, visible and enabled (nullptr when there is none): a focus that
// has gone through it must leave Enter to the default button again.
QPushButton *AutreBouton(QWidget *fenetre, const QPushButton *exclu);

} // namespace TestSupport
