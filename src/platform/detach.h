#pragma once

#include <QProcess>

namespace platform {

// Starts the process detached, so that it outlives us, with its standard input from the null
// device and none of our other descriptors: the web engine's sockets and pipes, and whatever
// the launcher was given, are not the started program's business. Returns false when nothing
// could be started.
bool startDetached(QProcess& process, qint64* pid = nullptr);

} // namespace platform
