/*
 * Starts, inspects and ends the programs under test through fork, execve and /proc. spawn() forks
 * each program into its own process group with a fixed environment. descendants() rebuilds the
 * process tree from every /proc/<pid>/stat. killTree() kills that tree and the group, then reaps;
 * with becomeSubreaper() in effect, orphans come back here to be reaped.
 */
#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bench {

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath)
{
    std::vector<char*> args, vars;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);

    Child child;
    // Taken before fork, so the time spent in fork and exec counts in every figure.
    child.started = Clock::now();
    child.pid = fork();
    if (child.pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child.pid == 0) {
        // The child gets its own process group, so killpg in killTree also reaches helpers that
        // left the tree but kept the group.
        setpgid(0, 0);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        // execve does no PATH search, so args[0] must be a path. If the exec fails, the forked
        // copy leaves through _exit(127).
        execve(args[0], args.data(), vars.data());
        _exit(127);
    }
    return child;
}

void becomeSubreaper()
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

std::vector<Descendant> descendants(pid_t root)
{
    std::multimap<pid_t, pid_t> children; // parent -> child
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            // Entries that are not numbers, such as self, give 0 from atoi and are skipped.
            const pid_t pid = pid_t(std::atoi(entry->d_name));
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
            // The command name may hold blanks and parentheses: the fields start after the last ')'.
            const auto close = line.rfind(')');
            if (close == std::string::npos)
                continue;
            // close + 2 skips the ')' and the blank after it, so the state letter comes first,
            // then the parent pid.
            std::istringstream fields(line.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            fields >> state >> parent;
            children.emplace(parent, pid);
        }
        closedir(proc);
    }
    std::vector<Descendant> found;
    // Depth-first walk from root; root itself is not in the result.
    std::vector<Descendant> todo{{root, 0}};
    while (!todo.empty()) {
        const Descendant p = todo.back();
        todo.pop_back();
        auto [begin, end] = children.equal_range(p.pid);
        for (auto it = begin; it != end; ++it) {
            found.push_back({it->second, p.depth + 1});
            todo.push_back(found.back());
        }
    }
    return found;
}

void killTree(pid_t pid)
{
    if (pid <= 0)
        return;
    // Stop the tree from growing, then kill it whole.
    for (const Descendant& d : descendants(pid))
        kill(d.pid, SIGKILL);
    kill(pid, SIGKILL);
    killpg(pid, SIGKILL);
    const Time until = deadlineIn(5000);
    while (Clock::now() < until) {
        int status = 0;
        const pid_t reaped = waitpid(-1, &status, WNOHANG);
        if (reaped > 0)
            continue;
        if (reaped < 0 && errno == ECHILD)
            break;
        // The wait ends when pid is gone and no descendants remain, when nothing is left to reap,
        // or after 5 s.
        if (kill(pid, 0) != 0 && descendants(pid).empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Helpers re-parented to us may end a moment later; reap what has.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

bool hasExited(pid_t pid)
{
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // ECHILD means pid is not, or is no longer, our child; that counts as exited.
    return r == pid || (r < 0 && errno == ECHILD);
}

std::string commandLine(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char& c : all) {
        if (c == '\0')
            c = ' ';
    }
    return all;
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

} // namespace bench
