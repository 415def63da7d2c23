// The three information windows as built from their records and rendered offscreen at 15 twips
// a pixel: what shows where the frames and controls overlap, their texts and buttons, how they
// close, and the diagnostic tool the hardware window starts.
#include "dialogs/Form1.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "forms/button.h"
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/icon.h"
#include "forms/runtime.h"
#include "forms/surface.h"
#include "modalbox.h"
#include "support/stubopen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using forms::Form;
using forms::FormClass;

using ClassGetter = const FormClass& (*)();
// Registering the function-pointer type lets data rows carry which form class a row is about, and
// lets QFETCH hand it back.
Q_DECLARE_METATYPE(ClassGetter)

class DialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windows_data();
    void windows();
    void captions_data();
    void captions();
    void buttonSettings_data();
    void buttonSettings();
    void bareBackground_data();
    void bareBackground();
    void frameEdges_data();
    void frameEdges();
    void stripCrossesLabel5();
    void pictures_data();
    void pictures();
    void closing_data();
    void closing();
    void keyOnFocusedButton_data();
    void keyOnFocusedButton();
    void toolStartedEachPress();
    void toolMissing();

private:
    // Each call asks the runtime for its form of that class; closing depends on this yielding the
    // very same Form object before and after the window is closed and shown again.
    Form& form(ClassGetter formClass) const { return m_runtime->form(formClass()); }
    QImage render(ClassGetter formClass) const
    {
        // Converting to RGB32 makes every pixel an opaque 32-bit value, so comparisons against the
        // palette colours and against pictures read the same way whatever format the grab came in.
        return form(formClass).window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Shows the three windows and waits for each to be exposed; called again by the functions that
    // close a window, so the next test finds all three open.
    void showAll();

    // Created only after the palette and fonts are in place, and destroyed in cleanupTestCase
    // before the tools directory is removed.
    std::unique_ptr<forms::Runtime> m_runtime;
    // Holds the log that the program at m_tool writes to; it lives for the whole run.
    QTemporaryDir m_temp;
    QString m_tool; // where the run time looks for the stand-in tool
    // Colours found nowhere in the artwork, so that each pixel tells what drew it.
    const QColor m_face{0x12, 0x34, 0x57};
    const QColor m_text{0x01, 0x02, 0x03};
    const QColor m_dark{0x40, 0x41, 0x42};
    const QColor m_light{0xEE, 0xEF, 0xF0};
    const QColor m_shadow{0x05, 0x06, 0x07};
    const QColor m_midlight{0xCC, 0xCD, 0xCE};
};

void DialogsTest::initTestCase()
{
    // Done before the runtime exists, so no form is built without the substitutes.
    forms::installFontSubstitutes();
    // The application palette is set before any form is built, so every window draws with the
    // distinct colours above and a pixel's colour tells which part drew it.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, m_face);
    palette.setColor(QPalette::Window, m_face);
    palette.setColor(QPalette::ButtonText, m_text);
    palette.setColor(QPalette::WindowText, m_text);
    palette.setColor(QPalette::Dark, m_dark);
    palette.setColor(QPalette::Light, m_light);
    palette.setColor(QPalette::Shadow, m_shadow);
    palette.setColor(QPalette::Midlight, m_midlight);
    QApplication::setPalette(palette);

    QVERIFY(m_temp.isValid());
    // The tools directory sits next to the test binary. Nothing is written at m_tool here:
    // toolStartedEachPress puts a program there, and toolMissing removes it. QtTest runs the slots
    // in declaration order, which keeps that order.
    const QString tools = QCoreApplication::applicationDirPath() + QStringLiteral("/tools");
    QVERIFY(QDir().mkpath(tools));
    m_tool = tools + QStringLiteral("/kelvora-dxdiag");
    m_runtime = std::make_unique<forms::Runtime>();
    showAll();
}

void DialogsTest::cleanupTestCase()
{
    m_runtime.reset();
    // Removes the whole tools directory made in initTestCase, the program written into it
    // included.
    QDir(QFileInfo(m_tool).absolutePath()).removeRecursively();
}

