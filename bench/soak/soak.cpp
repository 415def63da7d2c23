// Opens and closes each information window, and asks and answers the exit question, a
// thousand times each on the offscreen platform, and prints the resident memory before and
// after. Anything a window or box leaves behind when it closes adds up here long before a
// player would notice it. Exit status 1 when the growth reaches the target of 1 MiB.
#include "dialogs/Form1.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "launcher/kelvoran.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr qint64 kTargetKiB = 1024;
constexpr int kWarmUpRounds = 20;

struct Information {
    const char* opener; // the launcher's button
    const forms::FormClass& (*window)();
    const char* closer; // the window's own button
};

const Information kWindows[] = {
    {"Command3", dialogs::Form1, "Command1"},
    {"Command4", dialogs::Form2, "Command1"},
    {"Command6", dialogs::Form3, "Command2"},
};

// VmRSS of this process in KiB, after handing the allocator's free pages back: what stays is
// memory still in use, not the heap's slack from the last round.
qint64 residentKiB()
{
    ::malloc_trim(0);
    // A file of /proc has no size, so it is read whole rather than line by line to its end.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The offscreen platform says this for every message box it shows; a thousand of them would
// bury the figures.
QtMessageHandler previousHandler = nullptr;

void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

// Closed windows are deleted later; in this loop "later" has to be asked for.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Presses No on the exit question once its own event loop runs it, the way a player would.
void answerNoWhenAsked(bool* answered, int attemptsLeft = 100)
{
    QTimer::singleShot(0, [answered, attemptsLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->button(QMessageBox::No)) {
            box->button(QMessageBox::No)->click();
            *answered = true;
        } else if (attemptsLeft > 0) {
            answerNoWhenAsked(answered, attemptsLeft - 1);
        }
    });
}

// One round: each information window shown by its button and closed by its own, then the
// exit question answered No. False as soon as a window does not do what it should.
bool round(forms::Runtime& runtime, forms::Form& launcher)
{
    for (const Information& kind : kWindows) {
        launcher.control<QPushButton>(kind.opener).click();
        forms::Form& window = runtime.form(kind.window());
        if (!window.isOpen())
            return false;
        window.control<QPushButton>(kind.closer).click();
        if (window.isOpen())
            return false;
        settle();
    }
    bool answered = false;
    answerNoWhenAsked(&answered);
    launcher.control<QPushButton>("Command5").click();
    settle();
    return answered && launcher.isOpen();
}

// The news pane tries its page once at start; let that settle before anything is measured.
void letNewsPaneSettle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        settle();
        QThread::msleep(10);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A measurement, not a session: no display, and the news pane's address goes nowhere, so
    // every run meets the same failed load instead of whatever the network says today.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * ~NOTFOUND\"");
    // Chromium refuses its sandbox as root; this tool may well be run as root in CI.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    previousHandler = qInstallMessageHandler(quietOffscreen);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral(
        "Opens and closes each information window and the exit question many times and "
        "prints how much the resident memory grew."));
    options.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Rounds after the warm-up (default 1000)."),
                                          QStringLiteral("n"), QStringLiteral("1000"));
    options.addOption(roundsOption);
    options.process(app);
    bool ok = false;
    const int rounds = options.value(roundsOption).toInt(&ok);
    if (!ok || rounds < 1) {
        std::fprintf(stderr, "kelvora-soak: --rounds wants a positive number\n");
        return 2;
    }

    forms::installFontSubstitutes();
    forms::Runtime runtime;
    forms::Form& launcher = runtime.form(launcher::kelvoran());
    launcher.show();
    letNewsPaneSettle(3000);

    for (int i = 0; i < kWarmUpRounds; ++i) {
        if (!round(runtime, launcher)) {
            std::fprintf(stderr, "kelvora-soak: warm-up round %d went wrong\n", i + 1);
            return 2;
        }
    }
    const qint64 start = residentKiB();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i) {
        if (!round(runtime, launcher)) {
            std::fprintf(stderr, "kelvora-soak: round %d went wrong\n", i + 1);
            return 2;
        }
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 end = residentKiB();
    const qint64 growth = end - start;

    std::printf("rounds: %d (each: 3 information windows shown and closed, the exit question "
                "answered No), %.1f s\n",
                rounds, double(elapsed) / 1000.0);
    std::printf("resident at start (after %d warm-up rounds): %lld KiB\n", kWarmUpRounds,
                static_cast<long long>(start));
    std::printf("resident at end: %lld KiB\n", static_cast<long long>(end));
    std::printf("growth: %lld KiB (%.2f KiB a round; target under %lld KiB)\n",
                static_cast<long long>(growth), double(growth) / rounds,
                static_cast<long long>(kTargetKiB));
    return growth < kTargetKiB ? 0 : 1;
}
