// What the built program does when the things around it fail: a game or tool that cannot
// start, a page opener that is missing, fails or hangs, a news host that is down, mute, slow,
// huge or broken, a web engine plugin that is missing or broken, no display or one that cannot
// be reached; how it runs started as a user starts it, as root too; and how it ends whatever
// order its windows are closed in. One X server with openbox for the suite, a fresh launcher
// per case, driven with xdotool like a user would.
//
// Where the failure is the program's own it says so once, in a box titled "kelvora"; where it
// is the browser's or the page opener's, the program says nothing and goes on.
#include "e2efixture.h"
#include "faultsupport.h"
#include "support/httpserver.h"
#include "support/stubopen.h"
#include "support/tempgame.h"
#include "support/xsession.h"
#include "unuseddisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

#ifndef KELVORA_INSTALLED_TOOLS
#error "KELVORA_INSTALLED_TOOLS must name the installed tools folder"
#endif
#ifndef KELVORA_INSTALLED_WEBENGINE
#error "KELVORA_INSTALLED_WEBENGINE must name the installed web engine plugin"
#endif

enum class StartFault { GameMissing, GameNotExecutable, GameNotAProgram, GameIsFolder, ToolMissing };
enum class OpenerFault { NotOnPath, Fails, Hangs };
enum class NewsFault { Refused, NoSuchHost, Silent, Trickle, Huge, Broken };
enum class PluginFault { Missing, Text, RandomBytes };
enum class DisplayFault { Unset, NoServer, NoSocket };
Q_DECLARE_METATYPE(StartFault)
Q_DECLARE_METATYPE(PluginFault)
Q_DECLARE_METATYPE(DisplayFault)
Q_DECLARE_METATYPE(OpenerFault)
Q_DECLARE_METATYPE(NewsFault)
Q_DECLARE_METATYPE(faults::Order)

using faults::Way;
using faults::Win;

namespace {

const QString kNews = QStringLiteral("/get.htm");
const QByteArray kNewsPage = "<html><body>news</body></html>";
const QString kErrorTitle = QStringLiteral("kelvora");
const QString kExitTitle = QStringLiteral("退出");
// What the program says on its error output when the web engine's sandbox cannot run, and
// when there is no display.
const QByteArray kNoSandboxLine = "start kelvora with QTWEBENGINE_DISABLE_SANDBOX=1";
const QByteArray kNoDisplayLine = "kelvora needs a graphical desktop: no display found";

// Launcher buttons by the middle of their face, and the red sign-up caption, in its client area.
constexpr QPoint kEnterGame(560, 48);
constexpr QPoint kPatch(560, 96);
constexpr QPoint kExit(560, 288);
constexpr QPoint kSignUp(548, 500);
// The hardware window's "查看您电脑配置".
constexpr QPoint kToolButton(76, 200);

struct Information {
    QString title;
    QPoint opener; // on the launcher
    QPoint closer; // the window's own closing button
};

const Information& information(Win win)
{
    static const Information kWindows[] = {
        {QStringLiteral("操作说明"), QPoint(560, 144), QPoint(356, 412)},
        {QStringLiteral("版本介绍"), QPoint(560, 192), QPoint(356, 260)},
        {QStringLiteral("硬件支持"), QPoint(560, 240), QPoint(272, 76)},
    };
    return kWindows[int(win) - int(Win::Form1)];
}

// A page that is neither HTML nor UTF-8 as written: unclosed and crossed tags, a script cut
// off in the middle, stray continuation bytes, overlong and truncated sequences, a NUL. Its
// background shows that the engine got through it.
QByteArray brokenPage()
{
    QByteArray page = "<html><head><meta charset=utf-8><title>\xff\xfe news</title>"
                      "<body style='background:#d0f0ff'><div><p>news \xc3\x28 \xa0\xa1 "
                      "\xf0\x28\x8c\xbc \xc0\xaf \xed\xa0\x80<table><tr><td>unclosed <b><i>"
                      "crossed</b></i><";
    page += QByteArray("\0\x01\x7f", 3);
    page += "<script>var x = '\xff\xfe'; document.write('<p'</scr";
    return page;
}

// 50 MB of paragraphs in the same colour.
QByteArray hugePage()
{
    QByteArray page = "<html><body style='background:#d0f0ff'>";
    const QByteArray paragraph = "<p>news news news news news news news news news news</p>\n";
    page.reserve(50 * 1024 * 1024 + paragraph.size());
    while (page.size() < 50 * 1024 * 1024)
        page += paragraph;
    return page;
}

// The web engine's helper processes that pid started (its zygotes).
int engineHelpers(qint64 pid)
{
    int found = 0;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        QFile stat(processes.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(nameEnd + 2).split(' ');
        const QByteArray name = line.mid(line.indexOf('(') + 1, nameEnd - line.indexOf('(') - 1);
        if (rest.size() > 1 && rest[1].toLongLong() == pid && name.startsWith("QtWebEngine"))
            ++found;
    }
    return found;
}

} // namespace

class FaultsEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void programThatCannotStart_data();
    void programThatCannotStart();
    void pageOpenerFails_data();
    void pageOpenerFails();
    void newsHostFails_data();
    void newsHostFails();
    void enginePluginFails_data();
    void enginePluginFails();
    void startedAsAUserStartsIt();
    void noDisplay_data();
    void noDisplay();
    void closingOrder_data();
    void closingOrder();

private:
    QProcessEnvironment environment() const { return webTestEnvironment(m_x.environment(), m_http.port()); }
    void startLauncher(const QProcessEnvironment& env,
                       const QString& binary = QStringLiteral(KELVORA_BINARY),
                       QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    // Captions of the launcher process's visible top-level windows, sorted.
    QStringList titles() const;
    quint64 windowTitled(const QString& title) const;
    void clickAt(quint64 wid, QPoint client) const;
    void key(quint64 wid, const QString& keys) const;
    // The one error box of ours: exactly one appears, it is photographed, and Return ends it.
    void dismissOneErrorBox(const QString& artifact);
    // The launcher still answers: its exit question comes and goes with No.
    void exitQuestionAnsweredNo(int withinMs = 10000);
    void close(Win win, Way way);

    XSession m_x;
    TestHttpServer m_http;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_launcher;
    quint64 m_main = 0;
    QString m_mainTitle;
};

// Stops the test function when a helper has failed.
#define CHECKED(call)                                                                             \
    do {                                                                                          \
        call;                                                                                     \
        if (QTest::currentTestFailed())                                                           \
            return;                                                                               \
    } while (false)

void FaultsEndToEnd::initTestCase()
{
    QVERIFY2(m_x.start(QSize(1280, 1024), true), qPrintable(m_x.errorString()));
    QVERIFY(m_http.start());
    QVERIFY(QDir().mkpath(QStringLiteral(KELVORA_ARTIFACTS)));
}

void FaultsEndToEnd::init()
{
    m_http.setPage(kNews, kNewsPage);
    m_http.setMode(kNews, TestHttpServer::Mode::Answer);
    m_http.clearRequests();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_launcher.reset();
    m_main = 0;
}

void FaultsEndToEnd::cleanup()
{
    if (m_launcher && m_launcher->state() != QProcess::NotRunning) {
        m_launcher->kill();
        m_launcher->waitForFinished();
    }
    // Let go of the news connections the killed launcher left, Silent ones included, and read
    // what it sent before it went, so that none of it counts for the next case.
    m_http.setMode(kNews, TestHttpServer::Mode::Answer);
    QVERIFY(m_http.drain());
}

