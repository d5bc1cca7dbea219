#pragma once

#include "ui/common/attente/ReponseFenetre.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

class QPushButton;

// The main window's keyboard focus: where it goes after a page change and after a window opened from this one has
// closed, held while a page changes under it, and kept off the button that goes back or quits when the toolkit
// hands it on by itself. What each page wants focused is the window's to say (Regles).
class FocusFenetre
{
public:
    struct Regles
    {
        // Where the user goes on from the page shown; nullptr to leave the focus where it is.
        std::function<QWidget *()> Cible;
        // True for a control of the results or management page, which a window opened from it leaves as it was.
        std::function<bool(QWidget *)> GardeSonFocus;
        // The bottom row's "Quitter" / "Étape précédente" / "Retour à l'accueil", and the home tile captioned
        // like it.
        std::function<bool(const QWidget *)> EstBoutonRetour;
        // True on the choice and options pages, whose late answers may change where the focus goes.
        std::function<bool()> Replacable;
        // The focus moved on along the window's tab chain.
        std::function<void()> Avancer;
    };

    // `suivant` is the window's forward button, the default one unless another push button has the focus.
    FocusFenetre(QWidget *fenetre, QPushButton *suivant, Regles regles);
    ~FocusFenetre();
    Q_DISABLE_COPY(FocusFenetre)

    // While one lives, the keyboard focus stays on its control whatever the window hides or disables, so that a
    // page change moves it once, where Placer puts it, and no control it passes is announced as focused (screen
    // readers follow every focus change). When the last one goes, a focus left on a control now hidden or
    // disabled moves on along the tab chain.
    class Retenue
    {
    public:
        explicit Retenue(FocusFenetre &focus);
        ~Retenue();
        Q_DISABLE_COPY(Retenue)

    private:
        FocusFenetre &mFocus;
    };
    // While one lives, no control of the window takes the focus: the control the window last had is forgotten and
    // every control refuses the focus, so that the window, activated again meanwhile (as a dialog over it closes),
    // focuses nothing. Once it is gone the controls take the focus again, and the page is given it in one move
    // (Placer), where a screen reader would otherwise have heard the control the window had first.
    class SansFocus
    {
    public:
        explicit SansFocus(QWidget &fenetre);
        ~SansFocus();
        Q_DISABLE_COPY(SansFocus)

    private:
        QList<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> mPolitiques;
    };

    // True while a Retenue lives: the window's own moves of the focus along the tab chain are refused.
    bool Retenu() const { return mRetenues > 0; }
    // The keyboard focus after a page change and after a window opened from this one has closed: where the page
    // shown says (Regles::Cible). Never a button that goes back or quits.
    void Placer();
    // The keyboard focus once a window opened from `controle` (a button or tile of the page shown; nullptr for a
    // menu item) has closed: on the results and management pages that control while it is enabled and visible, so
    // that one Return does again what the user did (for a menu item, the control of the page that had the focus);
    // otherwise, and on pages 0 and 1, where Placer puts it.
    void PlacerApres(QWidget *controle);
    // Once a read that the page waited for has answered: the focus goes where Placer now puts it, when it is still
    // where Placer or PlacerApres last put it (the user has not moved it since).
    void Replacer();
    // The window goes: its focus changes are no longer followed.
    void Arreter();

private:
    void Relacher();
    // Follows every focus change of the window. A focus that the toolkit hands on by itself to the button that
    // goes back or quits (the focused control was disabled or hidden, also while a window over this one was
    // active) is put where Placer puts it; the user's own Tab, click or shortcut to that button stays.
    void Changement(QWidget *ancien, QWidget *focus);
    // Keeps the default frame on the forward button unless another push button has the focus (Return then
    // presses that one).
    void Suivre(QWidget *focus);

    QWidget *mFenetre = nullptr;
    QPushButton *mSuivant = nullptr;
    Regles mRegles;
    int mRetenues = 0; // Retenue objects alive
    // Where Placer or PlacerApres last put the focus.
    FocusPlace mPlace;
    // The application's focus changes, followed for the default frame until the window goes.
    QMetaObject::Connection mSuivi;
    // The last control of this window that had the focus while the window was active: the one that the window
    // gets back when it is activated again, unless the toolkit moved it meanwhile.
    QPointer<QWidget> mDernier;
};
