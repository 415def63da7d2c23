// The forms run time on small windows of the tests' own.
#include "forms/caption.h"
#include "forms/enginesandbox.h"
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/icon.h"
#include "forms/runtime.h"
#include "forms/surface.h"
#include "modalbox.h"

#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>

using namespace forms;

namespace {

int clicks = 0;
int doubleClicks = 0;
int presses = 0;

void countClick(Form&) { ++clicks; }
void countDoubleClick(Form&) { ++doubleClicks; }
void failingPress(Form&)
{
    throw Error(QStringLiteral("the platform said no"));
}
void pressThenFail(Form& me)
{
    ++presses;
    me.control("NoSuchControl");
    ++presses; // never reached
}
void closeMe(Form& me) { me.close(); }

const WindowRecord& plainRecord()
{
    static const WindowRecord r{
        .name = "Plain",
        .caption = "plain",
        .border = Border::Dialog,
        .clientLeft = 0,
        .clientTop = 0,
        .clientWidth = 3000,
        .clientHeight = 1500,
        .icon = nullptr,
        .taskbar = false,
        .controls = {
            {.kind = Kind::Button, .name = "Fail", .left = 0, .top = 0, .width = 1200, .height = 375,
             .tabIndex = 1, .bag = commandBag(1200, 375, "fail")},
            {.kind = Kind::Button, .name = "Half", .left = 0, .top = 450, .width = 1200, .height = 375,
             .tabIndex = 2, .bag = commandBag(1200, 375, "half")},
            {.kind = Kind::Button, .name = "Close", .left = 1500, .top = 0, .width = 1200, .height = 375,
             .tabIndex = 3, .bag = commandBag(1200, 375, "close")},
            {.kind = Kind::Label, .name = "Link", .left = 0, .top = 900, .width = 3000, .height = 375,
             .caption = "link", .tabIndex = 4},
        },
    };
    return r;
}

const FormClass& plain()
{
    static const FormClass c{plainRecord(),
                             {{"Fail", Event::Press, failingPress},
                              {"Half", Event::Press, pressThenFail},
                              {"Close", Event::Press, closeMe},
                              {"Link", Event::Click, countClick},
                              {"Link", Event::DblClick, countDoubleClick}}};
    return c;
}

// The plain window with the information windows' icon.
const FormClass& withIcon()
{
    static const WindowRecord r = [] {
        WindowRecord copy = plainRecord();
        copy.name = "WithIcon";
        copy.icon = ":/assets/info.ico";
        return copy;
    }();
    static const FormClass c{r, {}};
    return c;
}

// The application's style, noting the palette every button panel is drawn with.
class PanelKeys : public QProxyStyle {
public:
    PanelKeys() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_PanelButtonCommand)
            keys.insert(option->palette.cacheKey());
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable QSet<qint64> keys;
};

const FormClass& broken()
{
    // A button whose stored settings lack its caption and font cannot be made.
    static const WindowRecord r{.name = "Broken",
                                .caption = "broken",
                                .border = Border::FixedSingle,
                                .clientLeft = 0,
                                .clientTop = 0,
                                .clientWidth = 1500,
                                .clientHeight = 1500,
                                .icon = nullptr,
                                .taskbar = true,
                                .controls = {{.kind = Kind::Button, .name = "Bad", .width = 600, .height = 300,
                                              .bag = {{"_extentx", 1058}}}}};
    static const FormClass c{r, {}};
    return c;
}

} // namespace

class FormsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installFontSubstitutes(); }
    void init() { clicks = doubleClicks = presses = 0; }
    void captionLines_data();
    void captionLines();
    void substituteFaces_data();
    void substituteFaces();
    void controlThatCannotBeMadeEndsStartup();
    void handlerErrorShowsBoxAndGoesOn_data();
    void handlerErrorShowsBoxAndGoesOn();
    void clickAndDoubleClick();
    void closeDestroysWindowKeepsInstance();
    void processEndsWithLastWindow();
    void iconKeepsItsMask();
    void windowBuiltAgainKeepsItsIcon();
    void buttonPanelsKeepOnePaletteKey();
    void engineSandboxOptOuts_data();
    void engineSandboxOptOuts();
};

void FormsTest::captionLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "一二三" << 100 << QStringList{"一二三"};
    QTest::newRow("CR LF breaks") << "一\r\n二\r\n三" << 100 << QStringList{"一", "二", "三"};
    // 12-pixel CJK characters in a 50-pixel box: four to a line.
    QTest::newRow("wraps between CJK characters") << "一二三四五六七八九" << 50
                                                  << QStringList{"一二三四", "五六七八", "九"};
    QTest::newRow("wraps at a blank") << "aaaa bbbb" << 40 << QStringList{"aaaa ", "bbbb"};
    QTest::newRow("trailing CR LF leaves an empty line") << "一\r\n" << 100 << QStringList{"一", ""};
}

