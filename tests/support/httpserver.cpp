/*
 * Serves canned pages over loopback. accept gives each new socket its own Connection record and
 * routes its data to readFrom. readFrom parses the request line once, recording the hit and
 * target, choosing the path's Behaviour and emitting requested; it then waits for the whole head
 * and any Content-Length body before answer responds as that Mode says. response builds the bytes
 * from m_pages or a 404. Pages, modes and counters are hashes keyed by the path without its query
 * and shared by all connections.
 */
#include "httpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// Request heads bigger than this are no client of ours; drop them rather than buffer forever.
constexpr qsizetype kMaxHead = 64 * 1024;

// Drops the query: "/get.htm?id=3" gives "/get.htm". A target without '?' comes back whole, and an
// empty target gives an empty path.
QString pathOf(const QString& target)
{
    const qsizetype query = target.indexOf(QLatin1Char('?'));
    return query < 0 ? target : target.left(query);
}

} // namespace

// Parse state of one socket, held by a shared_ptr that the readyRead lambda captures so it lasts
// as long as that connection. lineSeen means the request line is parsed; handled means the request
// was answered or closed, after which readFrom drops further data.
struct TestHttpServer::Connection {
    QByteArray buffer;
    bool lineSeen = false;
    bool handled = false;
    QByteArray method;
    QString target;
    Behaviour behaviour;
};

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

bool TestHttpServer::start()
{
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

void TestHttpServer::stop()
{
    m_server->close();
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl TestHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpServer::setPage(const QString& path, const QByteArray& body,
                             const QByteArray& contentType)
{
    setPage(path, body, contentType, "200 OK", {});
}

void TestHttpServer::setPage(const QString& path, const QByteArray& body,
                             const QByteArray& contentType, const QByteArray& status,
                             const QByteArrayList& headers)
{
    m_pages.insert(path, {body, contentType, status, headers});
}

void TestHttpServer::removePage(const QString& path)
{
    m_pages.remove(path);
}

void TestHttpServer::setMode(const QString& path, Mode mode, int trickleMs)
{
    // trickleMs is clamped to at least 1, so 0 or a negative value gives a 1 ms tick rather than a
    // zero-interval timer.
    m_behaviours.insert(path, {mode, qMax(1, trickleMs)});
}

int TestHttpServer::hits(const QString& path) const
{
    // A path never requested counts 0.
    return m_hits.value(path);
}

QStringList TestHttpServer::requests() const
{
    return m_requests;
}

QList<QByteArrayList> TestHttpServer::headers(const QString& path) const
{
    return m_headers.value(path);
}

void TestHttpServer::clearRequests()
{
    m_hits.clear();
    m_requests.clear();
    m_headers.clear();
}

bool TestHttpServer::drain(int timeoutMs)
{
    const auto open = [this] {
        const QList<QTcpSocket*> sockets = m_server->findChildren<QTcpSocket*>();
        return m_server->hasPendingConnections() ||
               std::any_of(sockets.begin(), sockets.end(), [](const QTcpSocket* socket) {
                   return socket->state() != QAbstractSocket::UnconnectedState;
               });
    };
    // Twice in a row with nothing open: a connection still in the system's queue is taken in
    // by the first pass.
    int quiet = 0;
    // Each pass spins events for up to 20 ms, so accept and readFrom run inside the wait. A socket
    // still counts as open until it reaches UnconnectedState.
    for (QDeadlineTimer deadline(timeoutMs); quiet < 2; ) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        quiet = open() ? 0 : quiet + 1;
    }
    return true;
}

void TestHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The socket is a child of the server, so connections still open (Silent ones) end
        // with it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, connection] { readFrom(socket, *connection); });
        // Bytes may already be buffered before readyRead was connected; reading them now keeps a
        // request that arrived whole from waiting for more data.
        if (socket->bytesAvailable() > 0)
            readFrom(socket, *connection);
    }
}

