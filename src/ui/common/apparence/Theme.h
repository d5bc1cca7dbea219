#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

// The colours and the two font names of every window. Each colour function answers its dark value while the
// application is shown in dark mode and its light value otherwise, asking at every call. The font functions choose
// once, from the installed families, and remember their choice.
namespace Theme {

QColor CouleurAccent();
QColor CouleurBordure();
QColor CouleurErreur();
QColor CouleurSucces();
QColor CouleurAvertissement();
QColor CouleurSurface();
QColor CouleurFond();
QColor CouleurTexte();
QColor CouleurTexteSecondaire();

// "Segoe UI", else "Tahoma", else "System" (the toolkit's default interface font).
QString PoliceInterface();
// "Consolas", else "Courier New", else "System" (for this role: the system's fixed-width font).
QString PoliceChasseFixe();
// True when an installed font family has this name, case ignored.
bool PoliceInstallee(const QString &nom);

// Fonts ready to set on a control: the chosen family at the given size in points. "System" stands for the
// system's general font (interface) or, for PoliceChasseFixe, for Liberation Mono, else DejaVu Sans Mono (each
// only when installed and fixed-pitch), else the system's fixed-width font.
QFont FonteInterface(qreal points, bool gras = false);
QFont FonteChasseFixe(qreal points, bool gras = false);

// Whether the application is shown in dark mode now: the window colour of the application's palette is darker
// than its text colour (Qt 6.4 has no colour-scheme query).
bool ModeSombre();

// For tests: replace the dark-mode question and the list of installed families (nullptr puts back the real ones),
// and forget the remembered font choices.
void RemplacerModeSombre(std::function<bool()> question);
void RemplacerPolicesInstallees(std::function<QStringList()> familles);
void OublierPolices();

} // namespace Theme
