// kelvora-bench: how fast the launcher shows itself, its news page and its information windows,
// and how much memory it keeps, each against a bare Qt program that does the least the same
// figure needs. Every case runs on a private Xvfb (with openbox if asked) and a news server on
// loopback; the cases take turns (bare, captioned bare, bare web view, launcher, bare, ...) so
// that a drifting machine moves them all alike, and each ratio is taken run by run.
#include "clock.h"
#include "httpserver.h"
#include "launcher.h"
#include "process.h"
#include "stats.h"
#include "watcher.h"
#include "workfolder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bench;

// Command-line settings. The three program paths default to compile-time macros; workDir is filled
// in by main from the work folder, not from the arguments.
struct Options {
    // Recorded start-up rounds; run() adds one unrecorded warm-up round ahead of them.
    int rounds = 10;
    // Timed shows of each information window; the first show of each is recorded apart and is not
    // among these.
    int shows = 100;
    std::string launcher = KELVORA_BENCH_LAUNCHER;
    std::string bare = KELVORA_BENCH_BARE;
    std::string webview = KELVORA_BENCH_WEBVIEW;
    bool windowManager = false;
    // Each entry is a NAME=VALUE string, added after the session's environment.
    std::vector<std::string> extraEnv;
    std::string workDir;
};

void usage()
{
    std::printf("usage: kelvora-bench [--rounds N] [--shows N] [--launcher PATH] [--bare PATH] [--webview PATH]\n"
                "  --rounds N   start-up runs of each program, taken in turn (default 10, one more unrecorded first)\n"
                "  --shows N    shows of each information window after a close (default 100)\n"
                "  --env N=V    one more environment variable for every program run (repeatable)\n"
                "  --openbox    run the programs under openbox (default: no window manager)\n");
}

// Walks argv once. value() consumes the next argument, so an option without its value throws
// instead of reading past argv. Numbers go through atoi and are clamped to at least 1, so
// "--rounds abc" gives 1.
Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--rounds")
            o.rounds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--shows")
            o.shows = std::max(1, std::atoi(value().c_str()));
        else if (a == "--launcher")
            o.launcher = value();
        else if (a == "--bare")
            o.bare = value();
        else if (a == "--webview")
            o.webview = value();
        else if (a == "--openbox")
            o.windowManager = true;
        else if (a == "--env")
            o.extraEnv.push_back(value());
        else if (a == "--help" || a == "-h") {
            usage();
            // Thrown rather than returned, so run() is never reached once the help text is
            // printed.
            throw UsageShown{};
        } else
            throw std::runtime_error("unknown argument " + a);
    }
    return o;
}

// What one start of one program gave; NaN where it did not get that far.
struct StartRun {
    // A figure stays NaN when the run never got that far. For example, page stays NaN when no
    // window painted or the probes never showed the page colour.
    double paint = NAN, page = NAN, residentMiB = NAN, rendererMiB = NAN;
};

class Bench {
public:
    Bench(Options options, Watcher& watcher, std::vector<std::string> env)
        : m_o(std::move(options)), m_watcher(watcher), m_env(std::move(env))
    {
    }

