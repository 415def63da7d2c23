#include "program.h"

#include "forms/error.h"
#include "detach.h"
#include "systemtools.h"

#include <QProcess>
#include <QFileInfo>

namespace platform {

namespace {

// Why a program could not be started, in the words of this program rather than the C library's.
QString reasonNotStarted(const QString& program)
{
    const QFileInfo info(program);
    if (!info.exists())
        return QStringLiteral("文件不存在");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹,不是程序");
    if (!info.isExecutable())
        return QStringLiteral("没有运行它的权限");
    return QStringLiteral("它不是这台电脑能运行的程序");
}

} // namespace

qint64 startProgram(const QString& path, int windowStyle)
{
    Q_UNUSED(windowStyle);
    QString program = systemToolPath(path);
    const QString shown = program == path ? QStringLiteral("\"%1\"").arg(path)
                                          : QStringLiteral("\"%1\"(%2)").arg(path, program);
    // QProcess looks a bare name up on PATH; a name here is always meant in the working
    // directory.
    if (!program.contains(QLatin1Char('/')))
        program.prepend(QStringLiteral("./"));
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    qint64 pid = 0;
    if (!startDetached(process, &pid))
        throw forms::Error(QStringLiteral("无法启动程序 %1:%2。").arg(shown, reasonNotStarted(program)));
    return pid;
}

} // namespace platform