void DialogsTest::showAll()
{
    // Shown in this order; each must be exposed before grabs of it give real pixels.
    for (ClassGetter c : {&dialogs::Form1, &dialogs::Form2, &dialogs::Form3}) {
        form(c).show();
        QVERIFY(QTest::qWaitForWindowExposed(form(c).window()));
    }
}

void DialogsTest::windows_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("client");
    QTest::newRow("Form1") << &dialogs::Form1 << "操作说明" << QSize(432, 454);
    QTest::newRow("Form2") << &dialogs::Form2 << "版本介绍" << QSize(434, 283);
    QTest::newRow("Form3") << &dialogs::Form3 << "硬件支持" << QSize(313, 234);
}

void DialogsTest::windows()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QString, title);
    QFETCH(QSize, client);
    QWidget* window = form(formClass).window();
    // Equal minimum and maximum sizes mean the window cannot be resized away from its client size.
    QCOMPARE(window->size(), client);
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->windowTitle(), title);
    const Qt::WindowFlags flags = window->windowFlags();
    // Only the close box is offered; the window can neither be minimized nor maximized.
    QVERIFY(!(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // The record's own flag keeps each window off the taskbar.
    QVERIFY(!form(formClass).record().taskbar);
    // One icon for the three windows.
    QCOMPARE(window->windowIcon().pixmap(32).toImage(),
             forms::loadIcon(QStringLiteral(":/assets/info.ico")).pixmap(32).toImage());
}

void DialogsTest::captions_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    // KELVORA_CLUB_HOST comes from the build and is spliced into captions that name the site.
    const QString host = QStringLiteral(KELVORA_CLUB_HOST);
    const QString hyphens77(77, u'-');
    const QString hyphens68(68, u'-');
    // Index -1 marks a control that is not part of a control array; only Label10 is used with
    // indices 0 and 1.
    auto row1 = [](const char* name, int index, const QString& caption) {
        QTest::addRow("Form1 %s(%d)", name, index) << &dialogs::Form1 << name << index << caption;
    };
    row1("Frame1", -1, "How To PLAY");
    row1("Label1", -1, "Vantrel云步星坊 Trivo模拟器(07.03.23)");
    row1("Label2", -1, "一.本模拟器按键默认为:");
    row1("Label3", -1, "启动游戏后按投币键:F1");
    row1("Label4", -1,
         "左玩家:\r\n左感应器,左下键,右上键,前感应器,后感应器,右上键,右下键,右感应器,\r\n分别对应键位:ZXCVBNM,\r\n"
         "右玩家:\r\n左感应器,左下键,右上键,前感应器,后感应器,右上键,右下键,右感应器,\r\n分别对应键位:ASDFGHJK");
    row1("Label5", -1,
         "(键位设置方法:当启动游戏时您按F3键,直到画面左上方出现COIN MODE:HOME 此时你按回车键进入主画面."
         "选择OPTION选项,进入后再选择键位设置选项,就可以设置相应的键位了!)");
    row1("Label6", -1, "二.游戏基本操作:");
    row1("Label7", -1,
         "安装完模拟器后双击桌面上的游戏图标,进入游戏后按二次F1键投币完成,进入游戏,\r\n"
         "1玩家按回车键进入选难度,在选完歌曲后,按二次回车键进入速度,隐形及NOTE的选择画面,选择完毕后再按回车键进入游戏!"
         "(2玩家以键位为准)\r\n");
    row1("Label8", -1, "三.游戏歌曲补丁的安装");
    // Label9's caption is its own name; stripCrossesLabel5 checks that none of it shows.
    row1("Label9", -1, "Label9");
    row1("Label10", 0, hyphens77);
    row1("Label10", 1, hyphens77);
    row1("Label11", -1,
         "新下载的模拟器内集成了四首歌曲,如果你想玩更多的歌曲请到官方网站:" + host +
             "下载,下载歌曲补丁包后点击安装,注意安装的路径一定要选择模拟器所在路径下的SONGS/Trivo文件夹下,"
             "要不然路径安装错误进入游戏是不会出现新歌曲!");
    auto row2 = [](const char* name, const QString& caption) {
        QTest::addRow("Form2 %s", name) << &dialogs::Form2 << name << -1 << caption;
    };
    // An empty caption; frameEdges relies on it to find an unbroken top border on Form2.
    row2("Frame1", "");
    row2("Label1", host + "云步星坊当前版本号:Trivo模拟器(07.03.23)");
    row2("Label2", hyphens68);
    row2("Label5", "Vantrel云步星坊 Trivo模拟器(07.03.23)更新说明:");
    row2("Label6",
         "vantrel云步星坊Trivo Nolvex模拟器(版本号:Trivo070323)\r\n1.完全模拟街机跳舞机Trivo游戏.\r\n"
         "2.模拟器集成四首歌曲.\r\n3.本模拟器所有程序及资源归云步星坊所有(模拟器主程序除外)\r\n"
         "4.本模拟器歌曲背景全部与街机上一样.(带动画背景)\r\n5.模拟器采用投币的方式(投一个币玩一次.投币键为:F1)\r\n"
         "6.完善模拟器的色彩(本模拟器为32位色,本站建议大家的显示卡为GF M64 PRO以上)");
    row2("Label7", "Label7");
    row2("Label8", "Label8");
    row2("Label9", hyphens68);
    auto row3 = [](const char* name, const QString& caption) {
        QTest::addRow("Form3 %s", name) << &dialogs::Form3 << name << -1 << caption;
    };
    row3("Frame1", "Frame1");
    row3("Label1", "Direct X支持");
    row3("Label2", "本模拟器游戏时最低配置:");
    row3("Label3",
         "操作系统:windows 98/me 2x/xp\r\nCPU:700以上\r\n内存:128MB以上\r\n显示卡:GF M64以上\r\n"
         "声卡:支持Direct X Sound!\r\n分辨率:800X600以上\r\n屏幕色彩:16位以上!");
    row3("Label4", QString(50, u'-'));
    row3("Label5", "<--点击左边按钮查看你的配置与以上最低配置做对比!");
}

