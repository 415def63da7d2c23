// The patch and sign-up pages, handed to the desktop's URL handler through the shell.
#include "erroroutput.h"
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "launcher/kelvoran.h"
#include "modalbox.h"
#include "platform/declared.h"
#include "newsfixture.h"
#include "support/httpserver.h"
#include "support/stubopen.h"
#include "support/xsession.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using forms::Form;

// The lines that mention xdg-open: the engine's processes may write to the same output.
static QStringList openerLines(const QByteArray& written)
{
    QStringList lines;
    for (const QByteArray& line : written.split('\n'))
        if (line.contains("xdg-open"))
            lines << QString::fromUtf8(line);
    return lines;
}

Q_DECLARE_METATYPE(StubMode)

class ClubPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void eachPressOpensOnePage();
    void lookUpOnce();
    void handlerFailures_data();
    void handlerFailures();
    void doubleClickOpensOnce();

private:
    Form& launcher() { return m_runtime->form(launcher::kelvoran()); }
    void pressPatch() { QTest::mouseClick(&launcher().control<QPushButton>("Command2"), Qt::LeftButton); }
    void clickLink(QPoint at = {630, 508}) { QTest::mouseClick(launcher().window(), Qt::LeftButton, {}, at); }
    QStringList calls() const { return readLog(m_log); }
    void usePath(const QString& path) { qputenv("PATH", path.toLocal8Bit()); }

    TestHttpServer m_http;
    QTemporaryDir m_bin;
    QString m_log;
    QByteArray m_systemPath = qgetenv("PATH");
    std::unique_ptr<forms::Runtime> m_runtime;
    QString m_down = QStringLiteral("http://www.vantrel.example/down.asp");
    QString m_register = QStringLiteral("http://www.vantrel.example/register.asp");
};

void ClubPagesTest::initTestCase()
{
    QVERIFY(serveNews(m_http));
    m_log = m_bin.filePath(QStringLiteral("open.log"));
    QVERIFY(!platform::DeclaredFunction::lookUps());
}

void ClubPagesTest::init()
{
    QFile::remove(m_log);
    QVERIFY(writeStubXdgOpen(m_bin.path(), m_log, StubMode::Ok));
    usePath(m_bin.path() + QLatin1Char(':') + QString::fromLocal8Bit(m_systemPath));
    m_runtime = std::make_unique<forms::Runtime>();
    launcher().show();
}

void ClubPagesTest::cleanup()
{
    m_runtime.reset();
    qputenv("PATH", m_systemPath);
}

void ClubPagesTest::eachPressOpensOnePage()
{
    const QString folder = QCoreApplication::applicationDirPath();
    pressPatch();
    QTRY_COMPARE(calls(), QStringList{folder + QLatin1Char('|') + m_down});
    clickLink();
    // The openers run detached: one that starts later may write first.
    QTRY_COMPARE(calls().size(), 2);
    pressPatch();
    QTRY_COMPARE(calls().size(), 3);
    QCOMPARE(calls(), (QStringList{folder + QLatin1Char('|') + m_down, folder + QLatin1Char('|') + m_register,
                                   folder + QLatin1Char('|') + m_down}));
    // The launcher is as it was.
    QVERIFY(launcher().isOpen() && launcher().window()->isVisible());
}

void ClubPagesTest::lookUpOnce()
{
    // Whichever handler came first in this process, the shell was looked up once.
    clickLink();
    pressPatch();
    QTRY_COMPARE(calls().size(), 2);
    QCOMPARE(platform::DeclaredFunction::lookUps(), 1);
}

void ClubPagesTest::handlerFailures_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<StubMode>("mode");
    QTest::newRow("no URL handler at all") << false << StubMode::Ok;
    QTest::newRow("a URL handler that fails") << true << StubMode::Fails;
    QTest::newRow("a URL handler that hangs") << true << StubMode::Hangs;
}

// Whatever the desktop does with the address, the launcher shows nothing and stays usable,
// and the next press tries again. Only a missing handler is worth a line on the error output,
// one per press.
void ClubPagesTest::handlerFailures()
{
    QFETCH(bool, withHandler);
    QFETCH(StubMode, mode);
    if (withHandler)
        QVERIFY(writeStubXdgOpen(m_bin.path(), m_log, mode));
    else
        usePath(QStringLiteral("/nonexistent"));
    bool boxShown = false;
    whenBoxAppears([&](QMessageBox* box) {
        boxShown = true;
        box->accept();
    }, 1000);
    ErrorOutputCapture errors;
    QVERIFY(errors.isValid());
    QElapsedTimer clock;
    clock.start();
    pressPatch();
    clickLink();
    QVERIFY(clock.elapsed() < 5000); // no waiting on the handler
    QTest::qWait(1100);
    const QStringList said = openerLines(errors.written());
    QVERIFY(!boxShown);
    QVERIFY(launcher().isOpen());
    QCOMPARE(calls().size(), withHandler ? 2 : 0);
    const auto noOpener = [](const QString& address) {
        return QStringLiteral("kelvora: 未找到 xdg-open，无法打开 %1。 / kelvora found no xdg-open to open %1 with.")
            .arg(address);
    };
    QCOMPARE(said, (withHandler ? QStringList{} : QStringList{noOpener(m_down), noOpener(m_register)}));
    if (!withHandler) {
        usePath(m_bin.path());
        pressPatch();
        QTRY_COMPARE(calls().size(), 1);
    }
}

void ClubPagesTest::doubleClickOpensOnce()
{
    QTest::mouseDClick(launcher().window()->windowHandle(), Qt::LeftButton, {}, QPoint(460, 492));
    QTest::qWait(500);
    QCOMPARE(calls(), QStringList{QCoreApplication::applicationDirPath() + QLatin1Char('|') + m_register});
}

QTEST_MAIN(ClubPagesTest)
#include "tst_clubpages.moc"
