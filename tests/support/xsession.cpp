#include "xsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#ifndef KELVORA_XSHOT
#error "KELVORA_XSHOT must name the kelvora-test-xshot executable"
#endif

namespace {

constexpr int kStartTimeoutMs = 15000;
// How long a query that the display keeps disturbing is asked again before the suite gives up.
constexpr int kToolRetryMs = 10000;

const QStringList& proxyVariables()
{
    static const QStringList names = {
        QStringLiteral("http_proxy"), QStringLiteral("https_proxy"), QStringLiteral("no_proxy"),
        QStringLiteral("all_proxy"),  QStringLiteral("HTTP_PROXY"),  QStringLiteral("HTTPS_PROXY"),
        QStringLiteral("NO_PROXY"),   QStringLiteral("ALL_PROXY"),
    };
    return names;
}

// What a developer's desktop session leaks into the tests and would make a run there differ
// from one in CI: another display server, scaling, themes, a desktop to hand URLs to.
const QStringList& desktopVariables()
{
    static const QStringList names = {
        QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("XAUTHORITY"),
        QStringLiteral("SESSION_MANAGER"),
        QStringLiteral("XDG_SESSION_TYPE"),
        QStringLiteral("XDG_CURRENT_DESKTOP"),
        QStringLiteral("DESKTOP_SESSION"),
        QStringLiteral("QT_QPA_PLATFORMTHEME"),
        QStringLiteral("QT_STYLE_OVERRIDE"),
        QStringLiteral("QT_SCALE_FACTOR"),
        QStringLiteral("QT_SCREEN_SCALE_FACTORS"),
        QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"),
        QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"),
        QStringLiteral("QT_FONT_DPI"),
    };
    return names;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Stops a child politely first, so that it can release its display and lock files.
void stopProcess(QProcess* process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

// Reads one line from fd, waiting at most timeoutMs in all; empty on timeout or end of file.
QByteArray readLine(int fd, int timeoutMs)
{
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    while (!line.contains('\n')) {
        const int left = timeoutMs - int(clock.elapsed());
        pollfd request{fd, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&request, 1, left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char chunk[64];
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count <= 0)
            return {};
        line.append(chunk, count);
    }
    return line.left(line.indexOf('\n'));
}

} // namespace

XSession::XSession() : m_root(QDir::tempPath() + QStringLiteral("/kelvora-xsession-XXXXXX"))
{
    const QDir root(m_root.path());
    for (const char* name : {"home", "runtime", "data", "cache", "config"})
        root.mkpath(QLatin1String(name));
    // Programs refuse (or warn about) a runtime folder that others could read.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

XSession::~XSession()
{
    stop();
}

bool XSession::start(QSize screen, bool withWindowManager, int depth)
{
    stop();
    m_error.clear();
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_root.errorString();
        return false;
    }
    if (!startXvfb(screen, depth) || (withWindowManager && !startWindowManager())) {
        stop();
        return false;
    }
    return true;
}

void XSession::stop()
{
    // The window manager first: it would only complain about losing its display.
    stopProcess(m_windowManager.get());
    stopProcess(m_xvfb.get());
    m_windowManager.reset();
    m_xvfb.reset();
    m_display.clear();
}

QString XSession::errorString() const
{
    return m_error;
}

bool XSession::startXvfb(QSize screen, int depth)
{
    // Xvfb picks a free display itself and writes its number to this pipe once clients can
    // connect: no guessing of free numbers, no race with parallel suites.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("pipe: ") + QString::fromLocal8Bit(::strerror(errno));
        return false;
    }
    const int readFd = fds[0];
    const int writeFd = fds[1];

    m_xvfb = std::make_unique<QProcess>();
    m_xvfb->setProcessChannelMode(QProcess::MergedChannels);
    m_xvfb->setProgram(QStringLiteral("Xvfb"));
    m_xvfb->setArguments({
        QStringLiteral("-displayfd"),
        QString::number(writeFd),
        QStringLiteral("-screen"),
        QStringLiteral("0"),
        QStringLiteral("%1x%2x%3").arg(screen.width()).arg(screen.height()).arg(depth),
        QStringLiteral("-nolisten"),
        QStringLiteral("tcp"),
        QStringLiteral("-noreset"),
    });
    m_xvfb->setChildProcessModifier([writeFd] {
        // Only this child keeps the pipe's write end across exec.
        ::fcntl(writeFd, F_SETFD, 0);
        // A test that crashes must not leave its X server behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    m_xvfb->start();
    const bool started = m_xvfb->waitForStarted();
    ::close(writeFd);
    const QByteArray number = started ? readLine(readFd, kStartTimeoutMs).trimmed() : QByteArray();
    ::close(readFd);

    bool isNumber = false;
    number.toInt(&isNumber);
    if (!isNumber) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_xvfb->errorString() +
                  QLatin1Char('\n') + QString::fromLocal8Bit(m_xvfb->readAll());
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

bool XSession::startWindowManager()
{
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager->setProcessEnvironment(environment());
    m_windowManager->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager->waitForStarted()) {
        m_error = QStringLiteral("openbox did not start: ") + m_windowManager->errorString();
        return false;
    }

    // openbox announces itself on the root window only once it has taken over; a window
    // mapped before that would go unmanaged and never get a frame.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartTimeoutMs) {
        QByteArray answer;
        if (runTool(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                    &answer) &&
            answer.contains("window id"))
            return true;
        if (m_windowManager->state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("openbox did not manage the display:\n") +
              QString::fromLocal8Bit(m_windowManager->readAll());
    return false;
}

QString XSession::display() const
{
    return m_display;
}

QString XSession::rootPath() const
{
    return m_root.path();
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : desktopVariables() + proxyVariables())
        env.remove(name);

    const QDir root(m_root.path());
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    // A bus that is not there: nothing reaches the developer's desktop, and libdbus does not
    // start one of its own.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + root.filePath(QStringLiteral("runtime/no-bus")));

    if (m_display.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Chromium will not run its sandbox as root; CI runs as root. Tests only.
    if (runningAsRoot())
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

bool XSession::runTool(const QString& program, const QStringList& args, QByteArray* output,
                       int timeoutMs, QByteArray* errors) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    if (!errors)
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForStarted())
        return false;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QList<quint64> XSession::windowsOfPid(qint64 pid, bool onlyVisible) const
{
    // xdotool takes a pid of 0 as no filter at all and would list every window.
    if (pid <= 0)
        return {};
    QStringList criteria;
    if (onlyVisible)
        criteria << QStringLiteral("--onlyvisible");
    return searchWindows(criteria << QStringLiteral("--pid") << QString::number(pid));
}

QList<quint64> XSession::searchWindows(const QStringList& criteria) const
{
    // xdotool walks the whole window tree. A window that goes away during the walk (the web
    // engine makes and drops short-lived ones while it starts) ends it with an X error and
    // no output, the same exit status as "nothing matched" but with a message: that is no
    // answer, so ask again. Only a quiet exit with 1 means there is no such window.
    const QStringList args = QStringList{QStringLiteral("search")} + criteria;
    QByteArray output;
    QByteArray errors;
    for (QDeadlineTimer deadline(kToolRetryMs);; QThread::msleep(20)) {
        output.clear();
        errors.clear();
        const bool found = runTool(QStringLiteral("xdotool"), args, &output, 10000, &errors);
        if (found || errors.trimmed().isEmpty())
            break;
        if (deadline.hasExpired())
            qFatal("xdotool %s kept failing: %s", qPrintable(args.join(u' ')), errors.constData());
    }
    QList<quint64> windows;
    for (const QByteArray& line : output.split('\n')) {
        bool ok = false;
        const quint64 wid = line.trimmed().toULongLong(&ok);
        if (ok)
            windows.append(wid);
    }
    return windows;
}

QString XSession::xprop(quint64 wid, const QString& atom) const
{
    QByteArray output;
    if (!runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(wid), atom},
                 &output))
        return {};
    return QString::fromUtf8(output).trimmed();
}

quint64 XSession::activeWindow() const
{
    QByteArray output;
    if (!runTool(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}, &output))
        return 0;
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x400007"
    return QString::fromLatin1(output).section(u'#', 1).trimmed().toULongLong(nullptr, 16);
}

QList<quint64> XSession::stackingOrder() const
{
    QByteArray output;
    if (!runTool(QStringLiteral("xprop"),
                 {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, &output))
        return {};
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400006, 0x40001a"
    QList<quint64> windows;
    const QStringList ids =
        QString::fromLatin1(output).section(u'#', 1).split(u',', Qt::SkipEmptyParts);
    for (const QString& id : ids)
        windows.append(id.trimmed().toULongLong(nullptr, 16));
    return windows;
}

QRect XSession::clientGeometry(quint64 wid) const
{
    QByteArray output;
    if (!runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(wid)},
                 &output))
        return {};
    const QString text = QString::fromUtf8(output);
    const auto field = [&text](const char* name) {
        const QRegularExpression pattern(
            QStringLiteral("^\\s*%1:\\s*(-?\\d+)\\s*$").arg(QLatin1String(name)),
            QRegularExpression::MultilineOption);
        return pattern.match(text).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

QRect XSession::frameGeometry(quint64 wid) const
{
    const QRect client = clientGeometry(wid);
    if (client.isNull())
        return {};
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"; absent without a manager.
    const QString extents = xprop(wid, QStringLiteral("_NET_FRAME_EXTENTS"));
    const qsizetype equals = extents.indexOf(QLatin1Char('='));
    const QStringList values = equals < 0 ? QStringList() : extents.mid(equals + 1).split(u',');
    if (values.size() != 4)
        return client;
    return client.adjusted(-values[0].trimmed().toInt(), -values[2].trimmed().toInt(),
                           values[1].trimmed().toInt(), values[3].trimmed().toInt());
}

bool XSession::xdotool(const QStringList& args) const
{
    return runTool(QStringLiteral("xdotool"), args);
}

QImage XSession::screenshot(quint64 wid) const
{
    if (m_display.isEmpty())
        return {};
    QTemporaryFile file(QDir(m_root.path()).filePath(QStringLiteral("shot-XXXXXX.png")));
    if (!file.open())
        return {};
    file.close();
    const QStringList args = {QStringLiteral("-platform"), QStringLiteral("xcb"),
                              QString::number(wid), file.fileName()};
    if (!runTool(QStringLiteral(KELVORA_XSHOT), args))
        return {};
    return QImage(file.fileName(), "PNG");
}

QProcessEnvironment webTestEnvironment(QProcessEnvironment base, quint16 httpPort,
                                       const QString& host)
{
    // Chromium resolves names and picks proxies itself, so the mapping to the test server has
    // to be given to it, not to the system. The quotes keep the rule one argument.
    base.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                QStringLiteral("--no-proxy-server --disable-dev-shm-usage "
                               "--host-resolver-rules=\"MAP %1 127.0.0.1:%2\"")
                    .arg(host)
                    .arg(httpPort));
    // Qt's own network code in the same process would still use a proxy from the environment.
    for (const QString& name : proxyVariables())
        base.remove(name);
    if (runningAsRoot())
        base.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return base;
}

void applyToCurrentProcess(const QProcessEnvironment& env)
{
    for (const QString& name : proxyVariables()) {
        if (!env.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    }
    const QStringList names = env.keys();
    for (const QString& name : names)
        qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
}
