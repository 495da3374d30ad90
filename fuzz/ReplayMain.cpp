// Runs the fuzz target once on each file named on the command line (the
// files of a folder named there too, in the order of their names), as
// libFuzzer does when given files: the test suite runs the seed corpus this
// way, and a crashing input runs again under GCC's sanitizers. Prints each
// file with the time it took.
//
//   web_page_replay [--time-limit SECONDS] [--pending LIST] FILE|FOLDER...
//
// --time-limit: an input that takes longer ends the program with a failure
// naming it (a watchdog thread, woken by each input that ends in time).
// --pending: a file naming inputs, one a line ("#" starts a comment), that
// are to be left out (too slow for a sanitizer build); they are listed and
// left out while their line stands.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Ends the program when the input under way outlasts its time.
class Watchdog {
public:
    explicit Watchdog(double seconds) : limit_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {
        thread_ = std::thread([this] { watch(); });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    void begin(const std::string& name) {
        std::lock_guard lock(mutex_);
        name_ = name;
        deadline_ = Clock::now() + limit_;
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
                std::fprintf(stderr, "%s: took more than %.1f s\n", name_.c_str(),
                             std::chrono::duration<double>(limit_).count());
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const Clock::duration limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::string name_;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::uint64_t serial_ = 0;
    bool done_ = false;
};

std::set<std::string> pendingNames(const std::string& path) {
    std::set<std::string> names;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        names.insert(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    double timeLimit = 0;
    std::set<std::string> pending;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--time-limit" && i + 1 < argc) {
            timeLimit = std::atof(argv[++i]);
        } else if (arg == "--pending" && i + 1 < argc) {
            pending = pendingNames(argv[++i]);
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
    if (timeLimit > 0) watchdog.emplace(timeLimit);
    for (const auto& file : files) {
        if (pending.count(file.filename().string())) {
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
        if (watchdog) watchdog->begin(file.string());
        const auto start = Clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (watchdog) watchdog->end();
        std::printf("%8.3f s  %s\n", seconds, file.c_str());
        std::fflush(stdout);
    }
    return 0;
}
