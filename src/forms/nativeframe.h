#pragma once

#include <QMargins>

class QWidget;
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

// Back from minimised if a window manager minimised it, over the other windows, and asking for
// the keyboard: a window manager may minimise a window that asked for no minimise button, and
// need not give the focus to a window that does not ask.
void bringToFront(QWidget* window);

// Waits until the X server has handled every request sent so far, drawing included, without
// delivering a single event meanwhile (QGuiApplication::sync() delivers them). Returns at once
// elsewhere.
void waitForServer();

} // namespace forms::native
