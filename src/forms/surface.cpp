/*
 * Paints a window's client area or a frame's inside, and holds the controls drawn on it with no
 * widget of their own: labels, pictures, shapes and lines. addLightweight records each one,
 * resolving its colours and starting its picture's decode at once. takePictures later collects the
 * decoded images; until then a picture item draws at most its border. Painting walks the items in
 * the order they were added, while hit-testing walks them in reverse, so the item painted last is
 * the one under the mouse. Left-button presses, releases and double-clicks on an item become Click
 * and DblClick events on the form.
 */
#include "surface.h"

#include "error.h"
#include "fonts.h"
#include "form.h"
#include "pictures.h"
#include "units.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace forms {

// The record is not owned and must outlive the surface. The colours are fixed when the item is
// added, so later palette changes do not reach it. At most one of pending and picture is set.
struct Surface::Item {
    const ControlRecord* record;
    QRect box;
    QColor fore;
    QColor back;
    std::shared_future<QImage> pending;
    QImage picture; // stretched to the box, if stretched
    std::unique_ptr<CaptionLayout> caption;
};

namespace {

// Each twip value goes through px on its own.
QRect boxOf(const ControlRecord& r)
{
    return QRect(px(r.left), px(r.top), px(r.width), px(r.height));
}

// Shapes and lines default to the window-text colour, and every other kind defaults to button
// text.
Color defaultFore(Kind kind)
{
    return kind == Kind::Shape || kind == Kind::Line ? kWindowText : kButtonText;
}

} // namespace

// kDefaultColor stands for the fallback. A value with the high bit set is a system colour, read
// from the widget's palette at call time; any other value is 0x00BBGGRR.
QColor resolveColor(Color color, Color fallback, const QWidget& widget)
{
    if (color == kDefaultColor)
        color = fallback;
    if (color & 0x80000000u) {
        const QPalette& pal = widget.palette();
        switch (color) {
        case kWindowText:
            return pal.color(QPalette::WindowText);
        case kButtonText:
            return pal.color(QPalette::ButtonText);
        case kButtonFace:
        // Any system colour other than the two text colours comes out as the button face.
        default:
            return pal.color(QPalette::Button);
        }
    }
    // For example, 0x000080FF gives QColor(255, 128, 0): red comes from the lowest byte.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

Surface::Surface(Form& form, const ControlRecord* frame, QWidget* parent)
    : QWidget(parent), m_form(form), m_frame(frame)
{
    // Tracking delivers mouseMoveEvent with no button held, so the pointer shape follows the
    // mouse.
    setMouseTracking(true);
    setAutoFillBackground(false);
    // paintEvent fills the whole rect first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (m_frame) {
        setFont(makeFont(m_frame->font));
        // A frame's caption is laid out once, within the frame's width and a single line's height.
        m_frameCaption = std::make_unique<CaptionLayout>(
            QString::fromUtf8(m_frame->caption), font(), QSize(px(m_frame->width), linePitch(font())),
            Align::Left);
    }
}

Surface::~Surface() = default;

void Surface::addLightweight(const ControlRecord& record)
{
    auto item = std::make_unique<Item>();
    item->record = &record;
    item->box = boxOf(record);
    item->fore = resolveColor(record.foreColor, defaultFore(record.kind), *this);
    item->back = resolveColor(record.backColor, kButtonFace, *this);
    if (record.kind == Kind::Label) {
        item->caption = std::make_unique<CaptionLayout>(QString::fromUtf8(record.caption),
                                                        makeFont(record.font), item->box.size(),
                                                        record.align);
    } else if (record.kind == Kind::Image && record.picture) {
        item->pending = pictures::request(QString::fromUtf8(record.picture),
                                          record.stretch ? item->box.size() : QSize());
    }
    m_items.push_back(std::move(item));
}

// Blocks until each pending decode is done, and must run before pictures can appear.
void Surface::takePictures()
{
    for (const auto& item : m_items) {
        if (!item->pending.valid())
            continue;
        // Emptying pending makes a second call skip this item.
        item->picture = std::exchange(item->pending, {}).get();
        // Throws on the first picture that failed to load; the items after it keep their pending
        // decodes.
        if (item->picture.isNull())
            throw Error(QStringLiteral("无法载入 %1 的图片。").arg(QLatin1String(item->record->name)));
    }
}

const ControlRecord* Surface::lightweightAt(QPoint pos) const
{
    // The item added last is painted on top, so it is tested first.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const Item& item = **it;
        if (!item.record->visible)
            continue;
        if (item.record->kind == Kind::Line) {
            continue; // a line takes no mouse here: nothing handles one
        }
        if (item.box.contains(pos))
            return item.record;
    }
    return nullptr;
}

void Surface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Filled first because WA_OpaquePaintEvent promises every pixel is painted.
    painter.fillRect(rect(), resolveColor(m_frame ? m_frame->backColor : kButtonFace, kButtonFace, *this));
    if (m_frame)
        paintFrame(painter);
    for (const auto& item : m_items) {
        if (item->record->visible)
            paintItem(painter, *item);
    }
}

