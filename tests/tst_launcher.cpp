// The launcher window as built from its record and rendered offscreen at 15 twips a pixel.
#include "dialogs/Form2.h"
#include "forms/fonts.h"
#include "forms/button.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "forms/surface.h"
#include "launcher/kelvoran.h"
#include "newsfixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

using forms::Form;

// One launcher window, built once in initTestCase and shared by every test function and data row,
// so focus, cursor and open dialogs carry from one test into the next.
class LauncherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void clientArea();
    void backgroundCoversEverything();
    void backgroundStretchedAndCut();
    void shapesAndLines_data();
    void shapesAndLines();
    void captions();
    void pointerAndClicks_data();
    void pointerAndClicks();
    void tabOrder();
    void buttonSettings_data();
    void buttonSettings();
    void keyOnFocusedButton_data();
    void keyOnFocusedButton();

private:
    // Each call grabs the window afresh and converts it to RGB32, so pixel() values compare
    // directly with the RGB32 images the background test builds.
    QImage render() const { return m_form->window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The cast relies on the launcher's window being a forms::Surface, which holds the lightweight
    // controls that have no widget of their own.
    forms::Surface& surface() const { return *static_cast<forms::Surface*>(m_form->window()); }
    QPushButton& button(const char* name) const { return m_form->control<QPushButton>(name); }

    TestHttpServer m_http;
    // Held by pointer so the runtime is made only after the marker palette is set, and is
    // destroyed in cleanupTestCase.
    std::unique_ptr<forms::Runtime> m_runtime;
    // Owned by the runtime; valid only between initTestCase and cleanupTestCase.
    Form* m_form = nullptr;
    QColor m_marker{0x12, 0x34, 0x57};
};

void LauncherTest::initTestCase()
{
    QVERIFY(serveNews(m_http));
    // A colour found nowhere in the artwork: any pixel of it is the window's bare surface.
    QPalette palette = QApplication::palette();
    // Set before the runtime builds the window, so every widget made afterwards takes the marker
    // for its button and window colours.
    palette.setColor(QPalette::Button, m_marker);
    palette.setColor(QPalette::Window, m_marker);
    QApplication::setPalette(palette);

    m_runtime = std::make_unique<forms::Runtime>();
    m_form = &m_runtime->form(launcher::kelvoran());
    m_form->show();
    // Every pixel test below reads a rendered window, so the window must be exposed before any of
    // them run.
    QVERIFY(QTest::qWaitForWindowExposed(m_form->window()));
}

void LauncherTest::cleanupTestCase()
{
    m_runtime.reset();
}

void LauncherTest::clientArea()
{
    // The size is fixed: equal minimum and maximum mean the user cannot resize it.
    QCOMPARE(m_form->window()->size(), QSize(681, 585));
    QCOMPARE(m_form->window()->minimumSize(), m_form->window()->maximumSize());
    const Qt::WindowFlags flags = m_form->window()->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(m_form->window()->windowTitle(), QStringLiteral("Vantrel云步星坊 Trivo模拟器(07.03.23)"));
}

void LauncherTest::backgroundCoversEverything()
{
    const QImage image = render();
    QVector<QRect> windowed;
    for (QWidget* child : m_form->window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            windowed << child->geometry();
    }
    // Labels, images and shapes are drawn by the surface and are not child widgets, so only the
    // buttons and the pane count here.
    QCOMPARE(windowed.size(), 7); // six buttons and the news pane
    int bare = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Child widgets may legitimately show the marker as their button colour, so their
            // rectangles are left out of the count.
            const bool underControl = std::any_of(windowed.begin(), windowed.end(),
                                                  [&](const QRect& r) { return r.contains(x, y); });
            if (!underControl && image.pixelColor(x, y) == m_marker)
                ++bare;
        }
    }
    QCOMPARE(bare, 0);
}

