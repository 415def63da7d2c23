#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace bench {

// The club's site on loopback: every GET is answered with the one news page, at once. Runs on
// its own thread from start() until stop().
class HttpServer {
public:
    explicit HttpServer(std::string page);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on 127.0.0.1 on a free port; false if it cannot.
    bool start();
    void stop();
    int port() const { return m_port; }
    int hits() const { return m_hits; }

private:
    void serve();
    void answer(int client);

    std::string m_page;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_hits{0};
    std::thread m_thread;
};

} // namespace bench
