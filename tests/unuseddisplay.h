#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

// An X display name at which surely no server answers: a number that no server on this machine
// holds, by its socket file, its lock file or its abstract socket, and far above the numbers
// that Xvfb -displayfd hands out. Empty if the machine's sockets could not be read.
inline QString unusedDisplay()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    if (!sockets.open(QIODevice::ReadOnly))
        return {};
    const QByteArray listening = sockets.readAll();
    for (int number = 900; number < 1000; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (!QFileInfo::exists(socket) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) &&
            !listening.contains((socket + u'\n').toLatin1()))
            return QStringLiteral(":%1").arg(number);
    }
    return {};
}
