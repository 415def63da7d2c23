#pragma once

#include <QVariant>

#include <vector>

// The layout records: what a window and its controls look like, as plain data in twips.
// A window's record reads like a table: one row a control, in stacking order, top first.
namespace forms {

class Form;

enum class Kind { Button, TextBox, WebBrowser, Frame, Label, Image, Shape, Line };
enum class Border { FixedSingle, Dialog };
enum class Align { Left, Center };
enum class Event { Load, Press, Click, DblClick };

// Pointer shapes by their stored numbers.
enum class Pointer { Default = 0, ArrowHourglass = 13 };

// 0x00BBGGRR, or a system colour (high bit set) resolved against the palette when drawn.
using Color = quint32;
inline constexpr Color kDefaultColor = 0xFFFFFFFF; // the kind's own default
inline constexpr Color kWindowText = 0x80000008;
inline constexpr Color kButtonFace = 0x8000000F;
inline constexpr Color kButtonText = 0x80000012;

struct FontRecord {
    const char* face = "宋体";
    double points = 9;
    int weight = 400;
    int charset = 134;
};

// One named value of a control's stored settings, in the order the control stores them.
struct BagEntry {
    const char* key;
    QVariant value;
};
using PropertyBag = std::vector<BagEntry>;

QVariant bagValue(const PropertyBag& bag, const char* key);

struct ControlRecord {
    Kind kind;
    const char* name;
    int index = -1;                 // place in a control array, -1 for none
    const char* container = "";     // a frame's name; empty for the window's client area
    int left = 0, top = 0;          // a line's first end
    int width = 0, height = 0;
    int x2 = 0, y2 = 0;             // a line's second end
    const char* caption = "";       // UTF-8; lines broken by "\r\n"
    Color foreColor = kDefaultColor; // text, or a shape's and a line's colour
    Color backColor = kButtonFace;
    FontRecord font = {};
    Align align = Align::Left;
    bool opaque = true;             // caption controls only
    bool border = false;            // picture controls: the sunken two-pixel border
    bool stretch = false;
    const char* picture = nullptr;  // resource path
    bool visible = true;
    int tabIndex = -1;
    bool tabStop = true;
    Pointer pointer = Pointer::Default;
    int drawWidth = 1;              // pixels
    PropertyBag bag = {};           // the button control's stored settings
};

struct WindowRecord {
    const char* name;
    const char* caption;
    Border border;
    int clientLeft, clientTop;      // stored, but centring decides the place
    int clientWidth, clientHeight;
    const char* icon;
    bool taskbar;
    bool autoRedraw = false;
    FontRecord font = {};
    std::vector<ControlRecord> controls;
};

// A handler takes nothing but its window.
using Handler = void (*)(Form&);

struct Binding {
    const char* control; // empty: the window itself
    Event event;
    Handler handler;
    int index = -1;
};

// A window's class: its look and the handlers bound to it.
struct FormClass {
    const WindowRecord& record;
    std::vector<Binding> bindings;

    Handler handlerFor(const char* control, int index, Event event) const;
};

// The stored settings of a button control, in its own order.
PropertyBag commandBag(int widthTwips, int heightTwips, const char* caption);

} // namespace forms

Q_DECLARE_METATYPE(forms::FontRecord)