void DialogsTest::captions()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, caption);
    const auto& controls = form(formClass).record().controls;
    // A control is matched on both name and array index, so the two Label10 entries are told
    // apart.
    const auto it = std::find_if(controls.begin(), controls.end(), [&](const forms::ControlRecord& c) {
        return QLatin1String(c.name) == name && c.index == index;
    });
    QVERIFY(it != controls.end());
    // The record keeps captions as UTF-8 bytes, so they are decoded before comparing.
    QCOMPARE(QString::fromUtf8(it->caption), caption);
}

void DialogsTest::buttonSettings_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("extentX");
    QTest::addColumn<int>("extentY");
    QTest::newRow("Form1 Command1") << &dialogs::Form1 << "Command1" << "确定" << QRect(312, 400, 89, 25) << 2355 << 661;
    QTest::newRow("Form2 Command1") << &dialogs::Form2 << "Command1" << "确定" << QRect(320, 248, 73, 25) << 1931 << 661;
    QTest::newRow("Form3 Command1") << &dialogs::Form3 << "Command1" << "查看您电脑配置" << QRect(16, 184, 121, 33) << 3201 << 873;
    QTest::newRow("Form3 Command2") << &dialogs::Form3 << "Command2" << "关闭" << QRect(240, 64, 65, 25) << 1720 << 661;
}

void DialogsTest::buttonSettings()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, box);
    QFETCH(int, extentX);
    QFETCH(int, extentY);
    auto& b = form(formClass).control<forms::CommandButton>(name.toUtf8().constData());
    QCOMPARE(b.text(), caption);
    // The buttons belong to Frame1, so the expected boxes are in the frame's coordinates, not the
    // window's.
    QCOMPARE(b.parentWidget(), form(formClass).control("Frame1"));
    QCOMPARE(b.geometry(), box);
    // No button is the window's default or auto-default, so a key reaches a button only when that
    // button holds the focus.
    QVERIFY(!b.isDefault() && !b.autoDefault());
    // The settings bag keeps the record's _extentx, _extenty and caption values as read, and they
    // are checked apart from the geometry.
    QCOMPARE(forms::bagValue(b.settings(), "_extentx").toInt(), extentX);
    QCOMPARE(forms::bagValue(b.settings(), "_extenty").toInt(), extentY);
    QCOMPARE(forms::bagValue(b.settings(), "caption").toString(), caption);
}

