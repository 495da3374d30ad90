#include "UserDefaults.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "AppFolders.h"
#include "Log.h"
#include "Thread.h"

namespace foundation {

namespace {

namespace fs = std::filesystem;

// The store file: a magic line, one encoded value (the top dictionary), then
// a hash of the value's bytes, so that a torn or damaged file is noticed.
// The first form holds every value in itself and hashes byte by byte
// (FNV-1a); the present one may name, for a key, a value file beside it
// instead of holding its value, and hashes eight bytes at a time (large
// values are hashed on every change of them). A value file: its own magic
// line, the encoded value and its hash.
constexpr char kMagicOne[] = "KLBSTORE1\n";
constexpr char kMagic[] = "KLBSTORE2\n";
constexpr char kValueMagic[] = "KLBVALUE1\n";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
static_assert(sizeof kMagicOne == sizeof kMagic && sizeof kValueMagic == sizeof kMagic);

// Value files are named after the store file, this word and 16 hex digits.
constexpr char kValueWord[] = ".value-";
constexpr std::size_t kValueIdDigits = 16;

enum Tag : unsigned char {
    Null = 1,
    False = 2,
    True = 3,
    Integer = 4,
    Real = 5,
    Text = 6,
    Array = 7,
    Dictionary = 8,
    // Under the top dictionary only: the value lies in a value file (name, its length, the hash of its value).
    ValueFile = 9,
};

constexpr std::uint64_t kFnvBasis = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = kFnvBasis;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= kFnvPrime;
    }
    return h;
}

// FNV-1a over little-endian 64-bit words, then the last bytes one by one.
std::uint64_t wordHash(std::string_view bytes) {
    std::uint64_t h = kFnvBasis;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        for (int b = 7; b >= 0; --b) word = (word << 8) | static_cast<unsigned char>(bytes[i + std::size_t(b)]);
        h ^= word;
        h *= kFnvPrime;
        h ^= h >> 32;
    }
    for (; i < bytes.size(); ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= kFnvPrime;
    }
    return h;
}

std::uint64_t hashFor(const char* magic, std::string_view bytes) {
    return std::strcmp(magic, kMagicOne) == 0 ? fnv1a(bytes) : wordHash(bytes);
}

void putU32(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
}

void putU64(std::string& out, std::uint64_t n) {
    for (int i = 0; i < 8; ++i) out += char((n >> (8 * i)) & 0xFF);
}

void putText(std::string& out, std::string_view s) {
    putU32(out, std::uint32_t(s.size()));
    out += s;
}

void encodeValue(const Value& v, std::string& out) {
    switch (v.type()) {
    case Value::Type::Nil:  // never stored: a nil inside a container is kept as null
    case Value::Type::Null: out += char(Null); break;
    case Value::Type::Bool: out += char(v.boolValue() ? True : False); break;
    case Value::Type::Integer:
        out += char(Integer);
        putU64(out, std::uint64_t(v.intValue()));
        break;
    case Value::Type::Real: {
        out += char(Real);
        const double d = v.doubleValue();
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        putU64(out, bits);
        break;
    }
    case Value::Type::Text:
        out += char(Text);
        putText(out, v.stringValue());
        break;
    case Value::Type::Array:
        out += char(Array);
        putU32(out, std::uint32_t(v.count()));
        for (const auto& item : v.arrayItems()) encodeValue(item, out);
        break;
    case Value::Type::Dictionary:
        out += char(Dictionary);
        putU32(out, std::uint32_t(v.count()));
        for (const auto& [k, item] : v.dictionaryItems()) {
            putText(out, k);
            encodeValue(item, out);
        }
        break;
    }
}

std::string encoded(const Value& v) {
    std::string out;
    encodeValue(v, out);
    return out;
}

struct Reader {
    std::string_view in;
    std::size_t pos = 0;

