#pragma once

#include <QIcon>

namespace forms {

// A window icon from an icon file. Qt's own reader ignores the transparency mask of 24-bit
// icon images and shows them as squares, so those are decoded here, mask and all; every
// other kind is left to Qt.
QIcon loadIcon(const QString& path);

} // namespace forms
