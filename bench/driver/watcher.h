#pragma once

#include "clock.h"

#include <xcb/xcb.h>

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// A pixel that a window shows once it has drawn something: its place in the window's client
// area and its colour as 0xRRGGBB.
struct Probe {
    int x, y;
    uint32_t rgb;
};

// Watches the X server from outside the programs under test: which top-level windows appear,
// when each is mapped and when anything is first drawn into it (the DAMAGE extension reports
// every drawing, whatever the toolkit), and what its pixels are. It also clicks (XTEST) and
// closes windows as a window manager would. Times are read when the server's event reaches us.
class Watcher {
public:
    struct Shown {
        xcb_window_t window = 0;
        Time mapped;
        Time painted;
    };

    Watcher() = default;
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool connect(const std::string& display, std::string* error);

    // The next top-level window of that process to be mapped and drawn into, not returned
    // before; nothing if none is by the deadline.
    std::optional<Shown> waitForPaint(pid_t pid, Time deadline);
    // The same once mapped, drawn or not: a window drawn before the watcher heard of its birth
    // is never seen drawing. Its `painted` is its `mapped`.
    std::optional<Shown> waitForMap(pid_t pid, Time deadline);
    // When the window first showed every probe's colour (within a step of 2 per channel):
    // the moment of the drawing after which they were all seen; nothing by the deadline.
    std::optional<Time> waitForPixels(xcb_window_t window, const std::vector<Probe>& probes, Time deadline);
    // The client area's top-left corner on the screen.
    std::optional<std::pair<int, int>> origin(xcb_window_t window);
    // Presses and releases the first mouse button there; returns when the press was sent.
    Time click(int rootX, int rootY);
    // Presses the keys (keysyms) in order and releases them in the reverse order, as a hand
    // plays a shortcut such as Alt+F4; false if the keyboard lacks one of them.
    bool pressChord(const std::vector<uint32_t>& keysyms);
    // Asks the window manager to raise the window and give it the focus, as a pager or a task
    // bar does (_NET_ACTIVE_WINDOW from a pager, which no focus-stealing rule holds back).
    void activate(xcb_window_t window);
    // True once the window holds the keyboard focus; false if it does not by the deadline.
    bool waitForFocus(xcb_window_t window, Time deadline);
    // Asks the window to close (WM_DELETE_WINDOW), as the close box does.
    void requestClose(xcb_window_t window);
    bool waitForDestroy(xcb_window_t window, Time deadline);
    // Reads the server's events for that long, so that none waits for us meanwhile.
    void keepReading(int milliseconds);
    // Forgets every window that has gone.
    void prune();

private:
    struct Window {
        uint32_t damage = 0;
        bool mapped = false;
        bool destroyed = false;
        bool returned = false;
        std::optional<xcb_get_property_cookie_t> pidCookie;
        pid_t pid = 0; // 0: not known yet, -1: none
        Time mappedAt;
        std::optional<Time> firstPaint;
        std::optional<Time> lastPaint;
        bool paintedSinceProbe = true;
    };

    // Reads what the server has sent, waiting for it until the deadline at most.
    void pump(Time deadline);
    std::optional<Shown> waitForWindow(pid_t pid, bool painted, Time deadline);
    void handle(xcb_generic_event_t* event, Time now);
    void track(xcb_window_t window);
    pid_t pidOf(Window& window);
    std::optional<uint32_t> pixel(xcb_window_t window, int x, int y);
    xcb_atom_t atom(const char* name);
    xcb_keycode_t keycode(uint32_t keysym);
    // A 32-bit client message about window, its first datum and the time, sent to `to`.
    void sendMessage(xcb_window_t to, uint32_t mask, xcb_window_t window, xcb_atom_t type, uint32_t first);

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageEvent = 0;
    xcb_atom_t m_netWmPid = 0, m_protocols = 0, m_deleteWindow = 0, m_activeWindow = 0;
    std::map<xcb_window_t, Window> m_windows;
};

} // namespace bench
