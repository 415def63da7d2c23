#pragma once

#include <string>
#include <sys/types.h>

namespace bench {

// A private D-Bus session bus, as every desktop session has one. Without it each Qt program
// that shows a button asks libdbus to start a bus for it, and waits for the attempt: a cost
// that no desktop user pays. Stopped by the destructor.
class SessionBus {
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Starts dbus-daemon listening in folder; false if it is not installed or does not come up.
    bool start(const std::string& folder, const std::string& logPath);
    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return m_address; }

private:
    pid_t m_daemon = -1;
    std::string m_address;
};

} // namespace bench
