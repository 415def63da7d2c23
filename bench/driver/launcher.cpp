/*
 * Defines the news page and the probes that detect its paint, and builds a Session. A Session is
 * an X server, the loopback news server, a watcher on that display, an optional session bus and
 * the environment every program under test gets.
 */
#include "launcher.h"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

const char* const kPage =
    "<!DOCTYPE html><html style=\"background:#2a9d6f\"><head><meta charset=\"utf-8\">"
    "<title>news</title></head><body style=\"margin:0;font:13px sans-serif;color:#fff\">"
    "<p style=\"margin:4px\">club news</p></body></html>";

namespace {
// The news pane's rectangle in client coordinates. The bare web view window uses the same geometry
// (0, 288, 385, 289).
constexpr int kPaneLeft = 0, kPaneTop = 288, kPaneWidth = 385, kPaneHeight = 289;
} // namespace

std::vector<Probe> pageProbes()
{
    // Worked out, the probes are (4, 573), (192, 472), (381, 573) and (381, 328): inside the
    // pane's lower corners, right edge and centre, where the page background shows.
    return {{kPaneLeft + 4, kPaneTop + kPaneHeight - 4, kPageColour},
            {kPaneLeft + kPaneWidth / 2, kPaneTop + kPaneHeight / 2 + 40, kPageColour},
            {kPaneLeft + kPaneWidth - 4, kPaneTop + kPaneHeight - 4, kPageColour},
            {kPaneLeft + kPaneWidth - 4, kPaneTop + 40, kPageColour}};
}

namespace {

// Nothing from the desktop the bench was started from.
std::vector<std::string> programEnvironment(const std::string& display, int httpPort,
                                            const std::string& home)
{
    // The host-resolver rule sends the club's host to the news server's port, so the page comes
    // from loopback.
    std::vector<std::string> env{
        "PATH=/usr/local/bin:/usr/bin:/bin",
        "HOME=" + home,
        "XDG_RUNTIME_DIR=" + home + "/run",
        "DISPLAY=" + display,
        "QT_QPA_PLATFORM=xcb",
        "LANG=C.UTF-8",
        "QTWEBENGINE_CHROMIUM_FLAGS=--no-proxy-server --disable-dev-shm-usage "
        "--host-resolver-rules=\"MAP " KELVORA_CLUB_HOST " 127.0.0.1:" +
            std::to_string(httpPort) + "\"",
    };
    // Chromium will not start sandboxed as root.
    if (geteuid() == 0)
        env.emplace_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    return env;
}

} // namespace

Session::Session(const std::string& workDir, bool windowManager, std::string page)
    : m_http(std::move(page))
{
    std::string error;
    // The parts start in order: the watcher needs the display this server opens, and the
    // environment needs the HTTP port, known only after start().
    if (!m_x.start(windowManager, workDir + "/xserver.log", &error))
        throw std::runtime_error(error);
    if (!m_http.start())
        throw std::runtime_error("cannot listen on 127.0.0.1");
    if (!m_watcher.connect(m_x.display(), &error))
        throw std::runtime_error(error);
    const std::string home = workDir + "/home";
    std::filesystem::create_directories(home + "/run");
    chmod((home + "/run").c_str(), 0700);
    m_env = programEnvironment(m_x.display(), m_http.port(), home);
    // A bus that does not come up is not fatal; hasBus() reports it.
    m_hasBus = m_bus.start(workDir, workDir + "/dbus.log");
    if (m_hasBus)
        m_env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_bus.address());
}

} // namespace bench
