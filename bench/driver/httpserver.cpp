/*
 * Serves one fixed HTML page over HTTP on a loopback port picked by the kernel. start() binds,
 * listens, records the port and runs serve() on its own thread. serve() answers one connection at
 * a time through answer() and closes it. answer() sends the page for GET /get.htm, counting hits,
 * and a 404 for anything else.
 */
#include "httpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace bench {

HttpServer::HttpServer(std::string page) : m_page(std::move(page)) {}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname reads back which one it chose.
    address.sin_port = 0;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 16) != 0)
        return false;
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void HttpServer::stop()
{
    // Set before the join: serve() polls with a 50 ms timeout, so it sees the flag within about
    // that time. The listener is closed only after the thread has stopped using it.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
    m_listener = -1;
}

void HttpServer::serve()
{
    while (!m_stopping) {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        answer(client);
        close(client);
    }
}

void HttpServer::answer(int client)
{
    // Read up to the end of the request head; a browser sends nothing after it for a GET.
    std::string request;
    char buffer[4096];
    // Stops at the blank line that ends the head, or at 64 KiB without one. Two seconds of silence
    // or a closed connection returns with nothing sent.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            return;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, std::size_t(n));
    }
    // rfind at position 0 is a prefix test. The trailing blank keeps /get.html or /get.htm?x from
    // matching.
    const bool isPage = request.rfind("GET /get.htm ", 0) == 0;
    if (isPage)
        ++m_hits;
    const std::string body = isPage ? m_page : std::string("not here");
    const std::string response = std::string(isPage ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                                 "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < response.size()) {
        // MSG_NOSIGNAL makes a peer that has gone away an error return, instead of a SIGPIPE that
        // would end the bench.
        const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}

} // namespace bench
