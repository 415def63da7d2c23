#pragma once

#include <string>
#include <sys/types.h>

namespace bench {

// A private X display for the runs: Xvfb with a 1280 x 1024 x 24 screen, and openbox managing
// it if asked. Both are stopped by stop() or the destructor.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server, and openbox if asked, returning once openbox has announced itself on
    // the root window. On failure, says why in *error.
    bool start(bool withWindowManager, const std::string& logPath, std::string* error);
    void stop();
    // ":N"
    const std::string& display() const { return m_display; }

private:
    bool windowManagerReady() const;

    pid_t m_xvfb = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
};

} // namespace bench
