#include "stubscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString shellQuote(const QString& text)
{
    QString quoted = text;
    // Each ' becomes '\'' (close the quotes, an escaped quote, reopen), so it's gives 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString logLine(const QString& logFile)
{
    // dash keeps $PWD only when it still names the working folder, so pwd reports the folder
    // the starter chose, not one inherited through the environment.
    return QStringLiteral("printf '%s|%s\\n' \"$(pwd)\" \"$*\" >> %1").arg(shellQuote(logFile));
}

bool clearPath(const QString& path)
{
    const QFileInfo info(path);
    // A symlink to a folder is removed as a link, and its target's contents are left alone.
    if (info.isDir() && !info.isSymLink()) {
        if (!QDir(path).removeRecursively())
            return false;
    } else if (info.exists() || info.isSymLink()) {
        if (!QFile::remove(path))
            return false;
    }
    // Succeeds when the parent folder already exists.
    return QDir().mkpath(info.absolutePath());
}

bool writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions)
{
    if (!clearPath(path))
        return false;
    QFile file(path);
    // A short write counts as failure, and the file may be left partly written.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

bool writeScript(const QString& path, const QStringList& lines,
                 QFileDevice::Permissions permissions)
{
    const QString text =
        QStringLiteral("#!/bin/sh\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return writeFile(path, text.toUtf8(), permissions);
}

QStringList readLog(const QString& logFile)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The final newline leaves an empty last piece; dropping it keeps one entry per logged line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
