/*
 * Form turns its class's WindowRecord into a live window and takes it down again. show calls
 * build, runs the Load handler and shows the window; close hides the window and hands it to
 * deleteLater. build makes frames before anything else, in repeated passes so nested frames find
 * their containers. It then creates controls from the last record to the first, collects the tab
 * order and centres the window. m_controls maps each windowed control's name and index to its
 * widget and is emptied on close. The geometry accessors convert between the window's pixels and
 * twips, and they keep an edge's exact set value while it still matches the window.
 */
#include "form.h"

#include "button.h"
#include "fonts.h"
#include "icon.h"
#include "nativeframe.h"
#include "runtime.h"
#include "surface.h"
#include "units.h"
#include "webbrowser.h"
#include "window.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace forms {

Form::Form(Runtime& runtime, const FormClass& formClass) : m_runtime(runtime), m_class(formClass) {}

Form::~Form()
{
    // A closed form has a null m_window here, because close already passed its window to
    // deleteLater; only a window still open is deleted.
    delete m_window;
}

namespace {

// Each of the record's four values goes through px on its own, so a control's right edge is
// px(left) + px(width).
QRect boxOf(const ControlRecord& r)
{
    return QRect(px(r.left), px(r.top), px(r.width), px(r.height));
}

Qt::WindowFlags flagsFor(const WindowRecord&)
{
    // A fixed frame: caption bar with icon, caption and close box; nothing to minimise or
    // maximise. Information windows stay plain top-levels too: a dialog type would make the
    // window manager keep them above the launcher.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

} // namespace

// If anything throws, the catch below deletes the partly built window and clears m_controls, so
// the form is left closed again.
void Form::build()
{
    const WindowRecord& rec = record();
    auto* window = new FormWindow(*this);
    m_window = window;
    try {
        window->setWindowFlags(flagsFor(rec));
        window->setWindowTitle(QString::fromUtf8(rec.caption));
        if (rec.icon) {
            // A failed load leaves m_icon null, so the file is tried again on the next build.
            if (m_icon.isNull())
                m_icon = loadIcon(QString::fromUtf8(rec.icon));
            window->setWindowIcon(m_icon);
        }
        window->setFont(makeFont(rec.font));
        // Only the client area is fixed here; the frame margins are added only for centring below.
        window->setFixedSize(px(rec.clientWidth), px(rec.clientHeight));

        // Containers first, so that every control finds its own.
        std::map<std::string, Surface*> containers{{"", window}};
        // Controls whose container is empty go on the window itself. Each frame name is entered
        // first as null, meaning known but not yet made, and containerOf treats that as missing.
        for (const ControlRecord& c : rec.controls) {
            if (c.kind == Kind::Frame)
                containers[c.name] = nullptr;
        }
        // Throws for a name no frame has, and for a frame the passes below never made because its
        // own container never appeared.
        auto containerOf = [&](const ControlRecord& c) -> Surface* {
            auto it = containers.find(c.container);
            if (it == containers.end() || !it->second)
                throw Error(QStringLiteral("控件 %1 的容器 %2 不存在。")
                                .arg(QLatin1String(c.name), QLatin1String(c.container)));
            return it->second;
        };
        // Frames may nest: make each once its container exists.
        for (bool madeOne = true; madeOne;) {
            // Each pass makes every frame whose container now exists, and passes repeat until one
            // makes nothing. A frame nested three deep can take three passes.
            madeOne = false;
            for (const ControlRecord& c : rec.controls) {
                if (c.kind != Kind::Frame || containers[c.name])
                    continue;
                auto it = containers.find(c.container);
                if (it == containers.end() || !it->second)
                    continue;
                auto* frame = new Surface(*this, &c, it->second);
                frame->setGeometry(boxOf(c));
                containers[c.name] = frame;
                // Frames are registered now, so the stacking pass below finds them by name and
                // index.
                m_controls[{c.name, c.index}] = frame;
                madeOne = true;
            }
        }

        // From the bottom of the stacking order up: each windowed control is raised above
        // those before it, each light-weight one is drawn after those before it.
        std::vector<std::pair<int, QWidget*>> tabStops;
        for (auto it = rec.controls.rbegin(); it != rec.controls.rend(); ++it) {
            const ControlRecord& c = *it;
            // Each control, frames included, is checked against its container here; an unknown or
            // unmade container throws at this point.
            Surface* parent = containerOf(c);
            QWidget* widget = nullptr;
            switch (c.kind) {
            case Kind::Frame:
                // The frame was made above; here it is only placed, shown and raised in its turn.
                widget = m_controls.at({c.name, c.index});
                break;
            case Kind::Button: {
                auto* button = new CommandButton(c, parent);
                const ControlRecord* record = &c;
                // The lambda keeps the record's address, and raise looks up the Press handler for
                // its name and index on every press.
                connect(button, &QPushButton::clicked, this, [this, record] { raise(*record, Event::Press); });
                widget = button;
                break;
            }
            case Kind::TextBox: {
                auto* box = new QLineEdit(QString::fromUtf8(c.caption), parent);
                box->setFont(makeFont(c.font));
                widget = box;
                break;
            }
            case Kind::WebBrowser:
                widget = new WebBrowser(parent);
                break;
            default:
                // Any kind not listed gets no widget and no entry in m_controls, so control()
                // cannot find it, and it never joins the tab order.
                parent->addLightweight(c);
                continue;
            }
            widget->setObjectName(QString::fromUtf8(c.name));
            widget->setGeometry(boxOf(c));
            widget->setVisible(c.visible);
            // Because the records run in reverse, the first record ends up on top.
            widget->raise();
            m_controls[{c.name, c.index}] = widget;
            // Only visible controls that have tabStop set and accept Tab focus join the order.
            if (c.tabStop && c.visible && (widget->focusPolicy() & Qt::TabFocus))
                tabStops.emplace_back(c.tabIndex, widget);
        }
        // Equal tabIndex values keep their collection order, which reverses the records: A then B,
        // both with index 0, give B before A.
        std::stable_sort(tabStops.begin(), tabStops.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<QWidget*> order;
        for (const auto& stop : tabStops)
            order.push_back(stop.second);
        window->setTabOrder(std::move(order));
        window->focusFirst();

        // winId makes the native window exist, so windowHandle() is not null for setSkipTaskbar.
        window->winId();
        if (!rec.taskbar)
            native::setSkipTaskbar(window->windowHandle());
        // Start position: centred on the screen by the outer size.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QMargins frame = window->frameMargins();
        const QSize outer = window->size().grownBy(frame);
        // For example, a 1920×1080 screen at 0,0 and an outer size of 402×325 put the frame at
        // (759, 377), since 377.5 truncates.
        window->moveFrame(QPoint(screen.x() + (screen.width() - outer.width()) / 2,
                                 screen.y() + (screen.height() - outer.height()) / 2));
        // Last: the pictures are read on other threads meanwhile.
        for (const auto& [name, container] : containers)
            container->takePictures();
    } catch (...) {
        m_controls.clear();
        m_window = nullptr;
        delete window;
        throw;
    }
}

void Form::show()
{
    if (isOpen()) {
        m_window->bringToFront();
        return;
    }
    // Exact edges from an earlier opening are dropped, so left and top start from the new window's
    // pixels.
    m_left.reset();
    m_top.reset();
    build();
    // The Load handler sits under an empty name and index -1. It runs directly, not through the
    // runtime's dispatch, before the window is shown, so its Error reaches show's caller once
    // close has run.
    if (Handler load = m_class.handlerFor("", -1, Event::Load)) {
        try {
            load(*this);
        } catch (...) {
            close();
            throw;
        }
    }
    m_window->show();
    m_window->bringToFront();
    // Emitted only after a successful opening; showing an open form emits nothing.
    emit opened();
}

void Form::close()
{
    // Closing a closed form does nothing, so closed is emitted once per opening.
    if (!m_window)
        return;
    // m_window goes null first, so isOpen and control() already see the form as closed while the
    // window hides.
    FormWindow* window = std::exchange(m_window, nullptr);
    m_controls.clear();
    window->hide();
    // The window may be closing from a handler of one of its own controls: let that
    // handler return before the controls go.
    window->deleteLater();
    emit closed();
}

void Form::windowClosedByUser()
{
    // A user's close takes the same path as close().
    close();
}

QWidget* Form::window() const
{
    return m_window;
}

QWidget* Form::control(const char* name, int index) const
{
    // Throws for a closed form and for a name or index with no windowed control, as with labels.
    // An index of -1 is the default.
    auto it = m_controls.find({name, index});
    if (!m_window || it == m_controls.end())
        throw Error(QStringLiteral("控件 %1 不存在。").arg(QLatin1String(name)));
    return it->second;
}

void Form::raise(const ControlRecord& control, Event event)
{
    // Does nothing when no handler is bound.
    if (Handler handler = m_class.handlerFor(control.name, control.index, event))
        m_runtime.dispatch(*this, handler);
}

namespace {

float orWindow(std::optional<float> set, int pixels)
{
    // An edge keeps the exact value it was given, half twips and all, while the window
    // still stands where that value put it.
    if (set && px(*set) == pixels)
        return *set;
    // After setLeft(1000.5), left() returns 1000.5 while the frame stays at px(1000.5). Once the
    // frame has moved elsewhere, it returns twips of the new pixel position.
    return twips(pixels);
}

} // namespace

FormWindow& Form::openWindow() const
{
    // Every geometry accessor and setter goes through here, so on a closed form they throw.
    if (!m_window)
        throw Error(QStringLiteral("窗口 %1 没有打开。").arg(QLatin1String(record().name)));
    return *m_window;
}

float Form::left() const
{
    FormWindow& w = openWindow();
    return orWindow(m_left, w.framePos().x());
}

float Form::top() const
{
    FormWindow& w = openWindow();
    return orWindow(m_top, w.framePos().y());
}

float Form::width() const
{
    FormWindow& w = openWindow();
    const QMargins frame = w.frameMargins();
    // Width and height are not remembered as the edges are: they always come from the current
    // client size plus the frame margins.
    return twips(w.width() + frame.left() + frame.right());
}

float Form::height() const
{
    FormWindow& w = openWindow();
    const QMargins frame = w.frameMargins();
    return twips(w.height() + frame.top() + frame.bottom());
}

void Form::setLeft(float value)
{
    FormWindow& w = openWindow();
    // The value is stored before the move, so left() can return it exactly; the other edge keeps
    // the frame's current pixel position.
    m_left = value;
    w.moveFrame(QPoint(px(value), w.framePos().y()));
}

void Form::setTop(float value)
{
    FormWindow& w = openWindow();
    m_top = value;
    w.moveFrame(QPoint(w.framePos().x(), px(value)));
}

} // namespace forms
