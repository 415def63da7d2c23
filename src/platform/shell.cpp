#include "shell.h"

#include "detach.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace platform {

qint32 shellExecute(HWND, const char* verb, const char* file, const char*, const char* directory, qint32)
{
    const QString address = QString::fromLocal8Bit(file);
    if (QString::fromLocal8Bit(verb).compare(QStringLiteral("open"), Qt::CaseInsensitive) != 0)
        return kNoAssociation;
    if (!address.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return kNoAssociation;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return kNoAssociation;
    QProcess process;
    process.setProgram(opener);
    process.setArguments({address});
    process.setWorkingDirectory(QString::fromLocal8Bit(directory));
    return startDetached(process) ? 42 : kFileNotFound;
}

} // namespace platform
