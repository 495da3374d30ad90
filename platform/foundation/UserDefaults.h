#pragma once

// The user-defaults store: typed values under text keys, kept in the app's
// library folder. Every change is saved at once and a kill at any moment
// loses nothing saved before: the store file is written whole to a temporary
// file, synced and renamed over the old one. Small values live in the store
// file itself; a large value (a cached reply, the route list) lives in a
// value file of its own beside it, written once when it changes and synced
// before the store file names it, so that changing a small setting writes
// only the small values, however much is kept. A value file is removed once
// the store file no longer names it; one left by a kill is removed when the
// store is next opened.
//
// A store file that cannot be read, damaged or failing to open or read (each
// read is tried again at once first), is quarantined: renamed with its value
// files to a name of its own (".damaged-N"), logged, and the store starts
// empty; until it is quarantined, nothing is written over it. A value file
// that cannot be read loses only its own key: it is quarantined the same way
// and logged, every other value is kept. A save that fails keeps its changes
// pending: the next change, or synchronize(), writes them. A large value
// whose file cannot be written (a full disk) leaves its key naming its former
// value meanwhile; every other change is still saved. A temporary file left
// by a kill during a save is removed when the store opens. Stores of the
// earlier single-file form are read as ever and take the new form at their
// next change. Reads are safe from any thread while the main thread writes.
//
// Background writes: a text of a megabyte or more (a cached reply of
// megabytes) is encoded and written on the store's writer thread, so that
// keeping it costs the main thread nothing per byte. It reads back at once,
// and is on disk once its value file is written and a store file names it;
// until then the store file names the value it replaced, so a kill meanwhile
// loses that one change and nothing else. A text set again while the one
// before is being written is written next, the one before coming to disk in
// between. One that cannot be written is tried again by the writer thread at
// the next change or synchronize(); synchronize() waits for the writer.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Value.h"

namespace foundation {

class UserDefaults {
public:
    // The store of the app, in AppFolders::library(); opened on first use.
    static std::shared_ptr<UserDefaults> standard();
    // Forgets the open store so that the next standard() opens it again
    // (after the app's folders moved, or to read what a restart would read).
    static void resetStandard();
    // Where the app's store lies in a library folder.
    static std::string pathIn(const std::string& libraryFolder);

    explicit UserDefaults(std::string path);
    // Waits for the writer thread's writes.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The stored value, or nil.
    Value objectForKey(std::string_view key) const;
    // The same, with the stamp of the value read (see stampOf).
    Value objectForKey(std::string_view key, std::uint64_t& stamp) const;
    // A number that names the value under key as it is now, never 0: the
    // key never has that stamp with another value, in this store or any
    // other opened since the app started, so that one who read a value of
    // megabytes can tell whether it is still the one stored without reading
    // or comparing it again. A change of the key and the opening of a store
    // take new stamps; setting the value the key holds keeps its stamp.
    std::uint64_t stampOf(std::string_view key) const;
    // Stores value (nil removes the key) and saves at once; a value equal to
    // the one held, once saved, writes nothing. A value nested deeper than
    // Value::kMaxNesting is refused and logged; nothing changes.
    void setObject(Value value, std::string_view key);
    // Removes the key and saves at once.
    void removeObject(std::string_view key);
    // Saves what is not saved yet (writes nothing when all is saved); false
    // when it could not be written (the files on disk stay as they were, the
    // changes stay pending, and the next change or synchronize tries again).
    bool synchronize();

    Value dictionaryRepresentation() const;
    const std::string& path() const { return path_; }

    // An encoded value from this size on goes to a value file of its own.
    static constexpr std::size_t kOwnFileFrom = 4096;
    // A text from this size on is a background write, on the writer thread.
    static constexpr std::size_t kBackgroundWriteFrom = 1 << 20;

    // The store at path with its value files, read without changing anything:
    // nil when the store file is missing or cannot be read. The keys whose
    // value file cannot be read are left out and added to damagedKeys.
    static Value read(const std::string& path, std::vector<std::string>* damagedKeys = nullptr);
    // A store file holding every value in itself, and its reading (nil when
    // the bytes are not a whole, intact store of that kind), for tests and
    // benchmarks of the format.
    static std::string encode(const Value& dictionary);
    static Value decode(const std::string& bytes);

    // For tests of failing disks: asked before each open of a store or value
    // file for reading; an errno it returns fails that open as the system
    // would. An empty function removes it.
    using OpenFault = std::function<int(const std::string& path)>;
    static void setOpenFaultForTesting(OpenFault fault);
    // For tests of full disks: asked, on the thread that writes it, before a
    // file of the store (its temporary store file or a value file) is
    // written, with the number of bytes it is to hold; an errno it returns
    // fails that write as the system would. An empty function removes it.
    using WriteFault = std::function<int(const std::string& path, std::size_t bytes)>;
    static void setWriteFaultForTesting(WriteFault fault);

private:
    // What the store file holds for one key: the value's bytes, or the name
    // of its value file with that file's length and check sum.
    struct Entry {
        std::string bytes;
        std::string file;
    };

    void load();
    // Writes the value files it can of unwritten_, then the store file naming
    // entries_. False when the store file could not be written or a change is
    // still not on disk (a value file or a background write that failed).
    bool saveLocked();
    // Writes the value files of the keys in unwritten_; a key whose file
    // cannot be written stays there, naming its former value meanwhile.
    // False when any is left.
    bool writeValueFilesLocked();
    void removeUnnamedValueFilesLocked();
    // Quarantines the store file that could not be read with its value
    // files; false (with why) when that cannot be done now.
    bool quarantineLocked(std::string& why);
    bool backgroundWriteFailedLocked() const;
    // The background writes that failed are tried again.
    void retryBackgroundWritesLocked();
    void startWriterLocked();
    // The writer thread: writes the texts of background_ until none is left
    // to try.
    void runWriter();

    std::string path_;
    mutable std::shared_mutex mutex_;
    Value values_;
    // Under mutex_: the stamps of the keys changed since the store opened;
    // any other key has the store's own.
    std::map<std::string, std::uint64_t, std::less<>> stamps_;
    const std::uint64_t opened_;

    // Saving: taken by every change and save, so changes are written in order.
    std::mutex saveMutex_;
    std::map<std::string, Entry, std::less<>> entries_;
    // Large values whose value file is still to be written, by key.
    std::map<std::string, std::string, std::less<>> unwritten_;
    // Background writes: texts set but not yet written by the writer thread, by key.
    struct BackgroundWrite {
        // The number of the key's newest setting, so that a text replaced
        // while it was written is followed by the newer one.
        std::uint64_t setting = 0;
        // The first of the texts the key was set to in a row, since it last
        // took another value: a text written from then on may be named.
        std::uint64_t since = 0;
        // Its last write failed; it waits for the next change or synchronize().
        bool failed = false;
    };
    std::map<std::string, BackgroundWrite, std::less<>> background_;
    std::uint64_t settings_ = 0;
    bool writing_ = false;  // the writer thread runs
    std::condition_variable written_;  // told when it ends
    // Value files on disk that this store made or read.
    std::set<std::string> files_;
    // Whether the last save wrote everything (a failed one is tried again at the next change).
    bool saved_ = true;
    // Whether the last write of the store file succeeded.
    bool storeCurrent_ = true;
    // The store file could not be read and is still to be quarantined before
    // anything is written; why it could not be read (empty: it was damaged).
    bool quarantinePending_ = false;
    std::string unreadable_;
};

}  // namespace foundation
