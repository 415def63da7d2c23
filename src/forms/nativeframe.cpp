#include "nativeframe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace forms::native {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atoms we use, asked for together on first use: one wait for the server instead of one
// for each. An atom keeps its number for the life of the X server.
struct Atoms {
    xcb_atom_t supported, requestFrameExtents, frameExtents, wmState, skipTaskbar, motifWmHints;
};

const Atoms& atoms(xcb_connection_t* c)
{
    static const Atoms known = [c] {
        const char* const names[] = {"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                     "_NET_FRAME_EXTENTS", "_NET_WM_STATE",
                                     "_NET_WM_STATE_SKIP_TASKBAR", "_MOTIF_WM_HINTS"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(names[i])), names[i]);
        xcb_atom_t values[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i) {
            Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            values[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        return Atoms{values[0], values[1], values[2], values[3], values[4], values[5]};
    }();
    return known;
}

// The Motif hints: flags, functions, decorations, input mode, status.
constexpr uint32_t kMwmHintsFunctions = 0x01;
constexpr uint32_t kMwmFuncAll = 0x01, kMwmFuncResize = 0x02, kMwmFuncMove = 0x04,
                   kMwmFuncClose = 0x20;

// A window keeps its root for life, and each window is measured several times in a row while
// it is built and placed: the last one's root is kept.
struct KnownRoot {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t root = XCB_WINDOW_NONE;
};
KnownRoot g_knownRoot;

xcb_get_property_cookie_t askSupported(xcb_connection_t* c, xcb_window_t root)
{
    return xcb_get_property(c, 0, root, atoms(c).supported, XCB_ATOM_ATOM, 0, 4096);
}

bool wmSupports(xcb_connection_t* c, xcb_get_property_cookie_t asked, xcb_atom_t wanted)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, asked, nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == wanted)
            return true;
    }
    return false;
}

xcb_get_property_cookie_t askExtents(xcb_connection_t* c, xcb_window_t window)
{
    return xcb_get_property(c, 0, window, atoms(c).frameExtents, XCB_ATOM_CARDINAL, 0, 4);
}

bool readExtents(xcb_connection_t* c, xcb_get_property_cookie_t asked, QMargins* out)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, asked, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return false;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    *out = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    return true;
}

} // namespace

QMargins frameExtents(QWindow* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return window->frameMargins();
    const Atoms& atom = atoms(c);
    const xcb_window_t w = xcb_window_t(window->winId());
    // The questions go out together and the answers are read in turn.
    const bool rootKnown = g_knownRoot.window == w;
    const xcb_get_geometry_cookie_t geometry =
        rootKnown ? xcb_get_geometry_cookie_t{} : xcb_get_geometry(c, w);
    const xcb_get_property_cookie_t extents = askExtents(c, w);
    xcb_get_property_cookie_t supported =
        rootKnown ? askSupported(c, g_knownRoot.root) : xcb_get_property_cookie_t{};
    if (!rootKnown) {
        Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, geometry, nullptr));
        g_knownRoot = geo ? KnownRoot{w, geo->root} : KnownRoot{};
    }
    const xcb_window_t root = g_knownRoot.root;
    QMargins margins;
    if (readExtents(c, extents, &margins)) {
        if (rootKnown)
            xcb_discard_reply(c, supported.sequence);
        return margins;
    }
    if (root == XCB_WINDOW_NONE)
        return {};
    if (!rootKnown)
        supported = askSupported(c, root);
    if (!wmSupports(c, supported, atom.requestFrameExtents))
        return {}; // no window manager, no frame

    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atom.requestFrameExtents;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    // A window manager answers within a millisecond or so, and every window waits for it
    // before it can be shown: look often. One that never answers costs a quarter of a second
    // once, and the window is then placed by its client size.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 250) {
        if (readExtents(c, askExtents(c, w), &margins))
            return margins;
        QThread::usleep(200);
    }
    return {};
}

void setSkipTaskbar(QWindow* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const Atoms& atom = atoms(c);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), atom.wmState,
                        XCB_ATOM_ATOM, 32, 1, &atom.skipTaskbar);
    xcb_flush(c);
}

void setNoClose(QWindow* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const xcb_window_t w = xcb_window_t(window->winId());
    const xcb_atom_t hints = atoms(c).motifWmHints;
    uint32_t value[5] = {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, hints, hints, 0, 5), nullptr));
    if (reply && reply->format == 32 &&
        xcb_get_property_value_length(reply.get()) == int(sizeof value))
        std::memcpy(value, xcb_get_property_value(reply.get()), sizeof value);
    // Qt names no functions at all, meaning every one of them, when a window asks for none
    // of minimise, maximise and close: then only moving and resizing stay.
    if (!(value[0] & kMwmHintsFunctions) || (value[1] & kMwmFuncAll))
        value[1] = kMwmFuncMove | kMwmFuncResize;
    value[0] |= kMwmHintsFunctions;
    value[1] &= ~kMwmFuncClose;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, hints, hints, 32, 5, value);
    xcb_flush(c);
}

void bringToFront(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void waitForServer()
{
    if (xcb_connection_t* c = x11Connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace forms::native
