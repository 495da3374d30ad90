// The store's save of a 200-key store against writing the same bytes with
// one write and one fsync. The store writes a temporary file, syncs it,
// renames it over the old one and syncs the folder, so that a crash never
// leaves a half-written store; the bare write shows what that costs.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

// 200 keys of the kinds the app stores: settings, flags, reals, and
// histories and favourites as lists of small dictionaries.
void fill(UserDefaults& store) {
    for (int i = 0; i < 200; ++i) {
        const std::string key = "key" + std::to_string(i);
        switch (i % 5) {
        case 0: store.setObject(Value("设置值 " + std::to_string(i)), key); break;
        case 1: store.setObject(Value(i * 1000), key); break;
        case 2: store.setObject(Value(i % 2 == 0), key); break;
        case 3: store.setObject(Value(i * 0.25), key); break;
        default: {
            Value::Array list;
            for (int j = 0; j < 10; ++j)
                list.push_back(Value::dictionary({{"RouteID", Value(100 + j)},
                                                  {"RouteName", Value(std::to_string(j + 1) + "路")},
                                                  {"StationName", Value("市民广场")}}));
            store.setObject(Value(std::move(list)), key);
        }
        }
    }
}

void BM_StoreSave(benchmark::State& state) {
    UserDefaults store((benchFolder() / "store").string());
    fill(store);
    std::int64_t n = 0;
    for (auto _ : state) {
        // One changed setting, saved at once, as the app saves it.
        store.setObject(Value(++n), "key1");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(UserDefaults::encode(store.dictionaryRepresentation()).size()));
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The encoding alone, without the disk: what of the save is ours.
void BM_StoreEncodeOnly(benchmark::State& state) {
    UserDefaults store((benchFolder() / "store-encode").string());
    fill(store);
    const Value values = store.dictionaryRepresentation();
    for (auto _ : state) {
        auto bytes = UserDefaults::encode(values);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_StoreEncodeOnly)->Unit(benchmark::kMicrosecond);

void BM_StoreBareWriteFsync(benchmark::State& state) {
    std::string bytes;
    {
        UserDefaults store((benchFolder() / "store-bytes").string());
        fill(store);
        bytes = UserDefaults::encode(store.dictionaryRepresentation());
    }
    const std::string path = (benchFolder() / "bare").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
            std::abort();
        ::close(fd);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_StoreBareWriteFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
