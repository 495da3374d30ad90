// Runs the fuzz target once on each file named on the command line (the
// files of a folder named there too, in the order of their names), as
// libFuzzer does when given files: the test suite runs the seed corpus this
// way, and a crashing input runs again in the test suite's sanitizer build.
// Prints each file with the time it took.
//
//   web_page_replay [--time-limit SECONDS] [--pending LIST]
//                   [--times LIST | --record LIST] FILE|FOLDER...
//
// --time-limit: an input that takes longer ends the program with a failure
// naming it (a watchdog thread, woken by each input that ends in time).
// --pending: a file naming inputs, one a line ("#" starts a comment), that
// are to be left out (too slow for a sanitizer build); they are listed and
// left out while their line stands.
// --times: a file of each input's time in a reference run ("NAME MULTIPLE
// SECONDS" a line, "#" starts a comment), as a multiple of the time a small
// calibration page takes in the same process, so that the reference holds
// on a slower or busier machine too. An input may take kTimesOver times its
// reference, measured against the calibration page again just before it
// (at least kFloorSeconds, and never more than --time-limit); an input the
// file does not name fails. What lets a seed become many times slower is
// then caught at once, not only when it reaches the suite's time-out.
// --record: runs each input five times (the calibration page before each)
// and writes that file with the medians.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Clock = std::chrono::steady_clock;

// An input may take this many times its reference time, and at least this long.
constexpr double kTimesOver = 5;
constexpr double kFloorSeconds = 3;

