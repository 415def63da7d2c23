// The launcher's three information-window buttons: one window of each kind at most, built
// anew after a close, owned by nobody.
#include "dialogs/Form1.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "launcher/kelvoran.h"
#include "modalbox.h"
#include "newsfixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

using forms::Form;

namespace {

// One row per information window, indexed by the "kind" data column (0 to 2): the launcher button
// that opens it, a function returning its form class, and the window's own closing button.
struct Kind {
    const char* button;          // on the launcher
    const forms::FormClass& (*window)();
    const char* closer;          // the window's own closing button
};

// The order must match the rows in addKinds and the 0 to 2 loops below. Form1 and Form2 both close
// with "Command1", while Form3 closes with "Command2".
const Kind kKinds[] = {
    {"Command3", dialogs::Form1, "Command1"},
    {"Command4", dialogs::Form2, "Command1"},
    {"Command6", dialogs::Form3, "Command2"},
};

} // namespace

class ShowingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void secondPressKeepsTheOpenWindow_data();
    void secondPressKeepsTheOpenWindow();
    void shownAgainAfterClose_data();
    void shownAgainAfterClose();
    void allThreeAtOnce();
    void launcherGoesInformationStays_data();
    void launcherGoesInformationStays();

private:
    void addKinds();
    // Both lookups go through m_runtime, so they refer to whichever runtime init or
    // launcherGoesInformationStays created last.
    Form& launcher() { return m_runtime->form(launcher::kelvoran()); }
    Form& information(int kind) { return m_runtime->form(kKinds[kind].window()); }
    // A left click on the launcher's button for this kind is how every test opens a window or
    // presses again for one that is already open.
    void press(int kind) { QTest::mouseClick(&launcher().control<QPushButton>(kKinds[kind].button), Qt::LeftButton); }
    // Counts every visible top-level widget, not only forms. The launcher with one information
    // window gives 2, and the launcher with all three gives 4.
    int visibleWindows() const
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() ? 1 : 0;
        return n;
    }

    // Lives for the whole test case. initTestCase fills it through serveNews, and the whole run
    // fails if that returns false.
    TestHttpServer m_http;
    // A fresh runtime is created for each test row and destroyed in cleanup, so no window state
    // carries over between rows.
    std::unique_ptr<forms::Runtime> m_runtime;
};

void ShowingTest::initTestCase()
{
    QVERIFY(serveNews(m_http));
}

void ShowingTest::init()
{
    // The launcher is shown at once, so press() can find its buttons in every test except
    // launcherGoesInformationStays, which replaces this runtime.
    m_runtime = std::make_unique<forms::Runtime>();
    launcher().show();
}

void ShowingTest::cleanup()
{
    m_runtime.reset();
}

void ShowingTest::addKinds()
{
    // Each row's value is an index into kKinds.
    QTest::addColumn<int>("kind");
    QTest::newRow("how to play") << 0;
    QTest::newRow("version notes") << 1;
    QTest::newRow("hardware") << 2;
}

void ShowingTest::secondPressKeepsTheOpenWindow_data()
{
    addKinds();
}

void ShowingTest::secondPressKeepsTheOpenWindow()
{
    QFETCH(int, kind);
    // Before any press, find() by the window's record name returns nothing, so the window is not
    // built ahead of time.
    QVERIFY(!m_runtime->find(QString::fromUtf8(kKinds[kind].window().record.name)));
    press(kind);
    Form& form = information(kind);
    QVERIFY(form.isOpen());
    QPointer<QWidget> first = form.window();
    // The shift of (37, 23) makes a rebuilt or re-centred window show up as a different position
    // after the second press.
    first->move(first->pos() + QPoint(37, 23));
    const QPoint moved = first->pos();
    press(kind);
    // Same widget and same position mean the second press reused the open window. The count of 2
    // is the launcher plus this window.
    QCOMPARE(form.window(), first.data());
    QCOMPARE(first->pos(), moved);
    QCOMPARE(visibleWindows(), 2);
    // Pressed while open, the window comes to the front with the focus.
    QTRY_COMPARE(QApplication::activeWindow(), first.data());
}

void ShowingTest::shownAgainAfterClose_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("byCloseBox");
    // Two rows per kind, six in all, each named after the form's record name.
    for (int kind = 0; kind < 3; ++kind) {
        const QByteArray name = kKinds[kind].window().record.name;
        QTest::newRow(name + " closed by its button") << kind << false;
        QTest::newRow(name + " closed by its close box") << kind << true;
    }
}

