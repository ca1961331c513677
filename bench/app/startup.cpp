// Start-up of Tarvel against the least a Qt Widgets program does to show a
// window, on one private X server in one run. A start counts as done when the
// program's first top-level window is mapped and the program answers a
// _NET_WM_PING sent to it, that is when its event loop runs with the window up.
// Prints the median start of each, their ratio, and the resident memory of
// each once it has rested for a second.
#include "app/ChildProcess.h"
#include "app/XvfbServer.h"

#include <X11/Xlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

XvfbServer &Server()
{
    static XvfbServer server;
    return server;
}

// Watches the root window for top-level windows being mapped and for the
// answers to pings, which clients send to the root window.
class RootWatcher
{
public:
    explicit RootWatcher(const std::string &display) : display_(XOpenDisplay(display.c_str()))
    {
        if (!display_)
            return;
        // Qt answers a ping to the root window with the structure notify mask.
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask | StructureNotifyMask);
        ping_ = XInternAtom(display_, "_NET_WM_PING", False);
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        XSync(display_, True);
    }
    ~RootWatcher()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool Ok() const { return display_ != nullptr; }

    // The first top-level window mapped from now on, or 0 after timeoutMs.
    Window WaitForMap(int timeoutMs)
    {
        XEvent event;
        return Next(timeoutMs, [&] { return event.type == MapNotify && !event.xmap.override_redirect; }, event)
                   ? event.xmap.window
                   : 0;
    }

    // Pings window and waits for its answer.
    bool Ping(Window window, int timeoutMs)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping_);
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = long(window);
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
        return Next(timeoutMs,
                    [&] {
                        return event.type == ClientMessage && Atom(event.xclient.data.l[0]) == ping_ &&
                               Window(event.xclient.data.l[2]) == window;
                    },
                    event);
    }

private:
    template <class Match>
    bool Next(int timeoutMs, Match match, XEvent &event)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            while (XPending(display_)) {
                XNextEvent(display_, &event);
                if (match())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    Display *display_;
    Atom ping_ = 0, protocols_ = 0;
};

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct Start
{
    double seconds = -1;
    long residentKb = -1;
};

Start StartOnce(const std::string &program, bool measureMemory)
{
    Start start;
    RootWatcher watcher(Server().Display());
    ChildProcess child;
    if (!watcher.Ok())
        return start;
    auto begin = Clock::now();
    if (!child.Start({program}, {"DISPLAY=" + Server().Display(), "QT_QPA_PLATFORM=xcb"}))
        return start;
    Window window = watcher.WaitForMap(30000);
    if (window && watcher.Ping(window, 30000))
        start.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (measureMemory) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        start.residentKb = ResidentKb(child.Pid());
    }
    child.Stop();
    return start;
}

// A copy of the program in a folder of its own, so that its settings file
// never lands in the build folder; each start is a first start.
class ProgramCopy
{
public:
    ProgramCopy() : folder_(fs::temp_directory_path() / ("tarvel-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(folder_);
        fs::copy_file(TARVEL_PROGRAM, folder_ / "tarvel", fs::copy_options::overwrite_existing);
    }
    ~ProgramCopy()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string Path() const { return (folder_ / "tarvel").string(); }

private:
    fs::path folder_;
};

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The two programs start in turn, so that both meet the same load from other
// processes; medians keep a start that waited for the processor from
// deciding the ratio. The time per iteration is Tarvel's.
void BM_TarvelAgainstEmptyQtWindow(benchmark::State &state)
{
    static const ProgramCopy copy;
    if (Server().Display().empty()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    StartOnce(EMPTY_WINDOW_PROGRAM, false);  // warm the file cache
    StartOnce(copy.Path(), false);
    std::vector<double> empty, tarvel;
    for (auto _ : state) {
        Start reference = StartOnce(EMPTY_WINDOW_PROGRAM, false);
        Start ours = StartOnce(copy.Path(), false);
        if (reference.seconds < 0 || ours.seconds < 0) {
            state.SkipWithError("a window did not come up");
            return;
        }
        state.SetIterationTime(ours.seconds);
        empty.push_back(reference.seconds);
        tarvel.push_back(ours.seconds);
    }
    state.counters["empty_ms"] = Median(empty) * 1000;
    state.counters["tarvel_ms"] = Median(tarvel) * 1000;
    state.counters["ratio_to_empty"] = Median(tarvel) / Median(empty);
    state.counters["empty_resident_kB"] = double(StartOnce(EMPTY_WINDOW_PROGRAM, true).residentKb);
    state.counters["tarvel_resident_kB"] = double(StartOnce(copy.Path(), true).residentKb);
}

BENCHMARK(BM_TarvelAgainstEmptyQtWindow)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
