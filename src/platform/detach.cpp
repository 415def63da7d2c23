#include "detach.h"

#include <QDir>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Every descriptor above standard error is made close-on-exec. The launcher itself never
// executes another image, and the web engine hands its own processes their descriptors
// explicitly, so nothing of ours depends on inheriting one.
void keepDescriptorsToOurselves()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11 lack the flag: one descriptor at a time.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : fds) {
        const int fd = name.toInt();
        if (fd > 2) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0)
                ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

} // namespace

bool startDetached(QProcess& process, qint64* pid)
{
    process.setStandardInputFile(QProcess::nullDevice());
    keepDescriptorsToOurselves();
    return process.startDetached(pid);
}

} // namespace platform
