/*
 * Runs a private dbus-daemon for the session. start() gives the daemon the bench's own
 * environment, then polls every 10 ms for up to 10 s for its socket. It stops early if the daemon
 * exits. The destructor kills the daemon's process tree.
 */
#include "sessionbus.h"

#include "clock.h"
#include "process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace bench {

SessionBus::~SessionBus()
{
    if (m_daemon > 0)
        killTree(m_daemon);
}

bool SessionBus::start(const std::string& folder, const std::string& logPath)
{
    const char* daemon = "/usr/bin/dbus-daemon";
    if (access(daemon, X_OK) != 0)
        return false;
    const std::string socket = folder + "/bus";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    m_daemon = spawn({daemon, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket}, env, logPath)
                   .pid;
    const Time until = deadlineIn(10000);
    struct stat info {};
    while (Clock::now() < until) {
        if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            m_address = "unix:path=" + socket;
            return true;
        }
        if (hasExited(m_daemon))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace bench
