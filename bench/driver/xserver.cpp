/*
 * Brings up a headless X display. Xvfb is forked with -displayfd so that it picks a free display
 * and reports the number through a pipe. If asked, openbox is then spawned on that display and
 * polled until it sets _NET_SUPPORTING_WM_CHECK on the root. stop(), also run by the destructor
 * and after each failure past the fork, kills both and clears the display name.
 */
#include "xserver.h"

#include "clock.h"
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace bench {

XServer::~XServer()
{
    stop();
}

bool XServer::start(bool withWindowManager, const std::string& logPath, std::string* error)
{
    // Xvfb picks a free display itself and writes its number to the pipe once it takes clients.
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    m_xvfb = fork();
    if (m_xvfb == 0) {
        setpgid(0, 0);
        close(fds[0]);
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec fails; 127 is the shell's status for a command not found.
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    const Time until = deadlineIn(15000);
    // Reads one byte at a time up to the newline, for at most 15 s; a closed pipe, as when Xvfb
    // dies, ends the loop with whatever digits came.
    while (Clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        *error = "Xvfb did not start (see " + logPath + ")";
        stop();
        return false;
    }
    m_display = ":" + number;
    if (!withWindowManager)
        return true;

    std::vector<std::string> env;
    // The window manager inherits this process's environment, with DISPLAY pointing at the new
    // server instead of any outer one.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + m_display);
    const char* openbox = "/usr/bin/openbox";
    m_windowManager = spawn({openbox, "--sm-disable"}, env, logPath).pid;
    const Time wmUntil = deadlineIn(15000);
    while (Clock::now() < wmUntil) {
        if (windowManagerReady())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "openbox did not start (see " + logPath + ")";
    stop();
    return false;
}

bool XServer::windowManagerReady() const
{
    xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Each check uses a fresh connection. only_if_exists is 1, so NONE means nothing has named the
    // atom yet.
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr), &std::free);
    bool ready = false;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> prop(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        // One 32-bit window id in the property is taken as the manager having announced itself.
        ready = prop && xcb_get_property_value_length(prop.get()) == 4;
    }
    xcb_disconnect(c);
    return ready;
}

void XServer::stop()
{
    if (m_windowManager > 0)
        killTree(m_windowManager);
    if (m_xvfb > 0)
        killTree(m_xvfb);
    // Reset so that a second stop(), such as the destructor's after a failed start, kills nothing
    // again.
    m_windowManager = m_xvfb = -1;
    m_display.clear();
}

} // namespace bench