    // Spawns one program and times everything from just before fork: the first paint, then (with
    // hasPage) the page colour on the probes, then memory after a 700 ms settle. The process tree
    // is killed in both branches, so no program outlives its run.
    StartRun start(const std::string& program, bool hasPage, const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        StartRun run;
        const Child child = spawn(argv, m_env, m_o.workDir + "/programs.log");
        // Each wait is capped at 60 s. A program that never paints returns a run with every figure
        // NaN.
        const auto shown = m_watcher.waitForPaint(child.pid, deadlineIn(60000));
        if (shown) {
            run.paint = ms(shown->painted - child.started);
            if (hasPage) {
                if (auto page = m_watcher.waitForPixels(shown->window, pageProbes(), deadlineIn(60000)))
                    run.page = ms(*page - child.started);
            }
            // Memory once the program has settled, the page loaded where it has one.
            idle(700);
            // VmRSS is in KiB, so dividing by 1024 gives MiB; for example, 51200 KiB becomes 50
            // MiB.
            run.residentMiB = residentKiB(child.pid) / 1024.0;
            // The web engine starts its zygotes itself; each page's renderer is forked by one
            // of them and keeps the zygote's command line.
            double renderer = 0;
            for (const Descendant& d : descendants(child.pid)) {
                // Depth 1 processes are left out, and only deeper ones whose command line names
                // QtWebEngineProcess are summed. The program's own pid is not among its
                // descendants.
                if (d.depth >= 2 && commandLine(d.pid).find("QtWebEngineProcess") != std::string::npos)
                    renderer += residentKiB(d.pid) / 1024.0;
            }
            // Programs without a page get NaN here rather than 0.
            run.rendererMiB = hasPage ? renderer : NAN;
        } else {
            std::fprintf(stderr, "  %s showed no window\n", program.c_str());
        }
        killTree(child.pid);
        m_watcher.prune();
        return run;
    }

    // Shows each information window once, then `shows` times more, each after a close: from the
    // button's press to the window's first paint.
    std::map<std::string, std::vector<double>> informationWindows(std::map<std::string, double>* first)
    {
        std::map<std::string, std::vector<double>> times;
        // One launcher process serves every button and every show. If it does not show both its
        // window and its page, no times come back at all.
        const Child child = spawn({m_o.launcher}, m_env, m_o.workDir + "/programs.log");
        const auto shown = m_watcher.waitForPaint(child.pid, deadlineIn(60000));
        if (!shown || !m_watcher.waitForPixels(shown->window, pageProbes(), deadlineIn(60000))) {
            std::fprintf(stderr, "  the launcher did not show itself and its page\n");
            killTree(child.pid);
            return times;
        }
        idle(1000);
        // click() takes screen coordinates: the window's origin plus the button's client-area
        // centre.
        const auto origin = m_watcher.origin(shown->window);
        for (const InfoButton& button : kInfoButtons) {
            int missed = 0;
            // i runs from 0 to shows inclusive. i == 0 is the first show, which goes to *first;
            // the other `shows` presses give the timed values.
            for (int i = 0; i <= m_o.shows; ++i) {
                const Time pressed = m_watcher.click(origin->first + button.x, origin->second + button.y);
                const auto info = m_watcher.waitForPaint(child.pid, deadlineIn(3000));
                if (!info) {
                    // Said on the way and pressed again: a press that shows nothing is a fault of
                    // its own, not a slow show, and has no place among the times.
                    std::fprintf(stderr, "  %s did not show after a press\n", button.window);
                    // The miss count is not reset by a success, so the fourth failed press of a
                    // button abandons that button.
                    if (++missed > 3)
                        break;
                    // Undoing the increment repeats this index, so a missed press neither counts
                    // nor moves which press is the first show.
                    --i;
                    idle(500);
                    continue;
                }
                // Timed from the click's own timestamp, not from the launcher's start.
                const double took = ms(info->painted - pressed);
                if (i == 0)
                    (*first)[button.window] = took;
                else
                    times[button.window].push_back(took);
                // Each window is closed and its destruction is awaited before the next press, so
                // every timed show follows a close.
                m_watcher.requestClose(info->window);
                m_watcher.waitForDestroy(info->window, deadlineIn(10000));
                m_watcher.prune();
                idle(40); // the launcher is idle again when a hand comes back to it
            }
        }
        killTree(child.pid);
        m_watcher.prune();
        return times;
    }

private:
    void idle(int milliseconds) { m_watcher.keepReading(milliseconds); }

    Options m_o;
    Watcher& m_watcher;
    std::vector<std::string> m_env;
};

