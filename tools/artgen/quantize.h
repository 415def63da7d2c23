#pragma once

#include <QImage>

// Reduces an opaque image to an Indexed8 image with a palette of at most
// maxColours entries (median cut). Every step breaks ties by colour value so
// the palette, and therefore the icon file, is the same on every run.
QImage quantize(const QImage& image, int maxColours);
