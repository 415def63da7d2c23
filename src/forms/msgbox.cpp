#include "msgbox.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace forms {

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
    QMessageBox box(icon, title, prompt);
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