void FaultsEndToEnd::startLauncher(const QProcessEnvironment& env, const QString& binary,
                                   QProcess::ProcessChannelMode channels)
{
    m_launcher = std::make_unique<QProcess>();
    m_main = launch(m_x, *m_launcher, env, binary, m_dir->path(), channels);
    QVERIFY2(m_main, qPrintable(m_launcher->errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOfPid(m_launcher->processId()).size(), 1, 10000);
    m_mainTitle = faults::windowTitle(m_x, m_main);
    QVERIFY(!m_mainTitle.isEmpty());
}

QStringList FaultsEndToEnd::titles() const
{
    if (!m_launcher || m_launcher->state() == QProcess::NotRunning)
        return {};
    QStringList found;
    for (quint64 wid : m_x.windowsOfPid(m_launcher->processId()))
        found << faults::windowTitle(m_x, wid);
    found.sort();
    return found;
}

quint64 FaultsEndToEnd::windowTitled(const QString& title) const
{
    for (quint64 wid : m_x.windowsOfPid(m_launcher->processId())) {
        if (faults::windowTitle(m_x, wid) == title)
            return wid;
    }
    return 0;
}

// Raised first: the information windows open in the middle of the screen, over the launcher.
void FaultsEndToEnd::clickAt(quint64 wid, QPoint client) const
{
    QVERIFY(m_x.xdotool({"windowactivate", "--sync", QString::number(wid)}));
    QVERIFY(::clickAt(m_x, wid, client));
}

void FaultsEndToEnd::key(quint64 wid, const QString& keys) const
{
    QVERIFY(m_x.xdotool({"windowactivate", "--sync", QString::number(wid)}));
    QVERIFY(m_x.xdotool({"key", "--clearmodifiers", keys}));
}

void FaultsEndToEnd::dismissOneErrorBox(const QString& artifact)
{
    QTRY_VERIFY_WITH_TIMEOUT(titles().contains(kErrorTitle), 10000);
    // A wait with nothing to see: a second box must not come, and would be on its way by now.
    QTest::qWait(500);
    QCOMPARE(titles().count(kErrorTitle), 1);
    const quint64 box = windowTitled(kErrorTitle);
    const QImage shot = m_x.screenshot(box);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(KELVORA_ARTIFACTS "/faults-%1.png").arg(artifact)));
    CHECKED(key(box, QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(!titles().contains(kErrorTitle), 10000);
}

void FaultsEndToEnd::exitQuestionAnsweredNo(int withinMs)
{
    const QStringList before = titles();
    CHECKED(clickAt(m_main, kExit));
    QTRY_VERIFY_WITH_TIMEOUT(titles().contains(kExitTitle), withinMs);
    QCOMPARE(titles().size(), before.size() + 1);
    // N, the mnemonic of 否(N): Escape does not answer a Yes/No box.
    CHECKED(key(windowTitled(kExitTitle), QStringLiteral("n")));
    QTRY_COMPARE_WITH_TIMEOUT(titles(), before, 10000);
    QCOMPARE(m_launcher->state(), QProcess::Running);
}

// ---- Programs the launcher starts ---------------------------------------------------------

void FaultsEndToEnd::programThatCannotStart_data()
{
    QTest::addColumn<StartFault>("fault");
    QTest::newRow("game missing") << StartFault::GameMissing;
    QTest::newRow("game not executable") << StartFault::GameNotExecutable;
    QTest::newRow("game not a program") << StartFault::GameNotAProgram;
    QTest::newRow("game is a folder") << StartFault::GameIsFolder;
    QTest::newRow("diagnostic tool missing") << StartFault::ToolMissing;
}

void FaultsEndToEnd::programThatCannotStart()
{
    QFETCH(StartFault, fault);
    const QString log = m_dir->filePath(QStringLiteral("started.log"));
    QString binary = QStringLiteral(KELVORA_BINARY);
    switch (fault) {
    case StartFault::GameMissing:
        break;
    case StartFault::GameNotExecutable:
        QVERIFY(writeGame(m_dir->path(), GameKind::NotExecutable, log));
        break;
    case StartFault::GameNotAProgram:
        QVERIFY(writeGame(m_dir->path(), GameKind::RandomBytes, log));
        break;
    case StartFault::GameIsFolder:
        QVERIFY(writeGame(m_dir->path(), GameKind::Directory, log));
        break;
    case StartFault::ToolMissing:
        // A copy of the program in a folder of its own has no tools folder beside it; it then
        // looks in the installed one, which must not hold the tool either.
        if (QFileInfo::exists(QStringLiteral(KELVORA_INSTALLED_TOOLS "/kelvora-dxdiag")))
            QSKIP("an installed diagnostic tool would be found");
        binary = copyProgram(m_dir->filePath(QStringLiteral("copy")));
        QVERIFY(!binary.isEmpty());
        break;
    }
    CHECKED(startLauncher(environment(), binary));

    QStringList stay = {m_mainTitle};
    if (fault == StartFault::ToolMissing) {
        const Information& hardware = information(Win::Form3);
        CHECKED(clickAt(m_main, hardware.opener));
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(hardware.title) != 0, 10000);
        CHECKED(clickAt(windowTitled(hardware.title), kToolButton));
        stay << hardware.title;
    } else {
        CHECKED(clickAt(m_main, kEnterGame));
    }
    stay.sort();
    CHECKED(dismissOneErrorBox(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));

    // The program goes on, with every window it had: it answers a press made after the box.
    CHECKED(exitQuestionAnsweredNo());
    QCOMPARE(titles(), stay);
    QCOMPARE(readLog(log), QStringList());
}

