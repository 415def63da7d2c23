// How the program ends, end to end: the built program on its own X server with openbox,
// driven with xdotool like a user would.
#include "e2efixture.h"
#include "support/httpserver.h"
#include "support/tempgame.h"
#include "support/xsession.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class LifetimeEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void enterStartsGameAndEnds();
    void closeBoxEndsWithoutQuestion();
    void exitAnsweredByEnter_data();
    void exitAnsweredByEnter();
    void minimisedQuestionComesBack();
    void informationWindowsOutliveLauncher();

private:
    void clickButton(int top); // a launcher button by its top edge in pixels
    void closeByWindowManager(quint64 wid);
    // Presses 退出, with the mouse or from the keyboard, and gives back the question's window
    // once it is shown, else 0.
    quint64 askToExit(bool byKeyboard = false);
    QList<quint64> windows() const { return m_x.windowsOfPid(m_launcher->processId()); }

    XSession m_x;
    TestHttpServer m_http;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_launcher;
    quint64 m_main = 0;
};

void LifetimeEndToEnd::initTestCase()
{
    QVERIFY2(m_x.start(QSize(1280, 1024), true), qPrintable(m_x.errorString()));
    QVERIFY(m_http.start());
    m_http.setPage(QStringLiteral("/get.htm"), "<html><body>news</body></html>");
}

void LifetimeEndToEnd::init()
{
    m_launcher = std::make_unique<QProcess>();
    m_main = launch(m_x, *m_launcher, webTestEnvironment(m_x.environment(), m_http.port()),
                    QStringLiteral(KELVORA_BINARY), m_dir.path());
    QVERIFY(m_main);
}

void LifetimeEndToEnd::cleanup()
{
    if (m_launcher->state() != QProcess::NotRunning) {
        m_launcher->kill();
        m_launcher->waitForFinished();
    }
}

void LifetimeEndToEnd::clickButton(int top)
{
    QVERIFY(clickAt(m_x, m_main, QPoint(560, top + 16)));
}

void LifetimeEndToEnd::closeByWindowManager(quint64 wid)
{
    QVERIFY(m_x.xdotool({"windowactivate", "--sync", QString::number(wid)}));
    QVERIFY(m_x.xdotool({"key", "--clearmodifiers", "alt+F4"}));
}

quint64 LifetimeEndToEnd::askToExit(bool byKeyboard)
{
    if (byKeyboard) {
        // The launcher's first button has the focus; 退出 is the fifth.
        if (!m_x.xdotool({"windowactivate", "--sync", QString::number(m_main)}) ||
            !m_x.xdotool({"key", "Tab", "Tab", "Tab", "Tab", "Return"}))
            return 0;
    } else {
        clickButton(272); // 退出
    }
    return windowCaptioned(m_x, *m_launcher, QStringLiteral("退出"));
}

void LifetimeEndToEnd::enterStartsGameAndEnds()
{
    const QString log = m_dir.filePath(QStringLiteral("game.log"));
    QVERIFY(writeGame(m_dir.path(), GameKind::Script, log));
    clickButton(32); // 进入游戏
    QVERIFY(m_launcher->waitForFinished(20000));
    QCOMPARE(m_launcher->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher->exitCode(), 0);
    QCOMPARE(readLog(log), QStringList{QDir(m_dir.path()).canonicalPath() + QLatin1Char('|')});
}

void LifetimeEndToEnd::closeBoxEndsWithoutQuestion()
{
    closeByWindowManager(m_main);
    // Whether the close request never arrived or the program did not end after it.
    QVERIFY2(m_launcher->waitForFinished(20000),
             qPrintable(QStringLiteral("still running, %1 window(s) shown, active window %2, launcher %3")
                            .arg(windows().size())
                            .arg(m_x.activeWindow())
                            .arg(m_main)));
    QCOMPARE(m_launcher->exitCode(), 0);
}

void LifetimeEndToEnd::exitAnsweredByEnter_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("at once") << false << false;
    QTest::newRow("after the window manager was asked to close it") << false << true;
    // The Enter that asked must not answer as well.
    QTest::newRow("asked from the keyboard") << true << false;
}

