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
    void informationWindowsOutliveLauncher();

private:
    void clickButton(int top); // a launcher button by its top edge in pixels
    void closeByWindowManager(quint64 wid);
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
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("at once") << false;
    QTest::newRow("after the window manager was asked to close it") << true;
}

// Only Yes or No answers the question. It asks for no close function in its Motif hints
// ("flags, functions, ..."); openbox offers a close all the same, and the question refuses
// it and waits for Enter.
void LifetimeEndToEnd::exitAnsweredByEnter()
{
    QFETCH(bool, closeFirst);
    clickButton(272); // 退出
    QTRY_COMPARE_WITH_TIMEOUT(windows().size(), 2, 10000); // the question
    if (closeFirst) {
        QList<quint64> question = windows();
        question.removeOne(m_main);
        const QString hints = m_x.xprop(question.first(), QStringLiteral("_MOTIF_WM_HINTS"));
        const QStringList motif = hints.section(u'=', 1).split(u',');
        QCOMPARE(motif.size(), 5);
        // Functions named, and neither all of them nor close among them.
        QVERIFY2(motif[0].trimmed().toUInt(nullptr, 16) & 0x01, qPrintable(hints));
        QVERIFY2(!(motif[1].trimmed().toUInt(nullptr, 16) & (0x01 | 0x20)), qPrintable(hints));
        closeByWindowManager(question.first());
    }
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
