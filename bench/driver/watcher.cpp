/*
 * Tracks every top-level window through the X events it reads. A CreateNotify on the root starts
 * tracking with a DAMAGE object, MapNotify marks the window mapped and sends a _NET_WM_PID request
 * whose reply is read only when needed, and DamageNotify stamps paint times. Each wait method
 * loops between checking m_windows and pump(), which blocks up to 50 ms and feeds queued events to
 * handle(). connect() must succeed first; clicks, key chords and client messages go out on the
 * same connection.
 */
#include "watcher.h"

#include <xcb/damage.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bench {

namespace {

// Owns a reply that xcb allocated with malloc and frees it; a null reply, from an error, stays
// null.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}

// True when each of the low three bytes (red, green, blue) differs by at most 2: 0x102030 and
// 0x121F31 differ by 2, 1 and 1 and match. The top byte is ignored.
bool nearly(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > 2 || d < -2)
            return false;
    }
    return true;
}

} // namespace

Watcher::~Watcher()
{
    if (m_c)
        xcb_disconnect(m_c);
}

bool Watcher::connect(const std::string& display, std::string* error)
{
    m_c = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even on failure; m_c is already set, so the
    // destructor still disconnects it.
    if (xcb_connection_has_error(m_c)) {
        *error = "cannot connect to " + display;
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_c, &xcb_damage_id);
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_c, &xcb_test_id);
    if (!damage || !damage->present || !test || !test->present) {
        *error = "the X server lacks DAMAGE or XTEST";
        return false;
    }
    // DAMAGE events are numbered from this base; handle() adds XCB_DAMAGE_NOTIFY to it.
    m_damageEvent = damage->first_event;
    // The DAMAGE protocol expects its version to be queried before its other requests; the reply
    // is only freed.
    reply(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
    m_netWmPid = atom("_NET_WM_PID");
    m_protocols = atom("WM_PROTOCOLS");
    m_deleteWindow = atom("WM_DELETE_WINDOW");
    m_activeWindow = atom("_NET_ACTIVE_WINDOW");
    // SubstructureNotify on the root brings a CreateNotify for every new top-level window, and a
    // MapNotify when no window manager reparents it.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_c);
    return true;
}

