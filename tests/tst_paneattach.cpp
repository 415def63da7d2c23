// The news pane brings its engine in just after the launcher's first paint. A close of the
// launcher that arrives at that very moment must find nothing of the pane still at work: the
// control may not wait for the display by delivering events, the close among them, and then go
// on with itself deleted. On a real X server, where waiting for the display is a round trip.
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "forms/webbrowser.h"
#include "launcher/kelvoran.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

constexpr char kCloseAsTheEngineComes[] = "--close-as-the-engine-comes";

// Runs once, on the first paint of the window it watches.
class OnFirstPaint : public QObject {
public:
    OnFirstPaint(QObject* watched, std::function<void()> action)
        : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            std::exchange(m_action, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

// The process under test: the launcher on the display of its environment, closed by a call
// queued right behind the one the pane queues on the first paint to bring its engine in. The
// filter installed last sees the paint first, so what it queues comes before the pane's call;
// that queues the close again, behind it. Says whether the engine came in, and returns the
// run time's exit status.
int closeAsTheEngineComes(int argc, char** argv)
{
    QApplication application(argc, argv);
    forms::installFontSubstitutes();
    forms::Runtime runtime;
    forms::Form& launcher = runtime.form(launcher::kelvoran());
    bool engineCame = false;
    QObject::connect(&launcher, &forms::Form::opened, [&] {
        QObject::connect(&launcher.control<forms::WebBrowser>("brwWebOne"), &forms::WebBrowser::viewReady,
                         [&] { engineCame = true; });
        new OnFirstPaint(launcher.window(), [&] {
            QMetaObject::invokeMethod(
                &runtime,
                [&] { QMetaObject::invokeMethod(&runtime, [&] { launcher.close(); }, Qt::QueuedConnection); },
                Qt::QueuedConnection);
        });
    });
    const int status = runtime.run(launcher::kelvoran());
    std::printf("%s\n", engineCame ? "engine came" : "no engine");
    return status;
}

} // namespace

class PaneAttachTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void closedAsTheEngineComes();

private:
    XSession m_x;
    TestHttpServer m_http;
};

void PaneAttachTest::initTestCase()
{
    QVERIFY2(m_x.start(QSize(1280, 1024), false), qPrintable(m_x.errorString()));
    QVERIFY(m_http.start());
    m_http.setPage(QStringLiteral("/get.htm"), "<html><body>news</body></html>");
}

// The engine's call runs whole before the close: the engine comes in, then goes with the
// window, and the process ends as after any close. Under the sanitizers a control touched after
// its deletion ends the process with a report instead.
void PaneAttachTest::closedAsTheEngineComes()
{
    QProcess process;
    process.setProcessEnvironment(webTestEnvironment(m_x.environment(), m_http.port()));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kCloseAsTheEngineComes)});
    QVERIFY2(process.waitForFinished(60000), "the launcher did not end after its close");
    const QByteArray said = process.readAllStandardOutput().trimmed();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(said, QByteArray("engine came"));
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kCloseAsTheEngineComes) == 0)
        return closeAsTheEngineComes(argc, argv);
    QApplication application(argc, argv);
    PaneAttachTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paneattach.moc"
