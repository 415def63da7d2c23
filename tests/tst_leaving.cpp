// Entering the game and leaving the launcher: the game's start, the exit question, the close
// box, and when the program ends.
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "forms/webbrowser.h"
#include "launcher/kelvoran.h"
#include "modalbox.h"
#include "newsfixture.h"
#include "support/httpserver.h"
#include "support/tempgame.h"
#include "support/xsession.h"

#include <QDir>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWebEngineView>
#include <QtTest>

using forms::Form;

namespace {

// The process whose command line is exactly that, if one runs.
QString pidOf(const QString& commandLine)
{
    // The -f flag matches against the full command line and -x demands a whole match, so "sleep
    // 7.12" does not match "sleep 7.123". Only the first pid that pgrep prints is kept, and the
    // result is an empty string when nothing matches.
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("-f"), commandLine});
    pgrep.waitForFinished();
    return QString::fromLatin1(pgrep.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

// Registering GameKind lets QTest::addColumn and QFETCH carry it in the data rows of
// gameThatCannotStart.
Q_DECLARE_METATYPE(GameKind)

namespace {

// A window of the tests' own that stays open while the launcher goes.
const forms::FormClass& bystander()
{
    // Both objects are function statics, so every call returns the same FormClass, and each
    // m_runtime->form(bystander()) call is handed that one object. The window has no controls and
    // no taskbar entry.
    static const forms::WindowRecord r{.name = "Bystander",
                                       .caption = "bystander",
                                       .border = forms::Border::Dialog,
                                       .clientLeft = 0,
                                       .clientTop = 0,
                                       .clientWidth = 1500,
                                       .clientHeight = 1500,
                                       .icon = nullptr,
                                       .taskbar = false,
                                       .controls = {}};
    static const forms::FormClass c{r, {}};
    return c;
}

} // namespace

class LeavingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void enterStartsGameAndCloses();
    void gameAlreadyRunningIsStartedAgain();
    void gameInheritsNoDescriptors();
    void gameThatCannotStart_data();
    void gameThatCannotStart();
    void exitQuestionNo();
    void exitQuestionAnswers_data();
    void exitQuestionAnswers();
    void closeBoxAsksNothing();
    void programEndsWithLastWindow_data();
    void programEndsWithLastWindow();

private:
    // This looks up the launcher in the current m_runtime, so it is usable only between init and
    // cleanup, which create and drop that runtime.
    Form& launcher() { return m_runtime->form(launcher::kelvoran()); }
    QPushButton& button(const char* name) { return launcher().control<QPushButton>(name); }

    TestHttpServer m_http;
    // A new directory is made for each test in init, so each test's game file and log start from
    // nothing.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_log;
    std::unique_ptr<forms::Runtime> m_runtime;
};

void LeavingTest::initTestCase()
{
    // The news server is started once for the whole case, so its hit counts carry over from test
    // to test unless a test clears them.
    QVERIFY(serveNews(m_http));
    // Qt's buttons as the program shows them, with the mnemonics of their Chinese captions.
    auto* qtTranslator = new QTranslator(qApp);
    // If the Chinese qtbase catalogue cannot be found, the QVERIFY fails the case. The translator
    // is parented to qApp and stays installed for every test.
    QVERIFY(qtTranslator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                               QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QApplication::installTranslator(qtTranslator);
}

void LeavingTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_log = m_dir->filePath(QStringLiteral("game.log"));
    // The working directory is set before the runtime is built, and enterStartsGameAndCloses
    // checks that the game starts in this directory.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_runtime = std::make_unique<forms::Runtime>();
}

void LeavingTest::cleanup()
{
    // The forms go first. Then the working directory moves off m_dir, before the next init
    // replaces m_dir and removes its folder.
    m_runtime.reset();
    QDir::setCurrent(QDir::tempPath());
}

void LeavingTest::enterStartsGameAndCloses()
{
    QVERIFY(writeGame(m_dir->path(), GameKind::Script, m_log));
    launcher().show();
    QTest::mouseClick(&button("Command1"), Qt::LeftButton);
    // Gone as soon as the handler has returned.
    QVERIFY(!launcher().isOpen());
    // The game starts asynchronously, so the log is polled. The log line holds the working
    // directory and the arguments around a "|", so an empty part after the "|" means no arguments.
    // The directory is canonicalised because the temporary path may run through a symlink.
    QTRY_COMPARE(readLog(m_log).size(), 1);
    // Started once, in our working directory (not the program's folder), with no arguments.
    QCOMPARE(readLog(m_log).first(), QDir(m_dir->path()).canonicalPath() + QStringLiteral("|"));
}

