#pragma once

#include "stubscript.h" // readLog()

#include <QString>

// How a stand-in tool behaves once it has logged its call.
enum class StubMode {
    Ok,    // exit 0
    Fails, // exit 4, what xdg-open reports when no program handles the target
    Hangs, // sleeps 30 s, for callers that must not wait on it
};

// Writes an executable stand-in at path that appends "<cwd>|<args>" to logFile.
bool writeStubProgram(const QString& path, const QString& logFile, StubMode mode);

// The same as <binDir>/xdg-open; put binDir first on PATH of the program under test.
bool writeStubXdgOpen(const QString& binDir, const QString& logFile, StubMode mode);
