#pragma once

#include "support/xsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTest>

// Where a program in folder looks for its web engine plugin first.
inline QString pluginIn(const QString& folder)
{
    return QDir(folder).filePath(QFileInfo(QStringLiteral(KELVORA_WEBENGINE)).fileName());
}

// A copy of the built program in folder (made if need be), placed as an installer places it:
// with the web engine plugin beside it, or without. Its path, or empty on failure.
inline QString copyProgram(const QString& folder, bool withPlugin = true)
{
    const QString binary = QDir(folder).filePath(QStringLiteral("kelvora"));
    if (!QDir().mkpath(folder) || !QFile::copy(QStringLiteral(KELVORA_BINARY), binary) ||
        !QFile::setPermissions(binary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        (withPlugin && !QFile::copy(QStringLiteral(KELVORA_WEBENGINE), pluginIn(folder))))
        return {};
    return binary;
}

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

// The program's one visible window captioned so, once it is shown; 0 when there was not
// exactly one within timeoutMs.
inline quint64 windowCaptioned(const XSession& x, const QProcess& program, const QString& caption,
                               int timeoutMs = 10000)
{
    QList<quint64> found;
    const bool one = QTest::qWaitFor([&] {
        found = windowsCaptioned(x, program, caption);
        return found.size() == 1;
    }, timeoutMs);
    return one ? found.first() : 0;
}

// A left click at a point of a window's client area.
inline bool clickAt(const XSession& x, quint64 wid, QPoint client)
{
    const QPoint at = x.clientGeometry(wid).topLeft() + client;
    return x.xdotool(
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
           x.xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Where the news pane is in the launcher's client area.
inline constexpr QRect kNewsPane(0, 288, 385, 289);

// Whether the news pane in a screenshot of the launcher shows text: dark pixels, where the
// empty pane is all white.
inline bool paneHasText(const QImage& launcher)
{
    const QImage pane = launcher.copy(kNewsPane);
    for (int y = 0; y < pane.height(); ++y) {
        for (int x = 0; x < pane.width(); ++x) {
            if (qGray(pane.pixel(x, y)) < 96)
                return true;
        }
    }
    return false;
}
