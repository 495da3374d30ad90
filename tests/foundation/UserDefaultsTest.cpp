#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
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

// A cached reply of megabytes (at least `bytes`) that tells n apart.
std::string megabytes(int n, std::size_t bytes = UserDefaults::kBackgroundWriteFrom + 1000) {
    std::string text = "[" + std::to_string(n);
    while (text.size() < bytes) text += ",{\"GoodsName\":\"黑色雨伞一把\"}";
    return text + "]";
}

// A limit on the size of the files this process writes, lifted again at the
// end; a write past it fails (SIGXFSZ ignored, as the program does).
class FileSizeLimit {
public:
    FileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        handler_ = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        lift();
        ::signal(SIGXFSZ, handler_);
    }
    void set(rlim_t bytes) {
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    void lift() { ::setrlimit(RLIMIT_FSIZE, &before_); }

private:
    rlimit before_{};
    void (*handler_)(int) = nullptr;
};

struct ResetWriteFault {
    ~ResetWriteFault() { UserDefaults::setWriteFaultForTesting({}); }
};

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

// A stamp names one value: a change of its key, a text of megabytes written
// in the background or a store opened again takes a new one; the value the
// key holds set again, or another key's change, keeps it.
TEST_F(UserDefaultsTest, AStampNamesOneValueInEveryStoreOpened) {
    auto store = UserDefaults::standard();
    std::vector<std::uint64_t> seen;
    const auto expectNew = [&](std::uint64_t stamp, const char* what) {
        EXPECT_NE(stamp, 0u) << what;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), stamp), 0) << what;
        seen.push_back(stamp);
    };
    expectNew(store->stampOf("allBusInfo"), "nothing stored");

    store->setObject("routes", "allBusInfo");
    std::uint64_t read = 0;
    EXPECT_EQ(store->objectForKey("allBusInfo", read).stringValue(), "routes");
    EXPECT_EQ(read, store->stampOf("allBusInfo"));
    expectNew(read, "a text set");
    store->setObject("routes", "allBusInfo");
    store->setObject(30, "RefreshInterval");
    EXPECT_EQ(store->stampOf("allBusInfo"), read) << "the same text set again, another key set";

    const std::string big = megabytes(1);
    store->setObject(big, "allBusInfo");
    expectNew(store->stampOf("allBusInfo"), "a text of megabytes");
    store->removeObject("allBusInfo");
    expectNew(store->stampOf("allBusInfo"), "removed");
    store->setObject(big, "allBusInfo");
    expectNew(store->stampOf("allBusInfo"), "the text of megabytes again");
    ASSERT_TRUE(store->synchronize());

    env.reopenStore();
    auto reopened = UserDefaults::standard();
    EXPECT_EQ(reopened->objectForKey("allBusInfo", read).stringValue(), big);
    expectNew(read, "the store opened again");
    // Another store of its own.
    const std::string otherPath = UserDefaults::pathIn(env.root() + "/other");
    fs::create_directories(fs::path(otherPath).parent_path());
    UserDefaults other(otherPath);
    expectNew(other.stampOf("allBusInfo"), "another store");
    other.setObject(big, "allBusInfo");
    expectNew(other.stampOf("allBusInfo"), "the same text in another store");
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

