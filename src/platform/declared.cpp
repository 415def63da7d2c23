/*
 * Binds a declared library entry to the program's own implementation, found in a fixed table.
 * Every look-up is counted, and a pair missing from the table throws forms::Error.
 */
#include "declared.h"

#include "forms/error.h"
#include "shell.h"

#include <cstring>

namespace platform {

namespace {

struct Export {
    const char* library;
    const char* entry;
    void (*address)();
};

// The system functions that kelvora may declare, by library and entry name.
const Export kExports[] = {
    {"shell32.dll", "ShellExecuteA", reinterpret_cast<void (*)()>(&shellExecute)},
};

int lookUpCount = 0;

} // namespace

int DeclaredFunction::lookUps()
{
    return lookUpCount;
}

void (*DeclaredFunction::lookUp(const char* library, const char* entry))()
{
    // The count goes up before the search, so failed look-ups count too.
    ++lookUpCount;
    for (const Export& e : kExports) {
        // Library names match in any case and entry names exactly: SHELL32.DLL finds
        // ShellExecuteA, but shellexecutea does not.
        if (qstricmp(e.library, library) == 0 && std::strcmp(e.entry, entry) == 0)
            return e.address;
    }
    throw forms::Error(QStringLiteral("在 %2 中找不到入口 %1。")
                           .arg(QLatin1String(entry), QLatin1String(library)));
}

} // namespace platform
