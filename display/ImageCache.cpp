#include "display/ImageCache.h"

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "services/ImageLoader.h"

namespace display {

namespace {

// Beyond this many pixels a picture is refused rather than decoded: no
// resource of a phone app is near it, and a forged header could ask for
// gigabytes. The image loader refuses the same pictures when they arrive.
constexpr std::uint64_t kMaxPixels = services::ImageLoader::kMaxPixels;
static_assert(kMaxPixels * 4 <= ImageCache::kBudget / 4, "a picture at its own size must be a small part of the budget");
// Pictures known at once at most, whatever their bytes (broken ones hold none).
constexpr std::size_t kMaxEntries = 4096;

struct Held {
    SurfaceRef surface;
    int width = 0, height = 0;
    std::size_t bytes = 0;
};

struct Entry {
    std::weak_ptr<ui::Image> owner;  // pictures from bytes: valid while it lives
    bool broken = false;             // could not be decoded
    std::vector<Held> sizes;         // the size drawn last first
    std::size_t bytes = 0;
    std::list<std::string>::iterator recent;  // its place in Cache::recent
};

struct Cache {
    std::mutex mutex;
    std::map<std::string, Entry> pictures;
    std::list<std::string> recent;  // keys, the picture drawn last first
    std::size_t bytes = 0;
    std::size_t budget = ImageCache::kBudget;
    std::map<std::string, std::shared_ptr<ui::Image>> named;
};

Cache& cache() {
    static Cache* instance = new Cache;  // lives for the process: no teardown order to get wrong
    return *instance;
}

std::atomic<std::uint64_t> gDecodes{0};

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

int widthOf(cairo_surface_t* s) { return cairo_image_surface_get_width(s); }
int heightOf(cairo_surface_t* s) { return cairo_image_surface_get_height(s); }

std::size_t bytesOf(cairo_surface_t* s) {
    return std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(heightOf(s));
}

// source made fx times narrower and fy times lower (whole numbers), each
// pixel the average of the block it stands for, the last column and row of
// blocks taking what is left over: every pixel of the source counts once, at
// the cost of reading it once. Pixels are premultiplied, so averaging each
// byte is right.
SurfaceRef reducedBy(cairo_surface_t* source, int fx, int fy) {
    const int sw = widthOf(source), sh = heightOf(source), w = sw / fx, h = sh / fy;
    cairo_surface_t* s = cairo_image_surface_create(cairo_image_surface_get_format(source), w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(source);
    cairo_surface_flush(s);
    const unsigned char* in = cairo_image_surface_get_data(source);
    unsigned char* out = cairo_image_surface_get_data(s);
    const std::size_t inStride = std::size_t(cairo_image_surface_get_stride(source));
    const std::size_t outStride = std::size_t(cairo_image_surface_get_stride(s));
    std::vector<std::uint64_t> sums(std::size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        const int y0 = y * fy, y1 = y == h - 1 ? sh : y0 + fy;
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = y0; sy < y1; ++sy) {
            const unsigned char* row = in + std::size_t(sy) * inStride;
            for (int x = 0; x < w; ++x) {
                const int x1 = x == w - 1 ? sw : (x + 1) * fx;
                std::uint64_t* sum = &sums[std::size_t(x) * 4];
                for (int sx = x * fx; sx < x1; ++sx) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, row + std::size_t(sx) * 4, 4);
                    sum[0] += pixel >> 24;
                    sum[1] += (pixel >> 16) & 0xFF;
                    sum[2] += (pixel >> 8) & 0xFF;
                    sum[3] += pixel & 0xFF;
                }
            }
        }
        unsigned char* row = out + std::size_t(y) * outStride;
        for (int x = 0; x < w; ++x) {
            const std::uint64_t count =
                std::uint64_t(x == w - 1 ? sw - x * fx : fx) * std::uint64_t(y1 - y0);
            const std::uint64_t* sum = &sums[std::size_t(x) * 4];
            const auto mean = [count](std::uint64_t v) { return std::uint32_t((v + count / 2) / count); };
            const std::uint32_t pixel = mean(sum[0]) << 24 | mean(sum[1]) << 16 | mean(sum[2]) << 8 | mean(sum[3]);
            std::memcpy(row + std::size_t(x) * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(s);
    return SurfaceRef(s);
}

// source scaled down to width x height (no larger than it): by whole
// numbers first, averaging blocks, then by what is left (less than twice)
// with cairo's smooth filter, which then takes in every pixel too.
SurfaceRef shrunk(SurfaceRef source, int width, int height) {
    if (!source) return nullptr;
    const int fx = std::max(1, widthOf(source.get()) / width), fy = std::max(1, heightOf(source.get()) / height);
    if (fx > 1 || fy > 1) source = reducedBy(source.get(), fx, fy);
    if (!source || (widthOf(source.get()) == width && heightOf(source.get()) == height)) return source;
    const int sw = widthOf(source.get()), sh = heightOf(source.get());
    cairo_surface_t* s = cairo_image_surface_create(cairo_image_surface_get_format(source.get()), width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, double(width) / sw, double(height) / sh);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return SurfaceRef(s);
}

// The picture decoded and brought to width x height (or to less, where the
// file holds fewer pixels than its header promised).
SurfaceRef decodedAt(const std::string& bytes, int width, int height) {
    ++gDecodes;
    SurfaceRef decoded = bytes.starts_with("\xFF\xD8") ? ImageCache::decodeJPEG(bytes, width, height)
                                                       : ImageCache::decodePNG(bytes);
    if (!decoded) return nullptr;
    const int w = std::min(width, widthOf(decoded.get())), h = std::min(height, heightOf(decoded.get()));
    return shrunk(std::move(decoded), w, h);
}

void dropPicture(Cache& c, std::map<std::string, Entry>::iterator it) {
    c.bytes -= it->second.bytes;
    c.recent.erase(it->second.recent);
    c.pictures.erase(it);
}

// Pictures drawn longest ago leave until the cache keeps to its budget;
// `keep`, just drawn, stays, down to its last size drawn.
void trimCache(Cache& c, const std::string& keep) {
    while ((c.bytes > c.budget || c.pictures.size() > kMaxEntries) && c.recent.back() != keep) {
        dropPicture(c, c.pictures.find(c.recent.back()));
    }
    Entry& entry = c.pictures.find(keep)->second;
    while (entry.sizes.size() > 1 && (c.bytes > c.budget || entry.bytes > c.budget / 4)) {
        entry.bytes -= entry.sizes.back().bytes;
        c.bytes -= entry.sizes.back().bytes;
        entry.sizes.pop_back();
    }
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

SurfaceRef ImageCache::decodeJPEG(const std::string& bytes, int atLeastWidth, int atLeastHeight) {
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

    // The smallest scale no larger than the picture that still covers the
    // size asked for: the decoder then does a fraction of the work.
    tjscalingfactor scale{1, 1};
    int factors = 0;
    const tjscalingfactor* all = atLeastWidth > 0 && atLeastHeight > 0 ? tjGetScalingFactors(&factors) : nullptr;
    if (all) {
        for (int i = 0; i < factors; ++i) {
            const tjscalingfactor f = all[i];
            if (f.num > f.denom || f.num * scale.denom >= scale.num * f.denom) continue;
            if (TJSCALED(width, f) >= atLeastWidth && TJSCALED(height, f) >= atLeastHeight) scale = f;
        }
    }
    const int w = TJSCALED(width, scale), h = TJSCALED(height, scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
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
    if (tjDecompress2(tj.get(), jpeg, size, cairo_image_surface_get_data(s), w, cairo_image_surface_get_stride(s), h,
                      format, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return nullptr;
    }
    cairo_surface_mark_dirty(s);
    return surface;
}

SurfaceRef ImageCache::surfaceFor(const std::shared_ptr<ui::Image>& image, int width, int height) {
    if (!image) return nullptr;
    // The picture's own size, from its header; a picture drawn at three
    // quarters of it or more is kept whole, and drawn scaled by cairo.
    const double scale = image->scale() > 0 && std::isfinite(image->scale()) ? image->scale() : 1;
    const double ownW = image->size().width * scale, ownH = image->size().height * scale;
    if (!(ownW >= 1) || !(ownH >= 1) || !(ownW * ownH <= double(kMaxPixels))) return nullptr;
    const int pw = int(std::lround(ownW)), ph = int(std::lround(ownH));
    width = std::clamp(width, 1, pw);
    height = std::clamp(height, 1, ph);
    if (std::int64_t(width) * 4 >= std::int64_t(pw) * 3 && std::int64_t(height) * 4 >= std::int64_t(ph) * 3) {
        width = pw;
        height = ph;
    }

    Cache& c = cache();
    const std::string key = keyFor(*image);
    const bool fromBytes = image->path().empty();
    {
        std::lock_guard lock(c.mutex);
        auto it = c.pictures.find(key);
        // A picture from bytes is known by its address, which a later picture
        // may reuse: the entry counts only while the same picture lives.
        if (it != c.pictures.end() && fromBytes && it->second.owner.lock() != image) {
            dropPicture(c, it);
            it = c.pictures.end();
        }
        if (it != c.pictures.end()) {
            Entry& entry = it->second;
            c.recent.splice(c.recent.begin(), c.recent, entry.recent);
            if (entry.broken) return nullptr;
            for (auto held = entry.sizes.begin(); held != entry.sizes.end(); ++held) {
                if (held->width != width || held->height != height) continue;
                std::rotate(entry.sizes.begin(), held, held + 1);
                return SurfaceRef(cairo_surface_reference(entry.sizes.front().surface.get()));
            }
        }
    }

    SurfaceRef made = decodedAt(image->data(), width, height);

    std::lock_guard lock(c.mutex);
    if (fromBytes) {
        // Pictures from bytes that are gone can never be asked for again.
        for (auto it = c.pictures.begin(); it != c.pictures.end();) {
            const bool dead = it->first.starts_with("data:") && it->second.owner.expired();
            auto next = std::next(it);
            if (dead) dropPicture(c, it);
            it = next;
        }
    }
    auto it = c.pictures.find(key);
    if (it == c.pictures.end()) {
        c.recent.push_front(key);
        it = c.pictures.emplace(key, Entry{}).first;
        it->second.recent = c.recent.begin();
        if (fromBytes) it->second.owner = image;
    } else {
        c.recent.splice(c.recent.begin(), c.recent, it->second.recent);
    }
    Entry& entry = it->second;
    if (!made) {
        c.bytes -= entry.bytes;
        entry.bytes = 0;
        entry.sizes.clear();
        entry.broken = true;
        return nullptr;
    }
    Held held;
    held.surface = SurfaceRef(cairo_surface_reference(made.get()));
    held.width = width;
    held.height = height;
    held.bytes = bytesOf(made.get());
    entry.sizes.insert(entry.sizes.begin(), std::move(held));
    entry.bytes += entry.sizes.front().bytes;
    c.bytes += entry.sizes.front().bytes;
    while (entry.sizes.size() > kSizesPerPicture) {
        entry.bytes -= entry.sizes.back().bytes;
        c.bytes -= entry.sizes.back().bytes;
        entry.sizes.pop_back();
    }
    trimCache(c, key);
    return made;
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
    c.pictures.clear();
    c.recent.clear();
    c.bytes = 0;
    c.named.clear();
}

std::uint64_t ImageCache::decodeCount() { return gDecodes.load(); }

std::size_t ImageCache::heldBytes() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.bytes;
}

void ImageCache::setBudget(std::size_t bytes) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    c.budget = bytes > 0 ? bytes : kBudget;
}

}  // namespace display