xcb_atom_t Watcher::atom(const char* name)
{
    auto r = reply(xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void Watcher::track(xcb_window_t window)
{
    // Drawing can follow the map within a millisecond: watch for it from the window's birth.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
    Window& w = m_windows[window];
    w.damage = xcb_generate_id(m_c);
    xcb_damage_create(m_c, w.damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    // A window manager maps the window inside its frame, which only the window's own events
    // tell; on a busy machine that may have happened before we asked for them.
    auto attributes = reply(xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
    // Already mapped: the map time recorded is when this was found out, so it can be later than
    // the true one.
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
        w.mapped = true;
        w.mappedAt = Clock::now();
        // The pid request is only sent here; pidOf collects its reply later.
        w.pidCookie = xcb_get_property(m_c, 0, window, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    }
    xcb_flush(m_c);
}

void Watcher::handle(xcb_generic_event_t* event, Time now)
{
    // The top bit marks events sent with SendEvent; masking it lets those match as well.
    const uint8_t type = event->response_type & 0x7F;
    if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
        auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        auto it = m_windows.find(e->drawable);
        // Level reporting sends one event until the damage is taken: take it, so that the next
        // drawing is reported too.
        xcb_damage_subtract(m_c, e->damage, XCB_NONE, XCB_NONE);
        // Paints of unknown or not yet mapped windows are ignored, so firstPaint is never earlier
        // than mappedAt.
        if (it == m_windows.end() || !it->second.mapped)
            return;
        Window& w = it->second;
        if (!w.firstPaint)
            w.firstPaint = now;
        w.lastPaint = now;
        w.paintedSinceProbe = true;
        return;
    }
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        // A server hands a departed client's ids to the next one: a window may come back
        // under the id of one that has gone.
        if (e->parent == m_root && !e->override_redirect) {
            // Erasing first discards the old entry's returned and destroyed flags before the
            // reused id is tracked afresh.
            m_windows.erase(e->window);
            track(e->window);
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        // Told twice when no window manager stands between: through the root, which is always
        // heard, and through the window itself, which is heard only once it is tracked.
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        auto it = m_windows.find(e->window);
        // Unknown, or already mapped: a second notice of the same map leaves mappedAt at the
        // first.
        if (it == m_windows.end() || it->second.mapped)
            break;
        it->second.mapped = true;
        it->second.mappedAt = now;
        it->second.pidCookie = xcb_get_property(m_c, 0, e->window, m_netWmPid, XCB_ATOM_CARDINAL, 0, 1);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        auto it = m_windows.find(e->window);
        // The entry is marked rather than erased, so waitForPixels and waitForDestroy learn the
        // window went; prune() removes it.
        if (it != m_windows.end())
            it->second.destroyed = true;
        break;
    }
    default:
        break;
    }
}

void Watcher::pump(Time deadline)
{
    xcb_flush(m_c);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
    // The wait is capped at 50 ms so callers recheck their condition at least that often; with no
    // time left, only events already queued are read.
    if (left > 0)
        poll(&p, 1, int(std::min<long long>(left, 50)));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        handle(event, Clock::now());
        std::free(event);
    }
    xcb_flush(m_c);
}

pid_t Watcher::pidOf(Window& w)
{
    // The reply is waited for at most once. A missing property, or one that is not exactly four
    // bytes, leaves -1, so that window never matches a pid.
    if (w.pid == 0 && w.pidCookie) {
        auto r = reply(xcb_get_property_reply(m_c, *w.pidCookie, nullptr));
        w.pidCookie.reset();
        w.pid = (r && xcb_get_property_value_length(r.get()) == 4)
                    ? pid_t(*static_cast<uint32_t*>(xcb_get_property_value(r.get())))
                    : -1;
    }
    return w.pid;
}

std::optional<Watcher::Shown> Watcher::waitForPaint(pid_t pid, Time deadline)
{
    return waitForWindow(pid, true, deadline);
}

std::optional<Watcher::Shown> Watcher::waitForMap(pid_t pid, Time deadline)
{
    return waitForWindow(pid, false, deadline);
}

std::optional<Watcher::Shown> Watcher::waitForWindow(pid_t pid, bool painted, Time deadline)
{
    for (;;) {
        for (auto& [id, w] : m_windows) {
            // Windows are visited in id order, so the lowest qualifying id wins; `returned` keeps
            // a window from being handed out twice.
            if (!w.returned && w.mapped && (w.firstPaint || !painted) && pidOf(w) == pid) {
                w.returned = true;
                return Shown{id, w.mappedAt, w.firstPaint.value_or(w.mappedAt)};
            }
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        pump(deadline);
    }
}

std::optional<uint32_t> Watcher::pixel(xcb_window_t window, int x, int y)
{
    // This is a 1 x 1 ZPixmap read of every plane. The first four bytes are taken as the pixel,
    // and its low 24 bits are kept.
    auto r = reply(xcb_get_image_reply(
        m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr));
    if (!r || xcb_get_image_data_length(r.get()) < 4)
        return std::nullopt;
    uint32_t value;
    std::memcpy(&value, xcb_get_image_data(r.get()), 4);
    return value & 0xFFFFFF;
}

std::optional<Time> Watcher::waitForPixels(xcb_window_t window, const std::vector<Probe>& probes, Time deadline)
{
    for (;;) {
        auto it = m_windows.find(window);
        if (it == m_windows.end() || it->second.destroyed)
            return std::nullopt;
        Window& w = it->second;
        // Pixels are read only after a new drawing, so each frame is probed once.
        // paintedSinceProbe starts true, so a window drawn before tracking is probed on the first
        // pass.
        if (w.paintedSinceProbe && w.lastPaint) {
            w.paintedSinceProbe = false;
            // The time is taken before the pixels are read, so the result is the drawing's
            // arrival, not the later readback.
            const Time drawn = *w.lastPaint;
            const bool all = std::all_of(probes.begin(), probes.end(), [&](const Probe& p) {
                const auto seen = pixel(window, p.x, p.y);
                return seen && nearly(*seen, p.rgb);
            });
            if (all)
                return drawn;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        pump(deadline);
    }
}

std::optional<std::pair<int, int>> Watcher::origin(xcb_window_t window)
{
    // Translating the window's point 0, 0 to the root gives its client area's place on the screen,
    // whatever frame surrounds it.
    auto r = reply(xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr));
    if (!r)
        return std::nullopt;
    return std::make_pair(int(r->dst_x), int(r->dst_y));
}

Time Watcher::click(int rootX, int rootY)
{
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(rootX), int16_t(rootY), 0);
    // Let the pointer arrive first, as a hand would, so that the press is not timed with it.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    const Time pressed = Clock::now();
    // Button events go to where the pointer now is; the coordinates given here are not used.
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    xcb_flush(m_c);
    return pressed;
}

xcb_keycode_t Watcher::keycode(uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(m_c);
    // The whole keycode range is fetched in one request. Keysyms come keysyms_per_keycode to a
    // keycode, so index 10 with 4 per keycode is min_keycode + 2.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto r = reply(xcb_get_keyboard_mapping_reply(
        m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr));
    if (!r)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(r.get());
    for (int i = 0; i < length; ++i) {
        if (syms[i] == keysym)
            return xcb_keycode_t(setup->min_keycode + i / r->keysyms_per_keycode);
    }
    // 0 means not found; X keycodes start at 8, so it cannot clash with a real one.
    return 0;
}