void LeavingTest::gameAlreadyRunningIsStartedAgain()
{
    QVERIFY(writeGame(m_dir->path(), GameKind::Script, m_log, 10000));
    // Each round builds its own Runtime on the stack and clicks Command1. The log must reach run
    // entries, so the second click starts a second game rather than being skipped.
    for (int run = 1; run <= 2; ++run) {
        forms::Runtime runtime;
        Form& form = runtime.form(launcher::kelvoran());
        form.show();
        QTest::mouseClick(&form.control<QPushButton>("Command1"), Qt::LeftButton);
        QTRY_COMPARE(readLog(m_log).size(), run);
    }
}

// The game gets standard input, output and error, and nothing else of ours: not the web
// engine's sockets and pipes, not the files the launcher holds.
void LeavingTest::gameInheritsNoDescriptors()
{
    // The marker makes the sleep's command line unique to this test process, so pgrep -x finds
    // only this game. For example, pid 4321 gives "sleep 7.4321".
    const QString marker = QStringLiteral("7.%1").arg(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("Program"))));
    QFile game(gamePath(m_dir->path()));
    QVERIFY(game.open(QIODevice::WriteOnly));
    // exec replaces the shell, so the process that pgrep finds is the game itself. The
    // redirections reuse descriptors 1 and 2 rather than opening new numbers.
    game.write("#!/bin/sh\nexec sleep " + marker.toLatin1() + " >/dev/null 2>&1\n");
    game.close();
    QVERIFY(game.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Hits are counted from zero here, so the wait below sees this test's own request.
    m_http.clearRequests();
    launcher().show();
    // The web engine is up, with its sockets and pipes, once the news page was asked for.
    QTRY_COMPARE_WITH_TIMEOUT(m_http.hits(QStringLiteral("/get.htm")), 1, 20000);
    QTest::mouseClick(&button("Command1"), Qt::LeftButton);
    QVERIFY(!launcher().isOpen());
    QString pid;
    // QTRY repeats the assignment until pgrep reports a pid or five seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(!(pid = pidOf(QStringLiteral("sleep ") + marker)).isEmpty(), 5000);
    // Entries for sockets and pipes are not regular files, so QDir::System is added to list them.
    // The list is then sorted, so the comparison does not rest on listing order.
    QStringList fds = QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System);
    std::sort(fds.begin(), fds.end());
    QCOMPARE(fds, (QStringList{"0", "1", "2"}));
    // The sleep is ended here so that it does not outlive the test.
    QProcess::execute(QStringLiteral("kill"), {pid});
}

void LeavingTest::gameThatCannotStart_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<GameKind>("kind");
    QTest::addColumn<QString>("why");
    // Each row pairs a kind of broken game with a reason fragment that the error message must
    // contain. The "missing" row writes no file at all.
    QTest::newRow("missing") << false << GameKind::Script << "文件不存在";
    QTest::newRow("not executable") << true << GameKind::NotExecutable << "没有运行它的权限";
    QTest::newRow("not a program") << true << GameKind::RandomBytes << "不是这台电脑能运行的程序";
    QTest::newRow("a folder") << true << GameKind::Directory << "这是一个文件夹";
}

