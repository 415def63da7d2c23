#include "shell.h"

#include "detach.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdio>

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
    if (opener.isEmpty()) {
        // The launcher shows nothing when the shell fails, as it always has; this line is all
        // that tells the one who started it why a page did not open.
        std::fprintf(stderr,
                     "kelvora: 未找到 xdg-open，无法打开 %s。 / kelvora found no xdg-open to open %s with.\n",
                     file, file);
        return kNoAssociation;
    }
    QProcess process;
    process.setProgram(opener);
    process.setArguments({address});
    process.setWorkingDirectory(QString::fromLocal8Bit(directory));
    return startDetached(process) ? 42 : kFileNotFound;
}

} // namespace platform
