#include "ui/main/FocusFenetre.h"

#include <QApplication>
#include <QPushButton>

FocusFenetre::FocusFenetre(QWidget *fenetre, QPushButton *suivant, Regles regles)
    : mFenetre(fenetre)
    , mSuivant(suivant)
    , mRegles(std::move(regles))
{
    mSuivi = QObject::connect(qApp, &QApplication::focusChanged, fenetre,
        [this](QWidget *ancien, QWidget *focus) { Changement(ancien, focus); });
}

FocusFenetre::~FocusFenetre()
{
    Arreter();
}

void FocusFenetre::Arreter()
{
    QObject::disconnect(mSuivi);
}

void FocusFenetre::Placer()
{
    // Where the user goes on from the page shown. The toolkit would leave the focus on the pressed button, or
    // hand it on along the tab chain when that button is hidden or disabled (the bottom row is disabled during
    // the options page's read and during a run): a Return there would then go back a page or quit. So the
    // focus is always put in the page: Return from there presses the forward button, or chooses what is still
    // missing.
    if (QWidget *cible = mRegles.Cible())
        mPlace.Placer(cible);
    else
        mPlace.Retenir(mFenetre->focusWidget());
}

void FocusFenetre::Replacer()
{
    if (mPlace.Inchange() && mRegles.Replacable())
        Placer();
}

FocusFenetre::Retenue::Retenue(FocusFenetre &focus)
    : mFocus(focus)
{
    ++mFocus.mRetenues;
}

FocusFenetre::Retenue::~Retenue()
{
    if (--mFocus.mRetenues == 0)
        mFocus.Relacher();
}

void FocusFenetre::Relacher()
{
    // A focus held on a control that has been hidden or disabled meanwhile, and that nothing placed since, goes
    // on along the tab chain as the toolkit would have sent it.
    QWidget *focus = mFenetre->focusWidget();
    if (focus && (!focus->isEnabled() || !focus->isVisibleTo(mFenetre)))
        mRegles.Avancer();
}

FocusFenetre::SansFocus::SansFocus(QWidget &fenetre)
{
    // Forgotten first: a control that refuses the focus would still get it back with the window's activation.
    if (QWidget *focus = fenetre.focusWidget())
        focus->clearFocus();
    const QList<QWidget *> controles = fenetre.findChildren<QWidget *>();
    for (QWidget *controle : controles) {
        if (controle->focusPolicy() != Qt::NoFocus) {
            mPolitiques.append({controle, controle->focusPolicy()});
            controle->setFocusPolicy(Qt::NoFocus);
        }
    }
}

FocusFenetre::SansFocus::~SansFocus()
{
    for (const auto &[controle, politique] : std::as_const(mPolitiques)) {
        if (controle)
            controle->setFocusPolicy(politique);
    }
}

void FocusFenetre::PlacerApres(QWidget *controle)
{
    // Nothing that the results page or the management page shows depends on what a window opened from it changes,
    // so the control the user pressed is still where they are: Return there opens the preview, the help or the
    // list again, which is harmless, where the run's log would have passed Return to "Nouveau traitement" and
    // dropped the results. The choice and options pages may have lost a choice meanwhile: they keep Placer.
    // A window opened from a menu there gives the focus back to the control of the page that had it, so that
    // Return does what it did before the menu was used.
    if (!controle)
        controle = mFenetre->focusWidget();
    const bool pageDuControle
        = controle && mRegles.GardeSonFocus(controle) && !mRegles.EstBoutonRetour(controle);
    if (pageDuControle && controle->isEnabled() && controle->isVisible()) {
        mPlace.Placer(controle);
        return;
    }
    Placer();
}

void FocusFenetre::Changement(QWidget *ancien, QWidget *focus)
{
    if (!focus || focus->window() != mFenetre)
        return;
    if (mRegles.EstBoutonRetour(focus) && focus != mDernier) {
        // Within the window, the control left behind tells who moved the focus: the user leaves a control that
        // can still take it, whereas the toolkit hands it on from a control just disabled or hidden (a reload of
        // the choices disables "Étape suivante", a page change hides its controls). Coming back from another
        // window, the window gets the control it last had, unless the toolkit moved it while the other window
        // was active.
        const bool interne = ancien && ancien->window() == mFenetre;
        if (!interne || !ancien->isEnabled() || ancien->isHidden() || !ancien->isVisible()) {
            Placer();
            if (QApplication::focusWidget() != focus)
                return;
        }
    }
    mDernier = focus;
    Suivre(focus);
}

void FocusFenetre::Suivre(QWidget *focus)
{
    // Return presses the focused push button, else "Étape suivante" (keyPressEvent): the default frame says
    // which. Outside a dialog the toolkit draws the focused button as the default one but, once the focus has
    // left it, never gives the frame back to the window's default button; this does.
    if (!focus || focus->window() != mFenetre)
        return;
    auto *bouton = qobject_cast<QPushButton *>(focus);
    mSuivant->setDefault(!bouton || bouton == mSuivant);
}