// One line of the table. values holds one figure per round. When baseline is non-empty it comes
// from the same rounds and is paired with values round by round for the ratio.
struct Row {
    std::string figure;
    std::vector<double> values;
    std::string unit;
    std::string baselineName;
    std::vector<double> baseline;
    std::string target;
};

// Prints a Markdown table. The ratio column summarises the ratios taken round by round, so its
// median need not equal the quotient of the two medians.
void printTable(const std::vector<Row>& rows)
{
    std::printf("| figure | median | min | max | baseline | ratio median (min-max) | target |\n");
    std::printf("|---|---:|---:|---:|---|---:|---|\n");
    for (const Row& r : rows) {
        const Summary s = summarize(r.values);
        std::string ratio = "";
        if (!r.baseline.empty()) {
            const Summary q = summarize(pairRatios(r.values, r.baseline));
            ratio = format(q.median, 2) + " (" + format(q.min, 2) + "-" + format(q.max, 2) + ")";
        }
        std::printf("| %s | %s %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(), format(s.median).c_str(),
                    r.unit.c_str(), format(s.min).c_str(), format(s.max).c_str(), r.baselineName.c_str(),
                    ratio.c_str(), r.target.c_str());
    }
}

// Checks that the three programs are executable, then raises priority, builds the session, runs
// the start-up rounds and then the information windows. Progress goes to stderr and the final
// table to stdout.
int run(const Options& options)
{
    for (const std::string& program : {options.launcher, options.bare, options.webview}) {
        if (access(program.c_str(), X_OK) != 0)
            throw std::runtime_error(program + " is not built");
    }
    // Done before the Session starts the X server and the bus, so orphans of every process the
    // bench starts come back to it.
    becomeSubreaper();
    // Ahead of whatever else the machine is doing, where allowed; the X server, the window
    // manager and every program run inherit it.
    const bool raised = setpriority(PRIO_PROCESS, 0, -10) == 0;
    Session session(options.workDir, options.windowManager, kPage);
    const HttpServer& http = session.http();
    const bool hasBus = session.hasBus();
    // A copy, so the --env extras can be added after the session's variables.
    std::vector<std::string> env = session.environment();
    env.insert(env.end(), options.extraEnv.begin(), options.extraEnv.end());
    Bench bench(options, session.watcher(), env);
    // The Chromium resolver rule in the session environment maps this host to the loopback server.
    // The URL therefore reaches the /get.htm that HttpServer answers.
    const std::string url = "http://" KELVORA_CLUB_HOST "/get.htm";

    std::map<std::string, std::vector<double>> f;
    std::fprintf(stderr, "start-up: %d rounds of bare window, captioned bare window, bare web view window "
                         "(GL, software), launcher (one more first, not recorded)\n", options.rounds);
    // Round -1 is a warm-up: all five programs run, but nothing is recorded, which keeps the first
    // round's extra costs out of the figures. Interleaving the five programs in each round exposes
    // them all alike to drift.
    for (int round = -1; round < options.rounds; ++round) {
        const StartRun bare = bench.start(options.bare, false);
        const StartRun captioned = bench.start(options.bare, false, {"--captions"});
        const StartRun web = bench.start(options.webview, true, {url});
        const StartRun software = bench.start(options.webview, true, {"--software", url});
        const StartRun launcher = bench.start(options.launcher, true);
        if (round < 0)
            continue;
        f["bare.paint"].push_back(bare.paint);
        f["bare.rss"].push_back(bare.residentMiB);
        f["captioned.paint"].push_back(captioned.paint);
        f["web.paint"].push_back(web.paint);
        f["web.page"].push_back(web.page);
        f["web.rss"].push_back(web.residentMiB);
        f["web.renderer"].push_back(web.rendererMiB);
        f["soft.page"].push_back(software.page);
        f["launcher.paint"].push_back(launcher.paint);
        f["launcher.page"].push_back(launcher.page);
        f["launcher.rss"].push_back(launcher.residentMiB);
        f["launcher.renderer"].push_back(launcher.rendererMiB);
        // The round is printed 1-based. The columns are paint for bare, captioned, web and
        // launcher, then page for web, software and launcher.
        std::fprintf(stderr, "  round %d: paint %.0f / %.0f / %.0f / %.0f ms, page %.0f / %.0f / %.0f ms\n",
                     round + 1, bare.paint, captioned.paint, web.paint, launcher.paint, web.page, software.page,
                     launcher.page);
    }
    std::fprintf(stderr, "information windows: %d shows of each after a close\n", options.shows);
    std::map<std::string, double> firstShow;
    const auto info = bench.informationWindows(&firstShow);
    // Counts only GET /get.htm requests, summed over every round and the information-window
    // launcher.
    std::fprintf(stderr, "news page requests served: %d\n", http.hits());

    // Rows that have a baseline get a ratio column. The target text is printed as given and is not
    // checked against the figures.
    std::vector<Row> rows{
        {"bare Qt window: start to first paint", f["bare.paint"], "ms", "", {}, ""},
        {"bare Qt window painting the launcher's captions: start to first paint", f["captioned.paint"], "ms", "", {},
         ""},
        {"bare web view window: start to first paint", f["web.paint"], "ms", "", {}, ""},
        {"launcher: start to first paint", f["launcher.paint"], "ms", "bare Qt window", f["bare.paint"], "<= 1.5"},
        {"launcher: start to first paint", f["launcher.paint"], "ms", "captioned bare Qt window",
         f["captioned.paint"], "<= 1.3"},
        {"launcher: start to first paint", f["launcher.paint"], "ms", "bare web view window", f["web.paint"], ""},
        {"bare web view window: start to page painted", f["web.page"], "ms", "", {}, ""},
        {"launcher: start to news page painted", f["launcher.page"], "ms", "bare web view window", f["web.page"],
         "<= 1.2"},
        {"bare web view window, drawn in software: start to page painted", f["soft.page"], "ms", "", {}, ""},
        {"launcher: start to news page painted", f["launcher.page"], "ms", "same, drawn in software", f["soft.page"],
         ""},
        {"bare Qt window: resident memory", f["bare.rss"], "MiB", "", {}, ""},
        {"bare web view window: resident memory, renderer apart", f["web.rss"], "MiB", "", {}, ""},
        {"launcher: resident memory, renderer apart", f["launcher.rss"], "MiB", "bare Qt window", f["bare.rss"],
         "<= 1.5"},
        {"bare web view window: renderer process", f["web.renderer"], "MiB", "", {}, ""},
        {"launcher: renderer process", f["launcher.renderer"], "MiB", "bare web view window", f["web.renderer"], ""},
    };
    // Each button gives two rows: its timed shows after a close, and its single first show from i
    // == 0.
    for (const auto& [window, times] : info) {
        rows.push_back({"launcher: " + window + " press to first paint, after a close", times, "ms", "", {},
                        "median <= 16 ms"});
        rows.push_back({"launcher: " + window + " first show", {firstShow[window]}, "ms", "", {}, ""});
    }
    std::printf("\nkelvora-bench: %d start-up rounds, %d shows a window, Xvfb 1280x1024x24 %s, %s, %u cores, "
                "priority %s\n\n",
                options.rounds, options.shows, options.windowManager ? "with openbox" : "without a window manager",
                hasBus ? "a session bus" : "no session bus (dbus-daemon missing)", std::thread::hardware_concurrency(),
                raised ? "raised (nice -10)" : "as started");
    printTable(rows);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The work folder exists only inside the callback, so parsing and the run happen there, with
    // workDir set before run().
    return inWorkFolder("kelvora-bench", 1, [&](const std::string& folder) {
        Options options = parse(argc, argv);
        options.workDir = folder;
        return run(options);
    });
}