// An etched border whose top runs through the middle of the caption's line.
void Surface::paintFrame(QPainter& painter)
{
    const QPalette& pal = palette();
    const int pitch = linePitch(font());
    // With a pitch of 15, top is 7, so the border's top edge runs through the caption line.
    const int top = pitch / 2;
    const QRect r(0, top, px(m_frame->width), px(m_frame->height) - top);
    painter.setPen(pal.color(QPalette::Dark));
    // A dark rectangle with a light one a pixel down and right gives the etched look.
    painter.drawRect(r.adjusted(0, 0, -2, -2));
    painter.setPen(pal.color(QPalette::Light));
    painter.drawRect(r.adjusted(1, 1, -1, -1));
    const QStringList lines = m_frameCaption->lines();
    if (!lines.isEmpty() && !lines.first().isEmpty()) {
        const int width = painter.fontMetrics().horizontalAdvance(lines.first());
        // Starts 8 pixels in and is 2 pixels wider than the first line's text, so the fill wipes
        // out the border behind the caption.
        const QRect captionBox(8, 0, width + 2, pitch);
        painter.fillRect(captionBox, resolveColor(m_frame->backColor, kButtonFace, *this));
        m_frameCaption->draw(painter, captionBox.topLeft() + QPoint(1, 0),
                             resolveColor(m_frame->foreColor, kButtonText, *this));
    }
}

void Surface::paintItem(QPainter& painter, const Item& item) const
{
    const ControlRecord& r = *item.record;
    switch (r.kind) {
    case Kind::Label:
        // A transparent label draws only its text over whatever was painted before it.
        if (r.opaque)
            painter.fillRect(item.box, item.back);
        item.caption->draw(painter, item.box.topLeft(), item.fore);
        break;
    case Kind::Image: {
        painter.save();
        // The clip keeps the picture inside the box, and the inset starts the picture inside the
        // border.
        painter.setClipRect(item.box);
        const int inset = r.border ? 2 : 0;
        if (!item.picture.isNull())
            painter.drawImage(item.box.topLeft() + QPoint(inset, inset), item.picture);
        if (r.border) {
            // Sunken two-pixel edge: shadow outside top-left, dark shadow inside it.
            const QPalette& pal = palette();
            const QRect b = item.box;
            auto edge = [&](QRect rr, const QColor& topLeft, const QColor& bottomRight) {
                painter.setPen(topLeft);
                painter.drawLine(rr.topLeft(), rr.topRight() - QPoint(1, 0));
                painter.drawLine(rr.topLeft(), rr.bottomLeft() - QPoint(0, 1));
                painter.setPen(bottomRight);
                painter.drawLine(rr.bottomLeft(), rr.bottomRight());
                painter.drawLine(rr.topRight(), rr.bottomRight());
            };
            edge(b, pal.color(QPalette::Dark), pal.color(QPalette::Light));
            edge(b.adjusted(1, 1, -1, -1), pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
        }
        painter.restore();
        break;
    }
    case Kind::Shape: {
        QPen pen(item.fore, r.drawWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Shrinking by one keeps the right and bottom edges inside the box: a 10-pixel box is
        // outlined at 0 and 9.
        painter.drawRect(item.box.adjusted(0, 0, -1, -1));
        break;
    }
    case Kind::Line: {
        QPen pen(item.fore, r.drawWidth);
        // Flat caps end the line exactly at its two end points.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPoint(px(r.left), px(r.top)), QPoint(px(r.x2), px(r.y2)));
        break;
    }
    default:
        break;
    }
}

void Surface::updatePointer(QPoint pos)
{
    const ControlRecord* hit = lightweightAt(pos);
    // Any other item, or empty area, gives back the default pointer.
    if (hit && hit->pointer == Pointer::ArrowHourglass)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void Surface::mouseMoveEvent(QMouseEvent* event)
{
    updatePointer(event->position().toPoint());
}

void Surface::leaveEvent(QEvent*)
{
    unsetCursor();
}

void Surface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The remembered item is null when the press lands on empty area.
    m_pressed = lightweightAt(event->position().toPoint());
    m_swallowRelease = false;
}

// A click is a press and a release on the same control; the release that ends a
// double-click gives no second click.
void Surface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const ControlRecord* pressed = std::exchange(m_pressed, nullptr);
    // m_pressed is cleared even when the release is swallowed.
    if (std::exchange(m_swallowRelease, false))
        return;
    const ControlRecord* hit = lightweightAt(event->position().toPoint());
    // Pressing on one item and releasing on another, or on empty area, gives no click.
    if (hit && hit == pressed)
        m_form.raise(*hit, Event::Click);
}

void Surface::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends press, release, double-click, release. The first release already gave a Click, so
    // this flag makes the final release give none.
    m_swallowRelease = true;
    if (const ControlRecord* hit = lightweightAt(event->position().toPoint()))
        m_form.raise(*hit, Event::DblClick);
}

} // namespace forms