void LeavingTest::gameThatCannotStart()
{
    QFETCH(bool, present);
    QFETCH(GameKind, kind);
    QFETCH(QString, why);
    if (present)
        QVERIFY(writeGame(m_dir->path(), kind, m_log));
    launcher().show();
    Form& other = m_runtime->form(bystander());
    other.show();
    int boxes = 0;
    QString title, text;
    // The callback counts and records every box, then accepts it, so that the click below can
    // return.
    whenBoxAppears([&](QMessageBox* box) {
        ++boxes;
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QTest::mouseClick(&button("Command1"), Qt::LeftButton);
    QCOMPARE(boxes, 1);
    QCOMPARE(title, QStringLiteral("kelvora"));
    // On failure the whole message is printed. The message must quote the game's relative path and
    // give the reason.
    QVERIFY2(text.contains(QStringLiteral("\"Program/trivo.exe\"")) && text.contains(why), qPrintable(text));
    // Nothing was closed, and the launcher still answers.
    QVERIFY(launcher().isOpen() && other.isOpen());
    QVERIFY(button("Command3").isEnabled());
    // Nor may a game start late: nothing to wait for but a moment.
    QTest::qWait(200);
    QCOMPARE(readLog(m_log).size(), 0);
}

void LeavingTest::exitQuestionNo()
{
    launcher().show();
    auto& browser = launcher().control<forms::WebBrowser>("brwWebOne");
    // The engine is created only after the window is painted, so the test waits up to 20 s for it.
    if (!browser.view())
        QVERIFY(QSignalSpy(&browser, &forms::WebBrowser::viewReady).wait(20000));
    QWebEngineView& pane = *browser.view();
    // The news page is loaded first, so the later URL check shows that answering No navigated
    // nowhere.
    QTRY_COMPARE_WITH_TIMEOUT(pane.url().path(), QStringLiteral("/get.htm"), 20000);
    // There are two rounds, so that after one No the same form can still ask the question again.
    for (int round = 0; round < 2; ++round) {
        QString title, text;
        QMessageBox::Icon icon{};
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton defaultButton{};
        whenBoxAppears([&](QMessageBox* box) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                buttons << box->standardButton(b);
            defaultButton = box->standardButton(box->defaultButton());
            box->button(QMessageBox::No)->click();
        });
        QTest::mouseClick(&button("Command5"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("退出"));
        QCOMPARE(text, QStringLiteral("确定退出吗?"));
        QCOMPARE(icon, QMessageBox::Warning);
        // The buttons are sorted because the box lays them out in a platform-dependent order.
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(buttons, (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
        QCOMPARE(defaultButton, QMessageBox::Yes);
        QVERIFY(launcher().isOpen());
        QCOMPARE(pane.url().path(), QStringLiteral("/get.htm"));
    }
    // The count is only bounded from below, because hits from earlier tests are never cleared
    // here.
    QCOMPARE(m_http.hits(QStringLiteral("/get.htm")) >= 1, true);
}

void LeavingTest::exitQuestionAnswers_data()
{
    QTest::addColumn<QString>("input");  // "Yes", "close", or a key's name
    QTest::addColumn<QString>("answer"); // "Yes", "No", or "none": the question stays
    QTest::newRow("Yes pressed") << "Yes"
                                 << "Yes";
    QTest::newRow("Enter answers Yes") << "Return"
                                       << "Yes";
    QTest::newRow("keypad Enter answers Yes") << "Enter"
                                              << "Yes";
    QTest::newRow("Y answers Yes") << "Y"
                                   << "Yes";
    QTest::newRow("N answers No") << "N"
                                  << "No";
    // Escape and a close request must both leave the question open; the callback then answers No
    // itself.
    QTest::newRow("Escape answers nothing") << "Escape"
                                            << "none";
    QTest::newRow("a close request answers nothing") << "close"
                                                     << "none";
}

void LeavingTest::exitQuestionAnswers()
{
    QFETCH(QString, input);
    QFETCH(QString, answer);
    launcher().show();
    bool stillAsked = false;
    whenBoxAppears([&](QMessageBox* box) {
        if (input == QLatin1String("Yes"))
            box->button(QMessageBox::Yes)->click();
        else if (input == QLatin1String("close"))
            box->close();
        else
            QTest::keyClick(box, QKeySequence::fromString(input)[0].key());
        if (answer == QLatin1String("none")) {
            stillAsked = box->isVisible();
            if (stillAsked)
                box->button(QMessageBox::No)->click();
        }
    });
    QTest::mouseClick(&button("Command5"), Qt::LeftButton);
    QCOMPARE(launcher().isOpen(), answer != QLatin1String("Yes"));
    if (answer == QLatin1String("none"))
        QVERIFY(stillAsked);
}

void LeavingTest::closeBoxAsksNothing()
{
    launcher().show();
    bool asked = false;
    whenBoxAppears([&](QMessageBox* box) {
        asked = true;
        // Should a box appear, it is rejected so the test cannot hang. The watch lasts 500 ms.
        box->reject();
    }, 500);
    launcher().window()->close();
    QVERIFY(!launcher().isOpen());
    // No question may follow: wait out the watch for one.
    QTest::qWait(600);
    QVERIFY(!asked);
}

void LeavingTest::programEndsWithLastWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("enter the game") << "enter";
    QTest::newRow("exit answered Yes") << "exit";
    QTest::newRow("close box") << "closebox";
}

// The launcher goes first; the program runs on until the other window closes, then ends
// with status 0.
void LeavingTest::programEndsWithLastWindow()
{
    QFETCH(QString, how);
    QVERIFY(writeGame(m_dir->path(), GameKind::Script, m_log));
    bool launcherGone = false, stillRunning = false;
    QTimer::singleShot(200, m_runtime.get(), [&] {
        // The bystander is shown before the launcher leaves, so the launcher is not the last
        // window.
        Form& other = m_runtime->form(bystander());
        other.show();
        if (how == QLatin1String("enter")) {
            QTest::mouseClick(&button("Command1"), Qt::LeftButton);
        } else if (how == QLatin1String("exit")) {
            whenBoxAppears([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            QTest::mouseClick(&button("Command5"), Qt::LeftButton);
        } else {
            launcher().window()->close();
        }
        launcherGone = !launcher().isOpen();
        // When this fires 300 ms later, the loop is still running after the launcher has gone.
        // Closing the bystander, the last window, then ends run().
        QTimer::singleShot(300, m_runtime.get(), [&] {
            stillRunning = true;
            m_runtime->form(bystander()).close();
        });
    });
    // run() returns the program's exit status, which must be 0.
    QCOMPARE(m_runtime->run(launcher::kelvoran()), 0);
    QVERIFY(launcherGone);
    QVERIFY(stillRunning);
}

QTEST_MAIN(LeavingTest)
#include "tst_leaving.moc"
