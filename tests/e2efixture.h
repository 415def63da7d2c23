#pragma once

#include "support/xsession.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

// Starts the program under test on the session's display and waits for its first top-level
// window; gives back that window, or 0 when none came. Its error output goes to the suite's
// unless channels says otherwise.
inline quint64 launch(const XSession& x, QProcess& program, const QProcessEnvironment& env,
                      const QString& path = QStringLiteral(KELVORA_BINARY),
                      const QString& workingDir = {},
                      QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    program.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        program.setWorkingDirectory(workingDir);
    program.setProcessChannelMode(channels);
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

// The program's visible top-level windows captioned exactly so.
inline QList<quint64> windowsCaptioned(const XSession& x, const QProcess& program,
                                       const QString& caption)
{
    QList<quint64> found;
    for (quint64 wid : x.windowsOfPid(program.processId())) {
        if (x.xprop(wid, QStringLiteral("_NET_WM_NAME"))
                .contains(QLatin1Char('"') + caption + QLatin1Char('"')))
            found << wid;
    }
    return found;
}

// A left click at a point of a window's client area.
inline bool clickAt(const XSession& x, quint64 wid, QPoint client)
{
    const QPoint at = x.clientGeometry(wid).topLeft() + client;
    return x.xdotool(
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
           x.xdotool({QStringLiteral("click"), QStringLiteral("1")});
}
