#pragma once

class QComboBox;

// The mouse wheel and the pop-up menus of the windows.
namespace MoletteMenus {

// The wheel changes `menu`'s choice only while the menu has the keyboard focus. A wheel turned over it while the
// focus is elsewhere (the pointer passing on its way, the user typing in a field beside it) changes nothing, takes
// no focus, and goes on to what holds the menu (a list that scrolls, for instance). Tab and a click still give the
// menu the focus, and the wheel then goes through its choices as before. The filter lives as long as the menu.
void SeulementAvecFocus(QComboBox *menu);

} // namespace MoletteMenus