// ---- The desktop's page opener ------------------------------------------------------------

void FaultsEndToEnd::pageOpenerFails_data()
{
    QTest::addColumn<OpenerFault>("fault");
    QTest::newRow("none on PATH") << OpenerFault::NotOnPath;
    QTest::newRow("fails") << OpenerFault::Fails;
    QTest::newRow("hangs") << OpenerFault::Hangs;
}

void FaultsEndToEnd::pageOpenerFails()
{
    QFETCH(OpenerFault, fault);
    const QString bin = m_dir->filePath(QStringLiteral("bin"));
    const QString log = m_dir->filePath(QStringLiteral("opener.log"));
    QVERIFY(QDir().mkpath(bin));
    QProcessEnvironment env = environment();
    if (fault == OpenerFault::NotOnPath) {
        // Nothing but an empty folder: no system's own opener can be found either.
        env.insert(QStringLiteral("PATH"), bin);
    } else {
        QVERIFY(writeStubXdgOpen(bin, log, fault == OpenerFault::Fails ? StubMode::Fails : StubMode::Hangs));
        env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    }
    CHECKED(startLauncher(env));

    CHECKED(clickAt(m_main, kPatch));
    CHECKED(clickAt(m_main, kSignUp));
    if (fault != OpenerFault::NotOnPath) {
        QTRY_COMPARE_WITH_TIMEOUT(readLog(log).size(), 2, 10000);
        const QStringList calls = readLog(log);
        QCOMPARE(calls[0].section(u'|', 1), QStringLiteral("http://www.vantrel.example/down.asp"));
        QCOMPARE(calls[1].section(u'|', 1), QStringLiteral("http://www.vantrel.example/register.asp"));
    }
    if (fault == OpenerFault::Fails) {
        // A wait with nothing to see: no box must follow the openers' failure, which comes
        // after their lines, and one would be up by now.
        QTest::qWait(500);
    }
    // The presses come to the program before this one, and a box of theirs would be modal:
    // the exit question answers for both. Both hanging openers sleep for 30 s; the launcher
    // must not be waiting for either.
    CHECKED(exitQuestionAnsweredNo(5000));
    QCOMPARE(titles(), QStringList{m_mainTitle});
}

// ---- The news pane's host ---------------------------------------------------------------

void FaultsEndToEnd::newsHostFails_data()
{
    QTest::addColumn<NewsFault>("fault");
    QTest::addColumn<QColor>("paints"); // what the pane shows once the page is in; invalid: nothing to wait for
    QTest::addColumn<bool>("failurePage"); // the engine shows its own page about the failure
    const QColor none;
    const QColor page(0xd0, 0xf0, 0xff);
    QTest::newRow("connection refused") << NewsFault::Refused << none << true;
    QTest::newRow("no such host") << NewsFault::NoSuchHost << none << true;
    QTest::newRow("never answers") << NewsFault::Silent << none << false;
    QTest::newRow("one byte a second") << NewsFault::Trickle << none << false;
    QTest::newRow("50 MB page") << NewsFault::Huge << page << false;
    QTest::newRow("broken HTML, invalid UTF-8") << NewsFault::Broken << page << false;
}

