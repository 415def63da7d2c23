#pragma once

#include "support/xsession.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>

// Pieces of the fault suite: the windows and ways of closing them that a closing order is
// made of, and small look-ups on the test display and the loopback network.
namespace faults {

enum class Win { Launcher, Form1, Form2, Form3 };

enum class Way {
    CloseBox,    // alt+F4, which openbox turns into a close request
    FrameButton, // a click on the close button of openbox's title bar
    OwnButton,   // an information window's own closing button
    EnterGame,   // the launcher's "进入游戏", with a game that starts
    ExitYes,     // the launcher's "退出", answered Yes
};

struct Step {
    Win win;
    Way way;
};
using Order = QList<Step>;

// The window's caption as the window manager shows it (_NET_WM_NAME); empty if it has none.
inline QString windowTitle(const XSession& x, quint64 wid)
{
    // _NET_WM_NAME(UTF8_STRING) = "caption"
    const QString line = x.xprop(wid, QStringLiteral("_NET_WM_NAME"));
    const qsizetype first = line.indexOf(u'"');
    const qsizetype last = line.lastIndexOf(u'"');
    return first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : QString();
}

// A loopback port that nothing listens on, for a host that refuses connections.
inline quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace faults
