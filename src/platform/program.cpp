#include "program.h"

#include "forms/error.h"
#include "systemtools.h"

#include <QProcess>
#include <QRegularExpression>

namespace platform {

qint64 startProgram(const QString& path, int windowStyle)
{
    Q_UNUSED(windowStyle);
    QString program = systemToolPath(path);
    // QProcess looks a bare name up on PATH; a name here is always meant in the working
    // directory.
    if (!program.contains(QLatin1Char('/')))
        program.prepend(QStringLiteral("./"));
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        QString why = process.errorString();
        why.remove(QRegularExpression(QStringLiteral("^\\w+: ")));
        throw forms::Error(QStringLiteral("Cannot start the program \"%1\": %2").arg(path, why));
    }
    return pid;
}

} // namespace platform
