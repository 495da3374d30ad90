// The store's files on disk: large values in files of their own beside the
// store file, stores of the earlier single-file form, damaged and left-over
// files, and kills of a process writing the store at any moment.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "foundation/UserDefaults.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"

using foundation::UserDefaults;
using foundation::Value;
namespace fs = std::filesystem;

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The names of the files in the store's folder, but the store file itself.
std::vector<std::string> filesBeside(const std::string& storePath) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fs::path(storePath).parent_path())) {
        if (e.path() != fs::path(storePath)) out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> valueFiles(const std::string& storePath) {
    std::vector<std::string> out;
    for (const auto& name : filesBeside(storePath)) {
        if (name.find(".value-") != std::string::npos && name.find("damaged") == std::string::npos) out.push_back(name);
    }
    return out;
}

// A text of about `bytes` bytes that tells `n` apart.
std::string bigText(int n, std::size_t bytes = 9000) {
    std::string route = "{\"RouteID\":" + std::to_string(n) + ",\"RouteName\":\"" + std::to_string(n) + "路\"},";
    std::string t = "{\"RouteList\":[";
    std::size_t routes = bytes > t.size() ? (bytes - t.size() + route.size() - 1) / route.size() : 0;
    t.reserve(t.size() + routes * route.size() + 4);
    // The routes appended by doubling: a text of megabytes costs a few copies.
    for (; routes > 0; routes >>= 1) {
        if (routes & 1) t += route;
        if (routes > 1) route += route;
    }
    return t + "{}]}";
}

// A store file of the first, single-file form, written as that form is laid
// out: magic line, the top dictionary, the FNV-1a hash of the dictionary's bytes.
std::string firstFormStore(const std::map<std::string, std::string>& texts, const std::map<std::string, std::int64_t>& numbers) {
    auto u32 = [](std::string& out, std::uint32_t n) {
        for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
    };
    auto u64 = [](std::string& out, std::uint64_t n) {
        for (int i = 0; i < 8; ++i) out += char((n >> (8 * i)) & 0xFF);
    };
    std::map<std::string, std::string> encodedValues;
    for (const auto& [k, t] : texts) {
        std::string v(1, char(6));
        u32(v, std::uint32_t(t.size()));
        encodedValues[k] = v + t;
    }
    for (const auto& [k, n] : numbers) {
        std::string v(1, char(4));
        u64(v, std::uint64_t(n));
        encodedValues[k] = v;
    }
    std::string payload(1, char(8));
    u32(payload, std::uint32_t(encodedValues.size()));
    for (const auto& [k, v] : encodedValues) {
        u32(payload, std::uint32_t(k.size()));
        payload += k + v;
    }
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : payload) {
        h ^= c;
        h *= 1099511628211ull;
    }
    std::string out = "KLBSTORE1\n" + payload;
    u64(out, h);
    return out;
}

}  // namespace

class StoreFilesTest : public testsupport::AppTest {
protected:
    std::string path() const { return UserDefaults::standard()->path(); }
};

