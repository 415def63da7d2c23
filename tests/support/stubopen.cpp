#include "stubopen.h"

#include <QDir>

bool writeStubProgram(const QString& path, const QString& logFile, StubMode mode)
{
    QString last;
    switch (mode) {
    case StubMode::Ok:
        last = QStringLiteral("exit 0");
        break;
    case StubMode::Fails:
        last = QStringLiteral("exit 4");
        break;
    case StubMode::Hangs:
        // exec, so that killing the stub does not leave an orphaned sleep behind; its output
        // let go, so that whoever reads the test's output does not wait for it.
        last = QStringLiteral("exec sleep 30 >/dev/null 2>&1");
        break;
    }
    return writeScript(path, {logLine(logFile), last});
}

bool writeStubXdgOpen(const QString& binDir, const QString& logFile, StubMode mode)
{
    return writeStubProgram(QDir(binDir).filePath(QStringLiteral("xdg-open")), logFile, mode);
}
