#pragma once

#include "httpserver.h"
#include "sessionbus.h"
#include "watcher.h"
#include "xserver.h"

#include <cstdint>
#include <string>
#include <vector>

// What every program the bench runs meets, and where the launcher keeps what is pressed: shared
// by the start-up bench and the soak on a real X server.
namespace bench {

// The news page: one flat colour that nothing else on the screen has, so that its first paint
// in the pane can be told from the empty view and the artwork.
inline constexpr uint32_t kPageColour = 0x2a9d6f;
extern const char* const kPage;

// Four pixels of the news pane, in the client area (the launcher's and the bare web view
// window's alike), that show the page's colour once it is painted.
std::vector<Probe> pageProbes();

// The launcher's buttons that open the information windows, by their centres in the client
// area (the record's twips at 15 a pixel: left 7800, width 1215, height 495).
struct InfoButton {
    const char* window;
    int x, y;
};
inline constexpr InfoButton kInfoButtons[] = {
    {"Form1 (how to play)", 560, 128 + 16},
    {"Form2 (version notes)", 560, 176 + 16},
    {"Form3 (hardware)", 560, 224 + 16},
};

// What the programs under test run on: a private X display (managed by openbox if asked), the
// news server on loopback, a session bus as every desktop session has, the watcher of the
// screen, and the environment the programs get: nothing from the desktop the bench was started
// from, a fresh home in workDir, the club's host mapped to the news server inside Chromium.
// Everything is stopped by the destructor.
class Session {
public:
    // Throws std::runtime_error when a part does not come up (the bus may be missing).
    Session(const std::string& workDir, bool windowManager, std::string page);

    Watcher& watcher() { return m_watcher; }
    const HttpServer& http() const { return m_http; }
    const std::vector<std::string>& environment() const { return m_env; }
    bool hasBus() const { return m_hasBus; }

private:
    XServer m_x;
    HttpServer m_http;
    Watcher m_watcher;
    SessionBus m_bus;
    std::vector<std::string> m_env;
    bool m_hasBus = false;
};

} // namespace bench
