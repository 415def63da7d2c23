/*
 * Builds the launcher window's record and event table, and holds the handlers that table names.
 * The record lists every control with its box in twips, its caption and its look. kelvoran() pairs
 * that record with handlers keyed by control name and event, and the forms runtime calls each
 * handler with the form. Loading centres the window and sends the news pane to the address in a
 * hidden text box. The buttons start the game, close the window, open club pages through the shell
 * or show three information windows.
 */
#include "kelvoran.h"

#include "club.h"
#include "dialogs/Form1.h"
#include "dialogs/Form2.h"
#include "dialogs/Form3.h"
#include "forms/form.h"
#include "forms/msgbox.h"
#include "forms/runtime.h"
#include "forms/webbrowser.h"
#include "platform/declared.h"
#include "platform/program.h"
#include "platform/shell.h"

#include <QLineEdit>

namespace launcher {

using namespace forms;

namespace {

// Every command button sits in one column at left 7800 and has one size; the bag is given the same
// width and height as the record.
ControlRecord button(const char* name, int top, int tabIndex, const char* caption)
{
    return {.kind = Kind::Button, .name = name, .left = 7800, .top = top, .width = 1215, .height = 495,
            .tabIndex = tabIndex, .bag = commandBag(1215, 495, caption)};
}

// The three shapes share one box, and only their names differ.
ControlRecord shape(const char* name)
{
    return {.kind = Kind::Shape, .name = name, .left = 3480, .top = 3240, .width = 1215, .height = 495,
            .foreColor = kWindowText};
}

// Both diagonals run from (3360, 2760) to (4560, 3240) in twips.
ControlRecord diagonal(const char* name)
{
    return {.kind = Kind::Line, .name = name, .left = 3360, .top = 2760, .x2 = 4560, .y2 = 3240,
            .foreColor = kWindowText};
}

// Only the weight is set; every other field keeps FontRecord's defaults.
const FontRecord kBold9{.weight = 700};

const WindowRecord& record()
{
    // Built on the first call and kept, so the reference stays valid for the life of the process.
    // The buttons step down by 720 twips, from 480 for Command1 to 4080 for Command5, and Command6
    // sits at 3360, between Command4 and Command5.
    static const WindowRecord r{
        .name = "kelvoran",
        .caption = "Vantrel云步星坊 Trivo模拟器(07.03.23)",
        .border = Border::FixedSingle,
        .clientLeft = 705,
        .clientTop = 780,
        .clientWidth = 10215,
        .clientHeight = 8775,
        .icon = ":/assets/kelvoran.ico",
        .taskbar = true,
        .autoRedraw = true,
        .controls = {
            button("Command6", 3360, 12, "硬件支持"),
            button("Command5", 4080, 7, "退出"),
            button("Command4", 2640, 6, "版本说明"),
            button("Command3", 1920, 5, "操作说明"),
            button("Command2", 1200, 4, "手动更新补丁"),
            button("Command1", 480, 3, "进入游戏"),
            {.kind = Kind::TextBox, .name = "txtAddress1", .left = 6000, .top = 120, .width = 3255,
             .height = 285, .caption = CLUB_PAGE("/get.htm"), .visible = false, .tabIndex = 1},
            {.kind = Kind::WebBrowser, .name = "brwWebOne", .left = 0, .top = 4320, .width = 5775,
             .height = 4335, .tabIndex = 0, .tabStop = false},
            {.kind = Kind::Image, .name = "Image2", .left = 3600, .top = 3240, .width = 1215, .height = 495},
            {.kind = Kind::Label, .name = "Label6", .left = 6840, .top = 7320, .width = 2775, .height = 375,
             .caption = "点击成为云步星坊会员", .foreColor = 0x000000FF,
             .font = {.points = 12, .weight = 700}, .opaque = false, .tabIndex = 11,
             .pointer = Pointer::ArrowHourglass},
            {.kind = Kind::Label, .name = "Label5", .left = 6000, .top = 6120, .width = 4095, .height = 375,
             .caption = "请注册成为云步星坊会员,给您带来无限的音乐乐趣及飞旋的舞步!",
             .foreColor = 0x00FFFFFF, .font = kBold9, .opaque = false, .tabIndex = 10},
            {.kind = Kind::Label, .name = "Label4", .left = 6000, .top = 5760, .width = 4095, .height = 975,
             .caption = "尽情享受来自云步星坊俱乐部带来的音乐游戏!", .foreColor = 0x00FF00FF,
             .font = kBold9, .opaque = false, .tabIndex = 9},
            // The club's host, centred in a box that ends at the window's right edge.
            {.kind = Kind::Label, .name = "Label2", .left = 6000, .top = 6840, .width = 4215, .height = 375,
             .caption = CLUB_HOST, .foreColor = 0x0000FFFF, .font = {.face = "方正大黑简体", .points = 12},
             .align = Align::Center, .opaque = false, .tabIndex = 8},
            shape("Shape3"),
            shape("Shape2"),
            shape("Shape1"),
            {.kind = Kind::Line, .name = "Line3", .left = 120, .top = 5280, .x2 = 8400, .y2 = 5280,
             .foreColor = 0x00C0C0FF, .drawWidth = 2},
            diagonal("Line2"),
            diagonal("Line1"),
            {.kind = Kind::Label, .name = "Label1", .left = 120, .top = 240, .width = 3495, .height = 255,
             .caption = "当前版本号:Trivo(07.03.23)", .foreColor = 0x00FFFFFF, .font = kBold9,
             .opaque = false, .tabIndex = 2},
            {.kind = Kind::Image, .name = "Image1", .left = 0, .top = 0, .width = 10215, .height = 8835,
             .stretch = true, .picture = ":/assets/background.bmp"},
        },
    };
    return r;
}

// Centres the window by its outer size. The edges keep their half twips and may be negative:
// a window larger than the screen is not pulled back onto it.
void Form_Load(Form& me)
{
    const float width = me.width();
    const float screenWidth = me.runtime().screenWidth();
    // With an outer width of 10335 twips on a screen 15360 wide, the left edge is (15360 - 10335)
    // / 2 = 2512.5.
    me.setLeft((screenWidth - width) / 2.0f);
    const float height = me.height();
    const float screenHeight = me.runtime().screenHeight();
    me.setTop((screenHeight - height) / 2.0f);
    // Runs after positioning, so the news pane gets its address while the form loads; the browser
    // keeps that address until its view exists.
    Navigate_Text(me);
}

// Enter the game: start it, then close the launcher, with nothing in between.
void Command1_Press(Form& me)
{
    platform::startProgram(QStringLiteral("Program/trivo.exe"), 1);
    me.close();
}

void Command5_Press(Form& me)
{
    // The window closes only on the Yes answer; any other answer leaves it open.
    if (MsgBox(QStringLiteral("确定退出吗?"), 0x34, QStringLiteral("退出")) == answer::Yes)
        me.close();
}

// Opens a page of the club site in the desktop's browser through the shell, bound on first
// use. The shell's answer is not looked at: a browser that fails shows its own message.
void openClubPage(Form& me, const char* address)
{
    // Static, so the entry is looked up once per process, when the first page is opened; a failed
    // look-up throws forms::Error out of bind().
    static platform::DeclaredFunction shellExecuteA("shell32.dll", "ShellExecuteA");
    const QByteArray directory = me.runtime().appPath().toLocal8Bit();
    // No parameters: an empty string, still passed as a valid pointer.
    const QByteArray parameters = QString().toLocal8Bit();
    // The narrow entry takes strings in the local 8-bit encoding, so the UTF-8 address is
    // converted first, like the other strings.
    const QByteArray file = QString::fromUtf8(address).toLocal8Bit();
    const QByteArray verb = QStringLiteral("Open").toLocal8Bit();
    shellExecuteA.bind<platform::ShellExecuteProc>()(0, verb.constData(), file.constData(),
                                                     parameters.constData(), directory.constData(), 1);
}

// The three information windows: shown modeless and without an owner, built the first time
// and after every close, only brought to the front while open.
template <const FormClass& (*Window)()> void showInformation(Form& me)
{
    // Each instantiation is a separate handler with the Form& signature the event table needs, one
    // per window function.
    me.runtime().form(Window()).show();
}

void Command2_Press(Form& me)
{
    openClubPage(me, CLUB_PAGE("/down.asp"));
}

void Label6_Click(Form& me)
{
    openClubPage(me, CLUB_PAGE("/register.asp"));
}

} // namespace

void Navigate_Text(Form& me)
{
    // Read at each call, so the pane goes to whatever the box holds at that moment.
    const QString address = me.control<QLineEdit>("txtAddress1").text();
    me.control<WebBrowser>("brwWebOne").Navigate(address);
}

const FormClass& kelvoran()
{
    // Each entry ties a control name and an event to a handler, and the Load entry names no
    // control. Command3, Command4 and Command6 share the showInformation template, each
    // instantiated with its own window.
    static const FormClass c{record(),
                             {
                                 {"", Event::Load, Form_Load},
                                 {"Command1", Event::Press, Command1_Press},
                                 {"Command5", Event::Press, Command5_Press},
                                 {"Command2", Event::Press, Command2_Press},
                                 {"Command3", Event::Press, showInformation<dialogs::Form1>},
                                 {"Command4", Event::Press, showInformation<dialogs::Form2>},
                                 {"Command6", Event::Press, showInformation<dialogs::Form3>},
                                 {"Label6", Event::Click, Label6_Click},
                             }};
    return c;
}

} // namespace launcher
