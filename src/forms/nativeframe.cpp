#include "nativeframe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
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

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// An atom keeps its number for the life of the X server: ask once. Every window is measured
// several times while it is built and placed.
template <const char* Name> xcb_atom_t atom(xcb_connection_t* c)
{
    static const xcb_atom_t value = internAtom(c, Name);
    return value;
}

constexpr char kNetSupported[] = "_NET_SUPPORTED";
constexpr char kNetRequestFrameExtents[] = "_NET_REQUEST_FRAME_EXTENTS";
constexpr char kNetFrameExtents[] = "_NET_FRAME_EXTENTS";
constexpr char kNetWmState[] = "_NET_WM_STATE";
constexpr char kNetWmStateSkipTaskbar[] = "_NET_WM_STATE_SKIP_TASKBAR";
constexpr char kMotifWmHints[] = "_MOTIF_WM_HINTS";

// The Motif hints: flags, functions, decorations, input mode, status.
constexpr uint32_t kMwmHintsFunctions = 0x01;
constexpr uint32_t kMwmFuncAll = 0x01, kMwmFuncResize = 0x02, kMwmFuncMove = 0x04,
                   kMwmFuncClose = 0x20;

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geo ? geo->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool wmSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom<kNetSupported>(c), XCB_ATOM_ATOM, 0, 4096), nullptr));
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

bool readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents, QMargins* out)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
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
    const xcb_window_t w = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c, w);
    const xcb_atom_t request = atom<kNetRequestFrameExtents>(c);
    const xcb_atom_t extents = atom<kNetFrameExtents>(c);
    QMargins margins;
    if (readExtents(c, w, extents, &margins))
        return margins;
    if (root == XCB_WINDOW_NONE || !wmSupports(c, root, request))
        return {}; // no window manager, no frame

    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    // A window manager answers within a millisecond or so, and every window waits for it
    // before it can be shown: look often. One that never answers costs a quarter of a second
    // once, and the window is then placed by its client size.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 250) {
        if (readExtents(c, w, extents, &margins))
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
    const xcb_atom_t skip = atom<kNetWmStateSkipTaskbar>(c);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, xcb_window_t(window->winId()), atom<kNetWmState>(c),
                        XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
}

void setNoClose(QWindow* window)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const xcb_window_t w = xcb_window_t(window->winId());
    const xcb_atom_t hints = atom<kMotifWmHints>(c);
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

} // namespace forms::native
