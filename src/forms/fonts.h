#pragma once

#include "records.h"

#include <QBrush>
#include <QColor>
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

// What text of that colour in that font is drawn with. Qt copies unsmoothed glyphs onto a
// 16-bit surface with a blit that steps half a scan line per glyph row (qt_bitmapblit16_sse2
// steps its 16-bit destination by the scan line counted in 32-bit units), which garbles them
// and strews their rows over the surface; it takes that blit only for a plain-colour pen. Seen
// in Qt 6.4, the version this is built with, and later Qt 6 sources still step that way. On a
// newer Qt, look at the blit again and drop this once it steps by its own scan line: with a
// plain-colour pen here, tst_e2e_depth then finds 16 and 24 bits alike.
// For unsmoothed text this gives a one-pixel pattern of the colour, which goes Qt's general way
// and sets the same pixels at every depth; smoothed text keeps the plain colour, which Qt
// blends with its gamma.
QBrush textBrush(const QColor& color, const QFont& font);

} // namespace forms
