#pragma once

// Qt's own texts in French: the buttons, the file dialogs, the context menus of text fields and the other texts
// the toolkit draws itself. The application speaks French whatever the session's language, so the French
// translations of qtbase are loaded from Qt's translations folder (the Debian package qt6-translations-l10n).
namespace TraductionsQt {

// Installs the French translations of qtbase into the running application, once; later calls do nothing. False
// when they could not be loaded (the toolkit's texts then stay in English).
bool Installer();

} // namespace TraductionsQt
