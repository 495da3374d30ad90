#include "UserDefaults.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "AppFolders.h"
#include "Log.h"

namespace foundation {

namespace {

// File layout: magic, then one encoded value (the top dictionary), then an
// FNV-1a hash of the value's bytes so that a torn or damaged file is noticed.
constexpr char kMagic[] = "KLBSTORE1\n";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;

enum Tag : unsigned char { Null = 1, False = 2, True = 3, Integer = 4, Real = 5, Text = 6, Array = 7, Dictionary = 8 };

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void putU32(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
}

void putU64(std::string& out, std::uint64_t n) {
    for (int i = 0; i < 8; ++i) out += char((n >> (8 * i)) & 0xFF);
}

void putText(std::string& out, const std::string& s) {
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

std::string errnoText() { return std::strerror(errno); }

// Writes bytes to path through a synced temporary file and a rename.
bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + tmp + ": " + errnoText();
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + tmp + ": " + errnoText();
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        written += std::size_t(n);
    }
    if (::fsync(fd) != 0) {
        error = "cannot sync " + tmp + ": " + errnoText();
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
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::mutex gStandardMutex;
std::shared_ptr<UserDefaults> gStandard;

}  // namespace

std::string UserDefaults::encode(const Value& dictionary) {
    std::string payload;
    encodeValue(dictionary.isDictionary() ? dictionary : Value(Value::Dictionary{}), payload);
    std::string out(kMagic, kMagicSize);
    out += payload;
    putU64(out, fnv1a(payload));
    return out;
}

Value UserDefaults::decode(const std::string& bytes) {
    if (bytes.size() < kMagicSize + 8 || bytes.compare(0, kMagicSize, kMagic) != 0) return {};
    const std::string_view payload(bytes.data() + kMagicSize, bytes.size() - kMagicSize - 8);
    Reader hashReader{std::string_view(bytes).substr(bytes.size() - 8)};
    std::uint64_t hash;
    if (!hashReader.u64(hash) || hash != fnv1a(payload)) return {};
    Reader reader{payload};
    Value v;
    if (!reader.value(v, 0) || reader.pos != payload.size() || !v.isDictionary()) return {};
    return v;
}

std::string UserDefaults::pathIn(const std::string& libraryFolder) {
    return (std::filesystem::path(libraryFolder) / "Preferences" / "kelanbus.store").string();
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    std::lock_guard lock(gStandardMutex);
    if (!gStandard) {
        const std::string path = pathIn(AppFolders::library());
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        gStandard = std::make_shared<UserDefaults>(path);
    }
    return gStandard;
}

void UserDefaults::resetStandard() {
    std::lock_guard lock(gStandardMutex);
    gStandard.reset();
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)), values_(Value::Dictionary{}) { load(); }

void UserDefaults::load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // no store yet
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    Value v = decode(bytes);
    if (v.isDictionary()) {
        values_ = std::move(v);
        return;
    }
    // Keep the damaged file for inspection and start empty.
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path_ + ".damaged-" + std::to_string(n);
        if (!std::filesystem::exists(aside)) break;
    }
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        log("the settings store " + path_ + " could not be read and could not be moved aside (" + ec.message() +
            "); starting with an empty store");
    } else {
        log("the settings store " + path_ + " could not be read; it was moved to " + aside +
            " and the app starts with an empty store");
    }
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::shared_lock lock(mutex_);
    return values_[key];
}

void UserDefaults::setObject(const Value& value, std::string_view key) {
    // A deeper value would be written into a file that cannot be read back,
    // and the next launch would lose every key with it.
    if (!value.nestsWithin(Value::kMaxNesting)) {
        log("the settings store keeps values nested at most " + std::to_string(Value::kMaxNesting) +
            " levels deep; \"" + std::string(key) + "\" was not changed");
        return;
    }
    {
        std::unique_lock lock(mutex_);
        values_.set(key, value);
    }
    synchronize();
}

void UserDefaults::removeObject(std::string_view key) { setObject(Value(), key); }

bool UserDefaults::synchronize() {
    std::lock_guard saveLock(saveMutex_);
    std::string bytes;
    {
        std::shared_lock lock(mutex_);
        bytes = encode(values_);
    }
    std::string error;
    if (!writeWhole(path_, bytes, error)) {
        log("the settings store was not saved: " + error);
        return false;
    }
    return true;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::shared_lock lock(mutex_);
    return values_;
}

}  // namespace foundation