void FormsTest::captionLines()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const CaptionLayout layout(text, makeFont(FontRecord{}), QSize(width, 100), Align::Left);
    QCOMPARE(layout.lines(), lines);
}

// The faces the records name, as the fonts the setup installs resolve them.
void FormsTest::substituteFaces_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("lightest"); // the resolved weight, at least
    QTest::newRow("宋体") << QByteArray("宋体") << 9.0 << "AR PL UMing CN" << int(QFont::Normal);
    // A heavy black face, stored with weight 400.
    QTest::newRow("方正大黑简体") << QByteArray("方正大黑简体") << 12.0 << "Noto Sans CJK SC" << int(QFont::Bold);
}

void FormsTest::substituteFaces()
{
    QFETCH(QByteArray, face);
    QFETCH(double, points);
    QFETCH(QString, family);
    QFETCH(int, lightest);
    const QFontInfo info(makeFont(FontRecord{.face = face.constData(), .points = points}));
    QCOMPARE(info.family(), family);
    QVERIFY2(info.weight() >= lightest, qPrintable(QString::number(info.weight())));
}

void FormsTest::controlThatCannotBeMadeEndsStartup()
{
    Runtime runtime;
    QString title, text;
    whenBoxAppears([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    QCOMPARE(runtime.run(broken()), 1);
    QCOMPARE(title, QStringLiteral("kelvora"));
    QVERIFY2(text.contains(QStringLiteral("按钮控件 Bad")), qPrintable(text));
    QCOMPARE(runtime.openForms(), 0);
    QVERIFY(!runtime.form(broken()).isOpen());
}

void FormsTest::handlerErrorShowsBoxAndGoesOn_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("pressesCounted");
    QTest::newRow("platform call fails") << "Fail" << "the platform said no" << 0;
    QTest::newRow("rest of the handler skipped") << "Half" << "NoSuchControl" << 1;
}

void FormsTest::handlerErrorShowsBoxAndGoesOn()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(int, pressesCounted);
    Runtime runtime;
    Form& form = runtime.form(plain());
    form.show();
    int boxes = 0;
    QString text;
    whenBoxAppears([&](QMessageBox* box) {
        ++boxes;
        text = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("kelvora"));
        box->accept();
    });
    QTest::mouseClick(&form.control<QPushButton>(button.toUtf8().constData()), Qt::LeftButton);
    QCOMPARE(boxes, 1);
    QVERIFY2(text.contains(message), qPrintable(text));
    QCOMPARE(presses, pressesCounted);
    QVERIFY(form.isOpen());
    QVERIFY(form.window()->isVisible());
}

void FormsTest::clickAndDoubleClick()
{
    Runtime runtime;
    Form& form = runtime.form(plain());
    form.show();
    QWidget* w = form.window();
    const QPoint onLink(150, 68); // past the end of the word, inside the box
    QTest::mouseClick(w, Qt::LeftButton, {}, onLink);
    QCOMPARE(clicks, 1);
    // A double-click is a click, then a double-click: the second press gives no click.
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, onLink);
    QCOMPARE(doubleClicks, 1);
    QCOMPARE(clicks, 2);
    // Press on the label, release elsewhere: no click.
    QTest::mousePress(w, Qt::LeftButton, {}, onLink);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(150, 10));
    QCOMPARE(clicks, 2);
}

void FormsTest::closeDestroysWindowKeepsInstance()
{
    Runtime runtime;
    Form& form = runtime.form(plain());
    form.show();
    QPointer<QWidget> window = form.window();
    QPointer<QWidget> button = &form.control<QPushButton>("Close");
    window->move(3, 4);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!form.isOpen());
    QTRY_VERIFY(!window && !button);
    QCOMPARE(&runtime.form(plain()), &form);

    // Built anew, centred again: 200 x 100 on 1280 x 1024.
    form.show();
    QVERIFY(form.window() != nullptr);
    QCOMPARE(form.window()->pos(), QPoint(540, 462));
    // A close request from outside (the close box) does the same.
    window = form.window();
    QVERIFY(window->close() || !form.isOpen());
    QVERIFY(!form.isOpen());
    QTRY_VERIFY(!window);
}

void FormsTest::processEndsWithLastWindow()
{
    Runtime runtime;
    QTimer::singleShot(100, [&] {
        Form& form = runtime.form(plain());
        QVERIFY(form.isOpen());
        form.close();
    });
    QCOMPARE(runtime.run(plain()), 0);
}

