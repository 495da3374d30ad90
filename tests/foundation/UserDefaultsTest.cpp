#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/UserDefaults.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"

using foundation::UserDefaults;
using foundation::Value;
namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

std::vector<std::string> damagedCopies(const std::string& storePath) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(storePath).parent_path())) {
        if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path().string());
    }
    return out;
}

std::vector<std::string> storeValueFiles(const std::string& storePath) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(storePath).parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.find(".value-") != std::string::npos && name.find("damaged") == std::string::npos) out.push_back(name);
    }
    return out;
}

// A cached reply of megabytes that tells n apart.
std::string megabytes(int n) {
    std::string text = "[" + std::to_string(n);
    while (text.size() < UserDefaults::kWriteAsideFrom + 1000) text += ",{\"GoodsName\":\"黑色雨伞一把\"}";
    return text + "]";
}

}  // namespace

class UserDefaultsTest : public testsupport::AppTest {};

TEST_F(UserDefaultsTest, EveryKindRoundTripsThroughTheFile) {
    const Value record = Value::dictionary({
        {"StationID", "1021"},
        {"Memo", Value::null()},
        {"Count", 3},
        {"Lon", 120.58342},
        {"Open", true},
        {"Names", Value::array({"柯岚站", Value::null(), 7, 1.5, false, Value::array({})})},
        {"Empty", Value::dictionary()},
    });
    auto store = UserDefaults::standard();
    store->setObject(record, "FavouriteStation");
    store->setObject(30, "RefreshInterval");
    store->setObject(Value::null(), "JustNull");

    env.reopenStore();
    auto reopened = UserDefaults::standard();
    ASSERT_NE(reopened.get(), store.get());
    EXPECT_EQ(reopened->objectForKey("FavouriteStation"), record);
    EXPECT_TRUE(reopened->objectForKey("FavouriteStation")["Memo"].isNull());
    EXPECT_TRUE(reopened->objectForKey("JustNull").isNull());
    EXPECT_TRUE(reopened->objectForKey("RefreshInterval").isInteger());
    EXPECT_TRUE(reopened->objectForKey("FavouriteStation")["Lon"].isReal());
    EXPECT_TRUE(reopened->objectForKey("FavouriteStation")["Open"].isBool());
}

TEST_F(UserDefaultsTest, NilAndRemovalArePersistedAtOnce) {
    auto store = UserDefaults::standard();
    store->setObject("x", "Alert");
    store->setObject("y", "MapData");
    store->setObject(Value(), "Alert");
    store->removeObject("MapData");
    env.reopenStore();
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("Alert").isNil());
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("MapData").isNil());
}

TEST_F(UserDefaultsTest, AFailedSaveLeavesTheOldFileWhole) {
    auto store = UserDefaults::standard();
    store->setObject("kept", "a");
    const std::string before = readFile(store->path());

    // The temporary file cannot be created: a folder stands in its place.
    fs::create_directory(store->path() + ".tmp");
    store->setObject("lost", "b");
    EXPECT_FALSE(store->synchronize());
    EXPECT_TRUE(env.logged("not saved"));
    EXPECT_EQ(readFile(store->path()), before);
    // The running app still sees the new value.
    EXPECT_EQ(store->objectForKey("b").stringValue(), "lost");

    env.reopenStore();
    EXPECT_EQ(UserDefaults::standard()->objectForKey("a").stringValue(), "kept");
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("b").isNil());
}

TEST_F(UserDefaultsTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    auto store = UserDefaults::standard();
    store->setObject(Value::array({"1", "2", "3"}), "BusHistory");
    const std::string path = store->path();
    const std::string whole = readFile(path);

    std::string flipped = whole;
    flipped[14] = flipped[14] == 'Z' ? 'Y' : 'Z';
    const std::vector<std::string> damages = {
        "",                                       // empty
        whole.substr(0, whole.size() / 2),        // torn write
        "KLBSTORE1\n\x08\xff\xff\xff\xff",        // absurd count
        flipped,                                  // one byte changed
        "{\"BusHistory\": [1,2,3]}",              // some other format
    };
    for (const auto& bytes : damages) {
        writeFile(path, bytes);
        env.reopenStore();
        auto fresh = UserDefaults::standard();
        EXPECT_TRUE(fresh->objectForKey("BusHistory").isNil());
        EXPECT_EQ(fresh->dictionaryRepresentation().count(), 0u);
        // A save after the damage works and produces a good store.
        fresh->setObject("ok", "after");
        env.reopenStore();
        EXPECT_EQ(UserDefaults::standard()->objectForKey("after").stringValue(), "ok");
    }
    const auto copies = damagedCopies(path);
    ASSERT_EQ(copies.size(), damages.size());
    EXPECT_TRUE(env.logged("could not be read"));
    bool foundTorn = false;
    for (const auto& c : copies) foundTorn |= readFile(c) == whole.substr(0, whole.size() / 2);
    EXPECT_TRUE(foundTorn);
}