    bool u32(std::uint32_t& n) {
        if (in.size() - pos < 4) return false;
        n = 0;
        for (int i = 0; i < 4; ++i) n |= std::uint32_t(static_cast<unsigned char>(in[pos + std::size_t(i)])) << (8 * i);
        pos += 4;
        return true;
    }
    bool u64(std::uint64_t& n) {
        if (in.size() - pos < 8) return false;
        n = 0;
        for (int i = 0; i < 8; ++i) n |= std::uint64_t(static_cast<unsigned char>(in[pos + std::size_t(i)])) << (8 * i);
        pos += 8;
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t n;
        if (!u32(n) || in.size() - pos < n) return false;
        s.assign(in.substr(pos, n));
        pos += n;
        return true;
    }
    // depth: the containers around this value, the top dictionary first;
    // values under a key may nest Value::kMaxNesting deep, as setObject allows.
    bool value(Value& v, int depth) {
        if (pos >= in.size()) return false;
        const auto tag = static_cast<unsigned char>(in[pos++]);
        switch (tag) {
        case Null: v = Value::null(); return true;
        case False: v = false; return true;
        case True: v = true; return true;
        case Integer: {
            std::uint64_t n;
            if (!u64(n)) return false;
            v = static_cast<std::int64_t>(n);
            return true;
        }
        case Real: {
            std::uint64_t bits;
            if (!u64(bits)) return false;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            v = d;
            return true;
        }
        case Text: {
            std::string s;
            if (!text(s)) return false;
            v = std::move(s);
            return true;
        }
        case Array: {
            std::uint32_t n;
            if (depth > Value::kMaxNesting || !u32(n)) return false;
            Value::Array items;
            for (std::uint32_t i = 0; i < n; ++i) {
                Value item;
                if (!value(item, depth + 1)) return false;
                items.push_back(std::move(item));
            }
            v = std::move(items);
            return true;
        }
        case Dictionary: {
            std::uint32_t n;
            if (depth > Value::kMaxNesting || !u32(n)) return false;
            Value::Dictionary items;
            for (std::uint32_t i = 0; i < n; ++i) {
                std::string key;
                Value item;
                if (!text(key) || !value(item, depth + 1)) return false;
                items.insert_or_assign(std::move(key), std::move(item));
            }
            v = std::move(items);
            return true;
        }
        default: return false;
        }
    }
};

// The payload of a file of the given magic (the bytes between the magic and
// the hash), when the file is whole; otherwise false.
bool payloadOf(std::string_view bytes, const char* magic, std::string_view& payload, std::uint64_t& hash) {
    if (bytes.size() < kMagicSize + 8 || bytes.compare(0, kMagicSize, magic) != 0) return false;
    payload = bytes.substr(kMagicSize, bytes.size() - kMagicSize - 8);
    Reader hashReader{bytes.substr(bytes.size() - 8)};
    return hashReader.u64(hash) && hash == hashFor(magic, payload);
}

// A value file named by a store file.
struct ValueFileRef {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
};

// One key of a store file as read: its value, or the value file that holds it.
struct ReadEntry {
    std::string key;
    Value value;
    std::string_view bytes;  // the value's bytes in the store file (inline values)
    bool inFile = false;
    ValueFileRef file;
};

// The keys of a store file of either form; false when it is damaged.
bool readStoreFile(std::string_view bytes, std::vector<ReadEntry>& entries) {
    std::string_view payload;
    std::uint64_t hash;
    const bool one = payloadOf(bytes, kMagicOne, payload, hash);
    if (!one && !payloadOf(bytes, kMagic, payload, hash)) return false;
    Reader reader{payload};
    std::uint32_t n;
    if (reader.pos >= payload.size() || static_cast<unsigned char>(payload[reader.pos++]) != Dictionary ||
        !reader.u32(n)) {
        return false;
    }
    std::map<std::string, std::size_t, std::less<>> seen;
    for (std::uint32_t i = 0; i < n; ++i) {
        ReadEntry e;
        if (!reader.text(e.key)) return false;
        const std::size_t start = reader.pos;
        if (!one && reader.pos < payload.size() && static_cast<unsigned char>(payload[reader.pos]) == ValueFile) {
            ++reader.pos;
            e.inFile = true;
            if (!reader.text(e.file.name) || !reader.u64(e.file.size) || !reader.u64(e.file.hash)) return false;
        } else if (!reader.value(e.value, 1)) {
            return false;
        }
        e.bytes = payload.substr(start, reader.pos - start);
        // A key written twice keeps its last value, as a dictionary would.
        if (auto it = seen.find(e.key); it != seen.end()) {
            entries[it->second] = std::move(e);
        } else {
            seen.emplace(e.key, entries.size());
            entries.push_back(std::move(e));
        }
    }
    return reader.pos == payload.size();
}

