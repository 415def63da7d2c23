#pragma once

#include <QString>

namespace forms {

// The run time's message box: flags pick the buttons (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel,
// 4 Yes/No), the icon (0x10 stop, 0x20 question, 0x30 exclamation, 0x40 information) and
// the default button (0x000 first, 0x100 second, 0x200 third). Modal to the program; gives
// back the button pressed: 1 OK, 2 Cancel, 6 Yes, 7 No.
namespace answer {
inline constexpr int Ok = 1, Cancel = 2, Yes = 6, No = 7;
}

int MsgBox(const QString& prompt, int flags, const QString& title);

} // namespace forms
