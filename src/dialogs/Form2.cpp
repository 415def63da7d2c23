/*
 * Describes one fixed dialog window as data. record() builds a static WindowRecord once: its
 * client size and border, a frame, labels, two pictures and a button. Form2() pairs that record
 * with a single handler, which closes the window when Command1 is pressed. Both functions return
 * references to function-local statics, built on first call and shared by every caller.
 */
#include "Form2.h"

#include "forms/form.h"
#include "framecontrols.h"
#include "launcher/club.h"

namespace dialogs {

using namespace forms;

namespace {

// Only the weight is set, so every other font field keeps its default; the frame and Label5 share
// it.
const FontRecord kBold9{.weight = 700};

// A row of hyphens cut to a strip lower than its line.
ControlRecord separator(const char* name, int top, int tabIndex)
{
    return label(name, 120, top, 6135, 135, tabIndex,
                 "--------------------------------------------------------------------");
}

// Left on the window itself, where the frame covers them whole.
ControlRecord hidden(const char* name, int tabIndex)
{
    // Both labels share one rectangle, 2640, 3360, 1215 x 495, and show their own names as
    // captions; unlike the labels placed in Frame1, they name no container.
    return {.kind = Kind::Label, .name = name, .left = 2640, .top = 3360, .width = 1215, .height = 495,
            .caption = name, .tabIndex = tabIndex};
}

const WindowRecord& record()
{
    // Positions and sizes are twips. The soak bench clicks Command1 (4800, 3720, 1095 x 375) at
    // pixels 320+36, 248+12, which is 15 twips to a pixel and half of 73 pixels wide.
    static const WindowRecord r{
        .name = "Form2",
        .caption = "版本介绍",
        .border = Border::Dialog,
        .clientLeft = 45,
        .clientTop = 330,
        .clientWidth = 6510,
        .clientHeight = 4245,
        .icon = ":/assets/info.ico",
        .taskbar = false,
        .controls = {
            // One pixel narrower and two shorter than the window: the window's background
            // shows along the right and the bottom edge.
            {.kind = Kind::Frame, .name = "Frame1", .left = 0, .top = 0, .width = 6495, .height = 4215,
             .font = kBold9, .tabIndex = 0},
            button("Command1", 4800, 3720, 1095, 375, 8, "确定"),
            separator("Label9", 3480, 7),
            label("Label6", 240, 1920, 6135, 1455, 4,
                  "vantrel云步星坊Trivo Nolvex模拟器(版本号:Trivo070323)\r\n"
                  "1.完全模拟街机跳舞机Trivo游戏.\r\n"
                  "2.模拟器集成四首歌曲.\r\n"
                  "3.本模拟器所有程序及资源归云步星坊所有(模拟器主程序除外)\r\n"
                  "4.本模拟器歌曲背景全部与街机上一样.(带动画背景)\r\n"
                  "5.模拟器采用投币的方式(投一个币玩一次.投币键为:F1)\r\n"
                  "6.完善模拟器的色彩(本模拟器为32位色,本站建议大家的显示卡为GF M64 PRO以上)"),
            {.kind = Kind::Label, .name = "Label5", .container = "Frame1", .left = 240, .top = 1560,
             .width = 5535, .height = 255, .caption = "Vantrel云步星坊 Trivo模拟器(07.03.23)更新说明:",
             .foreColor = 0x000000FF, .font = kBold9, .tabIndex = 3},
            // Stands above the header picture and hides its lowest rows.
            separator("Label2", 1440, 2),
            {.kind = Kind::Image, .name = "Image2", .container = "Frame1", .left = 4920, .top = 120,
             .width = 1365, .height = 555, .picture = ":/assets/clubname.bmp"},
            {.kind = Kind::Label, .name = "Label1", .container = "Frame1", .left = 2160, .top = 360,
             .width = 2175, .height = 735, .caption = CLUB_HOST "云步星坊当前版本号:Trivo模拟器(07.03.23)",
             .foreColor = 0x00404040, .tabIndex = 1},
            {.kind = Kind::Image, .name = "Image1", .container = "Frame1", .left = 0, .top = 120,
             .width = 1860, .height = 1410, .border = true, .picture = ":/assets/gamelogo.bmp"},
            hidden("Label8", 6),
            hidden("Label7", 5),
        },
    };
    return r;
}

} // namespace

const FormClass& Form2()
{
    // The handler names its control as a string, so it must stay equal to the button's name in
    // record().
    static const FormClass c{record(), {{"Command1", Event::Press, closeOwnWindow}}};
    return c;
}

} // namespace dialogs