std::string valuePrefix(const std::string& storePath) { return fs::path(storePath).filename().string() + kValueWord; }

// Whether name is a value file name of the store: the prefix and 16 lower-case hex digits, nothing else.
bool isValueFileName(const std::string& storePath, const std::string& name) {
    const std::string prefix = valuePrefix(storePath);
    if (name.size() != prefix.size() + kValueIdDigits || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::mutex gOpenFaultMutex;
UserDefaults::OpenFault gOpenFault;

// How reading a file of the store ended.
enum class FileRead { Whole, Missing, Failed };

// One attempt at reading the file at path whole; error holds errno when it failed.
FileRead readOnce(const std::string& path, std::string& bytes, int& error) {
    bytes.clear();
    {
        std::lock_guard lock(gOpenFaultMutex);
        if (gOpenFault) error = gOpenFault(path);
        else error = 0;
    }
    int fd = -1;
    if (error == 0) {
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) error = errno;
    }
    if (fd < 0) return error == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(std::size_t(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            bytes.clear();
            return FileRead::Failed;
        }
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return FileRead::Whole;
}

// Reads the file at path whole. An open or read that fails for a passing
// reason (too many open files, no memory, an interrupted device) is tried
// again at once: a store that is there is never taken for an empty one.
FileRead readFile(const std::string& path, std::string& bytes, int& error) {
    constexpr int kAttempts = 3;
    FileRead result = FileRead::Failed;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        result = readOnce(path, bytes, error);
        if (result != FileRead::Failed) break;
    }
    return result;
}

std::string readWholeFile(const std::string& path, bool& ok) {
    std::string bytes;
    int error = 0;
    ok = readFile(path, bytes, error) == FileRead::Whole;
    return bytes;
}

// The value a store file names, from its value file; false when the file is
// missing, is not the one named or is damaged.
bool readValueFile(const std::string& storePath, const ValueFileRef& ref, Value& out) {
    if (!isValueFileName(storePath, ref.name)) return false;
    bool ok;
    const std::string bytes = readWholeFile((fs::path(folderOf(storePath)) / ref.name).string(), ok);
    if (!ok || bytes.size() != ref.size) return false;
    std::string_view payload;
    std::uint64_t hash;
    if (!payloadOf(bytes, kValueMagic, payload, hash) || hash != ref.hash) return false;
    Reader reader{payload};
    return reader.value(out, 1) && reader.pos == payload.size();
}

std::string errnoText() { return std::strerror(errno); }

// The value files beside the store file, by name; false (with error) when
// its folder cannot be listed, tried again at once as a read is.
bool listValueFiles(const std::string& storePath, std::set<std::string>& names, std::string& error) {
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        names.clear();
        std::error_code ec;
        for (fs::directory_iterator it(folderOf(storePath), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (isValueFileName(storePath, name)) names.insert(name);
        }
        if (!ec) return true;
        error = ec.message();
    }
    return false;
}

void syncFolder(const std::string& folder) {
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

std::mutex gWriteFaultMutex;
UserDefaults::WriteFault gWriteFault;

// Writes the pieces to fd whole and syncs them; false (with error) otherwise.
bool writeAndSync(int fd, std::initializer_list<std::string_view> pieces, const std::string& name, std::string& error) {
    {
        UserDefaults::WriteFault fault;
        {
            std::lock_guard lock(gWriteFaultMutex);
            fault = gWriteFault;
        }
        std::size_t bytes = 0;
        for (std::string_view piece : pieces) bytes += piece.size();
        if (const int failure = fault ? fault(name, bytes) : 0) {
            error = "cannot write " + name + ": " + std::strerror(failure);
            return false;
        }
    }
    for (std::string_view piece : pieces) {
        std::size_t written = 0;
        while (written < piece.size()) {
            const ssize_t n = ::write(fd, piece.data() + written, piece.size() - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = "cannot write " + name + ": " + errnoText();
                return false;
            }
            written += std::size_t(n);
        }
    }
    if (::fsync(fd) != 0) {
        error = "cannot sync " + name + ": " + errnoText();
        return false;
    }
    return true;
}

// Writes bytes to path through a synced temporary file and a rename.
bool writeWhole(const std::string& path, std::initializer_list<std::string_view> pieces, std::string& error) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + tmp + ": " + errnoText();
        return false;
    }
    if (!writeAndSync(fd, pieces, tmp, error)) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + errnoText();
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

// A name for a new value file that no file has yet.
std::string freshValueFileName(const std::string& storePath) {
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex randomMutex;
    std::uint64_t n;
    {
        std::lock_guard lock(randomMutex);
        n = random();
    }
    char digits[kValueIdDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(n));
    return valuePrefix(storePath) + digits;
}

// The name under which a damaged file is quarantined: the first of the form
// base + ".damaged-N" that no file has. A name whose state cannot be learnt
// counts as taken, up to a bound.
std::string quarantineName(const std::string& base) {
    constexpr int kTries = 10000;
    for (int n = 1;; ++n) {
        std::string name = base + ".damaged-" + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(name, ec).type() == fs::file_type::not_found || n == kTries) return name;
    }
}