void TestHttpServer::readFrom(QTcpSocket* socket, Connection& connection)
{
    const QByteArray data = socket->readAll();
    if (connection.handled)
        return; // a Silent connection: whatever else comes is ignored
    connection.buffer += data;

    if (!connection.lineSeen) {
        // Clients may send blank lines before the request line; they are not part of it.
        while (connection.buffer.startsWith("\r\n") || connection.buffer.startsWith('\n'))
            connection.buffer.remove(0, connection.buffer.startsWith('\n') ? 1 : 2);
        const qsizetype end = connection.buffer.indexOf('\n');
        if (end < 0) {
            if (connection.buffer.size() > kMaxHead)
                socket->abort();
            return;
        }
        // "GET /get.htm?x=1 HTTP/1.1\r" trims and splits into method "GET" and target
        // "/get.htm?x=1". A line with fewer parts gets empty values from value(), so its path is
        // "".
        const QList<QByteArray> parts = connection.buffer.left(end).trimmed().split(' ');
        connection.lineSeen = true;
        connection.method = parts.value(0);
        connection.target = QString::fromLatin1(parts.value(1));
        const QString path = pathOf(connection.target);
        // A path without setMode gets the default Behaviour: Answer, 1000 ms.
        connection.behaviour = m_behaviours.value(path);
        ++m_hits[path];
        m_requests.append(connection.target);
        emit requested(connection.target);

        // Close aborts as soon as the request line is in, before the rest of the head. handled
        // makes any readyRead that is already queued return at once.
        if (connection.behaviour.mode == Mode::Close) {
            connection.handled = true;
            socket->abort();
            socket->deleteLater();
            return;
        }
    }

    // Answer only once the whole request is in, as a real server would: a client that is still
    // sending must not see the connection close under it.
    qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
    // bodyStart skips the separator's own length. If neither separator is present, headEnd stays
    // -1 and the check below returns to wait for more.
    qsizetype bodyStart = headEnd + 4;
    if (headEnd < 0) {
        headEnd = connection.buffer.indexOf("\n\n");
        bodyStart = headEnd + 2;
    }
    if (headEnd < 0) {
        if (connection.buffer.size() > kMaxHead)
            socket->abort();
        return;
    }
    qsizetype bodyLength = 0;
    // Lines are split on '\n' and trimmed, which drops a trailing "\r". "Content-Length: 5" gives
    // 5; a missing or non-numeric value gives 0.
    QByteArrayList headerLines = connection.buffer.left(headEnd).split('\n');
    headerLines.removeFirst(); // the request line
    for (QByteArray& line : headerLines) {
        line = line.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            bodyLength = line.mid(colon + 1).trimmed().toLongLong();
    }
    // For a head ending at 100 with CRLF, bodyStart is 104; with Content-Length 5 the answer waits
    // until 109 bytes are in. A request cut off earlier counts in hits() but never reaches
    // headers().
    if (connection.buffer.size() < bodyStart + bodyLength)
        return;
    m_headers[pathOf(connection.target)].append(headerLines);

    // Marking the request handled and clearing the buffer before answering makes any later bytes
    // on this connection be ignored instead of parsed as a second request.
    connection.handled = true;
    connection.buffer.clear();
    answer(socket, connection);
}

void TestHttpServer::answer(QTcpSocket* socket, const Connection& connection)
{
    switch (connection.behaviour.mode) {
    case Mode::Answer:
        socket->write(response(connection));
        socket->disconnectFromHost(); // after the pending bytes have gone out
        break;
    case Mode::Trickle: {
        // The timer is the socket's child, so it goes when the socket is deleted. sent indexes the
        // next byte: a 120-byte response at 1000 ms takes two minutes.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket,
                [socket, timer, bytes = response(connection), sent = qsizetype(0)]() mutable {
                    socket->write(bytes.mid(sent++, 1));
                    if (sent >= bytes.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                    }
                });
        timer->start(connection.behaviour.trickleMs);
        break;
    }
    // Silent writes nothing and leaves the socket open until the client closes it or the server is
    // destroyed.
    case Mode::Silent:
    case Mode::Close:
        break;
    }
}

QByteArray TestHttpServer::response(const Connection& connection) const
{
    const auto page = m_pages.constFind(pathOf(connection.target));
    const bool found = page != m_pages.constEnd();
    const QByteArray body = found ? page->body : QByteArrayLiteral("not found\n");
    const QByteArray type = found ? page->contentType : QByteArrayLiteral("text/plain");

    // no-store: a page the program loads twice must reach the server twice, or hits() lies.
    QByteArray head =
        "HTTP/1.1 " + (found ? page->status : QByteArrayLiteral("404 Not Found")) + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    if (found) {
        for (const QByteArray& line : page->headers)
            head += line + "\r\n";
    }
    // The length is the body's even for HEAD, where only the head is sent, so HEAD reports what
    // GET would carry.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "Connection: close\r\n\r\n";
    return connection.method == "HEAD" ? head : head + body;
}