// Only Yes or No answers the question. It asks for no close function in its Motif hints
// ("flags, functions, ..."); openbox offers a close all the same, and the question refuses
// it and waits for Enter.
void LifetimeEndToEnd::exitAnsweredByEnter()
{
    QFETCH(bool, byKeyboard);
    QFETCH(bool, closeFirst);
    const quint64 question = askToExit(byKeyboard);
    QVERIFY(question);
    if (closeFirst) {
        const QString hints = m_x.xprop(question, QStringLiteral("_MOTIF_WM_HINTS"));
        const QStringList motif = hints.section(u'=', 1).split(u',');
        QCOMPARE(motif.size(), 5);
        // Functions named, and neither all of them nor minimise nor close among them.
        QVERIFY2(motif[0].trimmed().toUInt(nullptr, 16) & 0x01, qPrintable(hints));
        QVERIFY2(!(motif[1].trimmed().toUInt(nullptr, 16) & (0x01 | 0x08 | 0x20)), qPrintable(hints));
        closeByWindowManager(question);
    }
    // The key goes to the window with the keyboard, which must be the question, still asking.
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), question, 10000);
    QVERIFY(m_x.xdotool({"key", "Return"}));
    QVERIFY(m_launcher->waitForFinished(20000));
    QCOMPARE(m_launcher->exitCode(), 0);
}

// While the question waits, the launcher takes no clicks: a question out of sight would leave
// a launcher that seems hung. Openbox minimises it on request whatever its hints say; it comes
// straight back, and stays in front of the launcher with the keyboard.
void LifetimeEndToEnd::minimisedQuestionComesBack()
{
    const quint64 question = askToExit();
    QVERIFY(question);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), question, 10000);
    // Each state the window manager gives the question, in turn.
    QProcess spy;
    spy.setProcessEnvironment(m_x.environment());
    spy.start(QStringLiteral("xprop"),
              {QStringLiteral("-spy"), QStringLiteral("-id"), QString::number(question), QStringLiteral("WM_STATE")});
    // A record for each change, with the state as xprop reads it once told: a question that
    // comes back quickly may already be Normal again when the Iconic change is read.
    QByteArray output;
    auto states = [&] {
        output += spy.readAllStandardOutput();
        QList<QByteArray> each;
        for (const QByteArray& line : output.split('\n')) {
            if (line.contains("window state:"))
                each.append(line.trimmed());
        }
        return each;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!states().isEmpty() && states().constLast().endsWith("Normal"), 10000);
    const qsizetype before = states().size();
    QVERIFY(m_x.xdotool({"windowminimize", QString::number(question)}));
    // Minimised, then back.
    QTRY_VERIFY2_WITH_TIMEOUT(states().size() >= before + 2 && states().constLast().endsWith("Normal"),
                              output.constData(), 10000);
    spy.kill();
    spy.waitForFinished();
    QVERIFY(windowsCaptioned(m_x, *m_launcher, QStringLiteral("退出")).contains(question));
    const QString state = m_x.xprop(question, QStringLiteral("_NET_WM_STATE"));
    QVERIFY2(!state.contains(QLatin1String("_NET_WM_STATE_HIDDEN")), qPrintable(state));
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), question, 10000);

    QVERIFY(clickAt(m_x, m_main, QPoint(20, 100))); // the launcher's picture
    // The click must not take the question's place: nothing shows that it was handled, so
    // give the window manager a moment before looking.
    QTest::qWait(300);
    QCOMPARE(m_x.activeWindow(), question);
    const QList<quint64> stack = m_x.stackingOrder();
    QVERIFY(stack.contains(m_main));
    QVERIFY(stack.indexOf(question) > stack.indexOf(m_main));

    QVERIFY(m_x.xdotool({"key", "Return"}));
    QVERIFY(m_launcher->waitForFinished(20000));
    QCOMPARE(m_launcher->exitCode(), 0);
}

void LifetimeEndToEnd::informationWindowsOutliveLauncher()
{
    for (int top : {128, 176, 224}) { // 操作说明, 版本说明, 硬件支持
        clickButton(top);
        clickButton(top); // a second press makes no second window
    }
    QTRY_COMPARE_WITH_TIMEOUT(windows().size(), 4, 10000);
    // No fifth window may follow: nothing to wait for but a moment.
    QTest::qWait(300);
    QCOMPARE(windows().size(), 4);
    closeByWindowManager(m_main);
    QTRY_COMPARE_WITH_TIMEOUT(windows().size(), 3, 10000);
    QCOMPARE(m_launcher->state(), QProcess::Running);
    for (int left = 3; left > 0; --left) {
        QCOMPARE(m_launcher->state(), QProcess::Running);
        closeByWindowManager(windows().first());
        QTRY_COMPARE_WITH_TIMEOUT(m_launcher->state() == QProcess::NotRunning ? 0 : int(windows().size()),
                                  left - 1, 10000);
    }
    QVERIFY(m_launcher->waitForFinished(20000));
    QCOMPARE(m_launcher->exitCode(), 0);
}

QTEST_MAIN(LifetimeEndToEnd)
#include "tst_e2e_lifetime.moc"