// Writes a new value file of the encoded value bytes beside the store file
// and syncs it (not its folder); its name and what the store file keeps for
// it (the reference), or false with why.
bool writeValueFile(const std::string& storePath, std::string_view bytes, std::string& name, std::string& ref,
                    std::string& error) {
    const std::string folder = folderOf(storePath);
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        name = freshValueFileName(storePath);
        fd = ::open((fs::path(folder) / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot make a value file in " + folder + ": " + errnoText();
        return false;
    }
    const std::uint64_t hash = wordHash(bytes);
    std::string trailer;
    putU64(trailer, hash);
    const std::string file = (fs::path(folder) / name).string();
    if (!writeAndSync(fd, {std::string_view(kValueMagic, kMagicSize), bytes, trailer}, file, error)) {
        ::close(fd);
        ::unlink(file.c_str());
        return false;
    }
    ::close(fd);
    ref.assign(1, char(ValueFile));
    putText(ref, name);
    putU64(ref, kMagicSize + bytes.size() + 8);
    putU64(ref, hash);
    return true;
}

std::mutex gStandardMutex;
std::shared_ptr<UserDefaults> gStandard;

}  // namespace

std::string UserDefaults::encode(const Value& dictionary) {
    std::string payload = encoded(dictionary.isDictionary() ? dictionary : Value(Value::Dictionary{}));
    std::string out(kMagic, kMagicSize);
    out += payload;
    putU64(out, wordHash(payload));
    return out;
}

Value UserDefaults::decode(const std::string& bytes) {
    std::vector<ReadEntry> entries;
    if (!readStoreFile(bytes, entries)) return {};
    Value::Dictionary values;
    for (auto& e : entries) {
        if (e.inFile) return {};  // not a store that holds its values in itself
        values.insert_or_assign(std::move(e.key), std::move(e.value));
    }
    return Value(std::move(values));
}

Value UserDefaults::read(const std::string& path, std::vector<std::string>* damagedKeys) {
    bool ok;
    const std::string bytes = readWholeFile(path, ok);
    std::vector<ReadEntry> entries;
    if (!ok || !readStoreFile(bytes, entries)) return {};
    Value::Dictionary values;
    for (auto& e : entries) {
        if (e.inFile && !readValueFile(path, e.file, e.value)) {
            if (damagedKeys) damagedKeys->push_back(e.key);
            continue;
        }
        values.insert_or_assign(std::move(e.key), std::move(e.value));
    }
    return Value(std::move(values));
}

void UserDefaults::setOpenFaultForTesting(OpenFault fault) {
    std::lock_guard lock(gOpenFaultMutex);
    gOpenFault = std::move(fault);
}

void UserDefaults::setWriteFaultForTesting(WriteFault fault) {
    std::lock_guard lock(gWriteFaultMutex);
    gWriteFault = std::move(fault);
}

std::string UserDefaults::pathIn(const std::string& libraryFolder) {
    return (fs::path(libraryFolder) / "Preferences" / "kelanbus.store").string();
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    std::lock_guard lock(gStandardMutex);
    if (!gStandard) {
        const std::string path = pathIn(AppFolders::library());
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        gStandard = std::make_shared<UserDefaults>(path);
    }
    return gStandard;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(gStandardMutex);
    gStandard.reset();
}