// Places where nothing but the window's (or a frame's) own background may show.
void DialogsTest::bareBackground_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("hyphens"); // a separator's hyphens may show there too
    // Form1's client is 454 high, so rows 449 to 453 lie below the frame's light bottom line at
    // 448.
    QTest::newRow("Form1: strip below the frame") << &dialogs::Form1 << QRect(0, 449, 432, 5) << false;
    QTest::newRow("Form1: the frame's right border lies beyond the window")
        << &dialogs::Form1 << QRect(426, 40, 6, 400) << false;
    QTest::newRow("Form2: strip right of the frame") << &dialogs::Form2 << QRect(433, 0, 1, 283) << false;
    QTest::newRow("Form2: strip below the frame") << &dialogs::Form2 << QRect(0, 281, 434, 2) << false;
    // The frame hides Label8 and Label7; between Label6 and Label9 their text would show.
    QTest::newRow("Form2: Label8 under the frame") << &dialogs::Form2 << QRect(176, 225, 81, 7) << false;
    // Label2 stands above the picture and hides its lowest six rows but the first eight pixels.
    QTest::newRow("Form2: Label2 over Image1") << &dialogs::Form2 << QRect(8, 96, 116, 6) << true;
    QTest::newRow("Form3: strip below the frame") << &dialogs::Form3 << QRect(0, 233, 313, 1) << false;
}

void DialogsTest::bareBackground()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QRect, area);
    QFETCH(bool, hyphens);
    const QImage image = render(formClass);
    // The bounds are inclusive: QRect(0, 449, 432, 5) gives bottom() 453 and right() 431.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Anything other than the face colour fails, or anything other than face or text
            // colour where hyphens may show; the message gives the colour and the place.
            if (c != m_face && !(hyphens && c == m_text))
                QFAIL(qPrintable(QStringLiteral("%1 at %2,%3").arg(image.pixelColor(x, y).name()).arg(x).arg(y)));
        }
    }
}

// The etched border's two lines where the frames end.
void DialogsTest::frameEdges_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QPoint>("dark");
    QTest::addColumn<QPoint>("light");
    // The dark line is the outer one and the light line lies one pixel inside it, below or to the
    // right. For Form1's bottom that puts dark at 447, light at 448, and bare background from 449.
    QTest::newRow("Form1 bottom") << &dialogs::Form1 << QPoint(200, 447) << QPoint(200, 448);
    QTest::newRow("Form1 top") << &dialogs::Form1 << QPoint(200, 6) << QPoint(200, 7);
    QTest::newRow("Form2 bottom") << &dialogs::Form2 << QPoint(200, 279) << QPoint(200, 280);
    QTest::newRow("Form2 right") << &dialogs::Form2 << QPoint(431, 150) << QPoint(432, 150);
    QTest::newRow("Form2 top, no caption to break it") << &dialogs::Form2 << QPoint(20, 6) << QPoint(20, 7);
    QTest::newRow("Form3 bottom") << &dialogs::Form3 << QPoint(150, 231) << QPoint(150, 232);
    QTest::newRow("Form3 right") << &dialogs::Form3 << QPoint(311, 150) << QPoint(312, 150);
}

void DialogsTest::frameEdges()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QPoint, dark);
    QFETCH(QPoint, light);
    const QImage image = render(formClass);
    QCOMPARE(image.pixelColor(dark), m_dark);
    QCOMPARE(image.pixelColor(light), m_light);
}

// Label9 is one pixel high at row 168, 8 rows into Label5's first line; its opaque background
// covers that row from Label5's left edge (24) to its own right edge (225), and Label5's
// letters show on past it and on the rows around it. Of its own caption nothing shows: the
// row is plain background from the frame's edge on.
void DialogsTest::stripCrossesLabel5()
{
    const QImage image = render(&dialogs::Form1);
    // Row 168 must be plain face colour from the window's left edge up to Label9's right edge.
    for (int x = 0; x < 225; ++x)
        QVERIFY2(image.pixelColor(x, 168) == m_face, qPrintable(QStringLiteral("x %1").arg(x)));
    // Orange pixels are counted as Label5's letters; the palette set in initTestCase contains no
    // such colour.
    const QColor orange(0xC0, 0x40, 0x00);
    // Counts over the half-open range from..to-1 on one row.
    auto orangeIn = [&](int y, int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            n += image.pixelColor(x, y) == orange ? 1 : 0;
        return n;
    };
    // Under Label9's span, none of Label5's letters survive on row 168.
    QCOMPARE(orangeIn(168, 24, 225), 0);
    // Right of Label9, Label5's letters still show on the same row.
    QVERIFY(orangeIn(168, 225, 345) > 0);
    // One row above, Label5's letters show inside Label9's span, so Label9 covers only its own
    // single row.
    QVERIFY(orangeIn(167, 24, 225) > 0);
}