// The information windows' icon: a disc whose outside (and centre pixel) the mask clears.
void FormsTest::iconKeepsItsMask()
{
    const QIcon icon = loadIcon(QStringLiteral(":/assets/info.ico"));
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    const QImage image = icon.pixmap(32, 32).toImage();
    int transparent = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            transparent += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
    QCOMPARE(transparent, 278);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(15, 15)) + qAlpha(image.pixel(16, 16)), 255); // the centre's hole
    QCOMPARE(qAlpha(image.pixel(16, 4)), 255);
}

// On X11 Qt keeps the pixmaps it derives from a window's icon for the window manager in its
// pixmap cache, keyed by the icon's own pixmaps: an icon decoded afresh for every show adds
// to that cache each time a window opens, up to its 10 MB limit.
void FormsTest::windowBuiltAgainKeepsItsIcon()
{
    Runtime runtime;
    Form& form = runtime.form(withIcon());
    form.show();
    const QIcon first = form.window()->windowIcon();
    QCOMPARE(first.availableSizes(), QList<QSize>{QSize(32, 32)});
    form.close();
    form.show();
    QCOMPARE(form.window()->windowIcon().cacheKey(), first.cacheKey());
    form.close();
}

// Styles keep each button panel they draw in Qt's pixmap cache under its palette's key: a
// palette made anew for every paint would add a panel to that cache each time a button is
// drawn, up to its 10 MB limit.
void FormsTest::buttonPanelsKeepOnePaletteKey()
{
    PanelKeys style;
    {
        Runtime runtime;
        Form& form = runtime.form(plain());
        for (int show = 0; show < 2; ++show) {
            form.show();
            for (const char* name : {"Fail", "Close"}) {
                auto& button = form.control<QPushButton>(name);
                button.setStyle(&style);
                button.grab();
                button.grab();
            }
            form.close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QCOMPARE(style.keys.size(), 1);
}

// Where the engine would refuse to start its sandbox and end the process, the pane stays empty;
// the engine's own opt-outs, read the engine's way, let it run without.
void FormsTest::engineSandboxOptOuts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("refused");

    const QString me = QStringLiteral("kelvora");
    const QStringList none;
    QTest::newRow("not root") << QStringList{me} << none << false << false;
    QTest::newRow("root") << QStringList{me} << none << true << true;
    QTest::newRow("root, variable set") << QStringList{me} << QStringList{"QTWEBENGINE_DISABLE_SANDBOX=1"} << true << false;
    QTest::newRow("root, variable empty") << QStringList{me} << QStringList{"QTWEBENGINE_DISABLE_SANDBOX="} << true << false;
    QTest::newRow("root, --no-sandbox alone") << QStringList{me, "--no-sandbox"} << none << true << true;
    QTest::newRow("--webEngineArgs --no-sandbox") << QStringList{me, "--webEngineArgs", "--no-sandbox"} << none << true << false;
    QTest::newRow("any case of --webEngineArgs") << QStringList{me, "--WEBENGINEARGS", "--no-sandbox"} << none << true << false;
    QTest::newRow("--webEngineArgs with more after it") << QStringList{me, "--webEngineArgs", "--foo", "-no-sandbox=1"} << none << true << false;
    QTest::newRow("--no-sandbox before --webEngineArgs") << QStringList{me, "--no-sandbox", "--webEngineArgs"} << none << true << true;
    QTest::newRow("a longer separator") << QStringList{me, "--webEngineArgsX", "--no-sandbox"} << none << true << true;
    QTest::newRow("after --") << QStringList{me, "--webEngineArgs", "--", "--no-sandbox"} << none << true << true;
    QTest::newRow("a near name") << QStringList{me, "--webEngineArgs", "--no-sandboxes"} << none << true << true;
    QTest::newRow("flags variable") << QStringList{me} << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--foo --no-sandbox"} << true << false;
    QTest::newRow("flags variable, quoted") << QStringList{me} << QStringList{R"(QTWEBENGINE_CHROMIUM_FLAGS=--host-resolver-rules="MAP a b" --no-sandbox)"} << true << false;
    // Set, the variable replaces the arguments, even empty.
    QTest::newRow("flags variable wins over arguments") << QStringList{me, "--webEngineArgs", "--no-sandbox"} << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS=--foo"} << true << true;
    QTest::newRow("empty flags variable wins") << QStringList{me, "--webEngineArgs", "--no-sandbox"} << QStringList{"QTWEBENGINE_CHROMIUM_FLAGS="} << true << true;
}

void FormsTest::engineSandboxOptOuts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, root);
    QFETCH(bool, refused);
    QProcessEnvironment env;
    for (const QString& pair : environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QCOMPARE(engineSandboxRefused(arguments, env, root), refused);
}

QTEST_MAIN(FormsTest)
#include "tst_forms.moc"
