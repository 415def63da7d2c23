#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for pages that the program under test loads. It runs on
// the event loop of the thread that owns it, so a test only has to spin that loop (QTRY_*,
// QSignalSpy::wait) while a client, in-process or not, talks to it. Every answer closes its
// connection.
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    // What happens to a request for a path once its request line has arrived.
    enum class Mode {
        Answer,  // the page (200) or 404 at once
        Silent,  // read the request, never answer, keep the connection open
        Trickle, // the same answer as Answer, one byte every trickleMs
        Close,   // close the connection without a word
    };

    explicit TestHttpServer(QObject* parent = nullptr);

    // Listens on a port the system picks, so that parallel suites never collide.
    bool start();
    quint16 port() const;
    // Stops listening: later connections to the port are refused.
    void stop();
    // http://127.0.0.1:<port><path>
    QUrl url(const QString& path) const;

    // Paths are request paths without the query: "/news/index.html".
    void setPage(const QString& path, const QByteArray& body,
                 const QByteArray& contentType = "text/html; charset=utf-8");
    // The page at path answered with another status than 200 ("401 Unauthorized"), and extra
    // header lines ("WWW-Authenticate: Basic realm=\"club\"").
    void setPage(const QString& path, const QByteArray& body, const QByteArray& contentType,
                 const QByteArray& status, const QByteArrayList& headers);
    void removePage(const QString& path);
    void setMode(const QString& path, Mode mode, int trickleMs = 1000);

    // Requests seen for path (query ignored), counted when the request line arrives, so even
    // Silent and Close requests count.
    int hits(const QString& path) const;
    // Request targets in arrival order, as sent (path plus any query).
    QStringList requests() const;
    // The header lines of each whole request for path (query ignored), in arrival order, as
    // sent but without the request line: ["Host: 127.0.0.1:4711", "Accept: */*", ...].
    QList<QByteArrayList> headers(const QString& path) const;
    // Forgets hits, requests and headers; pages and modes stay.
    void clearRequests();
    // Spins the event loop until every connection made so far has been read and closed, a
    // killed client's included, whose request may still be waiting to be read. False when
    // one is still open after timeoutMs.
    bool drain(int timeoutMs = 10000);

signals:
    // A request line arrived; target as in requests().
    void requested(const QString& target);

private:
    struct Page {
        QByteArray body;
        QByteArray contentType;
        QByteArray status;
        QByteArrayList headers;
    };
    struct Behaviour {
        Mode mode = Mode::Answer;
        int trickleMs = 1000;
    };
    struct Connection;

    void accept();
    void readFrom(QTcpSocket* socket, Connection& connection);
    void answer(QTcpSocket* socket, const Connection& connection);
    QByteArray response(const Connection& connection) const;

    QTcpServer* m_server;
    QHash<QString, Page> m_pages;
    QHash<QString, Behaviour> m_behaviours;
    QHash<QString, int> m_hits;
    QStringList m_requests;
    QHash<QString, QList<QByteArrayList>> m_headers;
};
