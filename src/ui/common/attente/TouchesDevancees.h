#pragma once

#include <QtGlobal>
#include <array>
#include <deque>
#include <vector>

// Keys typed while a dialog takes the keyboard reach that dialog, in the order they were typed.
//
// A shortcut or a button opens a dialog that holds the input of the window beneath (a file dialog, a box): the
// toolkit then drops every key that the window system still gives to the window beneath. And the window system
// gives it the keys until the dialog's window has the keyboard focus, a few milliseconds later, or much more on a
// loaded machine: a name typed at once behind Ctrl+O lost its first letters.
//
// So a key for a window that a dialog holds is kept here, as the display sent it, and so is every key after it
// until the kept ones have come back; once the keyboard is at a window that takes keys (the dialog, or the window
// again when the dialog has closed meanwhile), they are sent to it, through the display, in order. They come back
// as keys of that window, where every rule of the keys (repeats, order, the screen reader's turn) judges them as
// any other. The keeping is bounded: keys kept for a window the keyboard never reaches are sent to the dialog after
// a second, and keys sent that never come back are waited for no longer than that either.
class TouchesDevancees
{
public:
    // A key press or release as the display sent it.
    using Evenement = std::array<char, 32>;

    static constexpr qint64 BorneMs = 1000;

    // A key event from the display, at `maintenant` (ms, any steady clock). `renvoyee`: one this program sent
    // itself (the display marks each sent event so); `retenue`: for a window a dialog holds. True when it is kept,
    // to be given later by Prendre.
    bool Recue(const Evenement &evenement, bool renvoyee, bool retenue, qint64 maintenant);
    // The kept keys, to be sent now to the window that has the keyboard: counted as on their way back.
    std::vector<Evenement> Prendre(qint64 maintenant);

    bool Gardees() const { return !mFile.empty(); }
    // True once the first key kept has waited its bound.
    bool Echues(qint64 maintenant) const { return !mFile.empty() && maintenant - mDepuis >= BorneMs; }

private:
    std::deque<Evenement> mFile;
    qint64 mDepuis = 0;
    // Keys sent and not back yet, since when.
    int mEnRoute = 0;
    qint64 mEnvoi = 0;
};

namespace TouchesDevanceesX {

// Follows the display's key events for the whole application; installed after the other native filters, it reads
// each key first.
void Installer();

} // namespace TouchesDevanceesX
