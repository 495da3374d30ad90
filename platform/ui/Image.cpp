/*
 * Resolves named resource images and wraps downloaded picture bytes, reading only the pixel size
 * from a PNG or JPEG header without decoding pixels. Image::named caches each folder-and-name
 * pair, failures included, under gMutex, and Image::load tries candidate files through
 * Resources::pathFor, which keeps names inside the resources folder. A picture from bytes moves
 * through keptAt, letBodyGo and fileGoing under its own mutex_, with file reads done outside that
 * lock. The allocator helpers act only under glibc.
 */
#include "ui/Image.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ui {

namespace fs = std::filesystem;

namespace {

// Guards gFolder, gMissing and gNamed; per-image state uses each Image's own mutex_.
std::mutex gMutex;
std::string gFolder =
#ifdef KELAN_RESOURCES_DIR
    KELAN_RESOURCES_DIR;
#else
    "Resources";
#endif
// Names that resolved to nothing, kept until clearMissingNames.
std::set<std::string> gMissing;
// Named images by resources folder and name (nullptr for a name that did not
// resolve): pages ask for the same few images on every table reload, and
// resources do not change while the app runs.
std::map<std::pair<std::string, std::string>, std::shared_ptr<Image>> gNamed;

// The whole file as bytes; nullopt only when it cannot be opened.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Big-endian read; each char goes through unsigned char so bytes above 127 do not sign-extend, and
// callers check that at + 3 is in range.
std::uint32_t be32(const std::string& b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(b[at + 3]));
}

std::uint32_t be16(const std::string& b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 8) | std::uint32_t(static_cast<unsigned char>(b[at + 1]));
}

// Pixel size of a PNG or JPEG, or nothing.
std::optional<Size> pixelSize(const std::string& b) {
    // Width and height are the big-endian words at offsets 16 and 20, after the signature and the
    // chunk name at 12.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
        return Size{double(be32(b, 16)), double(be32(b, 20))};
    }
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
        std::size_t i = 2;
        // Walks marker segments: each must start with 0xFF, and its two-byte length counts itself
        // but not the marker, so the next segment starts 2 + length on; i + 9 < size keeps every
        // read up to i + 8 in range.
        while (i + 9 < b.size()) {
            if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
            const unsigned marker = static_cast<unsigned char>(b[i + 1]);
            const std::size_t length = be16(b, i + 2);
            if (length < 2) return std::nullopt;
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            // Frame segments store the height at i + 5 and the width at i + 7, hence the swapped
            // order.
            if (frame) return Size{double(be16(b, i + 7)), double(be16(b, i + 5))};
            i += 2 + length;
        }
    }
    return std::nullopt;
}

// Compares whole path components, so "a..b.png" passes while "img/../x" and "/x" are refused.
bool safeName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    const fs::path p(name);
    if (p.is_absolute()) return false;
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

Image::Image(std::string name, std::string path, std::string bytes, Size size, double scale)
    : name_(std::move(name)), path_(std::move(path)), bodySize_(bytes.size()), size_(size), scale_(scale) {
    // Empty bytes leave body_ null; bodySize_ was taken before the move.
    if (!bytes.empty()) body_ = std::make_shared<const std::string>(std::move(bytes));
}

std::shared_ptr<const std::string> Image::body() const {
    std::string file = path_;
    {
        std::lock_guard lock(mutex_);
        if (body_) return body_;
        if (file.empty()) file = keptFile_;
    }
    if (file.empty()) return nullptr;
    // Read outside the lock and never stored, so a named image reads its file on every call.
    auto bytes = readFile(file);
    if (!bytes) return nullptr;
    return std::make_shared<const std::string>(std::move(*bytes));
}

std::string Image::data() const {
    auto bytes = body();
    return bytes ? *bytes : std::string();
}

void Image::keptAt(std::string file) {
    std::lock_guard lock(mutex_);
    keptFile_ = std::move(file);
}

std::size_t Image::letBodyGo() {
    std::shared_ptr<const std::string> going;
    {
        std::lock_guard lock(mutex_);
        // Without a kept file the bytes could not be had again, so they stay.
        if (!body_ || keptFile_.empty()) return 0;
        going = std::move(body_);
        body_.reset();
    }
    // Freed here, outside the lock, unless a reader still holds it.
    return going.use_count() == 1 ? going->size() : 0;
}

