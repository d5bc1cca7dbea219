#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <gtest/gtest.h>
#include <memory>
#include <string>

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

// Each case's button pressed by each key that presses a focused push button, in a window opened afresh with a fresh
// Poste each time: the key presses that button and no other, the case checks what it did, and every answer queued
// for the window's dialogs has been used. A case has Fenetre and Bouton (names), Ouvrir(Poste &), Preparer (may be
// empty) and Verifier, both called with the window and the Poste; a Poste holds the windows' environment as Env.
template <typename Poste, typename Cas> void PresserChaqueBouton(const QList<Cas> &cas)
{
    for (const Cas &c : cas) {
        for (const Touche &touche : {Retour, EntreePave, Espace}) {
            SCOPED_TRACE(std::string(c.Fenetre) + " " + c.Bouton + " " + touche.Nom);
            Poste poste;
            const std::unique_ptr<QDialog> f = c.Ouvrir(poste);
            if (c.Preparer)
                c.Preparer(*f, poste);
            EXPECT_EQ(PresserBouton(f.get(), QString::fromLatin1(c.Bouton), touche),
                QStringList {QString::fromLatin1(c.Bouton)});
            c.Verifier(*f, poste);
            EXPECT_TRUE(poste.Env.Dialogues().ReponsesEpuisees());
        }
    }
}

// Enter (Return, then the keypad's Enter) pressed from each case's control, in a window opened afresh with a fresh
// Poste each time: the key presses the window's default button and no other, and `verifier` (the case, the window
// and the Poste) checks what it did. A case has Fenetre, Controle and Defaut (names) and Ouvrir(Poste &).
template <typename Poste, typename Liste, typename Verifier>
void PresserEntreeDepuisChaqueControle(const Liste &cas, Verifier verifier)
{
    for (const auto &c : cas) {
        for (const Touche &touche : {Retour, EntreePave}) {
            SCOPED_TRACE(std::string(c.Fenetre) + " " + c.Controle + " " + touche.Nom);
            Poste poste;
            const std::unique_ptr<QDialog> f = c.Ouvrir(poste);
            EXPECT_EQ(PresserDepuis(
                          f.get(), QString::fromLatin1(c.Controle), QString::fromLatin1(c.Defaut), touche),
                QStringList {QString::fromLatin1(c.Defaut)});
            verifier(c, *f, poste);
        }
    }
}

} // namespace TestSupport