void FaultsEndToEnd::newsHostFails()
{
    QFETCH(NewsFault, fault);
    QFETCH(QColor, paints);
    QFETCH(bool, failurePage);
    QProcessEnvironment env = environment();
    bool served = true;
    switch (fault) {
    case NewsFault::Refused:
        env = webTestEnvironment(m_x.environment(), faults::closedPort());
        served = false;
        break;
    case NewsFault::NoSuchHost:
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                   QStringLiteral("--no-proxy-server --disable-dev-shm-usage "
                                  "--host-resolver-rules=\"MAP * ~NOTFOUND\""));
        served = false;
        break;
    case NewsFault::Silent:
        m_http.setMode(kNews, TestHttpServer::Mode::Silent);
        break;
    case NewsFault::Trickle:
        m_http.setMode(kNews, TestHttpServer::Mode::Trickle, 1000);
        break;
    case NewsFault::Huge:
        m_http.setPage(kNews, hugePage());
        break;
    case NewsFault::Broken:
        m_http.setPage(kNews, brokenPage());
        break;
    }
    CHECKED(startLauncher(env));

    if (served)
        QTRY_VERIFY_WITH_TIMEOUT(m_http.hits(kNews) >= 1, 30000);
    // The pane is at (0, 288) in the client area, 385 x 289.
    // A screenshot takes a while: a QTRY loop, which counts its own steps rather than the time,
    // would wait for many times its timeout.
    if (paints.isValid()) {
        QColor shown;
        const auto painted = [&] {
            shown = m_x.screenshot(m_main).pixelColor(10, 560);
            return shown == paints;
        };
        QVERIFY2(QTest::qWaitFor(painted, 60000), qPrintable(shown.name()));
    } else if (failurePage) {
        // The engine's page about the failure: the engine is through with it.
        QVERIFY(QTest::qWaitFor([this] { return paneHasText(m_x.screenshot(m_main)); }, 30000));
    }
    // Otherwise the engine holds a connection that brings nothing, or hardly anything: the
    // launcher must not wait with it, which the exit question below shows.
    if (!served)
        QCOMPARE(m_http.hits(kNews), 0);
    QCOMPARE(m_launcher->state(), QProcess::Running);
    QCOMPARE(titles(), QStringList{m_mainTitle});
    CHECKED(exitQuestionAnsweredNo());
    QCOMPARE(titles(), QStringList{m_mainTitle});
}

// ---- The web engine plugin ----------------------------------------------------------------

void FaultsEndToEnd::enginePluginFails_data()
{
    QTest::addColumn<PluginFault>("fault");
    QTest::newRow("plugin missing") << PluginFault::Missing;
    QTest::newRow("plugin is a text file") << PluginFault::Text;
    QTest::newRow("plugin is random bytes") << PluginFault::RandomBytes;
}

// A copy of the program away from its build folder, which must not be looked in: the plugin
// is checked for as the window is built, and loaded after its first paint. Either failure is
// the error box, then the end of the process.
void FaultsEndToEnd::enginePluginFails()
{
    QFETCH(PluginFault, fault);
    if (QFileInfo::exists(QStringLiteral(KELVORA_INSTALLED_WEBENGINE)))
        QSKIP("an installed web engine plugin would be found");
    const QString binary = copyProgram(m_dir->filePath(QStringLiteral("copy")), false);
    QVERIFY(!binary.isEmpty());
    QByteArray plugin;
    if (fault == PluginFault::Text) {
        plugin = "This is not a library.\n";
    } else if (fault == PluginFault::RandomBytes) {
        plugin.resize(4096);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(plugin.data()),
                                       plugin.size() / 4);
    }
    if (fault != PluginFault::Missing) {
        QFile file(pluginIn(QFileInfo(binary).path()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(plugin) == plugin.size());
    }
    m_launcher = std::make_unique<QProcess>();
    QVERIFY(launch(m_x, *m_launcher, environment(), binary, m_dir->path()));

    // Missing: the launcher never shows. Broken: the box comes over the painted launcher.
    QTRY_VERIFY_WITH_TIMEOUT(titles().contains(kErrorTitle), 20000);
    QCOMPARE(titles().size(), fault == PluginFault::Missing ? 1 : 2);
    CHECKED(dismissOneErrorBox(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    QVERIFY(m_launcher->waitForFinished(20000));
    QCOMPARE(m_launcher->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher->exitCode(), 1);
}

// ---- Started as a user starts it -------------------------------------------------------------

// Nothing for the tests: no web engine variables, Qt's default platform; a fresh home. As root
// the engine's sandbox cannot run and the engine would end the process: the pane stays empty
// and one line says why. Otherwise the engine runs, sandboxed.
void FaultsEndToEnd::startedAsAUserStartsIt()
{
    QProcessEnvironment env = m_x.environment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("QTWEBENGINE_")))
            env.remove(name);
    }
    CHECKED(startLauncher(env, QStringLiteral(KELVORA_BINARY), QProcess::SeparateChannels));
    const qint64 pid = m_launcher->processId();
    QByteArray errors;
    const auto noSandboxLines = [&] {
        errors += m_launcher->readAllStandardError();
        return errors.count(kNoSandboxLine);
    };
    const bool root = ::geteuid() == 0;
    // Where the engine would start, and end the process at once if it could not run: the line
    // that says it is left out, or the engine's helpers running.
    if (root)
        QTRY_COMPARE_WITH_TIMEOUT(noSandboxLines(), 1, 20000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(engineHelpers(pid) > 0, 20000);
    if (root) {
        // The pane is at (0, 288) in the client area, 385 x 289: painted, empty, white.
        const auto paneWhite = [this] {
            const QImage shot = m_x.screenshot(m_main);
            for (const QPoint at : {QPoint(2, 290), QPoint(192, 432), QPoint(382, 574)}) {
                if (shot.isNull() || shot.pixelColor(at) != QColor(Qt::white))
                    return false;
            }
            return true;
        };
        QVERIFY(QTest::qWaitFor(paneWhite, 10000));
    }

    // The process lives on past that point, and everything else works: an information window,
    // then the exit question.
    const Information& form1 = information(Win::Form1);
    CHECKED(clickAt(m_main, form1.opener));
    QTRY_VERIFY_WITH_TIMEOUT(windowTitled(form1.title) != 0, 10000);
    CHECKED(close(Win::Form1, Way::OwnButton));
    QTRY_COMPARE_WITH_TIMEOUT(titles(), QStringList{m_mainTitle}, 10000);
    QCOMPARE(m_launcher->state(), QProcess::Running);
    if (root)
        QCOMPARE(engineHelpers(pid), 0);
    CHECKED(close(Win::Launcher, Way::ExitYes));
    QVERIFY(m_launcher->waitForFinished(20000));
    QCOMPARE(m_launcher->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher->exitCode(), 0);
    QCOMPARE(noSandboxLines(), root ? 1 : 0);
}

