#pragma once

#include "stubscript.h" // readLog()

#include <QString>

// What stands at <dir>/Program/trivo.exe. A missing game is simply one never written.
enum class GameKind {
    Script,        // runs: logs "<cwd>|<args>", then lives on as a sleeping process
    NotExecutable, // the same script, mode 0644
    RandomBytes,   // executable, but no format the system can start
    Directory,     // a folder where the program should be
};

// <dir>/Program/trivo.exe
QString gamePath(const QString& dir);

// Writes that stand-in, replacing whatever was there. The script keeps running for lifeMs so
// that it is a real process that outlives the launcher that started it.
bool writeGame(const QString& dir, GameKind kind, const QString& logFile, int lifeMs = 3000);
