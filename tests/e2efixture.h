#pragma once

#include "support/xsession.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

// Starts the program under test on the session's display and waits for its first top-level
// window; gives back that window, or 0 when none came.
inline quint64 launch(const XSession& x, QProcess& program, const QProcessEnvironment& env,
                      const QString& path = QStringLiteral(KELVORA_BINARY), const QString& workingDir = {})
{
    program.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        program.setWorkingDirectory(workingDir);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(path, {});
    if (!program.waitForStarted())
        return 0;
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QTest::qWait(50)) {
        const QList<quint64> windows = x.windowsOfPid(program.processId());
        if (!windows.isEmpty())
            return windows.first();
    }
    return 0;
}
