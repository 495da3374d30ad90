#include "display/ImageCache.h"

#include <turbojpeg.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace display {

namespace {

// Beyond this many pixels a picture is refused rather than decoded: no
// resource of a phone app is near it, and a forged header could ask for
// gigabytes.
constexpr std::uint64_t kMaxPixels = std::uint64_t(8192) * 8192;
// Decoded bytes kept before the cache starts over.
constexpr std::size_t kMaxCachedBytes = std::size_t(256) << 20;

struct Entry {
    SurfaceRef surface;  // null: the picture could not be decoded
    std::weak_ptr<ui::Image> owner;  // pictures from bytes: valid while it lives
    std::size_t bytes = 0;
};

struct Cache {
    std::mutex mutex;
    std::map<std::string, Entry> surfaces;
    std::size_t bytes = 0;
    std::map<std::string, std::shared_ptr<ui::Image>> named;
};

Cache& cache() {
    static Cache* instance = new Cache;  // lives for the process: no teardown order to get wrong
    return *instance;
}

std::uint32_t be32(const std::string& b, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(b[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(b[at + 3]));
}

struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
};

cairo_status_t readPNG(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::string keyFor(const ui::Image& image) {
    if (!image.path().empty()) return "file:" + image.path();
    return "data:" + std::to_string(reinterpret_cast<std::uintptr_t>(&image));
}

}  // namespace

SurfaceRef ImageCache::decodePNG(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return nullptr;
    }
    const std::uint64_t width = be32(bytes, 16), height = be32(bytes, 20);
    if (width == 0 || height == 0 || width * height > kMaxPixels) return nullptr;
    Reader reader{bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPNG, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);  // cairo hands back an error surface, which is still ours to release
        return nullptr;
    }
    return SurfaceRef(s);
}

SurfaceRef ImageCache::decodeJPEG(const std::string& bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8) {
        return nullptr;
    }
    struct Release {
        void operator()(void* handle) const { tjDestroy(handle); }
    };
    std::unique_ptr<void, Release> tj(tjInitDecompress());
    if (!tj) return nullptr;
    const auto* jpeg = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), jpeg, size, &width, &height, &subsampling, &colorspace) != 0) return nullptr;
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxPixels) return nullptr;

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    SurfaceRef surface(s);
    cairo_surface_flush(s);
    // cairo keeps a pixel as one native 32-bit word 0xXXRRGGBB.
    const int format = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;
    // A warning (a file cut short, corrupt data) counts as a failure: the
    // rest of such a picture would be filled with grey. The scan limit stops
    // a progressive file built to take minutes.
    if (tjDecompress2(tj.get(), jpeg, size, cairo_image_surface_get_data(s), width, cairo_image_surface_get_stride(s),
                      height, format, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return nullptr;
    }
    cairo_surface_mark_dirty(s);
    return surface;
}

SurfaceRef ImageCache::surfaceFor(const std::shared_ptr<ui::Image>& image) {
    if (!image) return nullptr;
    Cache& c = cache();
    const std::string key = keyFor(*image);
    const bool fromBytes = image->path().empty();
    {
        std::lock_guard lock(c.mutex);
        auto it = c.surfaces.find(key);
        // A picture from bytes is known by its address, which a later picture
        // may reuse: the entry counts only while the same picture lives.
        if (it != c.surfaces.end() && (!fromBytes || it->second.owner.lock() == image)) {
            return SurfaceRef(it->second.surface ? cairo_surface_reference(it->second.surface.get()) : nullptr);
        }
    }
    const std::string bytes = image->data();
    SurfaceRef decoded = bytes.starts_with("\xFF\xD8") ? decodeJPEG(bytes) : decodePNG(bytes);
    std::lock_guard lock(c.mutex);
    Entry entry;
    if (decoded) {
        entry.surface = SurfaceRef(cairo_surface_reference(decoded.get()));
        entry.bytes = std::size_t(cairo_image_surface_get_stride(decoded.get())) *
                      std::size_t(cairo_image_surface_get_height(decoded.get()));
    }
    if (fromBytes) {
        entry.owner = image;
        // Pictures from bytes that are gone can never be asked for again.
        for (auto it = c.surfaces.begin(); it != c.surfaces.end();) {
            const bool dead = it->first.starts_with("data:") && it->second.owner.expired();
            if (dead) c.bytes -= it->second.bytes;
            it = dead ? c.surfaces.erase(it) : std::next(it);
        }
    }
    if (c.bytes + entry.bytes > kMaxCachedBytes) {
        c.surfaces.clear();
        c.bytes = 0;
    }
    if (auto old = c.surfaces.find(key); old != c.surfaces.end()) {
        c.bytes -= old->second.bytes;
        c.surfaces.erase(old);
    }
    c.bytes += entry.bytes;
    c.surfaces.emplace(key, std::move(entry));
    return decoded;
}

std::shared_ptr<ui::Image> ImageCache::named(const std::string& name) {
    if (name.empty()) return nullptr;
    Cache& c = cache();
    const std::string key = ui::Resources::folder() + '\n' + name;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.named.find(key); it != c.named.end()) return it->second;
    }
    // Misses are not remembered: a picture may be written later (downloads).
    auto image = ui::Image::named(name);
    if (!image) return nullptr;
    std::lock_guard lock(c.mutex);
    if (c.named.size() > 1024) c.named.clear();
    c.named[key] = image;
    return image;
}

void ImageCache::clear() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.surfaces.clear();
    c.bytes = 0;
    c.named.clear();
}

}  // namespace display