void DialogsTest::pictures_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("border");
    QTest::addColumn<int>("coveredRows"); // rows at the bottom hidden by a control above
    // The header pictures lie over the frames' captions.
    QTest::newRow("Form1 Image2") << &dialogs::Form1 << ":/assets/how2play.jpg" << QRect(8, 0, 104, 43) << true << 0;
    // Six covered rows match bareBackground's Label2 area: rows 96 to 101, the last six of a box
    // that ends at 101.
    QTest::newRow("Form2 Image1") << &dialogs::Form2 << ":/assets/gamelogo.bmp" << QRect(0, 8, 124, 94) << true << 6;
    QTest::newRow("Form2 Image2") << &dialogs::Form2 << ":/assets/clubname.bmp" << QRect(328, 8, 91, 37) << false << 0;
    QTest::newRow("Form3 Image1") << &dialogs::Form3 << ":/assets/directx.bmp" << QRect(8, 0, 43, 43) << true << 0;
}

void DialogsTest::pictures()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QString, picture);
    QFETCH(QRect, box);
    QFETCH(bool, border);
    QFETCH(int, coveredRows);
    const QImage image = render(formClass);
    // Drawn opaque: whatever a pixel's fourth byte says, its colour shows.
    const QImage expected = QImage(picture).convertToFormat(QImage::Format_RGB32);
    // A border takes 2 pixels on each side. Form2's Image1 box is 124 by 94, so its picture must
    // be 120 by 90.
    const int inset = border ? 2 : 0;
    QCOMPARE(expected.size(), box.size() - QSize(2 * inset, 2 * inset));
    const QPoint origin = box.topLeft() + QPoint(inset, inset);
    // Hidden rows first use up the 2 bottom border rows. For Form2's Image1 that is 90 - (6 - 2) =
    // 86 picture rows compared.
    for (int y = 0; y < expected.height() - qMax(0, coveredRows - inset); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (image.pixel(origin + QPoint(x, y)) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("picture pixel %1,%2 differs").arg(x).arg(y)));
        }
    }
    if (border) {
        // The sampled points are 4 pixels from the corners. The top edge has a dark outer line and
        // a shadow line inside it; the right edge has a light outer line and a midlight line
        // inside it.
        QCOMPARE(image.pixelColor(box.topLeft() + QPoint(4, 0)), m_dark);
        QCOMPARE(image.pixelColor(box.topLeft() + QPoint(4, 1)), m_shadow);
        QCOMPARE(image.pixelColor(box.topRight() + QPoint(0, 4)), m_light);
        QCOMPARE(image.pixelColor(box.topRight() + QPoint(-1, 4)), m_midlight);
    }
}

void DialogsTest::closing_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QString>("button"); // empty: a close request from outside
    QTest::newRow("Form1 确定") << &dialogs::Form1 << "Command1";
    QTest::newRow("Form1 close box") << &dialogs::Form1 << "";
    QTest::newRow("Form2 确定") << &dialogs::Form2 << "Command1";
    QTest::newRow("Form2 close box") << &dialogs::Form2 << "";
    QTest::newRow("Form3 关闭") << &dialogs::Form3 << "Command2";
    QTest::newRow("Form3 close box") << &dialogs::Form3 << "";
}

