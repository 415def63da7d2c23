// The information windows of the built program on a private X server with a window manager,
// opened by the launcher's buttons as a user opens them, and the diagnostic tool beside it.
#include "dialogs/Form3.h"
#include "e2efixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>

class DialogsEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void informationWindow_data();
    void informationWindow();
    void minimisedWindowShownByItsButton_data();
    void minimisedWindowShownByItsButton();
    void closedFromTheKeyboard_data();
    void closedFromTheKeyboard();
    void shownInFrontWithTheFocus_data();
    void shownInFrontWithTheFocus();
    void toolWindow();
    void toolPrintsThisComputer();

private:
    // Windows of the launcher's process with that caption.
    QList<quint64> windowsCaptioned(const QString& caption) const { return ::windowsCaptioned(m_x, m_launcher, caption); }
    // Any client's windows with that caption, for programs the launcher started.
    QList<quint64> windowsNamed(const QString& caption) const;
    bool clickAt(quint64 wid, QPoint client) const { return ::clickAt(m_x, wid, client); }
    // The window has the keyboard and lies over the launcher, or the other way round.
    bool inFront(quint64 wid, quint64 behind) const;
    // Presses a window's button on the launcher and waits for that one window: its id, or 0
    // when it never came.
    quint64 openedBy(QPoint opener, const QString& caption) const;
    void saveArtifact(quint64 wid, const QString& name, QSize size) const;

    XSession m_x;
    TestHttpServer m_http;
    QProcess m_launcher;
    quint64 m_window = 0;
};

void DialogsEndToEnd::initTestCase()
{
    QVERIFY2(m_x.start(QSize(1280, 1024), true), qPrintable(m_x.errorString()));
    QVERIFY(m_http.start());
    m_http.setPage(QStringLiteral("/get.htm"), "<html><body>news</body></html>");
    m_window = launch(m_x, m_launcher, webTestEnvironment(m_x.environment(), m_http.port()));
    QVERIFY(m_window);
    QTRY_COMPARE_WITH_TIMEOUT(m_http.hits(QStringLiteral("/get.htm")), 1, 30000);
}

void DialogsEndToEnd::cleanupTestCase()
{
    m_launcher.kill();
    m_launcher.waitForFinished();
}

QList<quint64> DialogsEndToEnd::windowsNamed(const QString& caption) const
{
    return m_x.searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QLatin1Char('^') + caption + QLatin1Char('$')});
}

quint64 DialogsEndToEnd::openedBy(QPoint opener, const QString& caption) const
{
    return clickAt(m_window, opener) ? windowCaptioned(m_x, m_launcher, caption) : 0;
}

bool DialogsEndToEnd::inFront(quint64 wid, quint64 behind) const
{
    const QList<quint64> stack = m_x.stackingOrder();
    return m_x.activeWindow() == wid && stack.contains(behind) &&
           stack.indexOf(wid) > stack.indexOf(behind);
}

void DialogsEndToEnd::saveArtifact(quint64 wid, const QString& name, QSize size) const
{
    // Until its first paint a new window shows black on this server; none of ours is mostly
    // black once painted.
    auto painted = [](const QImage& shot) {
        qsizetype black = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                black += shot.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        return !shot.isNull() && black < qsizetype(shot.width()) * shot.height() / 2;
    };
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(painted(shot = m_x.screenshot(wid)), 10000);
    if (size.isValid())
        QCOMPARE(shot.size(), size);
    QVERIFY(QDir().mkpath(QStringLiteral(KELVORA_ARTIFACTS)));
    QVERIFY(shot.save(QStringLiteral(KELVORA_ARTIFACTS "/") + name));
}

void DialogsEndToEnd::informationWindow_data()
{
    QTest::addColumn<QPoint>("opener");  // the launcher's button, in its client area
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("closer");  // the window's own close button
    QTest::addColumn<QString>("artifact");
    QTest::newRow("操作说明") << QPoint(560, 144) << "操作说明" << QSize(432, 454) << QPoint(356, 412) << "form1.png";
    QTest::newRow("版本说明") << QPoint(560, 192) << "版本介绍" << QSize(434, 283) << QPoint(356, 260) << "form2.png";
    QTest::newRow("硬件支持") << QPoint(560, 240) << "硬件支持" << QSize(313, 234) << QPoint(272, 76) << "form3.png";
}