TEST_F(StoreFilesTest, LargeValuesLiveInFilesOfTheirOwnAndSmallChangesLeaveThem) {
    auto store = UserDefaults::standard();
    store->setObject(Value(bigText(1)), "allBusInfo");
    store->setObject(Value(bigText(2)), "eachList_7");
    store->setObject(Value(30), "RefreshInterval");
    const auto files = valueFiles(path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_LT(readFile(path()).size(), 1024u);  // the store file names them only
    std::map<std::string, std::string> before;
    for (const auto& f : files) before[f] = readFile((fs::path(path()).parent_path() / f).string());

    // A small setting: the large values' files stay as they are.
    store->setObject(Value(10), "RefreshInterval");
    store->setObject(Value::array({Value("柯A12345")}), "BusHistory");
    EXPECT_EQ(valueFiles(path()), files);
    for (const auto& [f, bytes] : before) EXPECT_EQ(readFile((fs::path(path()).parent_path() / f).string()), bytes);

    // A new large value takes a new file and the old one goes; a small or no value takes none.
    store->setObject(Value(bigText(3)), "allBusInfo");
    auto now = valueFiles(path());
    ASSERT_EQ(now.size(), 2u);
    EXPECT_NE(now, files);
    store->setObject(Value("short"), "eachList_7");
    store->setObject(Value(), "allBusInfo");
    EXPECT_TRUE(valueFiles(path()).empty());
    store->setObject(Value(bigText(4)), "allBusInfo");

    env.reopenStore();
    auto reopened = UserDefaults::standard();
    EXPECT_EQ(reopened->objectForKey("allBusInfo").stringValue(), bigText(4));
    EXPECT_EQ(reopened->objectForKey("eachList_7").stringValue(), "short");
    EXPECT_EQ(reopened->objectForKey("RefreshInterval").intValue(), 10);
    EXPECT_EQ(reopened->dictionaryRepresentation().count(), 4u);
    EXPECT_EQ(UserDefaults::read(path()), reopened->dictionaryRepresentation());
    EXPECT_EQ(valueFiles(path()).size(), 1u);
}

TEST_F(StoreFilesTest, AStoreOfTheSingleFileFormIsReadAndTakesTheNewFormAtItsNextChange) {
    const std::string big = bigText(5);
    const std::string old = firstFormStore({{"allBusInfo", big}, {"VoiceFile", "sms-received2"}}, {{"RefreshInterval", 15}});
    fs::create_directories(fs::path(path()).parent_path());
    writeFile(path(), old);
    env.reopenStore();
    auto store = UserDefaults::standard();
    EXPECT_EQ(store->objectForKey("allBusInfo").stringValue(), big);
    EXPECT_EQ(store->objectForKey("VoiceFile").stringValue(), "sms-received2");
    EXPECT_EQ(store->objectForKey("RefreshInterval").intValue(), 15);
    EXPECT_EQ(readFile(path()), old);  // opening changes nothing
    EXPECT_EQ(UserDefaults::read(path())["allBusInfo"].stringValue(), big);

    // No room for the large value's file: the change is saved and the store
    // file keeps the large value in itself meanwhile.
    UserDefaults::setWriteFaultForTesting(
        [](const std::string& file, std::size_t) { return file.find(".value-") != std::string::npos ? ENOSPC : 0; });
    store->setObject(Value(4), "RefreshInterval");
    UserDefaults::setWriteFaultForTesting({});
    EXPECT_TRUE(valueFiles(path()).empty());
    EXPECT_EQ(UserDefaults::read(path()), store->dictionaryRepresentation());

    store->setObject(Value(5), "RefreshInterval");
    EXPECT_EQ(valueFiles(path()).size(), 1u);
    EXPECT_LT(readFile(path()).size(), 1024u);
    env.reopenStore();
    EXPECT_EQ(UserDefaults::standard()->objectForKey("allBusInfo").stringValue(), big);
    EXPECT_EQ(UserDefaults::standard()->objectForKey("RefreshInterval").intValue(), 5);
    EXPECT_EQ(UserDefaults::standard()->objectForKey("VoiceFile").stringValue(), "sms-received2");
}

TEST_F(StoreFilesTest, AValueFileThatCannotBeReadLosesOnlyItsKey) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> spoil;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string& f) { fs::remove(f); }},
        {"truncated", [](const std::string& f) { writeFile(f, readFile(f).substr(0, 100)); }},
        {"one byte changed",
         [](const std::string& f) {
             std::string b = readFile(f);
             b[b.size() / 2] ^= 0x20;
             writeFile(f, b);
         }},
        {"another value's file", [](const std::string& f) {
             // A whole value file of the same length, of the other key: the
             // store file names one value and checks that it is that one.
             for (const auto& e : fs::directory_iterator(fs::path(f).parent_path())) {
                 const std::string other = e.path().string();
                 if (other != f && other.find(".value-") != std::string::npos) writeFile(f, readFile(other));
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(fs::path(path()).parent_path());
        env.reopenStore();
        auto store = UserDefaults::standard();
        store->setObject(Value(bigText(6)), "allBusInfo");
        store->setObject(Value(bigText(7)), "eachList_9");
        store->setObject(Value("1"), "isVoiceOP");
        const std::string mainBefore = readFile(path());
        std::string spoiled;
        for (const auto& f : valueFiles(path())) {
            const std::string file = (fs::path(path()).parent_path() / f).string();
            if (readFile(file).find("\"RouteID\":6,") != std::string::npos) spoiled = file;
        }
        ASSERT_FALSE(spoiled.empty());
        c.spoil(spoiled);
        const bool wasThere = fs::exists(spoiled);
        const std::string spoiledBytes = wasThere ? readFile(spoiled) : "";

        std::vector<std::string> unreadable;
        EXPECT_EQ(UserDefaults::read(path(), &unreadable).count(), 2u);
        EXPECT_EQ(unreadable, std::vector<std::string>{"allBusInfo"});

        env.reopenStore();
        auto reopened = UserDefaults::standard();
        EXPECT_TRUE(reopened->objectForKey("allBusInfo").isNil());
        EXPECT_EQ(reopened->objectForKey("eachList_9").stringValue(), bigText(7));
        EXPECT_EQ(reopened->objectForKey("isVoiceOP").stringValue(), "1");
        EXPECT_TRUE(env.logged("the value of \"allBusInfo\" in the settings store could not be read"));
        EXPECT_EQ(readFile(path()), mainBefore);
        if (wasThere) {
            EXPECT_FALSE(fs::exists(spoiled));
            EXPECT_EQ(readFile(spoiled + ".damaged-1"), spoiledBytes);
        }
        // The next change leaves the lost key out for good; the quarantined file stays.
        reopened->setObject(Value("0"), "isVoiceOP");
        env.reopenStore();
        EXPECT_EQ(UserDefaults::standard()->dictionaryRepresentation().count(), 2u);
        EXPECT_EQ(fs::exists(spoiled + ".damaged-1"), wasThere);
    }
}

TEST_F(StoreFilesTest, ADamagedStoreFileIsQuarantinedWithItsValueFiles) {
    auto store = UserDefaults::standard();
    store->setObject(Value(bigText(8)), "allBusInfo");
    store->setObject(Value(3), "RefreshInterval");
    const std::string valueFile = valueFiles(path()).at(0);
    const std::string valueBytes = readFile((fs::path(path()).parent_path() / valueFile).string());
    std::string torn = readFile(path());
    torn.resize(torn.size() - 5);
    writeFile(path(), torn);

    env.reopenStore();
    auto fresh = UserDefaults::standard();
    EXPECT_EQ(fresh->dictionaryRepresentation().count(), 0u);
    EXPECT_TRUE(env.logged("could not be read; it was moved to"));
    EXPECT_TRUE(valueFiles(path()).empty());
    const std::string stem = fs::path(path()).filename().string();
    const std::string quarantinedValue = stem + ".damaged-1" + valueFile.substr(stem.size());
    EXPECT_EQ(filesBeside(path()), (std::vector<std::string>{stem + ".damaged-1", quarantinedValue}));
    EXPECT_EQ(readFile(path() + ".damaged-1"), torn);
    EXPECT_EQ(readFile((fs::path(path()).parent_path() / quarantinedValue).string()), valueBytes);

    // Quarantined, they stay through later launches and changes.
    fresh->setObject(Value(bigText(9)), "allBusInfo");
    env.reopenStore();
    EXPECT_EQ(UserDefaults::standard()->objectForKey("allBusInfo").stringValue(), bigText(9));
    EXPECT_EQ(readFile((fs::path(path()).parent_path() / quarantinedValue).string()), valueBytes);
}

TEST_F(StoreFilesTest, FilesLeftByAKillAreRemovedWhenTheStoreOpens) {
    auto store = UserDefaults::standard();
    store->setObject(Value(bigText(10)), "allBusInfo");
    const auto kept = valueFiles(path());
    const fs::path folder = fs::path(path()).parent_path();
    const std::string stem = fs::path(path()).filename().string();
    // Left by a kill between a value file's write and the store file's rename.
    writeFile((folder / (stem + ".value-00000000deadbeef")).string(), "KLBVALUE1\nleft over");
    // Left by a kill before the store file's rename.
    writeFile(path() + ".tmp", "KLBSTORE2\ncut");
    // Not ours: a name of another form, another file.
    writeFile((folder / (stem + ".value-notours")).string(), "x");
    writeFile((folder / "notes.txt").string(), "x");
    env.reopenStore();
    EXPECT_EQ(UserDefaults::standard()->objectForKey("allBusInfo").stringValue(), bigText(10));
    EXPECT_EQ(valueFiles(path()), (std::vector<std::string>{kept[0], stem + ".value-notours"}));
    EXPECT_FALSE(fs::exists(path() + ".tmp"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));

    // Without a store file nothing tells which value files no store names: they wait for one.
    fs::remove(path());
    env.reopenStore();
    EXPECT_EQ(valueFiles(path()), (std::vector<std::string>{kept[0], stem + ".value-notours"}));
    UserDefaults::standard()->setObject(Value(1), "RefreshInterval");
    env.reopenStore();
    EXPECT_EQ(valueFiles(path()), std::vector<std::string>{stem + ".value-notours"});
}

// A store file (or a value file) there on disk that an open fails to reach
// is never taken for a missing one: the open is tried again, and when it
// keeps failing the files are quarantined whole, as a damaged store's are; no
// value file is removed and no store file is written over.
TEST_F(StoreFilesTest, AFileThatCannotBeOpenedIsTriedAgainOrQuarantinedAndNothingIsLost) {
    struct Case {
        const char* name;
        bool valueFile;  // the open of the value file fails, else that of the store file
        int error;
        int failures;
    };
    const Case cases[] = {
        {"store file, once", false, EIO, 1},
        {"store file, twice", false, EMFILE, 2},
        {"value file, once", true, ENOMEM, 1},
        {"store file, always", false, EIO, 1000},
        {"store file, always out of files", false, ENFILE, 1000},
    };
    struct Reset {
        ~Reset() { UserDefaults::setOpenFaultForTesting({}); }
    } reset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(fs::path(path()).parent_path());
        env.reopenStore();
        auto store = UserDefaults::standard();
        store->setObject(Value(bigText(11)), "allBusInfo");
        store->setObject(Value(bigText(12)), "eachList_7");
        store->setObject(Value::array({Value("7")}), "FavouriteRouteStation");
        const Value kept = store->dictionaryRepresentation();
        const fs::path folder = fs::path(path()).parent_path();
        std::map<std::string, std::string> before;
        for (const auto& f : filesBeside(path())) before[f] = readFile((folder / f).string());
        before[fs::path(path()).filename().string()] = readFile(path());
        const std::string failing = c.valueFile ? (folder / valueFiles(path()).at(0)).string() : path();
        int failed = 0;
        UserDefaults::setOpenFaultForTesting([&](const std::string& p) {
            if (p != failing || failed == c.failures) return 0;
            ++failed;
            return c.error;
        });
        env.reopenStore();
        auto reopened = UserDefaults::standard();
        UserDefaults::setOpenFaultForTesting({});
        std::map<std::string, std::string> after;
        for (const auto& f : filesBeside(path())) after[f] = readFile((folder / f).string());
        if (fs::exists(path())) after[fs::path(path()).filename().string()] = readFile(path());

        if (c.failures < 3) {
            EXPECT_EQ(reopened->dictionaryRepresentation(), kept);
            EXPECT_EQ(after, before);
            continue;
        }
        // Quarantined whole, each file under the one new name, and the store starts empty.
        EXPECT_EQ(reopened->dictionaryRepresentation().count(), 0u);
        EXPECT_TRUE(env.logged("could not be read (" + std::string(std::strerror(c.error)) + "); it was moved to"));
        const std::string stem = fs::path(path()).filename().string();
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            EXPECT_EQ(after[stem + ".damaged-1" + name.substr(stem.size())], bytes) << name;
        }
        // Later changes write a new store beside them; they stay.
        reopened->setObject(Value(5), "RefreshInterval");
        env.reopenStore();
        EXPECT_EQ(UserDefaults::standard()->dictionaryRepresentation(), Value::dictionary({{"RefreshInterval", 5}}));
        for (const auto& [name, bytes] : before) {
            EXPECT_EQ(readFile((folder / (stem + ".damaged-1" + name.substr(stem.size()))).string()), bytes) << name;
        }
    }
}