// ---- No display --------------------------------------------------------------------------

void FaultsEndToEnd::noDisplay_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; null: unset
    QTest::addColumn<DisplayFault>("fault");
    const QString xcb = QStringLiteral("xcb");
    QTest::newRow("default platform") << QString() << DisplayFault::Unset;
    QTest::newRow("xcb by name") << xcb << DisplayFault::Unset;
    // After ssh or sudo, or with the X server stopped.
    QTest::newRow("default platform, no server at the display") << QString() << DisplayFault::NoServer;
    QTest::newRow("xcb by name, no server at the display") << xcb << DisplayFault::NoServer;
    QTest::newRow("default platform, a socket path with nothing there")
        << QString() << DisplayFault::NoSocket;
}

// Said in one line, not Qt's abort with its advice to reinstall.
void FaultsEndToEnd::noDisplay()
{
    QFETCH(QString, platform);
    QFETCH(DisplayFault, fault);
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (fault == DisplayFault::NoServer) {
        const QString display = unusedDisplay();
        QVERIFY(!display.isEmpty());
        env.insert(QStringLiteral("DISPLAY"), display);
    } else if (fault == DisplayFault::NoSocket) {
        env.insert(QStringLiteral("DISPLAY"), m_dir->filePath(QStringLiteral("X0")));
    }
    if (platform.isNull())
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(m_dir->path());
    program.start(QStringLiteral(KELVORA_BINARY), {});
    QVERIFY(program.waitForFinished(30000));
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(errors.contains(kNoDisplayLine), errors.constData());
    QVERIFY(errors.contains("需要图形桌面"));
}

// ---- Closing -----------------------------------------------------------------------------

