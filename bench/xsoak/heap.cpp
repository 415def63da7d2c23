#include "heap.h"

#include "clock.h"
#include "process.h"

#include <fstream>
#include <signal.h>
#include <sstream>
#include <thread>

namespace bench {

namespace {

std::string readFrom(const std::string& path, std::streamoff offset)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(offset);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::streamoff sizeOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? std::streamoff(file.tellg()) : 0;
}

// The number after `label` ("system bytes", "in use bytes") in malloc_stats' closing total.
long totalBytes(const std::string& stats, const std::string& label)
{
    const auto total = stats.rfind("Total (incl. mmap):");
    if (total == std::string::npos)
        return -1;
    const auto at = stats.find(label, total);
    if (at == std::string::npos)
        return -1;
    const auto equals = stats.find('=', at);
    return equals == std::string::npos ? -1 : std::atol(stats.c_str() + equals + 1);
}

} // namespace

std::optional<TrimmedHeap> trimHeap(pid_t pid, const std::string& logPath,
                                    const std::string& gdbLogPath)
{
    const std::streamoff before = sizeOf(logPath);
    // No symbol downloads: the allocator's entry points are in libc's own symbol table. Both
    // calls are made while the program idles in its event loop; gdb lets the other threads
    // run during each call, so an arena lock one of them holds is let go.
    const std::vector<std::string> argv{"/usr/bin/gdb",
                                        "-nx",
                                        "-batch",
                                        "-p",
                                        std::to_string(pid),
                                        "-ex",
                                        "call (void) malloc_stats()",
                                        "-ex",
                                        "call (int) malloc_trim(0)"};
    const Child gdb =
        spawn(argv, {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "DEBUGINFOD_URLS="}, gdbLogPath);
    const Time until = deadlineIn(60000);
    while (!hasExited(gdb.pid)) {
        if (Clock::now() >= until) {
            killTree(gdb.pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string stats = readFrom(logPath, before);
    TrimmedHeap heap;
    heap.residentKiB = residentKiB(pid);
    heap.heapInUseKiB = totalBytes(stats, "in use bytes") / 1024;
    heap.heapSystemKiB = totalBytes(stats, "system bytes") / 1024;
    if (heap.residentKiB <= 0 || heap.heapInUseKiB < 0)
        return std::nullopt;
    return heap;
}

} // namespace bench
