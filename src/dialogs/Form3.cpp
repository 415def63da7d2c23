#include "Form3.h"

#include "forms/form.h"
#include "framecontrols.h"
#include "platform/program.h"

namespace dialogs {

using namespace forms;

namespace {

const WindowRecord& record()
{
    static const WindowRecord r{
        .name = "Form3",
        .caption = "硬件支持",
        .border = Border::Dialog,
        .clientLeft = 45,
        .clientTop = 330,
        .clientWidth = 4695,
        .clientHeight = 3510,
        .icon = ":/assets/info.ico",
        .taskbar = false,
        .controls = {
            // One pixel shorter than the window: a row of the window's background below it.
            {.kind = Kind::Frame, .name = "Frame1", .left = 0, .top = 0, .width = 4695, .height = 3495,
             .caption = "Frame1", .tabIndex = 0},
            button("Command2", 3600, 960, 975, 375, 7, "关闭"),
            button("Command1", 240, 2760, 1815, 495, 5, "查看您电脑配置"),
            label("Label5", 2160, 2880, 2295, 375, 6, "<--点击左边按钮查看你的配置与以上最低配置做对比!", kRed),
            label("Label4", 120, 720, 4455, 135, 4, "--------------------------------------------------"),
            label("Label3", 120, 1200, 2895, 1335, 3,
                  "操作系统:windows 98/me 2x/xp\r\n"
                  "CPU:700以上\r\n"
                  "内存:128MB以上\r\n"
                  "显示卡:GF M64以上\r\n"
                  "声卡:支持Direct X Sound!\r\n"
                  "分辨率:800X600以上\r\n"
                  "屏幕色彩:16位以上!"),
            label("Label2", 120, 960, 2535, 255, 2, "本模拟器游戏时最低配置:", kRed, {.weight = 700}),
            label("Label1", 840, 240, 1575, 255, 1, "Direct X支持"),
            // Drawn over the frame's caption.
            {.kind = Kind::Image, .name = "Image1", .container = "Frame1", .left = 120, .top = 0,
             .width = 645, .height = 645, .border = true, .picture = ":/assets/directx.bmp"},
        },
    };
    return r;
}

// The player compares this computer with the list above in the diagnostic tool. The task id
// is not wanted: the tool runs on its own, and a second press starts another.
void Command1_Press(Form&)
{
    platform::startProgram(QStringLiteral("C:\\WINDOWS\\system32\\dxdiag.exe"), 1);
}

} // namespace

const FormClass& Form3()
{
    static const FormClass c{record(),
                             {
                                 {"Command1", Event::Press, Command1_Press},
                                 {"Command2", Event::Press, closeOwnWindow},
                             }};
    return c;
}

} // namespace dialogs
