// Saving a setting: one small setting changed and saved at once, as the app
// saves it, in a store holding what the app keeps (settings, histories and
// favourites, the all-routes text of N lines, the replies of 20 visited
// lines), against writing and syncing the store file's bytes with one write
// and one fsync. The store writes a temporary file, syncs it, renames it
// over the old one and syncs the folder, so that a kill never leaves a
// half-written store; large values lie in files of their own, written only
// when they change. Compare /13 with /10000: the same small change should
// cost the same however many lines are kept.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/UserDefaults.h"
#include "foundation/Value.h"

namespace {

using foundation::UserDefaults;
using foundation::Value;

// A folder on the same disk as the temporary folder, removed at exit.
const std::filesystem::path& benchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelanbus-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(benchFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::string allRoutes(int lines) {
    std::string text = "{\"RouteList\":[";
    for (int i = 1; i <= lines; ++i) {
        if (i > 1) text += ',';
        text += "{\"RouteID\":";
        text += std::to_string(i);
        text += ",\"RouteName\":\"";
        text += std::to_string(i);
        text += "路\"}";
    }
    return text + "]}";
}

// What the app keeps after a while: settings, full histories and some
// favourites, the route list of `lines` lines and 20 visited lines' replies.
void fill(UserDefaults& store, int lines) {
    store.setObject(Value(30), "RefreshInterval");
    store.setObject(Value(1000), "set_faiwei");
    store.setObject(Value("1"), "isVoiceOP");
    store.setObject(Value(""), "VoiceFile");
    for (const char* key : {"RouteStationHistory", "StationHistory", "BusHistory", "FavouriteRouteStation"}) {
        Value::Array list;
        for (int j = 0; j < 10; ++j) {
            list.push_back(Value::dictionary({{"RouteID", Value(std::to_string(100 + j))},
                                              {"RouteName", Value(std::to_string(j + 1) + "路")},
                                              {"SegmentID", Value("21")},
                                              {"StationID", Value("5001")},
                                              {"StationName", Value("市民广场")}}));
        }
        store.setObject(Value(std::move(list)), key);
    }
    store.setObject(Value(allRoutes(lines)), "allBusInfo");
    // A line of two directions of 60 stations, as "Require_RouteStatData" sends it.
    for (int line = 0; line < 20; ++line) {
        std::string reply = "[{\"RouteName\":\"" + std::to_string(line) + "路\",\"SegmentList\":[";
        for (int direction = 0; direction < 2; ++direction) {
            reply += direction ? ",{\"SegmentID\":22,\"StationList\":[" : "{\"SegmentID\":21,\"StationList\":[";
            for (int s = 0; s < 60; ++s) {
                if (s > 0) reply += ',';
                reply += "{\"StationID\":\"" + std::to_string(5000 + s) +
                         "\",\"StationName\":\"站点\",\"StationPostion\":{\"Longitude\":\"120.5" +
                         std::to_string(s) + "\",\"Latitude\":\"31.3" + std::to_string(s) + "\"}}";
            }
            reply += "]}";
        }
        store.setObject(Value(reply + "]}]"), "eachList_" + std::to_string(line));
    }
}

void BM_StoreSmallChange(benchmark::State& state) {
    const int lines = int(state.range(0));
    const auto path = benchFolder() / ("store-" + std::to_string(lines)) / "kelanbus.store";
    std::filesystem::create_directories(path.parent_path());
    UserDefaults store(path.string());
    fill(store, lines);
    std::int64_t n = 0;
    for (auto _ : state) {
        // One changed setting, saved at once, as the app saves it.
        store.setObject(Value(++n % 4 == 0 ? 5 : 30), "RefreshInterval");
    }
    state.counters["store_file_bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_StoreSmallChange)->Arg(13)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The bytes of the store file written once and synced.
void BM_StoreBareWriteFsync(benchmark::State& state) {
    const int lines = int(state.range(0));
    const auto folder = benchFolder() / ("bare-" + std::to_string(lines));
    std::filesystem::create_directories(folder);
    std::string bytes;
    {
        UserDefaults store((folder / "kelanbus.store").string());
        fill(store, lines);
        std::ifstream in(folder / "kelanbus.store", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string path = (folder / "bare").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
            std::abort();
        ::close(fd);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_StoreBareWriteFsync)->Arg(13)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
