#include "tempgame.h"

#include <QDir>
#include <QRandomGenerator>

QString gamePath(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("Program/trivo.exe"));
}

bool writeGame(const QString& dir, GameKind kind, const QString& logFile, int lifeMs)
{
    const QString path = gamePath(dir);
    // exec, so that the process the launcher started is the one that lives on.
    const QStringList script = {
        logLine(logFile),
        QStringLiteral("exec sleep %1 >/dev/null 2>&1").arg(lifeMs / 1000.0, 0, 'f', 3),
    };
    switch (kind) {
    case GameKind::Script:
        return writeScript(path, script, kExecutableMode);
    case GameKind::NotExecutable:
        return writeScript(path, script, kPlainMode);
    case GameKind::RandomBytes: {
        // A fixed seed keeps failures reproducible; the leading NUL rules out "#!" and ELF
        // magic, so exec fails with ENOEXEC.
        QRandomGenerator generator(20240611);
        QByteArray bytes(512, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(generator.bounded(256));
        bytes[0] = '\0';
        return writeFile(path, bytes, kExecutableMode);
    }
    case GameKind::Directory:
        return clearPath(path) && QDir().mkpath(path);
    }
    return false;
}
