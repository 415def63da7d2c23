// The club pages end to end: the built program, copied into a folder whose name is not
// ASCII, opens both pages through a stand-in URL handler first on its PATH.
#include "e2efixture.h"
#include "support/httpserver.h"
#include "support/stubopen.h"
#include "support/xsession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class ClubPagesEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void buttonAndLinkOpenTheirPages();

private:
    void clickAt(QPoint client);

    XSession m_x;
    TestHttpServer m_http;
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_log;
    QProcess m_launcher;
    quint64 m_window = 0;
};

void ClubPagesEndToEnd::initTestCase()
{
    QVERIFY2(m_x.start(QSize(1280, 1024), true), qPrintable(m_x.errorString()));
    QVERIFY(m_http.start());
    m_http.setPage(QStringLiteral("/get.htm"), "<html><body>news</body></html>");
    m_folder = m_dir.filePath(QStringLiteral("云步星坊 模拟器"));
    const QString binary = copyProgram(m_folder);
    QVERIFY(!binary.isEmpty());
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    m_log = m_dir.filePath(QStringLiteral("open.log"));
    QVERIFY(writeStubXdgOpen(bin, m_log, StubMode::Ok));

    QProcessEnvironment env = webTestEnvironment(m_x.environment(), m_http.port());
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    m_window = launch(m_x, m_launcher, env, binary, m_dir.path());
    QVERIFY(m_window);
}

void ClubPagesEndToEnd::cleanupTestCase()
{
    m_launcher.kill();
    m_launcher.waitForFinished();
}

void ClubPagesEndToEnd::clickAt(QPoint client)
{
    QVERIFY(::clickAt(m_x, m_window, client));
}

void ClubPagesEndToEnd::buttonAndLinkOpenTheirPages()
{
    clickAt(QPoint(560, 96));  // 手动更新补丁
    QTRY_COMPARE_WITH_TIMEOUT(readLog(m_log).size(), 1, 10000);
    clickAt(QPoint(630, 508)); // the member link, right of its letters
    QTRY_COMPARE_WITH_TIMEOUT(readLog(m_log).size(), 2, 10000);
    // The handler runs in the program's own folder, whatever its name.
    QCOMPARE(readLog(m_log), (QStringList{m_folder + QStringLiteral("|http://www.vantrel.example/down.asp"),
                                          m_folder + QStringLiteral("|http://www.vantrel.example/register.asp")}));
    QCOMPARE(m_x.windowsOfPid(m_launcher.processId()).size(), 1); // no message of ours
    QCOMPARE(m_launcher.state(), QProcess::Running);
}

QTEST_MAIN(ClubPagesEndToEnd)
#include "tst_e2e_clubpages.moc"