TEST_F(UserDefaultsTest, ReadsFromAnotherThreadWhileTheMainThreadWrites) {
    auto store = UserDefaults::standard();
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!done) {
            const auto v = store->objectForKey("RefreshInterval");
            if (!v.isNil()) seen = int(v.intValue());
        }
    });
    for (int i = 1; i <= 50; ++i) store->setObject(i, "RefreshInterval");
    done = true;
    reader.join();
    EXPECT_EQ(store->objectForKey("RefreshInterval").intValue(), 50);
}

// The store reads back whatever it accepts: a value nested deeper than it can
// read is refused when set, and the file, that key's old value and every other
// key stay as they were, through the next launch.
TEST_F(UserDefaultsTest, AValueTooDeepToReadBackIsRefusedAndNothingElseIsLost) {
    auto nested = [](int levels) {
        Value v = Value::dictionary({{"EditionNum", "9.9.9"}});
        for (int i = 1; i < levels; ++i) v = Value::array({v});
        return v;
    };
    const Value favourites = Value::array({Value::dictionary({{"RouteID", "12"}, {"RouteName", "1路"}})});
    UserDefaults::standard()->setObject(favourites, "FavouriteRouteStation");
    const std::string path = UserDefaults::standard()->path();
    struct Case {
        int levels;
        bool kept;
    };
    for (const auto c : {Case{255, true}, Case{256, true}, Case{257, false}, Case{300, false}, Case{512, false}}) {
        SCOPED_TRACE(c.levels);
        auto store = UserDefaults::standard();
        store->setObject("old", "版本信息");
        const std::string before = readFile(path);
        store->setObject(nested(c.levels), "版本信息");
        if (!c.kept) {
            EXPECT_EQ(readFile(path), before);
            EXPECT_TRUE(env.logged("nested at most 256 levels deep; \"版本信息\" was not changed"));
        }
        env.reopenStore();
        auto next = UserDefaults::standard();
        EXPECT_TRUE(damagedCopies(path).empty());
        EXPECT_EQ(next->objectForKey("FavouriteRouteStation"), favourites);
        EXPECT_EQ(next->objectForKey("版本信息"), c.kept ? nested(c.levels) : Value("old"));
    }
}

// A text of megabytes is written on the store's writer thread: it reads back
// at once, the changes made meanwhile are on disk at once, and it is on disk
// once written; one set again or removed before it was written leaves only
// the newest on disk and no stray file; a write that fails is logged and
// written by the next synchronize().
TEST_F(UserDefaultsTest, ATextOfMegabytesReadsBackAtOnceAndIsOnDiskOnceWritten) {
    auto store = UserDefaults::standard();
    const std::string path = store->path();
    store->setObject(megabytes(1), "infoListPage_array_1");
    EXPECT_EQ(store->objectForKey("infoListPage_array_1").stringValue(), megabytes(1));
    store->setObject(30, "RefreshInterval");
    EXPECT_EQ(UserDefaults::read(path)["RefreshInterval"].intValue(), 30);
    ASSERT_TRUE(store->synchronize());
    EXPECT_EQ(UserDefaults::read(path)["infoListPage_array_1"].stringValue(), megabytes(1));

    store->setObject(megabytes(2), "infoListPage_array_1");
    store->setObject(megabytes(3), "infoListPage_array_1");
    store->setObject(megabytes(4), "newsList");
    store->removeObject("newsList");
    EXPECT_EQ(store->objectForKey("infoListPage_array_1").stringValue(), megabytes(3));
    EXPECT_TRUE(store->objectForKey("newsList").isNil());
    env.settle();
    EXPECT_EQ(UserDefaults::read(path), store->dictionaryRepresentation());
    EXPECT_EQ(storeValueFiles(path).size(), 1u);

    // The store file cannot be written (a folder takes its temporary file's name).
    fs::create_directory(path + ".tmp");
    store->setObject(megabytes(5), "infoListPage_array_1");
    EXPECT_FALSE(store->synchronize());
    EXPECT_TRUE(env.logged("the settings store was not saved"));
    EXPECT_EQ(UserDefaults::read(path)["infoListPage_array_1"].stringValue(), megabytes(3));
    EXPECT_EQ(store->objectForKey("infoListPage_array_1").stringValue(), megabytes(5));
    fs::remove(path + ".tmp");
    ASSERT_TRUE(store->synchronize());

    env.reopenStore();
    auto reopened = UserDefaults::standard();
    EXPECT_EQ(reopened->objectForKey("infoListPage_array_1").stringValue(), megabytes(5));
    EXPECT_EQ(reopened->objectForKey("RefreshInterval").intValue(), 30);
    EXPECT_TRUE(reopened->objectForKey("newsList").isNil());
    EXPECT_EQ(storeValueFiles(path).size(), 1u);
}