// The 680 x 539 picture fills a 681 x 589 box, so the window's 585 rows end 4 rows short of
// the picture's bottom: the last visible row is picture row 584 * 539 / 589, not row 538.
void LauncherTest::backgroundStretchedAndCut()
{
    const QImage picture(QStringLiteral(":/assets/background.bmp"));
    QCOMPARE(picture.size(), QSize(680, 539));
    // Built the same way the window is expected to stretch its picture, into 681 x 589, so
    // matching pixels are equal exactly.
    const QImage expected = picture.scaled(681, 589, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const QImage image = render();
    // A strip at the right edge below the captions that no control touches.
    int differing = 0;
    // 55 rows by 31 columns, 1705 pixels, all of which must match the stretched picture.
    for (int y = 530; y < 585; ++y) {
        for (int x = 650; x < 681; ++x) {
            if (image.pixel(x, y) != expected.pixel(x, y))
                ++differing;
        }
    }
    QCOMPARE(differing, 0);
    // Squeezing the picture into the window would have moved every row up.
    const QImage squeezed = picture.scaled(681, 585, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    int sameAsSqueezed = 0;
    // All 31 pixels of the last row are compared; at least one must differ from the squeezed
    // picture to show it was not squeezed.
    for (int x = 650; x < 681; ++x)
        sameAsSqueezed += image.pixel(x, 584) == squeezed.pixel(x, 584) ? 1 : 0;
    QVERIFY(sameAsSqueezed < 31);
}

void LauncherTest::shapesAndLines_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("color");
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    const QColor pink(0xFF, 0xC0, 0xC0);
    // The rectangle 3480,3240 .. 4695,3735 twips: pixels 232,216 .. 312,248.
    QTest::newRow("rectangle top") << QPoint(272, 216) << windowText;
    QTest::newRow("rectangle left") << QPoint(232, 240) << windowText;
    QTest::newRow("rectangle bottom") << QPoint(272, 248) << windowText;
    QTest::newRow("rectangle right") << QPoint(312, 230) << windowText;
    // The diagonal from 224,184 to 304,216 px.
    QTest::newRow("diagonal start") << QPoint(224, 184) << windowText;
    // The midpoint of 224,184 and 304,216 is 264,200.
    QTest::newRow("diagonal middle") << QPoint(264, 200) << windowText;
    // The pink line at row 352, visible right of the pane (x >= 385) up to x 560.
    QTest::newRow("Line3 just right of the pane") << QPoint(386, 352) << pink;
    QTest::newRow("Line3 near its end") << QPoint(558, 352) << pink;
}

void LauncherTest::shapesAndLines()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, color);
    QCOMPARE(render().pixelColor(at), color);
}

void LauncherTest::captions()
{
    const QImage image = render();
    // Bounds are inclusive because QRect's right() and bottom() are left + width - 1 and top +
    // height - 1: QRect(400, 408, 273, 12) covers x 400..672 and y 408..419.
    auto count = [&](QRect box, auto&& match) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += match(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    auto white = [](QColor c) { return c == Qt::white; };
    // Label5 (400,408 273x25) breaks into two 12-pixel lines: white letters in both.
    QVERIFY(count(QRect(400, 408, 273, 12), white) > 50);
    // The second line covers rows 420..431; the box ends at row 432, so the check for nothing
    // below starts at 433, that is 408 + 25.
    QVERIFY(count(QRect(400, 420, 273, 12), white) > 50);
    // Nothing of it below its box.
    QCOMPARE(count(QRect(400, 433, 273, 12), white), 0);
    // Label6 (456,488 185x25) in pure red, 16-pixel bold letters.
    auto red = [](QColor c) { return c == QColor(255, 0, 0); };
    // 185 x 25 is 4625 pixels; more than 150 red ones means the bold letters were drawn.
    QVERIFY(count(QRect(456, 488, 185, 25), red) > 150);
    // Label1 in white at the top left.
    QVERIFY(count(QRect(8, 16, 233, 17), white) > 50);
    // Label4 in magenta.
    QVERIFY(count(QRect(400, 384, 273, 12), [](QColor c) { return c == QColor(255, 0, 255); }) > 50);
}

void LauncherTest::pointerAndClicks_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("busyPointer");
    QTest::newRow("Label6, on its letters") << QPoint(470, 500) << "Label6" << true;
    QTest::newRow("Label6, past its text") << QPoint(638, 510) << "Label6" << true;
    QTest::newRow("Label6, top-left corner") << QPoint(456, 488) << "Label6" << true;
    // Label6 covers x 456..640, so 641 is the first column outside it, where the background image
    // is hit.
    QTest::newRow("just outside Label6") << QPoint(641, 500) << "Image1" << false;
    QTest::newRow("Label1") << QPoint(20, 20) << "Label1" << false;
    QTest::newRow("the rectangle") << QPoint(250, 230) << "Image2" << false;
    QTest::newRow("the background") << QPoint(100, 100) << "Image1" << false;
}

void LauncherTest::pointerAndClicks()
{
    QFETCH(QPoint, at);
    QFETCH(QString, control);
    QFETCH(bool, busyPointer);
    // The hit test and the pointer must agree: the same point names the control and decides the
    // cursor.
    const forms::ControlRecord* hit = surface().lightweightAt(at);
    QVERIFY(hit);
    QCOMPARE(QString::fromUtf8(hit->name), control);
    QTest::mouseMove(m_form->window(), at);
    // Retried because the cursor shape changes only after the move event has been handled.
    QTRY_COMPARE(m_form->window()->cursor().shape(), busyPointer ? Qt::BusyCursor : Qt::ArrowCursor);
}