namespace {

// The last stamp taken, by any store.
std::atomic<std::uint64_t> gStamps{0};

}  // namespace

UserDefaults::UserDefaults(std::string path)
    : path_(std::move(path)), values_(Value::Dictionary{}), opened_(++gStamps) {
    load();
}

UserDefaults::~UserDefaults() {
    std::unique_lock saveLock(saveMutex_);
    written_.wait(saveLock, [this] { return !writing_; });
}

void UserDefaults::load() {
    // A temporary file left by a kill during a save: never read, so of no use.
    // (A folder of that name, which no save makes, is left alone.)
    ::unlink((path_ + ".tmp").c_str());

    std::string bytes;
    int error = 0;
    const FileRead state = readFile(path_, bytes, error);
    std::vector<ReadEntry> entries;
    if (state == FileRead::Failed || (state == FileRead::Whole && !readStoreFile(bytes, entries))) {
        // Neither the store file nor the value files it may name are used or
        // written over: they are quarantined for inspection under one new
        // name, and the store starts empty. Until they are, nothing is saved.
        unreadable_ = state == FileRead::Failed ? std::strerror(error) : std::string();
        quarantinePending_ = true;
        std::string why;
        if (quarantineLocked(why)) return;
        log("the settings store " + path_ + " could not be read" +
            (unreadable_.empty() ? std::string() : " (" + unreadable_ + ")") + " and could not be quarantined (" + why +
            "); the app starts with an empty store and saves nothing until it is quarantined");
        return;
    }

    const std::string folder = folderOf(path_);
    // Files of unreadable values that could not be quarantined: kept where they are.
    std::set<std::string> left;
    Value::Dictionary values;
    for (auto& e : entries) {
        if (e.inFile) {
            if (!readValueFile(path_, e.file, e.value)) {
                // Only this key is lost; its file is quarantined for inspection.
                std::string where = "missing";
                if (isValueFileName(path_, e.file.name)) {
                    const std::string file = (fs::path(folder) / e.file.name).string();
                    const std::string quarantined = quarantineName(file);
                    std::error_code moved;
                    fs::rename(file, quarantined, moved);
                    if (!moved) where = "moved to " + quarantined;
                    else if (moved != std::errc::no_such_file_or_directory) {
                        where = "left in " + file;
                        left.insert(e.file.name);
                    }
                }
                log("the value of \"" + e.key + "\" in the settings store could not be read (its file " + where +
                    "); the other values are kept");
                continue;
            }
            files_.insert(e.file.name);
            entries_[e.key] = Entry{std::string(e.bytes), e.file.name};
        } else {
            std::string own(e.bytes);
            // A large value of a store of the first form goes to a file of its
            // own at the next save; until its file is written, the store file
            // keeps it in itself.
            if (own.size() >= kOwnFileFrom) unwritten_[e.key] = own;
            entries_[e.key] = Entry{std::move(own), {}};
        }
        values.insert_or_assign(std::move(e.key), std::move(e.value));
    }
    values_ = Value(std::move(values));

    // Value files no store file names (a save ended by a kill before its store
    // file was renamed, or after but before the old file was removed). Only
    // a store file read whole tells which those are: without one, they wait.
    if (state == FileRead::Missing) return;
    std::set<std::string> present;
    std::string unlisted;
    if (!listValueFiles(path_, present, unlisted)) return;
    std::error_code ec;
    for (const auto& name : present) {
        if (!files_.count(name) && !left.count(name)) fs::remove(fs::path(folder) / name, ec);
    }
}

