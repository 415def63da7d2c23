// kelvora-xsoak: the launcher on a real X server with a window manager (Xvfb and openbox), its
// three information windows opened by XTEST presses on its buttons and closed, turn about, by
// a press on their own closing button or by Alt+F4 through openbox, over and over. Prints the
// launcher's resident memory as it goes, raw and with its heap trimmed, and the web engine's
// helpers beside it. Exit status 1 when the growth after the warm-up reaches 1 MiB per
// thousand cycles, 2 when the run could not be made. With --popups, no window is opened: the
// news page asks for a window two hundred times a second without a user's gesture, and the
// launcher is watched as it refuses.
#include "clock.h"
#include "heap.h"
#include "httpserver.h"
#include "launcher.h"
#include "process.h"
#include "watcher.h"
#include "workfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;

constexpr double kTargetKiBPerThousand = 1024;

// The news page of --popups: the colour the start waits for, and two windows asked for every
// ten milliseconds, none of them by a user's gesture.
const char* const kPopupPage = "<!DOCTYPE html><html style=\"background:#2a9d6f\"><head><meta "
                               "charset=\"utf-8\"><title>news</title></head>"
                               "<body><script>setInterval(function(){window.open('/"
                               "popup.htm');window.open('/popup.htm')},10)</script>"
                               "</body></html>";

// Each information window's own closing button, by its centre in the client area.
struct CloseButton {
    int x, y;
};
constexpr CloseButton kCloseButtons[] = {
    {312 + 44, 400 + 12}, // Form1 Command1: twips 4680, 6000, 1335 x 375
    {320 + 36, 248 + 12}, // Form2 Command1: twips 4800, 3720, 1095 x 375
    {240 + 32, 64 + 12},  // Form3 Command2: twips 3600, 960, 975 x 375
};

constexpr uint32_t kAltL = 0xffe9, kF4 = 0xffc1;

struct Options {
    int cycles = 1000;
    int warmUp = 100;
    int every = 100;
    int popupSeconds = 0;
    bool trim = true;
    std::string launcher = KELVORA_BENCH_LAUNCHER;
    std::string workDir;
};

void usage()
{
    std::printf(
        "usage: kelvora-xsoak [--cycles N] [--warm-up N] [--every N] [--popups S] [--no-trim] "
        "[--launcher PATH]\n"
        "  --cycles N    measured cycles, each showing and closing the three windows (default "
        "1000)\n"
        "  --warm-up N   cycles before the first figure (default 100)\n"
        "  --every N     print the resident size every N cycles (default 100)\n"
        "  --popups S    instead: S seconds of a news page calling window.open() 200 times a\n"
        "                second without a gesture (after 10 s of warm-up; a figure every 5 s)\n"
        "  --no-trim     raw figures only: no gdb attach to trim the heap\n");
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](int least) {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            return std::max(least, std::atoi(argv[++i]));
        };
        if (a == "--cycles")
            o.cycles = number(1);
        else if (a == "--warm-up")
            o.warmUp = number(0);
        else if (a == "--every")
            o.every = number(1);
        else if (a == "--popups")
            o.popupSeconds = number(1);
        else if (a == "--no-trim")
            o.trim = false;
        else if (a == "--launcher") {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            o.launcher = argv[++i];
        } else if (a == "--help" || a == "-h") {
            usage();
            throw UsageShown{};
        } else
            throw std::runtime_error("unknown argument " + a);
    }
    return o;
}

// The web engine's helper processes, all of them: the zygotes and the renderer they forked.
long helpersKiB(pid_t launcher)
{
    long total = 0;
    for (const Descendant& d : descendants(launcher))
        total += residentKiB(d.pid);
    return total;
}