void LauncherTest::tabOrder()
{
    QWidget* window = m_form->window();
    window->activateWindow();
    // Activation puts focus on Command1, the first in tab order.
    QTRY_COMPARE(QApplication::focusWidget(), &button("Command1"));
    // Tab follows tab index, not screen position: Command5 comes before Command6 and, after
    // Command6, focus wraps to Command1.
    const char* order[] = {"Command2", "Command3", "Command4", "Command5", "Command6", "Command1"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &button(name));
    }
    // Backtab from Command1 wraps to Command6 and then walks back down.
    const char* back[] = {"Command6", "Command5", "Command4"};
    for (const char* name : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), &button(name));
    }
    // Command6 stands above the exit button on the screen.
    QVERIFY(button("Command6").y() < button("Command5").y());
}

void LauncherTest::buttonSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("box");
    QTest::newRow("Command1") << "Command1" << "进入游戏" << QRect(520, 32, 81, 33);
    QTest::newRow("Command2") << "Command2" << "手动更新补丁" << QRect(520, 80, 81, 33);
    QTest::newRow("Command3") << "Command3" << "操作说明" << QRect(520, 128, 81, 33);
    QTest::newRow("Command4") << "Command4" << "版本说明" << QRect(520, 176, 81, 33);
    QTest::newRow("Command6") << "Command6" << "硬件支持" << QRect(520, 224, 81, 33);
    QTest::newRow("Command5") << "Command5" << "退出" << QRect(520, 272, 81, 33);
}

void LauncherTest::buttonSettings()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, box);
    QPushButton& b = button(name.toUtf8().constData());
    QCOMPARE(b.text(), caption);
    QCOMPARE(b.geometry(), box);
    // No button claims Return as the window's default, so a key reaches only the focused button.
    QVERIFY(!b.isDefault() && !b.autoDefault());
    const auto& bag = static_cast<forms::CommandButton&>(b).settings();
    QStringList keys;
    for (const auto& entry : bag)
        keys << QString::fromLatin1(entry.key);
    // The stored settings keep their record order, and the list is compared in that order.
    QCOMPARE(keys, QStringList({"_extentx", "_extenty", "iconalign", "icon", "caption", "font"}));
    // The extents are compared as stored; they do not follow from the 81 x 33 box at 15 twips a
    // pixel, which would give 1215 x 495.
    QCOMPARE(forms::bagValue(bag, "_extentx").toInt(), 2143);
    QCOMPARE(forms::bagValue(bag, "_extenty").toInt(), 873);
    QCOMPARE(b.font().pixelSize(), 12);
}

void LauncherTest::keyOnFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("repeats"); // the key held: repeats before it comes up
    QTest::addColumn<int>("clicks");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 0 << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0 << 1;
    // Three repeats while Return is held must still give one click, raised on the final release.
    QTest::newRow("Return held") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 3 << 1;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 0 << 1;
    // Escape presses nothing, so the version window stays closed.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << 0 << 0;
}

// A key on the focused 版本说明 raises its press as a mouse click does: the version window.
void LauncherTest::keyOnFocusedButton()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, repeats);
    QFETCH(int, clicks);
    // The version window's form is reached through the same runtime, so its open state shows
    // whether Command4's press handler ran.
    Form& versions = m_runtime->form(dialogs::Form2());
    QVERIFY(!versions.isOpen());
    QPushButton& b = button("Command4");
    // Keys go to the focused widget only in the active window, so activation must finish before
    // the key is sent.
    m_form->window()->activateWindow();
    QTRY_VERIFY(m_form->window()->isActiveWindow());
    b.setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), &b);
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    const auto k = Qt::Key(key);
    QTest::keyPress(&b, k, modifiers);
    for (int i = 0; i < repeats; ++i) {
        // What the X server sends while a key is held: a release and a press, both repeats.
        for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            // The last argument marks the event as an autorepeat; those the button must not turn
            // into extra clicks.
            QKeyEvent repeat(type, k, modifiers, QString(), true);
            QApplication::sendEvent(&b, &repeat);
        }
    }
    QTest::keyRelease(&b, k, modifiers);
    QCOMPARE(clicked.count(), clicks);
    // A click opens the version window; without one it stays closed.
    QCOMPARE(versions.isOpen(), clicks > 0);
    // Closed again so the next row's check at the start finds it closed.
    versions.close();
}

QTEST_MAIN(LauncherTest)
#include "tst_launcher.moc"