void DialogsEndToEnd::informationWindow()
{
    QFETCH(QPoint, opener);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(QPoint, closer);
    QFETCH(QString, artifact);
    QVERIFY(windowsCaptioned(caption).isEmpty());
    const quint64 wid = openedBy(opener, caption);
    QVERIFY(wid);

    QCOMPARE(m_x.clientGeometry(wid).size(), client);
    const QRect frame = m_x.frameGeometry(wid);
    QVERIFY2(qAbs(frame.left() - (1280 - frame.width()) / 2) <= 1, qPrintable(QString::number(frame.left())));
    QVERIFY2(qAbs(frame.top() - (1024 - frame.height()) / 2) <= 1, qPrintable(QString::number(frame.top())));
    const QString state = m_x.xprop(wid, QStringLiteral("_NET_WM_STATE"));
    QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(state));
    const QString actions = m_x.xprop(wid, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE")), qPrintable(actions));
    for (const char* forbidden : {"MAXIMIZE", "RESIZE"})
        QVERIFY2(!actions.contains(QLatin1String(forbidden)), qPrintable(actions));
    // Openbox offers minimising to every titled normal window whatever it is asked; what the
    // window asks for is in its Motif hints: "flags, functions, decorations, ...".
    const QStringList motif = m_x.xprop(wid, QStringLiteral("_MOTIF_WM_HINTS")).section(u'=', 1).split(u',');
    QCOMPARE(motif.size(), 5);
    bool ok = false;
    QCOMPARE(motif[1].trimmed().toUInt(&ok, 16) & (0x08 | 0x10), 0u); // minimise, maximise
    QVERIFY(ok);
    QCOMPARE(motif[2].trimmed().toUInt(&ok, 16) & (0x20 | 0x40), 0u); // their buttons
    QVERIFY(ok);
    saveArtifact(wid, artifact, client);

    QVERIFY(clickAt(wid, closer));
    QTRY_VERIFY_WITH_TIMEOUT(windowsCaptioned(caption).isEmpty(), 10000);
    QCOMPARE(m_launcher.state(), QProcess::Running);
}

void DialogsEndToEnd::minimisedWindowShownByItsButton_data()
{
    informationWindow_data();
}

// Openbox lets the user minimise a window that asks for no minimise button. The window has no
// task-bar button to bring it back, so a press of its launcher button must.
void DialogsEndToEnd::minimisedWindowShownByItsButton()
{
    QFETCH(QPoint, opener);
    QFETCH(QString, caption);
    QFETCH(QPoint, closer);
    const quint64 wid = openedBy(opener, caption);
    QVERIFY(wid);
    QVERIFY(m_x.xdotool({"windowminimize", "--sync", QString::number(wid)}));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_x.xprop(wid, QStringLiteral("WM_STATE")).contains(QLatin1String("Iconic")), 10000);
    QVERIFY(windowsCaptioned(caption).isEmpty());

    QVERIFY(clickAt(m_window, opener));
    QTRY_COMPARE_WITH_TIMEOUT(windowsCaptioned(caption), QList<quint64>{wid}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_x.xprop(wid, QStringLiteral("WM_STATE")).contains(QLatin1String("Normal")), 10000);
    const QString state = m_x.xprop(wid, QStringLiteral("_NET_WM_STATE"));
    QVERIFY2(!state.contains(QLatin1String("_NET_WM_STATE_HIDDEN")), qPrintable(state));
    QVERIFY2(state.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(state));
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), wid, 10000);

    QVERIFY(clickAt(wid, closer));
    QTRY_VERIFY_WITH_TIMEOUT(windowsCaptioned(caption).isEmpty(), 10000);
}

void DialogsEndToEnd::closedFromTheKeyboard_data()
{
    QTest::addColumn<QPoint>("opener");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("keys"); // as xdotool names them
    // Form1's one button has the focus first; Form3's 关闭 comes after 查看您电脑配置.
    QTest::newRow("操作说明: keypad Enter") << QPoint(560, 144) << "操作说明" << QStringList{"KP_Enter"};
    QTest::newRow("硬件支持: Tab, Return") << QPoint(560, 240) << "硬件支持" << QStringList{"Tab", "Return"};
}

// Enter presses the button that has the focus, in a window the window manager gave the keyboard.
void DialogsEndToEnd::closedFromTheKeyboard()
{
    QFETCH(QPoint, opener);
    QFETCH(QString, caption);
    QFETCH(QStringList, keys);
    const quint64 wid = openedBy(opener, caption);
    QVERIFY(wid);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), wid, 10000);
    QVERIFY(m_x.xdotool(QStringList{QStringLiteral("key")} + keys));
    QTRY_VERIFY_WITH_TIMEOUT(windowsCaptioned(caption).isEmpty(), 10000);
    QCOMPARE(m_launcher.state(), QProcess::Running);
}