bool Watcher::pressChord(const std::vector<uint32_t>& keysyms)
{
    std::vector<xcb_keycode_t> codes;
    for (uint32_t keysym : keysyms) {
        codes.push_back(keycode(keysym));
        // Every key is resolved before any is pressed, so a missing key never leaves another held
        // down.
        if (!codes.back())
            return false;
    }
    for (xcb_keycode_t code : codes)
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    xcb_flush(m_c);
    return true;
}

void Watcher::sendMessage(xcb_window_t to, uint32_t mask, xcb_window_t window, xcb_atom_t type, uint32_t first)
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    ev.data.data32[0] = first;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // Propagate is false, so the event reaches the clients that select `mask` on `to`; with no
    // mask, as in requestClose, it goes to the window's creator.
    xcb_send_event(m_c, 0, to, mask, reinterpret_cast<const char*>(&ev));
    xcb_flush(m_c);
}

void Watcher::activate(xcb_window_t window)
{
    // 2: the request comes from a pager.
    sendMessage(m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, window,
                m_activeWindow, 2);
}

bool Watcher::waitForFocus(xcb_window_t window, Time deadline)
{
    for (;;) {
        auto r = reply(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        if (r && r->focus == window)
            return true;
        if (Clock::now() >= deadline)
            return false;
        // Focus is polled, not notified: it is checked again every 5 ms at most, with events still
        // read meanwhile.
        pump(std::min(deadline, deadlineIn(5)));
    }
}

void Watcher::requestClose(xcb_window_t window)
{
    sendMessage(window, XCB_EVENT_MASK_NO_EVENT, window, m_protocols, m_deleteWindow);
}

bool Watcher::waitForDestroy(xcb_window_t window, Time deadline)
{
    for (;;) {
        auto it = m_windows.find(window);
        // A window that was never tracked, or was already pruned, counts as gone.
        if (it == m_windows.end() || it->second.destroyed)
            return true;
        if (Clock::now() >= deadline)
            return false;
        pump(deadline);
    }
}

void Watcher::keepReading(int milliseconds)
{
    const Time until = deadlineIn(milliseconds);
    while (Clock::now() < until)
        pump(until);
}

void Watcher::prune()
{
    std::erase_if(m_windows, [](const auto& entry) { return entry.second.destroyed; });
}

} // namespace bench
