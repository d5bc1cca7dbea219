#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class ActivationFenetres;
class Annonces;
class DebitRegion;
class QKeyEvent;

// The accessibility layer: one object, made at its first use and gone with the application, that owns what the
// layer keeps from one event to the next (the control whose focus was told last, each window's activation as told,
// the notices, the limiters of the regions that change by themselves, the last key pressed) and the one filter
// through which the application's events reach its parts, always in this order:
//   1. key order (OrdreTouches.h), first: a key it keeps from the shortcuts reaches no other part until it is sent
//      again, in its turn;
//   2. dialogs: each key's time noted (what answers a key is told at once), each window's activation and each
//      dialog's close followed, for the activation given back;
//   3. notices: a key pressed or a click after a notice appeared ends it;
//   4. the bridge: the handler between the toolkit's accessibility events and the platform's bridge to the bus
//      (Accessibilite::FiltrerEvenements), which sees what those events, let through, have made.
// A part takes its place when it is first needed (Accessibilite::Installer puts them all; the notices' is there from
// the start). The parts know nothing of this object: it gives each one what it needs. The toolkit's own
// bridge, installed on the application once a reader listens, sees the keys before them all (it holds each one
// until the reader has answered for it); the held keys' rule (TouchesTenues.h), installed as the application
// starts, sees them after.
class CoucheAccessibilite : public QObject
{
public:
    enum class Partie { OrdreTouches, Dialogues, Annonces, Pont };

    static CoucheAccessibilite &Instance();

    // `filtre` becomes `partie`'s filter, in its place (the first one given stays).
    void Activer(Partie partie, QObject *filtre);
    bool Active(Partie partie) const
    {
        return partie != Partie::Pont && mParties.at(static_cast<std::size_t>(partie));
    }
    // The dialogs' part, in its place.
    void SuivreDialogues();

    ActivationFenetres &Activations() { return *mActivations; }
    Annonces &Notices() { return *mAnnonces; }
    // The limiters of the regions that change by themselves, while their region lives.
    QList<QPointer<DebitRegion>> &Regions() { return mRegions; }

    // The control the last focus event told of.
    QObject *FocusDit() const { return mFocusDit; }
    void NoterFocusDit(QObject *objet) { mFocusDit = objet; }

    // A key pressed by the user: true while it is handled, until the event loop turns again (what the program
    // does meanwhile answers it, and is told as it comes), and the window system's time of the last one.
    void NoterTouche(const QKeyEvent &touche);
    bool ReponseTouche() const { return mReponseTouche; }
    quint64 HorodatageTouche() const { return mHorodatageTouche; }

    // The bridge's part: what handled the toolkit's accessibility events before it, and whether a change of a
    // control's name or description is being made for the focus event that follows (not told).
    QAccessible::UpdateHandler &HandlerPrecedent() { return mPrecedent; }
    bool &Nommage() { return mNommage; }

    // For tests: told each part's name as an event reaches it.
    void Temoigner(std::function<void(Partie)> temoin) { mTemoin = std::move(temoin); }
    void Temoin(Partie partie) const
    {
        if (mTemoin)
            mTemoin(partie);
    }

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    explicit CoucheAccessibilite(QObject *parent);

    // The filters of parts 1 to 3, in their order.
    std::array<QPointer<QObject>, 3> mParties;
    QList<QPointer<DebitRegion>> mRegions;
    ActivationFenetres *mActivations = nullptr;
    Annonces *mAnnonces = nullptr;
    QPointer<QObject> mFocusDit;
    bool mReponseTouche = false;
    quint64 mHorodatageTouche = 0;
    QAccessible::UpdateHandler mPrecedent = nullptr;
    bool mNommage = false;
    std::function<void(Partie)> mTemoin;
};
