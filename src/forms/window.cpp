#include "window.h"

#include "form.h"
#include "nativeframe.h"

#include <QCloseEvent>
#include <QWindow>

#include <algorithm>

namespace forms {

FormWindow::FormWindow(Form& form, QWidget* parent) : Surface(form, nullptr, parent), m_form(form) {}

void FormWindow::setTabOrder(std::vector<QWidget*> order)
{
    m_tabOrder = std::move(order);
}

void FormWindow::focusFirst()
{
    for (QWidget* w : m_tabOrder) {
        if (w->isEnabled() && !w->isHidden()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

QMargins FormWindow::frameMargins()
{
    if (isVisible())
        return QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                        frameGeometry().right() - geometry().right(),
                        frameGeometry().bottom() - geometry().bottom());
    winId(); // the native window must exist before the window manager can be asked
    return native::frameExtents(windowHandle());
}

QPoint FormWindow::framePos()
{
    const QMargins frame = frameMargins();
    return geometry().topLeft() - QPoint(frame.left(), frame.top());
}

// Placed by its client area: a window manager keeps a client where it was asked to be,
// while the meaning of an outer position depends on gravity and on when the frame is known.
void FormWindow::moveFrame(QPoint topLeft)
{
    const QMargins frame = frameMargins();
    setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), size()));
}

// Asked of the window manager on every show, as a window's own request: a window manager need
// not give a new window the focus (openbox gives none to one kept off the task bar, whatever
// the user just pressed), and Qt asks for it on a show only for a modal window. Asked before
// the window is mapped, Qt sends it once it is. A window manager may also minimise a window
// that asked for no minimise button, and it may have no task-bar button to come back by.
void FormWindow::bringToFront()
{
    native::bringToFront(this);
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // Nothing can refuse a close: the window handles no event of its own closing.
    event->ignore();
    m_form.windowClosedByUser();
}

bool FormWindow::focusNextPrevChild(bool next)
{
    std::vector<QWidget*> stops;
    std::copy_if(m_tabOrder.begin(), m_tabOrder.end(), std::back_inserter(stops),
                 [](QWidget* w) { return w->isEnabled() && w->isVisibleTo(w->window()); });
    if (stops.empty())
        return false;
    QWidget* current = focusWidget();
    auto it = std::find_if(stops.begin(), stops.end(),
                           [current](QWidget* w) { return current && (w == current || w->isAncestorOf(current)); });
    QWidget* target;
    if (it == stops.end())
        target = next ? stops.front() : stops.back();
    else if (next)
        target = (it + 1 == stops.end()) ? stops.front() : *(it + 1);
    else
        target = (it == stops.begin()) ? stops.back() : *(it - 1);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace forms
