#pragma once

#include <QMargins>

class QWindow;

// What the window manager does to our top-level windows, asked for before they are mapped,
// so that a window can be centred by its outer size before anyone sees it.
namespace forms::native {

// The frame the window manager will put round this window. Under X11 the window manager is
// asked (_NET_REQUEST_FRAME_EXTENTS) and given a moment to answer; elsewhere the platform's
// own idea of the frame.
QMargins frameExtents(QWindow* window);

// Keeps the window off the task bar without making it a transient of anything.
void setSkipTaskbar(QWindow* window);

// Asks the window manager to offer no way to close the window (its Motif hints without the
// close function), which Qt's window flags cannot say for a window with no other title-bar
// button. Some window managers offer a close anyway.
void setNoClose(QWindow* window);

} // namespace forms::native
