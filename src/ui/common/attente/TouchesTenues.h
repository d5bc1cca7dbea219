#pragma once

#include <QHash>
#include <QSet>
#include <QtGlobal>

class QKeyEvent;

// The keys held down, followed as the display sends them, and which of their repeats to drop.
//
// A key held down repeats, and an X server sends each repeat in one of two ways: a release and a press at the same
// time (the default), or a press alone while the key is still down (a client that asked for detectable
// auto-repeat). The toolkit marks a repeat as such only when it happens to see the pair's press already queued as
// it reads the release; a repeat that reaches the program unmarked looks like a new press. So a repeat is told
// here by what the display sends: a press marked as a repeat, a press of a key already down, or a press at the
// very time of the same key's release.
//
// Ecarter sets the keys down now aside: their repeats are to be dropped until the key is released, that is until
// a press comes that is none of these. Only presses are dropped (and releases marked as repeats): a release acts
// on no control. Codes are the key's code on the display (or the toolkit's key where no display code is seen);
// times in milliseconds of the display's clock, 0 when unknown.
class TouchesTenues
{
public:
    // A press of `code`; true when it is a repeat of a key set aside, to be dropped.
    bool Appui(quint32 code, quint64 temps, bool repetitionDite);
    // A release of `code`; true when it is marked as a repeat of a key set aside, to be dropped.
    bool Relache(quint32 code, quint64 temps, bool repetitionDite);
    // The keys down now repeat nothing until released.
    void Ecarter() { mEcartees.unite(mEnfoncees); }
    // `code`, when it is down, repeats nothing until released.
    void Ecarter(quint32 code)
    {
        if (mEnfoncees.contains(code))
            mEcartees.insert(code);
    }
    bool Ecartee(quint32 code) const { return mEcartees.contains(code); }

    // Longest time between two repeats of a held key, initial delay included, with a margin: a press of a key
    // said down that comes later is a new press whose release went unseen (given to another program).
    static constexpr quint64 IntervalleRepetitionMaxMs = 2000;

private:
    QSet<quint32> mEnfoncees;
    QSet<quint32> mEcartees;
    // The last press or repeat of each key down, and the last release of each key set aside, by display time.
    QHash<quint32, quint64> mAppuis;
    QHash<quint32, quint64> mRelachees;
};

// A key acts once, where it was pressed: one rule for every window of the application, applied by one filter
// installed on the application as it starts.
//
// A key that acts (Return, Enter, Escape, Space outside a text, a function key, any key with Ctrl, Alt or Meta)
// acts on its press only: its repeats, while it is held, are dropped until it is released, whatever they would
// reach by then (the button it pressed again, the dialog that its press closed or opened, the next page). The keys
// held down when something new comes in front of the user (a window or a dialog shown or made active, a page or a
// step of a window shown, a wait started) repeat nothing there either: a press that began before it was shown
// never answers it. A key that only types (a letter held in a field) repeats as ever. And Alt with a key that no
// shortcut took types nothing, as in the desktop's other programs.
namespace TouchesEnfoncees {

// The keys down now repeat nothing until they are released.
void EcarterRepetitions();
// True for a repeat, marked as such by the toolkit, of a key set aside.
bool RepetitionEcartee(const QKeyEvent &touche);

} // namespace TouchesEnfoncees
