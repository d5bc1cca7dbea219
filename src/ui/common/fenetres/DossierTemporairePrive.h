#pragma once

#include <QString>
#include <optional>

// The folder where the windows put the temporary files they hand to other programs (the print preview's PDF, the
// enlarged help picture): a folder of the user's own, mode 0700, in the runtime folder (XDG_RUNTIME_DIR) when
// there is one, else in the system's temporary folder, so that no other user can read or replace those files.
namespace DossierTemporairePrive {

// The folder's absolute path, created when missing. Empty when it cannot be created, or when what stands at its
// place is not a real folder (a link, a file) owned by the user; a folder of the user's with wider rights is
// narrowed to 0700 first. On failure `raison`, when given, receives why, as a phrase naming the folder.
QString Chemin(QString *raison = nullptr);

// Makes Chemin use the given folder in place of the real one, with the same checks (an empty text meaning "no
// temporary folder"); std::nullopt puts back the real one. For tests.
void Remplacer(std::optional<QString> chemin);

} // namespace DossierTemporairePrive