void DialogsEndToEnd::shownInFrontWithTheFocus_data()
{
    informationWindow_data();
}

// A press on its button brings the window up over the launcher with the keyboard, built or
// already open, without a task bar's help; it is not kept there: a click on the launcher
// brings the launcher back over it. Round after round: a window manager places and focuses a
// new window as it maps it, while the press, the map and the program's requests reach it in an
// order that varies.
void DialogsEndToEnd::shownInFrontWithTheFocus()
{
    QFETCH(QPoint, opener);
    QFETCH(QString, caption);
    QFETCH(QPoint, closer);
    const QPoint background(20, 100); // the launcher's picture, where a click does nothing
    for (int round = 0; round < 10; ++round) {
        const QByteArray when = "round " + QByteArray::number(round);
        const quint64 wid = openedBy(opener, caption);
        QVERIFY(wid);
        QTRY_VERIFY2_WITH_TIMEOUT(inFront(wid, m_window), when + ", built", 10000);

        QVERIFY(clickAt(m_window, background));
        QTRY_VERIFY2_WITH_TIMEOUT(inFront(m_window, wid), when + ", launcher clicked", 10000);

        QVERIFY(clickAt(m_window, opener));
        QTRY_VERIFY2_WITH_TIMEOUT(inFront(wid, m_window), when + ", open", 10000);
        QCOMPARE(windowsCaptioned(caption), QList<quint64>{wid});
        QVERIFY(clickAt(wid, closer));
        QTRY_VERIFY_WITH_TIMEOUT(windowsCaptioned(caption).isEmpty(), 10000);
    }
}

// The stand-in is found beside the program, as an installed one is in its tools folder.
void DialogsEndToEnd::toolWindow()
{
    const QString caption = QStringLiteral("您的电脑配置");
    QVERIFY(clickAt(m_window, QPoint(560, 240)));
    QTRY_COMPARE_WITH_TIMEOUT(windowsCaptioned(QStringLiteral("硬件支持")).size(), 1, 10000);
    const quint64 form3 = windowsCaptioned(QStringLiteral("硬件支持")).first();
    QVERIFY(clickAt(form3, QPoint(76, 200)));
    QTRY_COMPARE_WITH_TIMEOUT(windowsNamed(caption).size(), 1, 10000);
    const quint64 tool = windowsNamed(caption).first();
    saveArtifact(tool, QStringLiteral("dxdiag.png"), QSize());
    // The tool runs on its own; end it here, as the player would.
    const QString pid = m_x.xprop(tool, QStringLiteral("_NET_WM_PID")).section(u'=', 1).trimmed();
    QVERIFY2(pid.toLongLong() > 0, qPrintable(pid));
    QVERIFY(windowsCaptioned(QStringLiteral("硬件支持")).contains(form3));
    ::kill(pid_t(pid.toLongLong()), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(windowsNamed(caption).isEmpty(), 10000);
}

// One line for each line of the hardware window's minimum list, labelled alike.
void DialogsEndToEnd::toolPrintsThisComputer()
{
    QProcess tool;
    tool.setProcessEnvironment(m_x.environment());
    tool.start(QFileInfo(QStringLiteral(KELVORA_BINARY)).absolutePath() + QStringLiteral("/tools/kelvora-dxdiag"),
               {QStringLiteral("--print")});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    QStringList minimum;
    for (const auto& c : dialogs::Form3().record.controls) {
        if (qstrcmp(c.name, "Label3") == 0)
            minimum = QString::fromUtf8(c.caption).split(QStringLiteral("\r\n"));
    }
    QCOMPARE(lines.size(), minimum.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(minimum[i].section(u':', 0, 0) + u':'), qPrintable(lines[i]));

    QFile meminfo(QStringLiteral("/proc/meminfo"));
    QVERIFY(meminfo.open(QIODevice::ReadOnly));
    const QString total = QString::fromLatin1(meminfo.readLine()).section(u':', 1).trimmed().section(u' ', 0, 0);
    QCOMPARE(lines[2], QStringLiteral("内存:%1MB").arg(total.toLongLong() / 1024));
    QCOMPARE(lines[5], QStringLiteral("分辨率:1280X1024"));
    QCOMPARE(lines[6], QStringLiteral("屏幕色彩:24位"));
}

QTEST_MAIN(DialogsEndToEnd)
#include "tst_e2e_dialogs.moc"
