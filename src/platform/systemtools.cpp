#include "systemtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef KELVORA_TOOLS_DIR
#error "KELVORA_TOOLS_DIR must be defined by the build"
#endif

namespace platform {

QString systemToolsFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/tools");
    // A tools folder beside the running program takes precedence over the one the build names.
    if (QFileInfo(beside).isDir())
        return beside;
    return QStringLiteral(KELVORA_TOOLS_DIR);
}

QString systemToolPath(const QString& path)
{
    static const QString systemFolder = QStringLiteral("C:\\WINDOWS\\system32\\");
    if (!path.startsWith(systemFolder, Qt::CaseInsensitive))
        return path;
    QString name = path.mid(systemFolder.size()).toLower();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return path; // only tools that stand right in the folder
    if (name.endsWith(QStringLiteral(".exe")))
        name.chop(4);
    // Example: "C:\windows\System32\DXDIAG.EXE" gives "dxdiag.exe", then "dxdiag", then
    // "<tools>/kelvora-dxdiag".
    return systemToolsFolder() + QStringLiteral("/kelvora-") + name;
}

} // namespace platform
