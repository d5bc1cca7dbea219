/*
 * A password prompt that builds its controls by objectName and checks the typed entry against the
 * settings row handed in by Preparer, the key derivation running off the window's thread. Each
 * accessor looks its control up by that name, so they work only once the constructor has run. A
 * correct entry clears the field, sets mAutorise and accepts. Each wrong one adds to mEchecs, and
 * from the third on a one-second QTimer counts down a wait while the field is read-only and
 * Valider disabled. The destructor and done both stop that timer, so no tick outlives the window.
 */
#include "ui/settings/WndMotDePasse.h"

#include "security/MotDePasse.h"
#include "storage/Environnement.h"
#include "storage/Logger.h"
#include "ui/common/accessibilite/Accessibilite.h"
#include "ui/common/apparence/StylesControles.h"
#include "ui/common/apparence/Theme.h"
#include "ui/common/attente/AttenteFenetre.h"
#include "ui/settings/ControlesFenetre.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace ControlesFenetre;

WndMotDePasse::WndMotDePasse(QWidget *parent)
    : DialogueOuvrant(parent)
{
    PreparerCadre(this, 520, 330, u"Accès aux paramètres"_s);

    CreerLibelle(this, u"TitreEcran"_s, u"Paramètres"_s, 16, 16, 488, 28);
    CreerLibelle(this, u"Explication"_s,
        u"Ces réglages engagent l'ensemble du cabinet : emplacement des données, durée de conservation, "
        u"règles de traitement."_s,
        16, 50, 488, 66, true);
    QLabel *libelleSaisie
        = CreerLibelle(this, u"LibelleSaisie"_s, u"Mot de passe d'administration"_s, 16, 122, 488, 24);
    QLineEdit *saisie
        = Accessibilite::Lier(libelleSaisie, CreerChamp(this, u"ChampSaisie"_s, 16, 146, 488, 30));
    saisie->setEchoMode(QLineEdit::Password);
    // The explanation and the message line are given the lines their texts need in the interface font.
    CreerLibelle(this, u"MessageErreur"_s, QString(), 16, 182, 488, 44, true);
    QPushButton *valider = CreerBouton(this, u"BoutonValider"_s, u"Valider"_s, 216, 280, 140, 34);
    valider->setDefault(true);
    QPushButton *annuler = CreerBouton(this, u"BoutonAnnuler"_s, u"Annuler"_s, 364, 280, 140, 34);
    connect(valider, &QPushButton::clicked, this, [this, valider] { BoutonValider_Pressed(valider); });
    connect(annuler, &QPushButton::clicked, this, [this, annuler] { BoutonAnnuler_Pressed(annuler); });

    setTabOrder(saisie, valider);
    setTabOrder(valider, annuler);
    // Escape presses the cancel button, even while the wait has disabled the rest.
    PasserEchapA(annuler);
}

WndMotDePasse::~WndMotDePasse()
{
    ArreterAttente();
}

QLabel *WndMotDePasse::TitreEcran() const
{
    return findChild<QLabel *>(u"TitreEcran"_s);
}
QLabel *WndMotDePasse::Explication() const
{
    return findChild<QLabel *>(u"Explication"_s);
}
QLabel *WndMotDePasse::LibelleSaisie() const
{
    return findChild<QLabel *>(u"LibelleSaisie"_s);
}
QLineEdit *WndMotDePasse::ChampSaisie() const
{
    return findChild<QLineEdit *>(u"ChampSaisie"_s);
}
QLabel *WndMotDePasse::MessageErreur() const
{
    return findChild<QLabel *>(u"MessageErreur"_s);
}
QPushButton *WndMotDePasse::BoutonValider() const
{
    return findChild<QPushButton *>(u"BoutonValider"_s);
}
QPushButton *WndMotDePasse::BoutonAnnuler() const
{
    return findChild<QPushButton *>(u"BoutonAnnuler"_s);
}

void WndMotDePasse::BoutonValider_Pressed(QPushButton *)
{
    Valider();
}

void WndMotDePasse::BoutonAnnuler_Pressed(QPushButton *)
{
    // Cleared before rejecting, so Autorise() reads false after a cancel even if an earlier check
    // had set it.
    mAutorise = false;
    reject();
}

void WndMotDePasse::Event_Opening()
{
    Centrer(this);
    setWindowTitle(u"Accès aux paramètres"_s);
    TitreEcran()->setText(u"Paramètres de Quillmare"_s);
    StylesControles::DefinirCouleurFond(this, Theme::CouleurFond());
    // Reset at each opening: the prompt starts with no grant and no failures counted.
    mAutorise = false;
    mEchecs = 0;
    AppliquerTheme();
    ChampSaisie()->setFocus();
}

void WndMotDePasse::Preparer(const Parametre &parametrage)
{
    mParametrage = parametrage;
}

void WndMotDePasse::done(int resultat)
{
    // Every way of closing ends here (Valider, Annuler, Escape, the close box): no wait survives the window.
    ArreterAttente();
    QDialog::done(resultat);
}

void WndMotDePasse::AppliquerTheme()
{
    AppliquerPolice(TitreEcran(), 18, true);
    StylesControles::DefinirCouleurTexte(TitreEcran(), Theme::CouleurTexte());
    AppliquerPolice(Explication(), 12);
    StylesControles::DefinirCouleurTexte(Explication(), Theme::CouleurTexteSecondaire());
    AppliquerPolice(LibelleSaisie(), 14);
    StylesControles::DefinirCouleurTexte(LibelleSaisie(), Theme::CouleurTexteSecondaire());
    AppliquerPolice(ChampSaisie(), 14);
    AppliquerPolice(MessageErreur(), 12);
    StylesControles::DefinirCouleurTexte(MessageErreur(), Theme::CouleurErreur());
    StylesControles::AppliquerBouton(BoutonValider());
    StylesControles::AppliquerBouton(BoutonAnnuler());
}