void ShowingTest::shownAgainAfterClose()
{
    QFETCH(int, kind);
    QFETCH(bool, byCloseBox);
    press(kind);
    Form& form = information(kind);
    QPointer<QWidget> old = form.window();
    // The first position is kept before moving to (5, 5), so reopening must restore the original
    // placement rather than the moved one.
    const QPoint centred = old->pos();
    old->move(5, 5);
    // byCloseBox closes the widget the way a title-bar close box would; otherwise the window's own
    // closing button is clicked.
    if (byCloseBox)
        old->close();
    else
        QTest::mouseClick(&form.control<QPushButton>(kKinds[kind].closer), Qt::LeftButton);
    // The form reports itself closed at once, but the widget goes away later. QTRY_VERIFY waits
    // until the QPointer clears, proving the widget was destroyed rather than hidden.
    QVERIFY(!form.isOpen());
    QTRY_VERIFY(!old);
    QVERIFY(launcher().isOpen());
    press(kind);
    QVERIFY(form.isOpen());
    // The same Form object comes back with a new widget, placed at the first position again.
    QCOMPARE(&information(kind), &form);
    QCOMPARE(form.window()->pos(), centred);
}

void ShowingTest::allThreeAtOnce()
{
    for (int kind = 0; kind < 3; ++kind)
        press(kind);
    // 4 is the launcher plus the three information windows.
    QCOMPARE(visibleWindows(), 4);
    for (int kind = 0; kind < 3; ++kind)
        press(kind);
    // A second round of presses opens nothing new.
    QCOMPARE(visibleWindows(), 4);
    for (int kind = 0; kind < 3; ++kind) {
        // No owner: neither a parent widget nor a window that keeps it above another.
        QWidget* w = information(kind).window();
        QVERIFY(!w->parentWidget());
        QVERIFY(!w->windowHandle()->transientParent());
        QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
    }
    // Modeless: nothing blocks the launcher.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(launcher().window()->isEnabled());
}

void ShowingTest::launcherGoesInformationStays_data()
{
    // Two ways of shutting the launcher: Command5 with its confirmation box answered Yes, or the
    // launcher's close box.
    QTest::addColumn<bool>("byExit");
    QTest::newRow("exit answered Yes") << true;
    QTest::newRow("close box") << false;
}

// The process ends when the last information window closes, with status 0.
void ShowingTest::launcherGoesInformationStays()
{
    QFETCH(bool, byExit);
    // Replaces the runtime from init, whose launcher is already shown, with a fresh one that run()
    // starts itself. The old runtime is destroyed by this assignment.
    m_runtime = std::make_unique<forms::Runtime>();
    bool informationStayed = false;
    // The lambda runs once the event loop inside run() is going. Capturing informationStayed by
    // reference is fine because run() does not return until the loop ends within this function.
    QTimer::singleShot(100, m_runtime.get(), [&] {
        for (int kind = 0; kind < 3; ++kind)
            press(kind);
        if (byExit) {
            // Registered before the click so it is in place when the confirmation box shows.
            whenBoxAppears([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            QTest::mouseClick(&launcher().control<QPushButton>("Command5"), Qt::LeftButton);
        } else {
            launcher().window()->close();
        }
        // Sampled right after the launcher goes: the launcher must be closed while all three
        // information windows are still open.
        informationStayed = !launcher().isOpen() && information(0).isOpen() && information(1).isOpen() &&
                            information(2).isOpen();
        // Closed one by one, each by its own button; the last close ends the loop.
        for (int kind = 0; kind < 3; ++kind) {
            // The closes are staggered at 100, 200 and 300 ms, and kind is captured by value so
            // each timer keeps its own index.
            QTimer::singleShot(100 * (kind + 1), m_runtime.get(), [this, kind] {
                QTest::mouseClick(&information(kind).control<QPushButton>(kKinds[kind].closer), Qt::LeftButton);
            });
        }
    });
    // run() returns the process status. Afterwards no form may remain open.
    QCOMPARE(m_runtime->run(launcher::kelvoran()), 0);
    QVERIFY(informationStayed);
    QCOMPARE(m_runtime->openForms(), 0);
}

QTEST_MAIN(ShowingTest)
#include "tst_showing.moc"