// A straight line through the samples by least squares: KiB per cycle.
double slope(const std::vector<std::pair<int, long>>& samples)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : samples) {
        n += 1;
        sx += x;
        sy += double(y);
        sxx += double(x) * x;
        sxy += double(x) * double(y);
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

class Soak {
public:
    Soak(Watcher& watcher, pid_t launcher, xcb_window_t window)
        : m_watcher(watcher), m_launcher(launcher), m_window(window)
    {
    }

    // One cycle: each window shown by its button and closed, by its own button or by Alt+F4
    // in turn from show to show. False once a window keeps refusing to show or to close.
    bool cycle()
    {
        for (int k = 0; k < 3; ++k) {
            if (!showAndClose(k, m_shows++ % 2 == 1))
                return false;
        }
        return true;
    }

    void idle(int milliseconds) { m_watcher.keepReading(milliseconds); }

private:
    bool showAndClose(int k, bool byKeyboard)
    {
        const auto origin = m_watcher.origin(m_window);
        if (!origin)
            return false;
        std::optional<Watcher::Shown> info;
        for (int attempt = 0; attempt < 3 && !info; ++attempt) {
            m_watcher.click(origin->first + kInfoButtons[k].x, origin->second + kInfoButtons[k].y);
            info = m_watcher.waitForMap(m_launcher, deadlineIn(5000));
        }
        if (!info) {
            std::fprintf(stderr, "  %s did not show after three presses\n", kInfoButtons[k].window);
            return false;
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The hand makes sure of the window first, as a task bar would: Alt+F4 closes
            // whichever window has the focus, and the launcher's would ask the exit question.
            m_watcher.activate(info->window);
            if (!m_watcher.waitForFocus(info->window, deadlineIn(3000)))
                continue;
            if (byKeyboard) {
                m_watcher.pressChord({kAltL, kF4});
            } else {
                const auto at = m_watcher.origin(info->window);
                if (!at)
                    break;
                m_watcher.click(at->first + kCloseButtons[k].x, at->second + kCloseButtons[k].y);
            }
            if (m_watcher.waitForDestroy(info->window, deadlineIn(3000))) {
                m_watcher.prune();
                return true;
            }
        }
        std::fprintf(stderr, "  %s did not close by %s\n", kInfoButtons[k].window,
                     byKeyboard ? "Alt+F4" : "its own button");
        return false;
    }

    Watcher& m_watcher;
    pid_t m_launcher;
    xcb_window_t m_window;
    long m_shows = 0;
};

// What the launcher's memory did over one run: a figure after the warm-up and every so many
// steps after it, raw, and trimmed at both ends.
class Measure {
public:
    Measure(pid_t pid, const Options& o) : m_pid(pid), m_o(o) {}

    void start()
    {
        // Trimmed first, so that the raw figures that follow all come from the same kind of
        // heap: one grown again from a trim, as the end's raw figure is.
        if (m_o.trim)
            m_trimmedStart = trimmed("after the warm-up");
        sample(0);
        m_helpersStart = helpersKiB(m_pid);
    }
    void sample(int step)
    {
        m_samples.emplace_back(step, residentKiB(m_pid));
        std::fprintf(stderr, "%5d: resident %ld KiB, helpers %ld KiB\n", step,
                     m_samples.back().second, helpersKiB(m_pid));
    }
    void end()
    {
        m_helpersEnd = helpersKiB(m_pid);
        if (m_o.trim)
            m_trimmedEnd = trimmed("at the end");
    }

    // The table, growth given per `per` steps; true if every growth is under `target` KiB.
    bool print(const char* per, double steps, double target) const
    {
        const long rawStart = m_samples.front().second, rawEnd = m_samples.back().second;
        const double scale = steps / m_samples.back().first;
        std::printf("| launcher memory | after warm-up | end | growth | per %s "
                    "|\n|---|---:|---:|---:|---:|\n",
                    per);
        std::printf(
            "| resident (VmRSS), raw | %ld KiB | %ld KiB | %+ld KiB | %+.0f KiB (slope %+.0f) |\n",
            rawStart, rawEnd, rawEnd - rawStart, (rawEnd - rawStart) * scale,
            slope(m_samples) * steps);
        bool met = (rawEnd - rawStart) * scale < target;
        if (m_trimmedStart && m_trimmedEnd) {
            const long growth = m_trimmedEnd->residentKiB - m_trimmedStart->residentKiB;
            std::printf("| resident, heap trimmed | %ld KiB | %ld KiB | %+ld KiB | %+.0f KiB |\n",
                        m_trimmedStart->residentKiB, m_trimmedEnd->residentKiB, growth,
                        growth * scale);
            const long inUse = m_trimmedEnd->heapInUseKiB - m_trimmedStart->heapInUseKiB;
            std::printf("| C heap in use | %ld KiB | %ld KiB | %+ld KiB | %+.0f KiB |\n",
                        m_trimmedStart->heapInUseKiB, m_trimmedEnd->heapInUseKiB, inUse,
                        inUse * scale);
            met = met && growth * scale < target;
        }
        std::printf("| web engine helpers, resident | %ld KiB | %ld KiB | %+ld KiB | |\n",
                    m_helpersStart, m_helpersEnd, m_helpersEnd - m_helpersStart);
        return met;
    }

private:
    std::optional<TrimmedHeap> trimmed(const char* when)
    {
        auto heap = trimHeap(m_pid, m_o.workDir + "/launcher.log", m_o.workDir + "/gdb.log");
        if (heap)
            std::fprintf(
                stderr,
                "  %s, trimmed: resident %ld KiB, heap in use %ld KiB (arenas held %ld KiB)\n",
                when, heap->residentKiB, heap->heapInUseKiB, heap->heapSystemKiB);
        else
            std::fprintf(stderr, "  %s: gdb could not trim the heap (see %s/gdb.log)\n", when,
                         m_o.workDir.c_str());
        return heap;
    }

    pid_t m_pid;
    const Options& m_o;
    std::vector<std::pair<int, long>> m_samples;
    std::optional<TrimmedHeap> m_trimmedStart, m_trimmedEnd;
    long m_helpersStart = 0, m_helpersEnd = 0;
};

// Runs `step` warmUp times, then `steps` times with a figure every `every`. Throws once a step
// fails.
void soakFor(Soak& soak, Measure& measure, int warmUp, int steps, int every,
             const std::function<bool()>& step)
{
    for (int i = 1; i <= warmUp; ++i) {
        if (!step())
            throw std::runtime_error("step " + std::to_string(i) + " of the warm-up went wrong");
    }
    soak.idle(500);
    measure.start();
    for (int i = 1; i <= steps; ++i) {
        if (!step())
            throw std::runtime_error("step " + std::to_string(i) + " went wrong");
        if (i % every == 0 || i == steps) {
            soak.idle(300);
            measure.sample(i);
        }
    }
    measure.end();
}

int run(const Options& o)
{
    if (access(o.launcher.c_str(), X_OK) != 0)
        throw std::runtime_error(o.launcher + " is not built");
    becomeSubreaper();
    Session session(o.workDir, true, o.popupSeconds ? kPopupPage : kPage);
    Watcher& watcher = session.watcher();
    const HttpServer& http = session.http();

    const Child child = spawn({o.launcher}, session.environment(), o.workDir + "/launcher.log");
    // Whichever way the run ends, the launcher and its helpers go with it.
    const std::unique_ptr<const Child, void (*)(const Child*)> stopper(
        &child, [](const Child* c) { killTree(c->pid); });
    const auto shown = watcher.waitForPaint(child.pid, deadlineIn(60000));
    if (!shown || !watcher.waitForPixels(shown->window, pageProbes(), deadlineIn(60000)))
        throw std::runtime_error("the launcher did not show itself and its page");
    Soak soak(watcher, child.pid, shown->window);
    soak.idle(1000);
    Measure measure(child.pid, o);
    const Time began = Clock::now();

    if (o.popupSeconds) {
        std::fprintf(stderr, "a page asking for windows: 10 s of warm-up, then %d s\n",
                     o.popupSeconds);
        const int hitsBefore = http.hits();
        soakFor(soak, measure, 10, o.popupSeconds, 5, [&] {
            soak.idle(1000);
            return true;
        });
        const int hits = http.hits() - hitsBefore;
        std::printf("\nkelvora-xsoak: Xvfb 1280x1024x24 with openbox; the news page called "
                    "window.open() 200 "
                    "times a second for %d s after 10 s of warm-up; the news server was asked %d "
                    "times meanwhile "
                    "(a window that opened would ask for its page)\n\n",
                    o.popupSeconds, hits);
        measure.print("minute", 60, 1e12);
        return 0;
    }

    std::fprintf(stderr, "warm-up: %d cycles, then %d\n", o.warmUp, o.cycles);
    soakFor(soak, measure, o.warmUp, o.cycles, o.every, [&] { return soak.cycle(); });
    const double seconds = ms(Clock::now() - began) / 1000.0;
    std::printf(
        "\nkelvora-xsoak: Xvfb 1280x1024x24 with openbox; %d cycles after %d of warm-up (%.0f s in "
        "all), "
        "each the three information windows shown by a press on the launcher's button and closed, "
        "turn about, by their own button or Alt+F4 on its focused window\n\n",
        o.cycles, o.warmUp, seconds);
    const bool met = measure.print("1,000 cycles", 1000, kTargetKiBPerThousand);
    std::printf("\ntarget: under %.0f KiB a thousand cycles, raw and trimmed: %s\n",
                kTargetKiBPerThousand, met ? "met" : "not met");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit status 1 says the target was missed; a run that could not be made says 2.
    return inWorkFolder("kelvora-xsoak", 2, [&](const std::string& folder) {
        Options options = parse(argc, argv);
        options.workDir = folder;
        return run(options);
    });
}