void WndMotDePasse::Valider()
{
    // With no row or no password there is nothing to check against. The message is shown, but no
    // failure is counted and no wait starts.
    if (!mParametrage) {
        Echouer(u"Le paramétrage n'a pas pu être lu."_s);
        return;
    }
    if (!mParametrage->MotDePasseDefini()) {
        Echouer(u"Aucun mot de passe n'est défini sur cette installation."_s);
        return;
    }
    // The key derivation takes a fifth of a second of processor: off the window's thread, which keeps painting.
    bool verifie = false;
    // The entry, hash and salt are copied into the lambda. verifie is captured by reference and
    // read right after this call, which relies on the call returning only once the check has run.
    AttenteFenetre::AttendreSurFil(this,
        [&verifie, saisie = ChampSaisie()->text(), hash = mParametrage->MotDePasseHash,
            sel = mParametrage->MotDePasseSel] {
            verifie = MotDePasse::VerifierMotDePasse(saisie, hash, sel);
        });
    if (verifie) {
        if (Environnement::Journal)
            Environnement::Journal->Info(u"Accès aux paramètres accordé."_s);
        // Cleared before accepting, so the typed password does not remain in the widget.
        ChampSaisie()->clear();
        mAutorise = true;
        accept();
        return;
    }
    ++mEchecs;
    if (Environnement::Journal)
        Environnement::Journal->Avertissement(
            u"Accès aux paramètres refusé (tentative "_s + QString::number(mEchecs) + u")."_s);
    // The first and second failures only show the message; the third and each later one start a
    // wait.
    if (mEchecs < 3)
        Echouer(u"Mot de passe incorrect."_s);
    else
        DemarrerAttente();
}

void WndMotDePasse::Echouer(const QString &message)
{
    Ecrire(MessageErreur(), message, Theme::CouleurErreur());
    ChampSaisie()->clear();
    ChampSaisie()->setFocus();
    // Only painted under the field: said where the focus is.
    Accessibilite::Annoncer(ChampSaisie(), message);
}

void WndMotDePasse::DemarrerAttente()
{
    // Doubling from 5: three failures give 5 s, four give 10, five 20, six 40. Seven double once
    // more to 80, then are clamped to 60. The loop's limit stops doubling once 60 is reached, so a
    // large mEchecs cannot overflow.
    mSecondesRestantes = 5;
    for (qint64 i = 0; i < mEchecs - 3 && mSecondesRestantes < 60; ++i)
        mSecondesRestantes *= 2;
    if (mSecondesRestantes > 60)
        mSecondesRestantes = 60;

    // The field keeps the focus and refuses typing until the wait is over. Disabled, it would hand the focus to
    // "Annuler", and the first space of the next password would close the prompt.
    ChampSaisie()->clear();
    ChampSaisie()->setReadOnly(true);
    BoutonValider()->setEnabled(false);
    ChampSaisie()->setFocus();
    AfficherAttente();
    // The wait is said as it starts; the seconds counted down after it are only painted.
    Accessibilite::Annoncer(ChampSaisie(), MessageErreur()->text());

    // Any earlier timer is released first, so mMinuteur never holds more than one running timer.
    ArreterAttente();
    mMinuteur = new QTimer(this);
    mMinuteur->setInterval(1000);
    // The lambda captures this timer rather than reading mMinuteur, so each tick passes the timer
    // it was made for.
    QTimer *minuteur = mMinuteur;
    connect(minuteur, &QTimer::timeout, this, [this, minuteur] { MinuteurAction(minuteur); });
    mMinuteur->start();
}

void WndMotDePasse::AfficherAttente()
{
    Ecrire(MessageErreur(),
        u"Mot de passe incorrect. Nouvelle tentative dans "_s + QString::number(mSecondesRestantes)
            + u" seconde(s)."_s,
        Theme::CouleurAvertissement());
}

void WndMotDePasse::MinuteurAction(QTimer *)
{
    // A tick that arrives after the wait was stopped, including a direct call, finds mMinuteur
    // null and changes nothing.
    if (!mMinuteur)
        return;
    --mSecondesRestantes;
    // Starting from 5, the first four ticks show 4, 3, 2 and 1. The fifth reaches 0 and ends the
    // wait.
    if (mSecondesRestantes > 0) {
        AfficherAttente();
        return;
    }
    ArreterAttente();
    // Undoes what DemarrerAttente locked: typing is allowed again and Valider is enabled.
    ChampSaisie()->setReadOnly(false);
    BoutonValider()->setEnabled(true);
    Ecrire(MessageErreur(), u"Vous pouvez réessayer."_s, Theme::CouleurTexteSecondaire());
    ChampSaisie()->setFocus();
    Accessibilite::Annoncer(ChampSaisie(), MessageErreur()->text());
}

void WndMotDePasse::ArreterAttente()
{
    if (!mMinuteur)
        return;
    mMinuteur->stop();
    // deleteLater rather than delete, because this is reached from MinuteurAction while the
    // timer's own timeout signal is still being delivered.
    mMinuteur->deleteLater();
    mMinuteur = nullptr;
}