void FaultsEndToEnd::closingOrder_data()
{
    using faults::Step;
    QTest::addColumn<faults::Order>("order");
    const Step launcherBox{Win::Launcher, Way::CloseBox}, launcherFrame{Win::Launcher, Way::FrameButton},
        game{Win::Launcher, Way::EnterGame}, exitYes{Win::Launcher, Way::ExitYes};
    const auto button = [](Win w) { return Step{w, Way::OwnButton}; };
    const auto box = [](Win w) { return Step{w, Way::CloseBox}; };

    QTest::newRow("launcher first by close box")
        << faults::Order{launcherBox, button(Win::Form1), box(Win::Form2), button(Win::Form3)};
    QTest::newRow("launcher first by exit")
        << faults::Order{exitYes, box(Win::Form3), button(Win::Form2), box(Win::Form1)};
    QTest::newRow("launcher second by entering the game")
        << faults::Order{button(Win::Form2), game, box(Win::Form1), button(Win::Form3)};
    QTest::newRow("launcher third by the frame's close button")
        << faults::Order{box(Win::Form1), button(Win::Form3), launcherFrame, box(Win::Form2)};
    QTest::newRow("launcher last by entering the game")
        << faults::Order{box(Win::Form3), box(Win::Form2), button(Win::Form1), game};
    QTest::newRow("launcher last by exit")
        << faults::Order{button(Win::Form1), button(Win::Form2), button(Win::Form3), exitYes};
    QTest::newRow("launcher last by close box")
        << faults::Order{box(Win::Form2), button(Win::Form3), box(Win::Form1), launcherBox};
}

void FaultsEndToEnd::close(Win win, Way way)
{
    const quint64 wid = win == Win::Launcher ? m_main : windowTitled(information(win).title);
    QVERIFY(wid != 0);
    switch (way) {
    case Way::CloseBox:
        CHECKED(key(wid, QStringLiteral("alt+F4")));
        break;
    case Way::FrameButton: {
        // The close button at the right end of openbox's title bar; the launcher has no other.
        QVERIFY(m_x.xdotool({"windowactivate", "--sync", QString::number(wid)}));
        const QRect frame = m_x.frameGeometry(wid);
        const QRect client = m_x.clientGeometry(wid);
        const QPoint at(frame.right() - 10, (frame.top() + client.top()) / 2);
        QVERIFY(m_x.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
        QVERIFY(m_x.xdotool({"click", "1"}));
        break;
    }
    case Way::OwnButton:
        CHECKED(clickAt(wid, information(win).closer));
        break;
    case Way::EnterGame:
        CHECKED(clickAt(wid, kEnterGame));
        break;
    case Way::ExitYes:
        CHECKED(clickAt(wid, kExit));
        QTRY_VERIFY_WITH_TIMEOUT(windowTitled(kExitTitle) != 0, 10000);
        // Yes is the question's default button.
        CHECKED(key(windowTitled(kExitTitle), QStringLiteral("Return")));
        break;
    }
}

void FaultsEndToEnd::closingOrder()
{
    QFETCH(faults::Order, order);
    const QString log = m_dir->filePath(QStringLiteral("game.log"));
    QVERIFY(writeGame(m_dir->path(), GameKind::Script, log));
    CHECKED(startLauncher(environment()));

    QStringList open = {m_mainTitle};
    for (Win win : {Win::Form1, Win::Form2, Win::Form3}) {
        CHECKED(clickAt(m_main, information(win).opener));
        open << information(win).title;
        QTRY_COMPARE_WITH_TIMEOUT(titles().size(), open.size(), 10000);
    }
    open.sort();
    QCOMPARE(titles(), open);

    for (const faults::Step& step : order) {
        QCOMPARE(m_launcher->state(), QProcess::Running);
        CHECKED(close(step.win, step.way));
        open.removeOne(step.win == Win::Launcher ? m_mainTitle : information(step.win).title);
        if (open.isEmpty())
            break;
        // Every other window stays, and so does the process.
        QTRY_COMPARE_WITH_TIMEOUT(titles(), open, 10000);
        // A wait with nothing to see: the others must not follow it out.
        QTest::qWait(200);
        QCOMPARE(titles(), open);
        QCOMPARE(m_launcher->state(), QProcess::Running);
    }
    QVERIFY(m_launcher->waitForFinished(20000));
    QCOMPARE(m_launcher->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher->exitCode(), 0);
    const bool entered = std::any_of(order.cbegin(), order.cend(),
                                     [](const faults::Step& s) { return s.way == Way::EnterGame; });
    QTRY_COMPARE_WITH_TIMEOUT(readLog(log).size(), entered ? 1 : 0, 10000);
}

QTEST_MAIN(FaultsEndToEnd)
#include "tst_e2e_faults.moc"
