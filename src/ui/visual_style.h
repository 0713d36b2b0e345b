#pragma once

// The program's dark look, kept among its resources under a style name.

#include <QString>

class QWidget;

namespace tessaro::ui {

inline const QString ProgramStyleName = QStringLiteral("Metropolis UI Dark");

// Loads the named style from the resources; false when there is none, and
// then every window keeps the system's look.
bool LoadVisualStyle(const QString& name);

// Draws a window or box in the loaded style (nothing when none was loaded).
void ApplyVisualStyle(QWidget& window);

// The font of the program's windows: Tahoma, 11 pixels high.
void ApplyProgramFont(QWidget& window);

// Widens each label and button of a window whose text is wider than its room,
// keeping its place and height: a layout in pixels is a guess at a font's
// widths, and Windows' Tahoma at 100 % draws some texts a pixel or two wider.
// Call it once the window's font, style and texts are set.
void FitTextWidths(QWidget& window);

} // namespace tessaro::ui
