#pragma once

#include "clock.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// A program the bench started: its pid and the moment just before it was forked, which is
// where every "process start to ..." figure begins.
struct Child {
    pid_t pid = -1;
    Time started;
};

// Starts argv[0] with exactly env as its environment, stdin from /dev/null and both output
// streams appended to logPath. Throws std::runtime_error if it cannot be forked.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath);

// Orphans of the programs we start (a web engine's helpers) are handed to us rather than to
// init, so that nothing outlives the bench and killTree can reap them.
void becomeSubreaper();

// Kills the process and every descendant, then reaps whatever has ended.
void killTree(pid_t pid);

// True once the process has exited (it is reaped then).
bool hasExited(pid_t pid);

// Every process below pid, each with its depth: 1 for a child, 2 for a grandchild, ...
struct Descendant {
    pid_t pid;
    int depth;
};
std::vector<Descendant> descendants(pid_t pid);
std::string commandLine(pid_t pid);
// Resident set size in KiB (VmRSS), 0 if the process is gone.
long residentKiB(pid_t pid);

} // namespace bench
