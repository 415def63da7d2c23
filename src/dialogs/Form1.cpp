#include "Form1.h"

#include "forms/form.h"
#include "framecontrols.h"
#include "launcher/club.h"

namespace dialogs {

using namespace forms;

namespace {

// Section headings are one red line.
ControlRecord heading(const char* name, int top, int width, int tabIndex, const char* caption)
{
    return label(name, 120, top, width, 255, tabIndex, caption, kRed);
}

// A row of hyphens cut to a strip lower than its line.
ControlRecord separator(int index, int top, int tabIndex)
{
    ControlRecord r = label("Label10", 120, top, 6255, 135, tabIndex,
                            "-----------------------------------------------------------------------------");
    r.index = index;
    return r;
}

const WindowRecord& record()
{
    static const WindowRecord r{
        .name = "Form1",
        .caption = "操作说明",
        .border = Border::Dialog,
        .clientLeft = 45,
        .clientTop = 330,
        .clientWidth = 6480,
        .clientHeight = 6810,
        .icon = ":/assets/info.ico",
        .taskbar = false,
        .controls = {
            // Wider than the window and a little shorter: its right border lies beyond the
            // window's edge, and a strip of the window's own background shows below it.
            {.kind = Kind::Frame, .name = "Frame1", .left = 0, .top = 0, .width = 7215, .height = 6735,
             .caption = "How To PLAY", .tabIndex = 0},
            button("Command1", 4680, 6000, 1335, 375, 13, "确定"),
            label("Label11", 240, 5040, 6015, 855, 12,
                  "新下载的模拟器内集成了四首歌曲,如果你想玩更多的歌曲请到官方网站:" CLUB_HOST
                  "下载,下载歌曲补丁包后点击安装,注意安装的路径一定要选择模拟器所在路径下的SONGS/Trivo"
                  "文件夹下,要不然路径安装错误进入游戏是不会出现新歌曲!"),
            separator(1, 4440, 11),
            separator(0, 3000, 10),
            // One pixel high: only its opaque background shows, as a line through Label5.
            label("Label9", 0, 2520, 3375, 15, 9, "Label9"),
            heading("Label8", 4680, 2175, 8, "三.游戏歌曲补丁的安装"),
            label("Label7", 240, 3600, 6015, 1095, 7,
                  "安装完模拟器后双击桌面上的游戏图标,进入游戏后按二次F1键投币完成,进入游戏,\r\n"
                  "1玩家按回车键进入选难度,在选完歌曲后,按二次回车键进入速度,隐形及NOTE的选择画面,"
                  "选择完毕后再按回车键进入游戏!(2玩家以键位为准)\r\n"),
            heading("Label6", 3240, 2775, 6, "二.游戏基本操作:"),
            label("Label5", 360, 2400, 4815, 615, 5,
                  "(键位设置方法:当启动游戏时您按F3键,直到画面左上方出现COIN MODE:HOME 此时你按回车键"
                  "进入主画面.选择OPTION选项,进入后再选择键位设置选项,就可以设置相应的键位了!)",
                  0x000040C0),
            label("Label4", 360, 1320, 6015, 1215, 4,
                  "左玩家:\r\n"
                  "左感应器,左下键,右上键,前感应器,后感应器,右上键,右下键,右感应器,\r\n"
                  "分别对应键位:ZXCVBNM,\r\n"
                  "右玩家:\r\n"
                  "左感应器,左下键,右上键,前感应器,后感应器,右上键,右下键,右感应器,\r\n"
                  "分别对应键位:ASDFGHJK"),
            label("Label3", 360, 1080, 2055, 255, 3, "启动游戏后按投币键:F1"),
            heading("Label2", 840, 2295, 2, "一.本模拟器按键默认为:"),
            {.kind = Kind::Label, .name = "Label1", .container = "Frame1", .left = 1800, .top = 240,
             .width = 5295, .height = 255, .caption = "Vantrel云步星坊 Trivo模拟器(07.03.23)",
             .font = {.points = 10.5}, .tabIndex = 1},
            // Drawn over the frame's caption.
            {.kind = Kind::Image, .name = "Image2", .container = "Frame1", .left = 120, .top = 0,
             .width = 1560, .height = 645, .border = true, .picture = ":/assets/how2play.jpg"},
            // Under the frame, so never seen.
            {.kind = Kind::Image, .name = "Image1", .left = 3000, .top = 2640, .width = 1215, .height = 495},
        },
    };
    return r;
}

} // namespace

const FormClass& Form1()
{
    static const FormClass c{record(), {{"Command1", Event::Press, closeOwnWindow}}};
    return c;
}

} // namespace dialogs
