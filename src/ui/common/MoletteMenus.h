#pragma once

// The mouse wheel and the pop-up menus of the windows.
namespace MoletteMenus {

// One rule for every menu (combo box) of every window of the application: the wheel changes a menu's choice only
// while the menu has the keyboard focus. A wheel turned over it while the focus is elsewhere (the pointer passing
// on its way, the user typing in a field beside it) changes nothing, takes no focus, and goes on to what holds the
// menu (a list or a page that scrolls, for instance). Tab and a click still give the menu the focus, and the wheel
// then goes through its choices as before. Installed once on the application; does nothing when already installed
// or when there is no application yet.
void Installer();

} // namespace MoletteMenus