void Image::fileGoing() {
    std::string file;
    {
        std::lock_guard lock(mutex_);
        // Once taken, keptFile_ is empty, so later letBodyGo calls keep the bytes.
        file = std::move(keptFile_);
        keptFile_.clear();
        if (body_ || file.empty()) return;
    }
    auto bytes = readFile(file);
    if (!bytes) return;
    auto body = std::make_shared<const std::string>(std::move(*bytes));
    std::lock_guard lock(mutex_);
    // Fills body_ only if nothing set it while the file was being read.
    if (!body_) body_ = std::move(body);
}

bool Image::holdsBody() const {
    std::lock_guard lock(mutex_);
    return body_ != nullptr;
}

void returnLargeBlocksWhenFreed() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 1 << 20); });
#endif
}

void returnFreedMemory(std::size_t bytesFreed) {
#ifdef __GLIBC__
    // A trim walks the heaps: once per this many bytes freed, not per block.
    constexpr std::size_t kTrimEvery = std::size_t(16) << 20;
    static std::atomic<std::size_t> freed{0};
    // With the 16 MiB step, frees of 10 MiB and then 7 MiB sum to 17 MiB, so the second call
    // resets the count and trims.
    if (freed.fetch_add(bytesFreed) + bytesFreed < kTrimEvery) return;
    freed = 0;
    malloc_trim(0);
#else
    (void)bytesFreed;
#endif
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    const auto key = std::make_pair(Resources::folder(), name);
    {
        std::lock_guard lock(gMutex);
        if (auto it = gNamed.find(key); it != gNamed.end()) {
            // A cached miss is recorded again so that it shows up after clearMissingNames.
            if (!it->second) gMissing.insert(name);
            return it->second;
        }
    }
    // Loaded outside gMutex: load reaches Resources::folder, which takes gMutex itself.
    auto image = load(name);
    std::lock_guard lock(gMutex);
    if (!image) gMissing.insert(name);
    // A nullptr result is cached too, so a missing name is not searched for again.
    gNamed.emplace(key, image);
    return image;
}

std::shared_ptr<Image> Image::load(const std::string& name) {
    // "name@2x.png" first, then "name.png", then the name as it stands.
    std::string stem = name;
    std::string ext;
    const auto dot = name.rfind('.');
    // A dot followed by a slash belongs to a folder name, so "a.b/c" keeps no extension.
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    const std::string extension = ext.empty() ? ".png" : ext;
    struct Candidate {
        std::string file;
        double scale;
    };
    const Candidate candidates[] = {{stem + "@2x" + extension, 2}, {stem + extension, 1}, {name, 1}};
    for (const auto& c : candidates) {
        const std::string path = Resources::pathFor(c.file);
        if (path.empty()) continue;
        auto bytes = readFile(path);
        if (!bytes) continue;
        auto px = pixelSize(*bytes);
        if (!px) continue;
        return std::make_shared<Image>(name, path, std::string(), Size{px->width / c.scale, px->height / c.scale},
                                       c.scale);
    }
    return nullptr;
}

std::shared_ptr<Image> Image::fromData(std::string bytes) {
    auto px = pixelSize(bytes);
    if (!px) return nullptr;
    return std::make_shared<Image>("", "", std::move(bytes), *px, 1);
}

std::set<std::string> Image::missingNames() {
    std::lock_guard lock(gMutex);
    return gMissing;
}

void Image::clearMissingNames() {
    std::lock_guard lock(gMutex);
    gMissing.clear();
}

void Resources::setFolder(const std::string& folder) {
    std::lock_guard lock(gMutex);
    gFolder = folder;
}

std::string Resources::folder() {
    std::lock_guard lock(gMutex);
    return gFolder;
}

std::string Resources::pathFor(const std::string& name, std::initializer_list<const char*> extensions) {
    if (!safeName(name)) return {};
    const fs::path base(folder());
    std::error_code ec;
    auto existing = [&](const std::string& file) -> std::string {
        const fs::path p = base / file;
        // The error_code overload makes a failing check count as absent instead of throwing;
        // folders are not regular files and never match.
        return fs::is_regular_file(p, ec) ? p.string() : std::string();
    };
    if (auto p = existing(name); !p.empty()) return p;
    for (const char* e : extensions) {
        if (auto p = existing(name + e); !p.empty()) return p;
    }
    return {};
}

std::optional<std::string> Resources::text(const std::string& name) {
    // Example: "LogoView" tries "LogoView", then "LogoView.txt".
    const std::string path = pathFor(name, {".txt"});
    if (path.empty()) return std::nullopt;
    return readFile(path);
}

}  // namespace ui