TEST_F(UserDefaultsTest, ADamagedFileIsQuarantinedAndTheStoreStartsEmpty) {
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

// A new route list the disk has no room for (300 KB left; a 1.2 MB limit on
// file sizes) leaves its key holding, on disk, the list it replaced, whole,
// and every other change is saved as ever: the line the rider stars, a
// line's cached reply. Once there is room, the next change or synchronize()
// has the writer thread write the list.
TEST_F(UserDefaultsTest, ATextWithoutRoomKeepsTheFormerTextAndNoOtherChangeWaitsForIt) {
    struct Case {
        const char* name;
        bool fileSizeLimit;  // else a full disk
        bool retryBySynchronize;  // else by the next change
    };
    const Case cases[] = {
        {"300 KB left on the disk, then a change", false, false},
        {"a 1.2 MB limit on file sizes, then synchronize()", true, true},
    };
    const std::size_t routeList = 3 << 20;
    const auto mainThread = std::this_thread::get_id();
    ResetWriteFault reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(fs::path(UserDefaults::standard()->path()).parent_path());
        env.reopenStore();
        auto store = UserDefaults::standard();
        const std::string path = store->path();
        store->setObject(megabytes(1, routeList), "allBusInfo");
        store->setObject(Value::array({"1"}), "FavouriteRouteStation");
        ASSERT_TRUE(store->synchronize());

        std::mutex mutex;
        std::vector<std::thread::id> routeListWriters;
        std::atomic<bool> full{!c.fileSizeLimit};
        UserDefaults::setWriteFaultForTesting([&](const std::string&, std::size_t bytes) {
            if (bytes >= routeList) {
                std::lock_guard lock(mutex);
                routeListWriters.push_back(std::this_thread::get_id());
            }
            return full && bytes > 300 * 1024 ? ENOSPC : 0;
        });
        FileSizeLimit limit;
        if (c.fileSizeLimit) limit.set(1200 * 1024);

        store->setObject(megabytes(2, routeList), "allBusInfo");
        env.settle();
        store->setObject(Value::array({"1", "7"}), "FavouriteRouteStation");
        store->setObject(megabytes(3, 6000), "eachList_7");
        env.settle();
        const Value onDisk = UserDefaults::read(path);
        EXPECT_EQ(onDisk["FavouriteRouteStation"], Value::array({"1", "7"}));
        EXPECT_EQ(onDisk["eachList_7"].stringValue(), megabytes(3, 6000));
        EXPECT_EQ(onDisk["allBusInfo"].stringValue(), megabytes(1, routeList));
        EXPECT_EQ(store->objectForKey("allBusInfo").stringValue(), megabytes(2, routeList));
        EXPECT_TRUE(env.logged("the settings store could not save \"allBusInfo\" (it keeps its former value)"));
        EXPECT_FALSE(store->synchronize());  // still no room
        EXPECT_EQ(UserDefaults::read(path), onDisk);

        // Room again.
        full = false;
        limit.lift();
        if (c.retryBySynchronize) {
            EXPECT_TRUE(store->synchronize());
        } else {
            store->setObject(30, "RefreshInterval");
            env.settle();
        }
        EXPECT_EQ(UserDefaults::read(path), store->dictionaryRepresentation());
        {
            std::lock_guard lock(mutex);
            EXPECT_GE(routeListWriters.size(), 3u);  // the first write, the try of synchronize(), the last
            for (const auto& writer : routeListWriters) EXPECT_NE(writer, mainThread);
        }
        UserDefaults::setWriteFaultForTesting({});
        env.reopenStore();
        EXPECT_EQ(UserDefaults::standard()->objectForKey("allBusInfo").stringValue(), megabytes(2, routeList));
        EXPECT_EQ(UserDefaults::standard()->objectForKey("FavouriteRouteStation"), Value::array({"1", "7"}));
        EXPECT_EQ(storeValueFiles(path).size(), 2u);
    }
}

// A text set again while the writer thread still writes the one before it,
// each time (faster than one write takes): every text written comes to disk
// in its turn, so the disk keeps up, and the newest is written last.
TEST_F(UserDefaultsTest, ATextSetAgainDuringEachWriteStillComesToDiskNewestLast) {
    auto store = UserDefaults::standard();
    const std::string path = store->path();
    store->setObject(megabytes(0), "eachList_7");
    env.settle();

    ResetWriteFault reset;
    std::mutex mutex;
    std::condition_variable changed;
    int writing = 0, allowed = 0;
    UserDefaults::setWriteFaultForTesting([&](const std::string&, std::size_t bytes) {
        if (bytes < UserDefaults::kBackgroundWriteFrom) return 0;
        std::unique_lock lock(mutex);
        ++writing;
        changed.notify_all();
        changed.wait(lock, [&] { return allowed >= writing; });
        return 0;
    });
    store->setObject(megabytes(1), "eachList_7");
    for (int n = 1; n <= 4; ++n) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return writing >= n; });
        }
        // The writer writes text n; the one before it is on disk.
        EXPECT_EQ(UserDefaults::read(path)["eachList_7"].stringValue(), megabytes(n - 1)) << n;
        store->setObject(megabytes(n + 1), "eachList_7");
        std::lock_guard lock(mutex);
        allowed = n;
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        allowed = 1000;
        changed.notify_all();
    }
    env.settle();
    UserDefaults::setWriteFaultForTesting({});
    EXPECT_EQ(UserDefaults::read(path)["eachList_7"].stringValue(), megabytes(5));
    env.reopenStore();
    EXPECT_EQ(UserDefaults::standard()->objectForKey("eachList_7").stringValue(), megabytes(5));
    EXPECT_EQ(storeValueFiles(path).size(), 1u);
}
