#pragma once

// The user-defaults store: one file in the app's library folder holding typed
// values under text keys. Every change is saved at once, written whole to a
// temporary file, synced and renamed over the old one, so a crash never
// leaves a half-written store. A file that cannot be read is moved aside
// under a new name, logged, and the store starts empty. Reads are safe from
// any thread while the main thread writes.

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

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

    // The stored value, or nil.
    Value objectForKey(std::string_view key) const;
    // Stores value (nil removes the key) and saves at once. A value nested
    // deeper than Value::kMaxNesting is refused and logged; nothing changes.
    void setObject(const Value& value, std::string_view key);
    // Removes the key and saves at once.
    void removeObject(std::string_view key);
    // Writes the store whole; false when the file could not be written (the old file stays).
    bool synchronize();

    Value dictionaryRepresentation() const;
    const std::string& path() const { return path_; }

    // The file format, exposed for tests of damaged files.
    static std::string encode(const Value& dictionary);
    // Nil when the bytes are not a whole, intact store.
    static Value decode(const std::string& bytes);

private:
    void load();

    std::string path_;
    mutable std::shared_mutex mutex_;
    Value values_;
    std::mutex saveMutex_;
};

}  // namespace foundation
