#include "msgbox.h"

#include "nativeframe.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace forms {

namespace {

// A box has an escape answer only when it has a Cancel button or a single button. Without
// one (Yes/No), only its buttons answer it: Escape does nothing and it has no close box,
// where Qt would take No for the escape button and answer both with it.
class Box : public QMessageBox {
public:
    Box(Icon icon, const QString& title, const QString& text, bool escapable)
        : QMessageBox(icon, title, text), m_escapable(escapable)
    {
        if (!escapable)
            setWindowFlag(Qt::WindowCloseButtonHint, false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_escapable && event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }

    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!m_escapable)
            native::setNoClose(windowHandle());
    }

    // While the box waits, every other window of the program ignores the user: out of sight,
    // it would leave the program looking hung. It asks for no minimise function, and a window
    // manager may minimise it all the same (openbox does): it comes straight back.
    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized())
            QMetaObject::invokeMethod(this, &Box::comeBack, Qt::QueuedConnection);
    }

    // A window manager may offer to close it anyway: the request is refused.
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_escapable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    void comeBack()
    {
        if (isVisible())
            native::bringToFront(this);
    }

    const bool m_escapable;
};

} // namespace

int MsgBox(const QString& prompt, int flags, const QString& title)
{
    using B = QMessageBox::StandardButton;
    std::vector<std::pair<B, int>> buttons;
    switch (flags & 0x0F) {
    case 1:
        buttons = {{B::Ok, answer::Ok}, {B::Cancel, answer::Cancel}};
        break;
    case 3:
        buttons = {{B::Yes, answer::Yes}, {B::No, answer::No}, {B::Cancel, answer::Cancel}};
        break;
    case 4:
        buttons = {{B::Yes, answer::Yes}, {B::No, answer::No}};
        break;
    default:
        buttons = {{B::Ok, answer::Ok}};
        break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & 0xF0) {
    case 0x10: icon = QMessageBox::Critical; break;
    case 0x20: icon = QMessageBox::Question; break;
    case 0x30: icon = QMessageBox::Warning; break;
    case 0x40: icon = QMessageBox::Information; break;
    }
    const bool escapable =
        buttons.size() == 1 || std::any_of(buttons.begin(), buttons.end(),
                                           [](const auto& b) { return b.first == B::Cancel; });
    Box box(icon, title, prompt, escapable);
    box.setWindowModality(Qt::ApplicationModal);
    for (const auto& [button, code] : buttons)
        box.addButton(button);
    const std::size_t defaultIndex = std::min<std::size_t>((flags & 0xF00) >> 8, buttons.size() - 1);
    box.setDefaultButton(buttons[defaultIndex].first);
    box.exec();
    const B pressed = box.standardButton(box.clickedButton());
    for (const auto& [button, code] : buttons) {
        if (button == pressed)
            return code;
    }
    // Closed without a button: the answer of the escape button Qt chose, else Cancel.
    return buttons.size() == 1 ? answer::Ok : answer::Cancel;
}

} // namespace forms