void DialogsTest::closing()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QString, button);
    // The Form object itself is kept; only its widgets are expected to go away.
    Form* instance = &form(formClass);
    QVERIFY(instance->isOpen());
    // QPointer clears itself when its widget is destroyed, which is how the check below sees the
    // window, frame and button go.
    QPointer<QWidget> window = instance->window();
    QPointer<QWidget> frame = instance->control("Frame1");
    // An empty button name means no button is pressed, and the window is asked to close from
    // outside instead.
    QPointer<QWidget> pressed = button.isEmpty() ? nullptr : instance->control(button.toUtf8().constData());
    if (pressed)
        QTest::mouseClick(pressed, Qt::LeftButton);
    else
        window->close();
    // The form counts as closed at once, before its widgets are gone.
    QVERIFY(!instance->isOpen());
    // Polled, because the widgets may be destroyed only once the event loop has run.
    QTRY_VERIFY(window.isNull() && frame.isNull() && pressed.isNull());
    QCOMPARE(&form(formClass), instance);
    // The others stay; this one comes back as its record says.
    QCOMPARE(m_runtime->openForms(), 2);
    // Showing again rebuilds the closed window from its record; the runtime must still hand out
    // the same Form.
    showAll();
    QCOMPARE(&form(formClass), instance);
}

void DialogsTest::keyOnFocusedButton_data()
{
    QTest::addColumn<ClassGetter>("formClass");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("pressed");
    // Return, keypad Enter and Space each press the focused button and close its window; Escape on
    // Form3 does not.
    QTest::newRow("Form1 确定, Return") << &dialogs::Form1 << "Command1" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Form2 确定, keypad Enter") << &dialogs::Form2 << "Command1" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("Form3 关闭, Return") << &dialogs::Form3 << "Command2" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Form3 关闭, Space") << &dialogs::Form3 << "Command2" << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Form3 关闭, Escape") << &dialogs::Form3 << "Command2" << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false;
}

// The window's button, given the focus as Tab gives it, pressed by a key: the window closes.
void DialogsTest::keyOnFocusedButton()
{
    QFETCH(ClassGetter, formClass);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, pressed);
    Form& instance = form(formClass);
    QWidget* window = instance.window();
    // Keyboard focus only counts in the active window, so this waits until the window is active.
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    auto& b = instance.control<QPushButton>(button.toUtf8().constData());
    // The focus is given for the same reason Tab would give it.
    b.setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), &b);
    QTest::keyClick(&b, Qt::Key(key), modifiers);
    // The window is open afterwards exactly when the key did not press the button.
    QCOMPARE(instance.isOpen(), !pressed);
    // Reopens any window the key closed.
    showAll();
}

void DialogsTest::toolStartedEachPress()
{
    const QString log = m_temp.filePath(QStringLiteral("dxdiag.log"));
    // Puts a program at m_tool that, on each run, adds a line to the log.
    QVERIFY(writeStubProgram(m_tool, log, StubMode::Ok));
    auto& press = form(&dialogs::Form3).control<QPushButton>("Command1");
    QTest::mouseClick(&press, Qt::LeftButton);
    QTest::mouseClick(&press, Qt::LeftButton);
    // Starting the program does not block the click, so the check waits until two lines are
    // logged: one for each press.
    QTRY_COMPARE(readLog(log).size(), 2);
    for (const QString& line : readLog(log))
        QVERIFY2(line.endsWith(u'|'), qPrintable(line)); // no arguments
    // Starting the tool leaves Form3 open, and all three forms are still counted as open.
    QVERIFY(form(&dialogs::Form3).isOpen());
    QCOMPARE(m_runtime->openForms(), 3);
}

void DialogsTest::toolMissing()
{
    // Passes whether or not an earlier function left a program at m_tool.
    QVERIFY(QFile::remove(m_tool) || !QFile::exists(m_tool));
    QString title;
    // The handler records the box's title and accepts the box, so the click below does not wait
    // forever on a modal box.
    whenBoxAppears([&title](QMessageBox* box) {
        title = box->windowTitle();
        box->accept();
    });
    QTest::mouseClick(&form(&dialogs::Form3).control<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("kelvora"));
    // A missing tool closes none of the three windows.
    for (ClassGetter c : {&dialogs::Form1, &dialogs::Form2, &dialogs::Form3})
        QVERIFY(form(c).isOpen());
}

// QTEST_MAIN builds a QApplication, which the widgets and palette calls above need.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