bool UserDefaults::quarantineLocked(std::string& why) {
    const std::string folder = folderOf(path_);
    // The value files go with the store file, so that none of them is later
    // taken for a file that no store file names.
    std::set<std::string> present;
    std::string unlisted;
    if (!listValueFiles(path_, present, unlisted)) {
        why = "its folder cannot be listed: " + unlisted;
        return false;
    }
    const std::string quarantined = quarantineName(path_);
    std::error_code ec;
    fs::rename(path_, quarantined, ec);
    // A store file removed meanwhile leaves nothing to write over; its value files are still quarantined.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        why = ec.message();
        return false;
    }
    const std::string quarantinedPrefix = fs::path(quarantined).filename().string() + kValueWord;
    const std::size_t prefixSize = valuePrefix(path_).size();
    for (const auto& name : present) {
        std::error_code moved;
        fs::rename(fs::path(folder) / name, fs::path(folder) / (quarantinedPrefix + name.substr(prefixSize)), moved);
    }
    quarantinePending_ = false;
    log("the settings store " + path_ + " could not be read" +
        (unreadable_.empty() ? std::string() : " (" + unreadable_ + ")") + "; it was moved to " + quarantined +
        " and the app starts with an empty store");
    return true;
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::shared_lock lock(mutex_);
    return values_[key];
}

Value UserDefaults::objectForKey(std::string_view key, std::uint64_t& stamp) const {
    std::shared_lock lock(mutex_);
    const auto changed = stamps_.find(key);
    stamp = changed == stamps_.end() ? opened_ : changed->second;
    return values_[key];
}

std::uint64_t UserDefaults::stampOf(std::string_view key) const {
    std::shared_lock lock(mutex_);
    const auto changed = stamps_.find(key);
    return changed == stamps_.end() ? opened_ : changed->second;
}

void UserDefaults::setObject(Value value, std::string_view key) {
    // A deeper value would be written into a file that cannot be read back,
    // and the next launch would lose every key with it.
    if (!value.nestsWithin(Value::kMaxNesting)) {
        log("the settings store keeps values nested at most " + std::to_string(Value::kMaxNesting) +
            " levels deep; \"" + std::string(key) + "\" was not changed");
        return;
    }
    std::lock_guard saveLock(saveMutex_);
    // The value it holds, saved: there is nothing to write (a line opened
    // again with the reply kept from last time, a setting chosen again).
    // Only this thread changes values_, so reading it needs no lock here.
    if (saved_ && values_[key] == value) return;
    const std::string name(key);
    unwritten_.erase(name);
    // A change also tries again the texts that could not be written before.
    retryBackgroundWritesLocked();
    if (value.textSize() >= kBackgroundWriteFrom) {
        // The store file keeps naming the old value until the writer thread has written the new one.
        auto [write, first] = background_.try_emplace(name);
        write->second.setting = ++settings_;
        if (first) write->second.since = write->second.setting;
        write->second.failed = false;
        {
            std::unique_lock lock(mutex_);
            values_.set(key, std::move(value));
            stamps_.insert_or_assign(name, ++gStamps);
        }
        startWriterLocked();
        return;
    }
    background_.erase(name);
    if (value.isNil()) {
        entries_.erase(name);
    } else if (std::string bytes = encoded(value); bytes.size() >= kOwnFileFrom) {
        // The store file keeps naming the old value until the new one's file is written.
        unwritten_[name] = std::move(bytes);
    } else {
        entries_[name] = Entry{std::move(bytes), {}};
    }
    {
        std::unique_lock lock(mutex_);
        values_.set(key, std::move(value));
        stamps_.insert_or_assign(name, ++gStamps);
    }
    saved_ = saveLocked();
}

void UserDefaults::removeObject(std::string_view key) { setObject(Value(), key); }

bool UserDefaults::synchronize() {
    std::unique_lock saveLock(saveMutex_);
    retryBackgroundWritesLocked();
    written_.wait(saveLock, [this] { return !writing_; });
    if (!saved_) saved_ = saveLocked();
    return saved_;
}

bool UserDefaults::writeValueFilesLocked() {
    if (unwritten_.empty()) return true;
    std::string error;
    bool written = false;
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        std::string name, ref;
        if (!writeValueFile(path_, it->second, name, ref, error)) {
            // Its key keeps naming its former value; the other keys are saved.
            log("the settings store could not save \"" + it->first + "\" (it keeps its former value): " + error);
            ++it;
            continue;
        }
        written = true;
        files_.insert(name);
        entries_[it->first] = Entry{std::move(ref), name};
        it = unwritten_.erase(it);
    }
    // The new files' names are on disk before a store file names them.
    if (written) syncFolder(folderOf(path_));
    return unwritten_.empty();
}

