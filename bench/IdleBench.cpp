// An idle app: the program kelanbus on the demo city, left on one page for
// 20 seconds of real time, headless and (when a display is there) in its
// window. Counted: how often its threads woke (voluntary context switches
// of all its threads, from /proc); beside them what the page's visible timers ask
// (`asked_per_s`: the home pager's turns, the news bar's 10-s turn where a
// page shows it, the line detail's 30-s refresh), and, as the bare library
// doing the same work, a thread that sleeps on a timer at the asked rate.
// Read wakeups_per_s against asked_per_s; the settings page asks nothing.
//
// Run by scripts/bench with the rest; each page takes 20 s (headless) and
// 20 s more in a window.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/DemoServer.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSettleSeconds = 8;
constexpr double kSpanSeconds = 20;

struct Page {
    const char* name;
    const char* script;  // reaches the page, then waits
    double asked;        // wake-ups a second its visible timers ask
};

const Page kPages[] = {
    {"settings", "wait:3;tapTag:110;wait:600", 0},
    // The picture pager turns every 2 s, each turn a scroll of 0.3 s in steps of a thirtieth.
    {"home", "wait:3;wait:600", 0.5 * (1 + 9)},
    {"line query", "wait:3;tapTag:100;wait:600", 0.1},
    {"line detail", "wait:3;tapTag:100;wait:1;tapTag:5;type:1;wait:1;tapText:1路;wait:600", 1.0 / 30},
};

// Voluntary context switches of every thread of pid so far.
long wakeups(pid_t pid) {
    long total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
        }
    }
    return total;
}

// The demo city on a loopback port, for the whole run.
demo::DemoServer& demoServer() {
    static demo::DemoServer* server = [] {
        auto* s = new demo::DemoServer(demo::CityData::load(KELAN_DEMO_DATA_DIR));
        s->start();
        return s;
    }();
    return *server;
}

pid_t startProgram(const Page& page, bool window, const std::string& root) {
    const std::string base = demoServer().base();
    std::vector<std::string> args = {KELAN_PROGRAM, "--root=" + root, "--main-base=" + base, "--plan-base=" + base,
                                     "--coordinate-base=" + base, "--advert-base=" + base + "o2o/adService/",
                                     "--map-base=" + base + "mapdata/", std::string("--script=") + page.script};
    if (!window) args.insert(args.begin() + 1, "--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // No sound card is needed: the device opens only for a sound.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    pid_t pid = 0;
    if (::posix_spawn(&pid, KELAN_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void BM_IdlePage(benchmark::State& state) {
    const Page& page = kPages[state.range(0)];
    const bool window = state.range(1) != 0;
    state.SetLabel(std::string(page.name) + (window ? ", window" : ", headless"));
    if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display for a window");
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "kelanbus-idle-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    double perSecond = 0;
    for (auto _ : state) {
        const pid_t pid = startProgram(page, window, pattern);
        if (pid == 0) std::abort();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
        const long before = wakeups(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSpanSeconds));
        const long after = wakeups(pid);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        perSecond = double(after - before) / seconds;
        ::kill(pid, SIGTERM);
        int status;
        ::waitpid(pid, &status, 0);
    }
    fs::remove_all(pattern);
    state.counters["wakeups_per_s"] = perSecond;
    state.counters["asked_per_s"] = page.asked;
}
BENCHMARK(BM_IdlePage)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The bare library doing the same work: a thread asleep until a timer at
// the page's asked rate (never, for the settings page) or the end wakes it,
// its wake-ups counted as the program's are.
void BM_IdleBareTimerThread(benchmark::State& state) {
    const Page& page = kPages[state.range(0)];
    state.SetLabel(page.name);
    double perSecond = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable wake;
        bool done = false;
        std::atomic<pid_t> tid{0};
        std::thread sleeper([&] {
            tid = pid_t(::gettid());
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(page.asked > 0 ? 1 / page.asked : 1e6));
            auto next = std::chrono::steady_clock::now() + period;
            std::unique_lock lock(mutex);
            while (!done) {
                if (!wake.wait_until(lock, next, [&] { return done; })) next += period;
            }
        });
        while (tid == 0) std::this_thread::yield();
        auto switches = [&] {
            std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
            }
            return 0L;
        };
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long before = switches();
        std::this_thread::sleep_for(std::chrono::duration<double>(kSpanSeconds));
        perSecond = double(switches() - before) / kSpanSeconds;
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        wake.notify_one();
        sleeper.join();
        state.SetIterationTime(kSpanSeconds);
    }
    state.counters["wakeups_per_s"] = perSecond;
    state.counters["asked_per_s"] = page.asked;
}
BENCHMARK(BM_IdleBareTimerThread)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
