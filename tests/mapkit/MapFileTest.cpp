/*
 * Tests the kit's binary map file and the city map drawn from it. Encoding throws invalid_argument
 * for what the format cannot hold, and decoding either returns the whole layer with its bounds or
 * refuses the file and fills in a reason. The damage cases patch single header or feature fields
 * and then recompute both checksums with resealed, so the decoder must catch the field itself and
 * not a checksum mismatch. The city map tests write files into the engine's offline folder and
 * expect MBCityMap::current to use the downloaded layers only while both decode, and otherwise
 * fall back to the kit's built-in copy or to nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mapkit/MBCityMap.h"
#include "mapkit/MBEngine.h"
#include "mapkit/MBMapFile.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"
#include "ui/Image.h"

using namespace mapkit;
namespace fs = std::filesystem;

namespace {

// Builds one feature of each drawn sort: an area, two streets, a major road, a street without a
// name and a one-point label. The points span x 0..900 and y −20..600, the bounds the round trip
// expects.
std::vector<MBMapFeature> someFeatures(const std::string& streetName = "青枫路") {
    return {
        {MBMapFeatureKind::Water, 8, 20, "岚湖", {{100, 100}, {200, 100}, {150, 180}}},
        {MBMapFeatureKind::Street, 7, 20, streetName, {{0, 0}, {500, 10}, {900, -20}}},
        {MBMapFeatureKind::MajorRoad, 6, 20, "柯岚大道", {{0, 300}, {900, 300}}},
        {MBMapFeatureKind::Street, 7, 20, "", {{0, 600}, {900, 600}}},
        {MBMapFeatureKind::PlaceLabel, 3, 8, "柯岚市", {{450, 300}}},
    };
}

// Writes the value little-endian, so 0x01020304 is stored as the bytes 04 03 02 01 from at onward.
// The string must already reach at + 4.
void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// Computes the common reflected CRC-32 one bit at a time, starting from and finishing with all
// bits set.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The file with both of its checks made to fit its bytes again, so that only
// what a test changed is wrong with it.
std::string resealed(std::string bytes) {
    const std::size_t header = MBMapFile::kHeaderSize;
    // The body checksum at byte 24 covers everything after the header.
    put32(bytes, 24, crc32(std::string_view(bytes).substr(header)));
    // The header checksum at byte 44 covers bytes 0..43, which include the body checksum, so it
    // must be written second.
    put32(bytes, 44, crc32(std::string_view(bytes).substr(0, 44)));
    return bytes;
}

}  // namespace

TEST(MapFile, WhatIsWrittenReadsBackWithItsBounds) {
    const auto features = someFeatures();
    const std::string bytes = MBMapFile::encode(MBMapLayer::kProvince, features);
    // The file opens with an 8-byte format mark.
    EXPECT_EQ(bytes.substr(0, 8), "KLMAPPVF");
    std::string why;
    const auto layer = MBMapFile::decode(bytes, &why);
    ASSERT_TRUE(layer) << why;
    EXPECT_EQ(layer->layer, MBMapLayer::kProvince);
    // Features come back equal and in order, and the bounds are the least and greatest coordinates
    // over all points.
    EXPECT_EQ(layer->features, features);
    EXPECT_EQ(layer->bounds.least, (MapPoint{0, -20}));
    EXPECT_EQ(layer->bounds.greatest, (MapPoint{900, 600}));
    // Encoding is deterministic, which the map data test relies on when it compares kept files
    // byte for byte.
    EXPECT_EQ(MBMapFile::encode(MBMapLayer::kProvince, features), bytes) << "the same features, the same bytes";

    // A layer with no features still makes a file that decodes.
    const auto empty = MBMapFile::decode(MBMapFile::encode(MBMapLayer::kBase, {}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->features.empty());
}

TEST(MapFile, WhatTheFormatCannotHoldIsNotWritten) {
    // Areas need at least three points, lines at least two, and labels exactly one. The zoom range
    // must be ordered and end at 20 or below, and names must be UTF-8, with 257 bytes too long.
    const std::vector<std::pair<const char*, MBMapFeature>> cases = {
        {"an area of two points", {MBMapFeatureKind::Park, 0, 20, "", {{0, 0}, {1, 1}}}},
        {"a line of one point", {MBMapFeatureKind::Street, 0, 20, "", {{0, 0}}}},
        {"a label of two points", {MBMapFeatureKind::PlaceLabel, 0, 20, "x", {{0, 0}, {1, 1}}}},
        {"zoom levels out of order", {MBMapFeatureKind::Street, 9, 8, "", {{0, 0}, {1, 1}}}},
        {"a zoom level beyond 20", {MBMapFeatureKind::Street, 0, 21, "", {{0, 0}, {1, 1}}}},
        {"a name that is not UTF-8", {MBMapFeatureKind::Street, 0, 20, "\xff", {{0, 0}, {1, 1}}}},
        {"a name too long", {MBMapFeatureKind::Street, 0, 20, std::string(257, 'a'), {{0, 0}, {1, 1}}}},
        {"an unknown kind", {static_cast<MBMapFeatureKind>(99), 0, 20, "", {{0, 0}, {1, 1}}}},
    };
    for (const auto& [name, feature] : cases) {
        // Each feature is given alone, and the whole encode throws.
        EXPECT_THROW(MBMapFile::encode(MBMapLayer::kBase, {feature}), std::invalid_argument) << name;
    }
}

// A file cut short, changed or not of the format is refused whole, whatever
// part of it is wrong.
TEST(MapFile, DamagedFilesAreRefusedNeverHalfRead) {
    const std::string good = MBMapFile::encode(MBMapLayer::kBase, someFeatures());
    const std::size_t header = MBMapFile::kHeaderSize;
    // The first feature's head: after the header and the four names
    // (2 + 6, 2 + 9, 2 + 12 and 2 + 9 bytes).
    const std::size_t feature = header + 44;
    // Writes a 32-bit word or a single byte at at, then reseals, so that one field is the only
    // thing wrong.
    const auto changed = [&](std::size_t at, std::uint32_t value, bool word) {
        std::string b = good;
        if (word) {
            put32(b, at, value);
        } else {
            b[at] = char(value);
        }
        return resealed(b);
    };
    // Cases without resealing are caught by the checksums, and those built with changed by the
    // field checks. The offsets used are 8 version, 10 layer, 12 name count, 16 feature count, and
    // 28 and 36 bounds; in the first feature's head they are +0 kind, +2 a zoom level, +4 name
    // index and +8 point count. A name index of 99 points past the four names, and a point count
    // of 2 lands on the three-point water area.
    const std::vector<std::pair<const char*, std::function<std::string()>>> cases = {
        {"empty", [] { return std::string(); }},
        {"half a header", [&] { return good.substr(0, header / 2); }},
        {"the header alone", [&] { return good.substr(0, header); }},
        {"cut in the names", [&] { return good.substr(0, header + 5); }},
        {"cut in the last point", [&] { return good.substr(0, good.size() - 3); }},
        {"a byte more", [&] { return good + "x"; }},
        {"another format", [&] { return "PK\x03\x04" + good.substr(4); }},
        {"a header byte changed", [&] { std::string b = good; b[10] ^= 0x01; return b; }},
        {"a name byte changed", [&] { std::string b = good; b[header + 3] ^= 0x40; return b; }},
        {"a point changed", [&] { std::string b = good; b[b.size() - 2] ^= 0x10; return b; }},
        {"the feature count raised", [&] { return changed(16, 1000000, true); }},
        {"the name count raised", [&] { return changed(12, 5, true); }},
        {"bounds that leave points out", [&] { return changed(36, 800, true); }},
        {"bounds out of order", [&] { return changed(28, 1000, true); }},
        {"another layer number", [&] { return changed(10, 7, false); }},
        {"another version", [&] { return changed(8, 2, false); }},
        {"an unknown kind", [&] { return changed(feature, 99, false); }},
        {"a zoom level beyond 20", [&] { return changed(feature + 2, 21, false); }},
        {"a name that is not there", [&] { return changed(feature + 4, 99, true); }},
        {"more points than the file holds", [&] { return changed(feature + 8, 0x40000000, true); }},
        {"an area of two points", [&] { return changed(feature + 8, 2, true); }},
        {"garbage of the right length", [&] { return std::string(good.size(), '\x5a'); }},
    };
    for (const auto& [name, make] : cases) {
        std::string why;
        // Each refusal must also come with a reason.
        EXPECT_FALSE(MBMapFile::decode(make(), &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    // resealed on an intact file still decodes, so it computes the checks as the encoder does, and
    // the cases above fail only for their changed field.
    EXPECT_TRUE(MBMapFile::decode(resealed(good))) << "resealing alone changes nothing";
}

class CityMapTest : public testsupport::AppTest {
protected:
    std::string folder = MBEngine::offlineDataFolder();
    // An empty base layer, and a province layer whose street is named 下载的路, a name the built-in
    // copy lacks. A test can then tell which source drew the map.
    std::string base = MBMapFile::encode(MBMapLayer::kBase, {});
    std::string province = MBMapFile::encode(MBMapLayer::kProvince, someFeatures("下载的路"));

    void SetUp() override {
        // Resets the city map, so each test's first current() reflects only its own files.
        MBCityMap::reset();
        fs::create_directories(folder);
    }
    void put(const char* name, const std::string& bytes) { testsupport::writeFile(folder + "/" + name, bytes); }
    // Matches any feature by name, areas included, which is why the lake's name also passes.
    static bool hasStreet(const MBCityMap& map, const std::string& name) {
        for (const auto& f : map.features()) {
            if (f.name == name) return true;
        }
        return false;
    }
};

TEST_F(CityMapTest, TheKitsOwnCopyDrawsTheCityUntilBothDownloadedFilesAreWhole) {
    // The kit's own copy: the demo city's streets.
    const auto own = MBCityMap::current();
    // With no files written yet, the map comes from the built-in copy.
    EXPECT_EQ(own->source(), MBCityMap::Source::BuiltIn);
    EXPECT_TRUE(hasStreet(*own, "柯岚大道"));
    EXPECT_TRUE(hasStreet(*own, "岚湖"));

    // current() is called after every step and follows the files as they stand then. Half a
    // province file, swapped layers (each file's layer number must fit its name) and garbage in
    // base all fall back to the built-in copy.
    const struct {
        const char* name;
        std::function<void()> files;
        MBCityMap::Source source;
    } steps[] = {
        {"only the base file", [&] { put(MBEngine::kBaseDataFile, base); }, MBCityMap::Source::BuiltIn},
        {"the province file half downloaded",
         [&] { put(MBEngine::kProvinceDataFile, province.substr(0, province.size() / 2)); }, MBCityMap::Source::BuiltIn},
        {"both whole", [&] { put(MBEngine::kProvinceDataFile, province); }, MBCityMap::Source::Offline},
        {"the layers swapped",
         [&] {
             put(MBEngine::kBaseDataFile, province);
             put(MBEngine::kProvinceDataFile, base);
         },
         MBCityMap::Source::BuiltIn},
        {"both whole again",
         [&] {
             put(MBEngine::kBaseDataFile, base);
             put(MBEngine::kProvinceDataFile, province);
         },
         MBCityMap::Source::Offline},
        {"garbage in the base file", [&] { put(MBEngine::kBaseDataFile, std::string(4000, '\x01')); },
         MBCityMap::Source::BuiltIn},
        {"deleted", [&] { fs::remove_all(folder); }, MBCityMap::Source::BuiltIn},
    };
    for (const auto& step : steps) {
        step.files();
        const auto map = MBCityMap::current();
        EXPECT_EQ(map->source(), step.source) << step.name;
        EXPECT_EQ(hasStreet(*map, "下载的路"), step.source == MBCityMap::Source::Offline) << step.name;
        // 柯岚大道 is both in the built-in copy and in someFeatures, so it is there whatever the
        // source.
        EXPECT_EQ(hasStreet(*map, "柯岚大道"), true) << step.name;
    }
    // The refused half file is logged with its name and the reason.
    EXPECT_TRUE(env.logged("MBCityMap: offline map data refused (jiangsu.pvf: cut short)"));
}

TEST_F(CityMapTest, WithoutItsOwnCopyTheKitDrawsAPlainGround) {
    const std::string resources = ui::Resources::folder();
    // Points Resources at the empty test root, where no kit copy is found.
    ui::Resources::setFolder(env.root());
    const auto map = MBCityMap::current();
    // With no built-in copy the source is None and nothing is drawn.
    EXPECT_EQ(map->source(), MBCityMap::Source::None);
    EXPECT_TRUE(map->features().empty());
    put(MBEngine::kBaseDataFile, base);
    put(MBEngine::kProvinceDataFile, province);
    // Whole downloaded files are still used.
    EXPECT_EQ(MBCityMap::current()->source(), MBCityMap::Source::Offline);
    // Restores the folder for later tests. EXPECT rather than ASSERT above keeps this line
    // reached.
    ui::Resources::setFolder(resources);
}
