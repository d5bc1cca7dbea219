#pragma once

#include <chrono>

// Hands the clipboard to the desktop's clipboard manager before the program ends, so that what the program put on
// it stays there after it quits. On X11 this is the clipboard-manager protocol: the program, still owner of the
// CLIPBOARD selection, asks the owner of the CLIPBOARD_MANAGER selection to convert it to SAVE_TARGETS; the manager
// then reads every format of the clipboard from the program, takes the selection over and answers.
//
// Without a clipboard manager (or away from X11) nothing can keep the clipboard once its owner has gone: what the
// program copied is lost when it quits.
namespace GestionnairePressePapiers {

enum class Issue {
    SansObjet,         // the program owns no clipboard, or the desktop is not an X11 one
    AucunGestionnaire, // no clipboard manager runs on this desktop
    Remis,             // the manager has saved the clipboard
    Refuse,            // the manager answered that it could not save it
    DelaiDepasse,      // the manager gave no answer in time
};

// Hands the clipboard over, waiting at most `delai` for the manager while the event loop keeps answering its
// requests. When the manager does not take the clipboard in time, the program gives up the selections it still
// owns, so that the toolkit does not try again (and wait again) while it shuts down.
Issue RemettreAuGestionnaire(std::chrono::milliseconds delai = std::chrono::seconds(1));

} // namespace GestionnairePressePapiers