// Ends the program when the input under way outlasts its time.
class Watchdog {
public:
    Watchdog() : thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    void begin(const std::string& name, double seconds) {
        std::lock_guard lock(mutex_);
        name_ = name;
        limit_ = seconds;
        deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        ++serial_;
        changed_.notify_one();
    }
    void end() {
        std::lock_guard lock(mutex_);
        deadline_ = Clock::time_point::max();
        ++serial_;
        changed_.notify_one();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!done_) {
            const auto serial = serial_;
            if (deadline_ == Clock::time_point::max()) {
                changed_.wait(lock, [&] { return done_ || serial_ != serial; });
            } else if (!changed_.wait_until(lock, deadline_, [&] { return done_ || serial_ != serial; })) {
                std::fprintf(stderr, "%s: took more than %.1f s\n", name_.c_str(), limit_);
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string name_;
    double limit_ = 0;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::uint64_t serial_ = 0;
    bool done_ = false;
    std::thread thread_;  // last: it starts watching once the rest is made
};

// The lines of a list file without their comments, trimmed; blank lines left out.
std::vector<std::string> listLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        lines.push_back(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
    return lines;
}

// Each input's reference time, as a multiple of the calibration page's.
std::map<std::string, double> referenceTimes(const std::string& path) {
    std::map<std::string, double> times;
    for (const auto& line : listLines(path)) {
        std::istringstream fields(line);
        std::string name;
        double multiple = 0;
        if (!(fields >> name >> multiple) || !(multiple > 0)) {
            std::fprintf(stderr, "%s: cannot read \"%s\"\n", path.c_str(), line.c_str());
            std::exit(2);
        }
        times[name] = multiple;
    }
    return times;
}

double runOnce(const std::string& input) {
    const auto start = Clock::now();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <std::size_t N>
double median(std::array<double, N> times) {
    std::sort(times.begin(), times.end());
    return times[N / 2];
}

// A small ordinary page through all of the harness (style sheet, text,
// links, a table, a picture): the unit the inputs' times are kept in.
const std::string& calibrationPage() {
    static const std::string page = [] {
        std::string made =
            "<style>body{font-size:15px}.n{color:#246;margin:4px 0}td{border:1px solid #ccc;padding:2px}</style>"
            "<h2>柯岚公交</h2>";
        for (int i = 0; i < 10; ++i) {
            made += "<p class=n>第" + std::to_string(i) + "段 <b>粗体</b> 文字 text <a href=#a" + std::to_string(i) +
                    ">link</a></p>";
        }
        made += "<table>";
        for (int i = 0; i < 6; ++i) made += "<tr><td>" + std::to_string(i) + "<td>站名<td>07:3" + std::to_string(i % 10);
        made += "</table><img src=http://p.invalid/calibration.png width=64 height=48>";
        return made;
    }();
    return page;
}

// The calibration page's time now: the median of three runs.
double calibration() {
    return median(std::array{runOnce(calibrationPage()), runOnce(calibrationPage()), runOnce(calibrationPage())});
}

}  // namespace

int main(int argc, char** argv) {
    double timeLimit = 0;
    std::set<std::string> pending;
    std::optional<std::map<std::string, double>> times;
    std::string record;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--time-limit" && i + 1 < argc) {
            timeLimit = std::atof(argv[++i]);
        } else if (arg == "--pending" && i + 1 < argc) {
            for (auto& name : listLines(argv[++i])) pending.insert(std::move(name));
        } else if (arg == "--times" && i + 1 < argc) {
            times = referenceTimes(argv[++i]);
        } else if (arg == "--record" && i + 1 < argc) {
            record = argv[++i];
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> inFolder;
            for (const auto& entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) inFolder.push_back(entry.path());
            }
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else {
            files.emplace_back(arg);
        }
    }
    LLVMFuzzerInitialize(&argc, &argv);
    std::optional<Watchdog> watchdog;
    if (timeLimit > 0 || times) watchdog.emplace();
    // Measured once at the start too: a page measured just after a slow
    // moment of the machine is given the larger time.
    const double firstCalibration = times ? calibration() : 0;
    std::ostringstream recorded;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        if (pending.count(name)) {
            std::printf("pending   %s\n", file.c_str());
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string input = bytes.str();
        if (!record.empty()) {
            std::array<double, 5> seconds{}, multiples{};
            for (std::size_t k = 0; k < seconds.size(); ++k) {
                const double unit = calibration();
                seconds[k] = runOnce(input);
                multiples[k] = seconds[k] / unit;
            }
            char line[512];
            std::snprintf(line, sizeof line, "%-40s %9.2f  %8.3f\n", name.c_str(), median(multiples), median(seconds));
            recorded << line;
            std::printf("%8.3f s  %7.2f x  %s\n", median(seconds), median(multiples), file.c_str());
            std::fflush(stdout);
            continue;
        }
        double limit = timeLimit > 0 ? timeLimit : 0;
        if (times) {
            const auto reference = times->find(name);
            if (reference == times->end()) {
                std::fprintf(stderr, "%s: no reference time (web_page_replay --record writes them)\n", file.c_str());
                return 1;
            }
            // Only an input that may take more than the floor needs the calibration measured again.
            double unit = firstCalibration;
            if (kTimesOver * reference->second * unit > kFloorSeconds) unit = std::max(unit, calibration());
            const double allowed = std::max(kFloorSeconds, kTimesOver * reference->second * unit);
            limit = limit > 0 ? std::min(limit, allowed) : allowed;
        }
        if (watchdog && limit > 0) watchdog->begin(file.string(), limit);
        const double seconds = runOnce(input);
        if (watchdog && limit > 0) watchdog->end();
        if (limit > 0) {
            std::printf("%8.3f s  %s  (at most %.1f s)\n", seconds, file.c_str(), limit);
        } else {
            std::printf("%8.3f s  %s\n", seconds, file.c_str());
        }
        std::fflush(stdout);
    }
    if (!record.empty()) {
        std::ofstream out(record);
        out << "# Each seed's time in the test suite's sanitizer build, as a multiple of the\n"
               "# calibration page's time in the same process (see fuzz/ReplayMain.cpp), then\n"
               "# in seconds: the medians of five runs, on a machine where the calibration\n"
               "# page took "
            << calibration() << " s. Written by web_page_replay --record; the test suite\n"
            << "# fails a seed that takes more than " << kTimesOver << " times its multiple (at least "
            << kFloorSeconds << " s).\n"
            << recorded.str();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", record.c_str());
            return 1;
        }
    }
    return 0;
}