// Out of file descriptors for real: neither the store file nor its folder
// can be opened. Nothing is moved, removed or written over while that lasts;
// the change made meanwhile stays pending, and once files open again the old
// store is quarantined whole and the change is written.
TEST_F(StoreFilesTest, OutOfFileDescriptorsNothingIsWrittenOverAndTheChangeWaits) {
    auto store = UserDefaults::standard();
    store->setObject(Value(bigText(13)), "allBusInfo");
    store->setObject(Value::array({Value("7")}), "FavouriteRouteStation");
    const fs::path folder = fs::path(path()).parent_path();
    const std::string stem = fs::path(path()).filename().string();
    std::map<std::string, std::string> before;
    for (const auto& f : filesBeside(path())) before[f] = readFile((folder / f).string());
    before[stem] = readFile(path());

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    env.reopenStore();
    std::shared_ptr<UserDefaults> starved;
    {
        // Every descriptor below the limit is in use: each open fails with EMFILE.
        rlimit low = limit;
        low.rlim_cur = rlim_t(lowestFree);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        starved = UserDefaults::standard();
        starved->setObject(Value::array({Value("7"), Value("9")}), "FavouriteRouteStation");
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    EXPECT_EQ(starved->objectForKey("FavouriteRouteStation").count(), 2u);
    EXPECT_TRUE(env.logged("could not be read (" + std::string(std::strerror(EMFILE)) + ") and could not be quarantined"));
    EXPECT_TRUE(env.logged("the settings store was not saved"));
    std::map<std::string, std::string> during;
    for (const auto& f : filesBeside(path())) during[f] = readFile((folder / f).string());
    during[stem] = readFile(path());
    EXPECT_EQ(during, before);

    ASSERT_TRUE(starved->synchronize());
    env.reopenStore();
    EXPECT_EQ(UserDefaults::standard()->dictionaryRepresentation(),
              Value::dictionary({{"FavouriteRouteStation", Value::array({Value("7"), Value("9")})}}));
    for (const auto& [name, bytes] : before) {
        EXPECT_EQ(readFile((folder / (stem + ".damaged-1" + name.substr(stem.size()))).string()), bytes) << name;
    }
}

// A value set again as it is held writes nothing; after a save that failed
// it is written again, so the disk catches up.
TEST_F(StoreFilesTest, AValueSetAgainAsItIsWritesNothingUnlessTheLastSaveFailed) {
    auto store = UserDefaults::standard();
    store->setObject(Value(bigText(20)), "eachList_7");
    store->setObject(Value(30), "RefreshInterval");
    struct stat before {};
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    const auto files = valueFiles(path());
    store->setObject(Value(bigText(20)), "eachList_7");
    store->setObject(Value(30), "RefreshInterval");
    store->setObject(Value(), "neverSet");
    struct stat after {};
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the store file was written again";
    EXPECT_EQ(valueFiles(path()), files);

    // A save that cannot be written (its temporary file's name is taken by a
    // folder): the value is held but not on disk, and setting it again writes it.
    const std::string blocker = path() + ".tmp";
    fs::create_directory(blocker);
    store->setObject(Value(15), "RefreshInterval");
    EXPECT_EQ(UserDefaults::read(path())["RefreshInterval"].intValue(), 30);
    fs::remove(blocker);
    store->setObject(Value(15), "RefreshInterval");
    EXPECT_EQ(UserDefaults::read(path())["RefreshInterval"].intValue(), 15);
    EXPECT_EQ(UserDefaults::read(path())["eachList_7"].stringValue(), bigText(20));
}

// ---- Kills

namespace {

// The kill test runs this program a second time as the host of its writers:
// a fresh process is small, so forking a writer from it is cheap, where
// forking the test process with all it holds is not. The variable names the
// store; the host reads on fd 3 the change a writer starts after (a negative
// number ends it) and the last change it makes before it idles (0: none),
// answers on fd 4 with the writer's pid and, once the writer
// is gone, its wait status; the writer reports on fd 5 each change it completed.
constexpr const char* kHostVariable = "KELAN_STORE_KILL_HOST";
constexpr int kCommandFd = 3, kAnswerFd = 4, kReportFd = 5;

// Change i: a text over the writer thread's threshold every tenth change (a
// background write, always under "big0"), a large value every third (a file
// of its own, written at once, under "big0" or "big1"), a key removed every
// seventh, else a small number.
bool isBackgroundWrite(int i) { return i % 10 == 0; }
std::string keyOf(int i) {
    return isBackgroundWrite(i) || i % 3 == 0 ? "big" + std::to_string(i % 2) : "k" + std::to_string(i % 4);
}
bool removes(int i) { return !isBackgroundWrite(i) && i % 3 != 0 && i % 7 == 0; }
Value valueOf(int i) {
    if (isBackgroundWrite(i)) return Value(bigText(i, UserDefaults::kBackgroundWriteFrom + 100));
    if (i % 3 == 0) return Value(bigText(i, 6000));
    return Value(i);
}

void makeChange(UserDefaults& store, int i) {
    if (removes(i)) {
        store.removeObject(keyOf(i));
    } else {
        store.setObject(valueOf(i), keyOf(i));
    }
}

// The change that set a value the store holds under key (every value tells
// its change apart), or 0 for none; -1 when it is no value of any change, or
// not that value whole.
int changeOf(const std::string& key, const Value& held) {
    if (held.isNil()) return 0;
    int i = -1;
    if (key.starts_with("big")) {
        const std::string text = held.stringValue();
        const std::string head = "{\"RouteList\":[{\"RouteID\":";
        if (text.compare(0, head.size(), head) == 0) i = std::atoi(text.c_str() + head.size());
    } else if (held.isInteger()) {
        i = int(held.intValue());
    }
    return i > 0 && keyOf(i) == key && !removes(i) && valueOf(i) == held ? i : -1;
}

// What the store on disk may hold after a run of changes, by the change that
// set each value (0: none): each key its latest, except a key whose latest
// changes are background writes, which may hold any of the values it took
// since it last had a value on disk, that one first.
struct DiskModel {
    std::map<std::string, int> latest;
    std::map<std::string, std::vector<int>> mayHold;

    void apply(int i) {
        const std::string key = keyOf(i);
        const int now = removes(i) ? 0 : i;
        if (isBackgroundWrite(i)) {
            auto [held, first] = mayHold.try_emplace(key);
            if (first) held->second.push_back(latestOf(key));
            held->second.push_back(now);
        } else {
            mayHold.erase(key);
        }
        latest[key] = now;
    }
    int latestOf(const std::string& key) const {
        const auto it = latest.find(key);
        return it == latest.end() ? 0 : it->second;
    }
    // The model of what a store on disk holds.
    static DiskModel of(const std::map<std::string, int>& onDisk) { return DiskModel{onDisk, {}}; }
    bool allows(const std::map<std::string, int>& onDisk) const {
        std::set<std::string> keys;
        for (const auto& [key, i] : latest) keys.insert(key);
        for (const auto& [key, i] : onDisk) keys.insert(key);
        for (const auto& key : keys) {
            const auto it = onDisk.find(key);
            const int held = it == onDisk.end() ? 0 : it->second;
            const auto maybe = mayHold.find(key);
            if (maybe == mayHold.end() ? held != latestOf(key)
                                       : std::find(maybe->second.begin(), maybe->second.end(), held) ==
                                             maybe->second.end()) {
                return false;
            }
        }
        return true;
    }
    // Whether a key holds, on disk, a value older than its latest.
    bool behind(const std::map<std::string, int>& onDisk) const {
        for (const auto& [key, values] : mayHold) {
            const auto it = onDisk.find(key);
            if ((it == onDisk.end() ? 0 : it->second) != latestOf(key)) return true;
        }
        return false;
    }
};

bool readInt(int fd, int& n) { return ::read(fd, &n, sizeof n) == ssize_t(sizeof n); }
bool writeInt(int fd, int n) { return ::write(fd, &n, sizeof n) == ssize_t(sizeof n); }

[[noreturn]] void serveWriters(const std::string& storePath) {
    int after, until;
    while (readInt(kCommandFd, after) && after >= 0 && readInt(kCommandFd, until)) {
        const pid_t writer = ::fork();
        if (writer < 0) ::_exit(2);
        if (writer == 0) {
            UserDefaults store(storePath);
            for (int i = after + 1; until == 0 || i <= until; ++i) {
                makeChange(store, i);
                if (!writeInt(kReportFd, i)) ::_exit(3);
            }
            // Idle, while the writer thread writes what it was given.
            for (;;) ::pause();
        }
        int status = 0;
        if (!writeInt(kAnswerFd, int(writer)) || ::waitpid(writer, &status, 0) != writer || !writeInt(kAnswerFd, status)) {
            ::_exit(2);
        }
    }
    ::_exit(0);
}

// A folder for the killed writers' store, in memory where the machine has
// it: a kill, unlike a power cut, loses nothing the kernel has, so syncing
// to disk is of no matter here and would only make the test slow.
std::string killFolder() {
    std::string pattern = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()).string() +
                          "/kelanbus-kills-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

// A process that changes the store again and again is killed at a random
// moment, 1,000 times over: each time the store holds every change that was
// complete before the kill, and the one under way either whole or not at
// all; a key whose text the writer thread was still to write holds its former
// value or a newer one, whole; and no file that the store does not name
// survives the next open.
TEST(StoreKillTest, AKillAtAnyMomentLosesNoCompletedChange) {
    if (const char* store = std::getenv(kHostVariable)) serveWriters(store);

    const std::string folder = killFolder();
    ASSERT_FALSE(folder.empty());
    struct Cleanup {
        std::string folder;
        ~Cleanup() { fs::remove_all(folder); }
    } cleanup{folder};
    const std::string storePath = folder + "/kelanbus.store";

    // The host: this program again, running only this test.
    int command[2], answer[2], report[2];
    ASSERT_EQ(::pipe2(command, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(answer, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(report[0], F_SETFL, O_NONBLOCK), 0);  // the test's end only
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, command[0], kCommandFd);
    posix_spawn_file_actions_adddup2(&actions, answer[1], kAnswerFd);
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=StoreKillTest.AKillAtAnyMomentLosesNoCompletedChange";
    char* argv[] = {const_cast<char*>(program.c_str()), filter.data(), nullptr};
    std::vector<std::string> environment{std::string(kHostVariable) + "=" + storePath};
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t host = 0;
    ASSERT_EQ(::posix_spawn(&host, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {command[0], answer[1], report[1]}) ::close(fd);
    struct HostEnd {
        int command, answer, report;
        pid_t host;
        ~HostEnd() {
            writeInt(command, -1);
            for (int fd : {command, answer, report}) ::close(fd);
            int status;
            ::waitpid(host, &status, 0);
        }
    } hostEnd{command[1], answer[0], report[0], host};

    std::mt19937 random(20240611);
    DiskModel done;  // the store after every change reported complete
    int completed = 0;
    // A running mean of one change, for the moment of the kill.
    double changeSeconds = 0.001;
    // How long the writer thread takes over a text, here.
    double backgroundSeconds = 0;
    {
        const auto start = std::chrono::steady_clock::now();
        UserDefaults probe(folder + "/probe.store");
        probe.setObject(valueOf(10), keyOf(10));
        ASSERT_TRUE(probe.synchronize());
        backgroundSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    int landedWhole = 0, landedNot = 0;
    int formerKept = 0, writtenInBackground = 0;  // rounds that caught the writer thread before and after a write
    for (int round = 0; round < 1000; ++round) {
        // Let up to two changes complete, then kill at a random moment of the
        // next one; in every other round the writer makes no further change,
        // and the kill may also come after the writer thread wrote its text.
        const int wait = int(random() % 3);
        const bool idles = random() % 2;
        bool writerBusy = false;
        for (int i = completed + 1; i <= completed + wait + 1; ++i) writerBusy |= idles && isBackgroundWrite(i);
        ASSERT_TRUE(writeInt(hostEnd.command, completed));
        ASSERT_TRUE(writeInt(hostEnd.command, idles ? completed + wait + 1 : 0));
        int writer = 0;
        ASSERT_TRUE(readInt(hostEnd.answer, writer)) << "the host is gone";
        int reported = 0, last = completed;
        const auto roundStart = std::chrono::steady_clock::now();
        auto from = roundStart;
        while (reported < wait) {
            ASSERT_LT(std::chrono::steady_clock::now() - roundStart, std::chrono::seconds(60)) << "no change completes";
            pollfd ready{hostEnd.report, POLLIN, 0};
            ::poll(&ready, 1, 1000);
            if (readInt(hostEnd.report, last)) {
                ++reported;
                const auto now = std::chrono::steady_clock::now();
                if (reported > 1) {
                    changeSeconds = 0.9 * changeSeconds + 0.1 * std::chrono::duration<double>(now - from).count();
                }
                from = now;
            }
        }
        const double delay = std::uniform_real_distribution<double>(
            0, 1.5 * changeSeconds + (writerBusy ? 2 * backgroundSeconds : idles ? 1.5 * changeSeconds : 0))(random);
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::duration<double>(delay);
        while (std::chrono::steady_clock::now() < killAt) {
        }
        ASSERT_EQ(::kill(writer, SIGKILL), 0);
        int status = 0;
        ASSERT_TRUE(readInt(hostEnd.answer, status));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        while (readInt(hostEnd.report, last)) {
        }
        for (int i = completed + 1; i <= last; ++i) done.apply(i);
        completed = last;

        // The store as the next launch reads it.
        const Value stored = UserDefaults(storePath).dictionaryRepresentation();
        std::map<std::string, int> onDisk;
        for (const auto& [key, held] : stored.dictionaryItems()) {
            onDisk[key] = changeOf(key, held);
            ASSERT_GE(onDisk[key], 0) << "round " << round << ": \"" << key << "\" holds no value whole";
        }
        DiskModel next = done;
        next.apply(completed + 1);
        if (done.allows(onDisk)) {
            ++landedNot;
        } else {
            ASSERT_TRUE(next.allows(onDisk)) << "round " << round << ", " << completed << " changes complete";
            ++landedWhole;
            done = std::move(next);
            ++completed;
        }
        if (!done.mayHold.empty()) ++(done.behind(onDisk) ? formerKept : writtenInBackground);
        // What it holds is now what the next writer starts from.
        done = DiskModel::of(onDisk);
        // The big keys hold values of 6,000 bytes or more, each in a file of its own; nothing else is left.
        std::size_t bigKeys = 0;
        for (const auto& [key, i] : onDisk) bigKeys += key.starts_with("big");
        ASSERT_EQ(valueFiles(storePath).size(), bigKeys) << "round " << round;
        for (const auto& name : filesBeside(storePath)) {
            ASSERT_EQ(name.find("damaged"), std::string::npos) << "round " << round;
            ASSERT_EQ(name.find(".tmp"), std::string::npos) << "round " << round;
        }
    }
    // The kills fell both before and after the store file of the change under
    // way was renamed, and both before and after the writer thread wrote a text.
    EXPECT_GT(landedWhole, 0);
    EXPECT_GT(landedNot, 0);
    EXPECT_GT(formerKept, 0);
    EXPECT_GT(writtenInBackground, 0);
    std::printf("kills: %d after the change under way, %d before; %d before a background write, %d after "
                "(%.1f ms a change, %.1f ms a background write)\n",
                landedWhole, landedNot, formerKept, writtenInBackground, changeSeconds * 1000, backgroundSeconds * 1000);
}
