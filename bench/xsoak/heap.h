#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace bench {

// The program's memory once its allocator has handed back every free page it can, taken from
// outside: gdb attaches, has the program print its allocator's totals (malloc_stats, to its
// own error output, which the bench keeps in logPath) and call malloc_trim(0), and detaches.
// What stays resident then is memory in use, or kept by something other than the C heap.
struct TrimmedHeap {
    long residentKiB = 0;   // VmRSS after the trim
    long heapInUseKiB = 0;  // bytes handed out by malloc and not yet freed, every arena
    long heapSystemKiB = 0; // bytes the arenas hold from the system, before the trim
};

// Nothing if gdb is missing, cannot attach or does not finish within a minute.
std::optional<TrimmedHeap> trimHeap(pid_t pid, const std::string& logPath,
                                    const std::string& gdbLogPath);

} // namespace bench
