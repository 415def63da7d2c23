#pragma once

#include "records.h"

#include <QFont>

namespace forms {

// Maps the Windows faces that the records name onto fonts that Debian ships. Call once,
// before the first window is built.
void installFontSubstitutes();

// The Qt font for a stored font, sized in pixels so that it keeps its 96-dpi metrics.
QFont makeFont(const FontRecord& record);

// Height of one text line of a caption in that font: the font's pixel size, as the classic
// bitmap faces had it (12 pixels at 9 pt).
int linePitch(const QFont& font);

} // namespace forms