bool UserDefaults::backgroundWriteFailedLocked() const {
    for (const auto& [key, write] : background_) {
        if (write.failed) return true;
    }
    return false;
}

void UserDefaults::retryBackgroundWritesLocked() {
    bool again = false;
    for (auto& [key, write] : background_) {
        again |= write.failed;
        write.failed = false;
    }
    if (again) startWriterLocked();
}

void UserDefaults::startWriterLocked() {
    if (writing_) return;
    writing_ = true;
    Thread::detach([this] { runWriter(); }, "settings store");
}

void UserDefaults::runWriter() {
    std::unique_lock saveLock(saveMutex_);
    for (;;) {
        const auto next = std::find_if(background_.begin(), background_.end(),
                                       [](const auto& write) { return !write.second.failed; });
        if (next == background_.end()) break;
        const std::string key = next->first;
        const std::uint64_t setting = next->second.setting;
        // The text of that setting: values_ changes only while saveMutex_ is held.
        Value value;
        {
            std::shared_lock lock(mutex_);
            value = values_[key];
        }
        // Encoded and written without holding up the main thread's changes.
        saveLock.unlock();
        std::string bytes = encoded(value);
        value = Value();
        std::string name, ref, error;
        const bool written = writeValueFile(path_, bytes, name, ref, error);
        bytes = std::string();
        if (written) syncFolder(folderOf(path_));
        saveLock.lock();
        const auto now = background_.find(key);
        if (now == background_.end() || now->second.since > setting) {
            // Set to a smaller value or removed meanwhile, which the store
            // file names since: this file is named by no store file.
            if (written) ::unlink((fs::path(folderOf(path_)) / name).c_str());
            continue;
        }
        if (!written) {
            // Its key keeps naming its former value; tried again at the next
            // change or synchronize(). (A text set again meanwhile is tried now.)
            if (now->second.setting == setting) {
                now->second.failed = true;
                log("the settings store could not save \"" + key + "\" (it keeps its former value): " + error);
            }
            // A change that failed while this text took the room is written now that it is gone.
            if (!storeCurrent_ || !unwritten_.empty()) saveLocked();
            saved_ = false;
            continue;
        }
        // The store file names it even when the key was set again meanwhile:
        // the newer text is written next, and a key set again faster than one
        // write takes still comes to disk.
        files_.insert(name);
        entries_[key] = Entry{std::move(ref), name};
        if (now->second.setting == setting) background_.erase(now);
        saved_ = saveLocked();
    }
    writing_ = false;
    written_.notify_all();
}

bool UserDefaults::saveLocked() {
    if (quarantinePending_) {
        std::string why;
        if (!quarantineLocked(why)) {
            log("the settings store was not saved: " + path_ + " could not be read and could not be quarantined (" +
                why + ")");
            storeCurrent_ = false;
            return false;
        }
    }
    const bool valuesWritten = writeValueFilesLocked();
    std::string payload(1, char(Dictionary));
    putU32(payload, std::uint32_t(entries_.size()));
    for (const auto& [key, entry] : entries_) {
        putText(payload, key);
        payload += entry.bytes;
    }
    std::string trailer;
    putU64(trailer, wordHash(payload));
    std::string error;
    if (!writeWhole(path_, {std::string_view(kMagic, kMagicSize), payload, trailer}, error)) {
        log("the settings store was not saved: " + error);
        storeCurrent_ = false;
        return false;
    }
    storeCurrent_ = true;
    removeUnnamedValueFilesLocked();
    return valuesWritten && !backgroundWriteFailedLocked();
}

void UserDefaults::removeUnnamedValueFilesLocked() {
    std::set<std::string> named;
    for (const auto& [key, entry] : entries_) {
        if (!entry.file.empty()) named.insert(entry.file);
    }
    const std::string folder = folderOf(path_);
    for (auto it = files_.begin(); it != files_.end();) {
        if (named.count(*it)) {
            ++it;
            continue;
        }
        ::unlink((fs::path(folder) / *it).c_str());
        it = files_.erase(it);
    }
}

Value UserDefaults::dictionaryRepresentation() const {
    std::shared_lock lock(mutex_);
    return values_;
}

}  // namespace foundation
