// The built program on a private X server with a window manager, as a user meets it.
#include "e2efixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

const QColor kNewsColour(0xff, 0xf8, 0xd0); // the news page's pale yellow

} // namespace

class LauncherEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void appearsCentred();
    void fixedFrame();
    void doubleClickOnCaptionDoesNotMaximise();
    void screenshot();
    void quietStart_data();
    void quietStart();

private:
    XSession m_x;
    TestHttpServer m_http;
    QProcess m_launcher;
    quint64 m_window = 0;
};

void LauncherEndToEnd::initTestCase()
{
    QVERIFY2(m_x.start(QSize(1280, 1024), true), qPrintable(m_x.errorString()));
    QVERIFY(m_http.start());
    m_http.setPage(QStringLiteral("/get.htm"),
                   "<html><body style='background:#fff8d0;font:14px sans-serif'>"
                   "<h3>club news</h3><p>new songs every week</p></body></html>");
    m_window = launch(m_x, m_launcher, webTestEnvironment(m_x.environment(), m_http.port()));
    QVERIFY(m_window);
    QTRY_COMPARE_WITH_TIMEOUT(m_http.hits(QStringLiteral("/get.htm")), 1, 30000);
}

void LauncherEndToEnd::cleanupTestCase()
{
    m_launcher.kill();
    m_launcher.waitForFinished();
}

void LauncherEndToEnd::appearsCentred()
{
    QCOMPARE(m_x.clientGeometry(m_window).size(), QSize(681, 585));
    const QRect frame = m_x.frameGeometry(m_window);
    QVERIFY(frame.width() > 681 && frame.height() > 585); // the window manager's frame is counted
    QVERIFY2(qAbs(frame.left() - (1280 - frame.width()) / 2) <= 1, qPrintable(QString::number(frame.left())));
    QVERIFY2(qAbs(frame.top() - (1024 - frame.height()) / 2) <= 1, qPrintable(QString::number(frame.top())));
}

void LauncherEndToEnd::fixedFrame()
{
    QVERIFY(m_x.xprop(m_window, QStringLiteral("_NET_WM_NAME")).contains(QStringLiteral("\"Vantrel云步星坊 Trivo模拟器(07.03.23)\"")));
    const QString hints = m_x.xprop(m_window, QStringLiteral("WM_NORMAL_HINTS"));
    QVERIFY2(hints.contains(QStringLiteral("minimum size: 681 by 585")), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: 681 by 585")), qPrintable(hints));
    const QString actions = m_x.xprop(m_window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
    for (const char* forbidden : {"MAXIMIZE", "RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(forbidden)), qPrintable(actions));
    // The frame's buttons: "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = flags, functions, decorations, ..."
    const QStringList motif = m_x.xprop(m_window, QStringLiteral("_MOTIF_WM_HINTS"))
                                  .section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QVERIFY(motif.size() >= 3);
    bool ok = false;
    const uint decorations = motif[2].trimmed().toUInt(&ok, 0);
    QVERIFY(ok);
    QCOMPARE(decorations & 0x60u, 0u); // no minimise (0x20), no maximise (0x40) button
    QVERIFY(!m_x.xprop(m_window, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("SKIP_TASKBAR")));
}

void LauncherEndToEnd::doubleClickOnCaptionDoesNotMaximise()
{
    const QRect before = m_x.frameGeometry(m_window);
    const QRect client = m_x.clientGeometry(m_window);
    const int captionY = (before.top() + client.top()) / 2;
    QVERIFY(m_x.xdotool({"mousemove", QString::number(before.center().x()), QString::number(captionY)}));
    QVERIFY(m_x.xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    // What must not happen: the window manager maximising the window, which it would have by now.
    QTest::qWait(500);
    QCOMPARE(m_x.frameGeometry(m_window), before);
    QVERIFY(!m_x.xprop(m_window, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("MAXIMIZED")));
}

void LauncherEndToEnd::screenshot()
{
    // The news page's pale yellow fills the pane at its lower left.
    QTRY_COMPARE_WITH_TIMEOUT(m_x.screenshot(m_window).pixelColor(10, 560), kNewsColour, 30000);
    const QImage shot = m_x.screenshot(m_window);
    QCOMPARE(shot.size(), QSize(681, 585));
    QVERIFY(QDir().mkpath(QStringLiteral(KELVORA_ARTIFACTS)));
    QVERIFY(shot.save(QStringLiteral(KELVORA_ARTIFACTS "/launcher.png")));
}

void LauncherEndToEnd::quietStart_data()
{
    QTest::addColumn<bool>("served"); // the news page, or the engine's own page about a failure

    QTest::newRow("news page") << true;
    QTest::newRow("news host answers nothing") << false;
}

// A start says nothing on the error output: not what the engine reports of itself, not what
// the page or the engine's own page writes to its console.
void LauncherEndToEnd::quietStart()
{
    QFETCH(bool, served);

    TestHttpServer failing;
    QVERIFY(failing.start());
    failing.setMode(QStringLiteral("/get.htm"), TestHttpServer::Mode::Close);
    QProcessEnvironment env =
        webTestEnvironment(m_x.environment(), served ? m_http.port() : failing.port());
    // Run without its sandbox at QTWEBENGINE_DISABLE_SANDBOX's word, the engine says so at every
    // start, and rightly: that is what the tests ask for as root, not what a user's start says.
    // The same through the engine's own flags, where it is no news.
    if (env.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"))) {
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                   env.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")) +
                       QStringLiteral(" --no-sandbox"));
    }
    QProcess launcher;
    const quint64 window =
        launch(m_x, launcher, env, QStringLiteral(KELVORA_BINARY), {}, QProcess::SeparateChannels);
    QVERIFY(window);
    if (served) {
        QTRY_COMPARE_WITH_TIMEOUT(m_x.screenshot(window).pixelColor(10, 560), kNewsColour, 30000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(failing.hits(QStringLiteral("/get.htm")) >= 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(paneHasText(m_x.screenshot(window)), 30000);
    }
    // What must not happen: a line the engine's page writes as it finishes, which would be in by
    // now.
    QTest::qWait(500);
    QCOMPARE(launcher.state(), QProcess::Running);
    QCOMPARE(QString::fromUtf8(launcher.readAllStandardError()), QString());
    launcher.kill();
    QVERIFY(launcher.waitForFinished());
}

QTEST_MAIN(LauncherEndToEnd)
#include "tst_e2e_launcher.moc"
