#pragma once

#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// A private X display (Xvfb, optionally with openbox managing it) for end-to-end tests, plus a
// clean home for the program under test. Everything it started is stopped by the destructor.
// Its helpers run the usual X tools (xdotool, xprop, xwininfo) against that display and block
// until they are done.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts Xvfb with a screen of that size and depth (bits per pixel) and, if asked, openbox;
    // returns once clients can connect and the window manager (if any) manages new windows.
    bool start(QSize screen = {1280, 1024}, bool withWindowManager = true, int depth = 24);
    void stop();
    // Why start() failed, with the servers' own messages.
    QString errorString() const;

    // ":N", empty until started.
    QString display() const;
    // The system environment made fit for the program under test: this display, the xcb
    // platform, HOME and XDG folders inside a temporary folder owned by this session, no
    // proxies, nothing of the desktop session the tests may have been started from. Valid
    // before start() too, then without DISPLAY.
    QProcessEnvironment environment() const;
    // The temporary folder that holds HOME ("home") and the XDG folders.
    QString rootPath() const;

    // Top-level windows whose _NET_WM_PID is pid; ids as xdotool prints them. A search that the
    // display disturbed is asked again; one that never gets through ends the suite.
    QList<quint64> windowsOfPid(qint64 pid, bool onlyVisible = true) const;
    // The same for any "xdotool search" criteria, e.g. {"--onlyvisible", "--name", "^Title$"}.
    QList<quint64> searchWindows(const QStringList& criteria) const;
    // Raw "xprop -id" output for that atom, e.g. "_NET_WM_NAME(UTF8_STRING) = \"Title\"".
    QString xprop(quint64 wid, const QString& atom) const;
    // The window the window manager gives the keyboard (_NET_ACTIVE_WINDOW); 0 if none.
    quint64 activeWindow() const;
    // The managed windows from the bottom of the stack to the top (_NET_CLIENT_LIST_STACKING).
    QList<quint64> stackingOrder() const;
    // Where the window's content is on the screen, and the same grown by the decorations the
    // window manager announces in _NET_FRAME_EXTENTS. Null rect if the window is unknown.
    QRect clientGeometry(quint64 wid) const;
    QRect frameGeometry(quint64 wid) const;
    // Runs xdotool with those arguments on this display; true if it exited with 0.
    bool xdotool(const QStringList& args) const;
    // That window (0: the whole screen) as the X server shows it; null image on failure.
    QImage screenshot(quint64 wid = 0) const;

private:
    // Runs an X tool on this display and tells whether it exited with 0; its standard output
    // in output, and its error output in errors (else passed on to the suite's).
    bool runTool(const QString& program, const QStringList& args, QByteArray* output = nullptr,
                 int timeoutMs = 10000, QByteArray* errors = nullptr) const;
    bool startXvfb(QSize screen, int depth);
    bool startWindowManager();

    QTemporaryDir m_root;
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
    QString m_error;
};

// base with what a QtWebEngine page needs to reach TestHttpServer at httpPort under the club's
// host name: Chromium's own resolver maps host to 127.0.0.1, no proxy (and no proxy variables),
// and no sandbox when running as root (Chromium refuses to start there otherwise). QtWebEngine
// reads these when it makes its first profile or page, so an in-process suite may apply them
// after QApplication exists, once the server's port is known.
QProcessEnvironment webTestEnvironment(QProcessEnvironment base, quint16 httpPort,
                                       const QString& host = QStringLiteral("www.vantrel.example"));

// Puts env into this process, for in-process suites: before QApplication for what Qt reads at
// start-up (QT_QPA_PLATFORM), before the first web page for the QtWebEngine variables. Proxy
// variables that env lacks are removed here too.
void applyToCurrentProcess(const QProcessEnvironment& env);
