/*
 * Builds the city map snapshot that MBCityMap::current hands out. It stats the offline pair of
 * files and the kit's own resource pair, then, under one process-wide mutex, asks load for each
 * pair in turn. load keeps one Cached entry per source and decodes files only when a path, size or
 * write time differs from what it saw last; a refused pair is remembered as a null map and logged
 * once per change. readPair puts the base layer's features ahead of the province's in an immutable
 * MBCityMap, and reset clears both entries.
 */
#include "mapkit/MBCityMap.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>

#include "foundation/Log.h"
#include "mapkit/MBEngine.h"
#include "ui/Image.h"

namespace mapkit {

namespace fs = std::filesystem;

// Named, not anonymous: the kit's other files have helpers of the same names.
namespace citymapfiles {

// A file as last seen: its path, size and time of change.
struct Seen {
    std::string path;
    std::uintmax_t size = 0;
    fs::file_time_type time{};
    bool operator==(const Seen&) const = default;
};

// Returns nothing for an empty or missing path, a directory, or any filesystem error, so such a
// file makes its pair count as absent in load; size and time are what Seen's comparison uses to
// trigger a reread.
std::optional<Seen> seen(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    Seen s{path, fs::file_size(path, ec), {}};
    if (ec) return std::nullopt;
    s.time = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return s;
}

std::optional<MBMapLayer> readLayer(const Seen& file, std::uint16_t layer, std::string& why) {
    // The file is refused before any of it is read into memory; the limit is the decoder's largest
    // payload (64 MiB, 67108864 bytes) plus the header, so a larger file could only fail decoding.
    if (file.size > (64u << 20) + MBMapFile::kHeaderSize) {
        why = "too large";
        return std::nullopt;
    }
    std::ifstream in(file.path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A read that stops at end of file leaves eof set and passes; any other failure refuses,
    // including a file that could not be opened.
    if (!in && !in.eof()) {
        why = "cannot be read";
        return std::nullopt;
    }
    auto data = MBMapFile::decode(bytes.str(), &why);
    // decode only checks that the layer number is a known one; this keeps the base file to the
    // base layer and the province file to the province's.
    if (data && data->layer != layer) {
        why = "holds another layer";
        return std::nullopt;
    }
    return data;
}

// Both layers of a pair of files, or nothing with the reason.
std::shared_ptr<const MBCityMap> readPair(MBCityMap::Source source, const Seen& base, const Seen& province,
                                          std::string& why) {
    std::string reason;
    auto b = readLayer(base, MBMapLayer::kBase, reason);
    if (!b) {
        why = fs::path(base.path).filename().string() + ": " + reason;
        return nullptr;
    }
    auto p = readLayer(province, MBMapLayer::kProvince, reason);
    if (!p) {
        why = fs::path(province.path).filename().string() + ": " + reason;
        return nullptr;
    }
    std::vector<MBMapFeature> features = std::move(b->features);
    features.insert(features.end(), std::make_move_iterator(p->features.begin()),
                    std::make_move_iterator(p->features.end()));
    return std::make_shared<const MBCityMap>(source, std::move(features));
}

// What was read from one pair of files, and from which.
struct Cached {
    std::optional<Seen> base, province;
    std::shared_ptr<const MBCityMap> map;  // nullptr: refused
    bool tried = false;

    bool sameFiles(const std::optional<Seen>& b, const std::optional<Seen>& p) const {
        return tried && base == b && province == p;
    }
};

struct State {
    std::mutex mutex;
    Cached offline, builtIn;
};

State& state() {
    static State s;
    return s;
}

std::shared_ptr<const MBCityMap> load(Cached& cache, MBCityMap::Source source, const std::optional<Seen>& base,
                                      const std::optional<Seen>& province) {
    if (cache.sameFiles(base, province)) return cache.map;
    // The entry is replaced before reading, so a failed read is remembered for these exact files,
    // and the cache lets go of the old snapshot while holders keep theirs.
    cache = {base, province, nullptr, true};
    if (!base || !province) return nullptr;
    std::string why;
    cache.map = readPair(source, *base, *province, why);
    if (!cache.map) {
        foundation::log(std::string("MBCityMap: ") + MBCityMap::sourceName(source) + " map data refused (" + why + ")");
    }
    return cache.map;
}

}  // namespace citymapfiles

MBCityMap::MBCityMap(Source source, std::vector<MBMapFeature> features)
    : source_(source), features_(std::move(features)) {
    featureBounds_.reserve(features_.size());
    for (const auto& f : features_) {
        // The corners start inverted so the first point sets both; the bounds end as the smallest
        // and largest x and y among the feature's points.
        MBMapBounds b{{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
                      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()}};
        for (const auto& p : f.points) {
            b.least = {std::min(b.least.x, p.x), std::min(b.least.y, p.y)};
            b.greatest = {std::max(b.greatest.x, p.x), std::max(b.greatest.y, p.y)};
        }
        featureBounds_.push_back(b);
    }
}

const char* MBCityMap::sourceName(Source source) {
    switch (source) {
    case Source::Offline: return "offline";
    case Source::BuiltIn: return "built-in";
    case Source::None: break;
    }
    return "none";
}

std::shared_ptr<const MBCityMap> MBCityMap::current() {
    using namespace citymapfiles;
    // The files are stat'ed before the lock is taken; only the comparison and any read run under
    // it, so callers on other threads wait while a changed pair is decoded.
    const std::string folder = MBEngine::offlineDataFolder();
    const auto offlineBase = seen(folder + "/" + MBEngine::kBaseDataFile);
    const auto offlineProvince = seen(folder + "/" + MBEngine::kProvinceDataFile);
    const auto ownBase = seen(ui::Resources::pathFor(kBuiltInBaseFile));
    const auto ownProvince = seen(ui::Resources::pathFor(kBuiltInProvinceFile));

    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (auto map = load(s.offline, Source::Offline, offlineBase, offlineProvince)) return map;
    if (auto map = load(s.builtIn, Source::BuiltIn, ownBase, ownProvince)) return map;
    // One empty map with Source::None is made once and returned whenever neither pair yields a
    // map.
    static const auto nothing = std::make_shared<const MBCityMap>(Source::None, std::vector<MBMapFeature>{});
    return nothing;
}

void MBCityMap::reset() {
    auto& s = citymapfiles::state();
    std::lock_guard lock(s.mutex);
    s.offline = {};
    s.builtIn = {};
}

}  // namespace mapkit
