#pragma once

#include <QString>

namespace platform {

// Programs of the Windows system folder ("C:\WINDOWS\system32\...", any case) are kelvora's
// own stand-ins, installed in its tools folder the way a compatibility layer maps a drive:
// "dxdiag.exe" becomes "kelvora-dxdiag" there. Any other path comes back unchanged.
QString systemToolPath(const QString& path);

// Where the stand-ins live: beside the program when it runs from its build tree, else the
// installed tools folder.
QString systemToolsFolder();

} // namespace platform
