#include "display/ImageCache.h"

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/Dispatch.h"
#include "foundation/Thread.h"
#include "services/ImageLoader.h"
#include "ui/View.h"

namespace display {

namespace {

// Beyond this many pixels a picture is refused rather than decoded: no
// resource of a phone app is near it, and a forged header could ask for
// gigabytes. The image loader refuses the same pictures when they arrive.
constexpr std::uint64_t kMaxPixels = services::ImageLoader::kMaxPixels;
// Pictures known at once at most, whatever their bytes (broken ones hold none).
constexpr std::size_t kMaxEntries = 4096;

struct Held {
    SurfaceRef surface;
    int width = 0, height = 0;
    std::size_t bytes = 0;
};

struct Entry {
    std::weak_ptr<ui::Image> image;  // the picture last drawn under this key
    bool fromBytes = false;          // known only while `image` lives
    bool broken = false;             // could not be decoded
    Held decoded;                    // the picture as decoded, at the largest size drawn
    std::vector<Held> sizes;         // made from it, the size drawn last first
    std::size_t bytes = 0;
    std::list<std::string>::iterator recent;  // its place in Cache::recent
    // The largest size drawn that the decoded picture does not cover (0: none).
    int wantWidth = 0, wantHeight = 0;
    bool waiting = false;  // in Cache::waiting
    bool decoding = false;
};

struct Cache {
    std::mutex mutex;
    std::condition_variable idle;
    std::map<std::string, Entry> pictures;
    std::list<std::string> recent;  // keys, the picture drawn last first
    std::size_t bytes = 0;
    std::size_t budget = ImageCache::kBudget;
    std::map<std::string, std::shared_ptr<ui::Image>> named;
    // Pictures to decode, asked for first first: their keys and the bytes of
    // their files when they were asked for, which add up to waitingBytes.
    std::deque<std::pair<std::string, std::size_t>> waiting;
    std::size_t waitingBytes = 0;
    std::size_t decoders = 0;         // threads running
    std::size_t decodingBytes = 0;    // pixels being decoded, in bytes
    std::uint64_t misses = 0;         // pictures drawn before they were ready at their size
    bool redrawPosted = false;
    int frames = 0;                   // frames being drawn (main thread)
};

Cache& cache() {
    static Cache* instance = [] {
        ui::returnLargeBlocksWhenFreed();
        return new Cache;  // lives for the process: no teardown order to get wrong
    }();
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

// The smallest of libjpeg-turbo's scales, no larger than the picture, that
// still covers the size asked for (none asked: its own size).
tjscalingfactor jpegScale(int width, int height, int atLeastWidth, int atLeastHeight) {
    tjscalingfactor scale{1, 1};
    int factors = 0;
    const tjscalingfactor* all = atLeastWidth > 0 && atLeastHeight > 0 ? tjGetScalingFactors(&factors) : nullptr;
    for (int i = 0; all && i < factors; ++i) {
        const tjscalingfactor f = all[i];
        if (f.num > f.denom || f.num * scale.denom >= scale.num * f.denom) continue;
        if (TJSCALED(width, f) >= atLeastWidth && TJSCALED(height, f) >= atLeastHeight) scale = f;
    }
    return scale;
}

// The most pixel bytes a decode of image takes at once: a PNG is decoded
// whole (a JPEG scaled, in less).
std::size_t decodeCost(const ui::Image& image) {
    const double scale = image.scale() > 0 && std::isfinite(image.scale()) ? image.scale() : 1;
    return std::size_t(std::lround(image.size().width * scale)) * std::size_t(std::lround(image.size().height * scale)) * 4;
}

// The transform flag of a JPEG's APP14 segment before its first scan (0:
// none stated, 1: YCbCr, 2: YCCK), or nothing without such a segment. CMYK
// pictures that carry the segment are stored inverted (255: no ink), those
// without it plainly, as libjpeg's readers take them.
std::optional<int> app14Transform(const std::string& b) {
    std::size_t at = 2;
    while (b.size() >= 4 && at <= b.size() - 4) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // the first scan, or the end
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = std::size_t(static_cast<unsigned char>(b[at + 2])) << 8 |
                                   static_cast<unsigned char>(b[at + 3]);
        if (length < 2) return std::nullopt;
        // "Adobe", version (2 bytes), flags0 (2), flags1 (2), then the transform flag.
        constexpr std::size_t kTransformAt = 4 + 5 + 2 + 2 + 2;
        if (marker == 0xEE && length >= kTransformAt - 1 && b.size() - at > kTransformAt &&
            b.compare(at + 4, 5, "Adobe") == 0) {
            return static_cast<unsigned char>(b[at + kTransformAt]);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// CMYK pixels, decoded in place into s, turned into cairo's RGB.
void cmykToRgb(cairo_surface_t* s, bool inverted) {
    unsigned char* data = cairo_image_surface_get_data(s);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(s));
    for (int y = 0; y < heightOf(s); ++y) {
        unsigned char* p = data + std::size_t(y) * stride;
        for (int x = 0; x < widthOf(s); ++x, p += 4) {
            std::uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                ye = 255 - ye;
                k = 255 - k;
            }
            // Now each ink's absence: the colour is what no ink and no black leave.
            const std::uint32_t pixel = 0xFF000000u | (c * k + 127) / 255 << 16 | (m * k + 127) / 255 << 8 |
                                        (ye * k + 127) / 255;
            std::memcpy(p, &pixel, 4);
        }
    }
}

void dropSizes(Cache& c, Entry& entry) {
    c.bytes -= entry.bytes;
    entry.bytes = 0;
    entry.sizes.clear();
    entry.decoded = Held{};
}

void dropPicture(Cache& c, std::map<std::string, Entry>::iterator it) {
    if (it->second.waiting) {
        auto w = std::find_if(c.waiting.begin(), c.waiting.end(), [&](const auto& k) { return k.first == it->first; });
        if (w != c.waiting.end()) {
            c.waitingBytes -= w->second;
            c.waiting.erase(w);
        }
    }
    c.bytes -= it->second.bytes;
    c.recent.erase(it->second.recent);
    c.pictures.erase(it);
}

void addSize(Cache& c, Entry& entry, SurfaceRef surface, int width, int height) {
    Held held;
    held.bytes = bytesOf(surface.get());
    held.surface = std::move(surface);
    held.width = width;
    held.height = height;
    entry.bytes += held.bytes;
    c.bytes += held.bytes;
    entry.sizes.insert(entry.sizes.begin(), std::move(held));
    while (entry.sizes.size() > ImageCache::kSizesPerPicture) {
        entry.bytes -= entry.sizes.back().bytes;
        c.bytes -= entry.sizes.back().bytes;
        entry.sizes.pop_back();
    }
}

// Pictures drawn longest ago leave until the cache keeps to its budget;
// `keep`, just drawn, stays, down to its decoded size.
void trimCache(Cache& c, const std::string& keep) {
    while ((c.bytes > c.budget || c.pictures.size() > kMaxEntries) && c.recent.back() != keep) {
        dropPicture(c, c.pictures.find(c.recent.back()));
    }
    auto it = c.pictures.find(keep);
    if (it == c.pictures.end()) return;
    Entry& entry = it->second;
    while (!entry.sizes.empty() && (c.bytes > c.budget || entry.bytes > c.budget / 4)) {
        entry.bytes -= entry.sizes.back().bytes;
        c.bytes -= entry.sizes.back().bytes;
        entry.sizes.pop_back();
    }
}

// The windows draw again: a picture they wanted is decoded.
struct PictureRedraw : ui::View {
    static void post(Cache& c) {
        if (c.redrawPosted) return;
        c.redrawPosted = true;
        foundation::dispatchMain([] {
            {
                std::lock_guard lock(cache().mutex);
                cache().redrawPosted = false;
            }
            changedSomewhere();
        });
    }
};

void startDecoders(Cache& c);

void popWaiting(Cache& c) {
    c.waitingBytes -= c.waiting.front().second;
    c.waiting.pop_front();
}

// A picture joins those waiting for a decode; beyond kWaitingBytes those
// asked for longest ago leave (asked for again when they are drawn again).
void pushWaiting(Cache& c, const std::string& key, Entry& entry, std::size_t bytes) {
    entry.waiting = true;
    c.waiting.emplace_back(key, bytes);
    c.waitingBytes += bytes;
    while (c.waitingBytes > ImageCache::kWaitingBytes && c.waiting.size() > 1) {
        if (auto oldest = c.pictures.find(c.waiting.front().first); oldest != c.pictures.end()) {
            oldest->second.waiting = false;
        }
        popWaiting(c);
    }
}

// A decoder thread: takes the pictures waiting, first asked first, while
// the pixels being decoded stay within kDecodingBytes (a picture that does
// not fit waits for the decoder under way, which takes it next), and ends
// when none is left.
void decodeWaiting() {
    Cache& c = cache();
    std::unique_lock lock(c.mutex);
    while (!c.waiting.empty()) {
        const std::string key = c.waiting.front().first;
        auto it = c.pictures.find(key);
        Entry* entry = it == c.pictures.end() ? nullptr : &it->second;
        auto image = entry ? entry->image.lock() : nullptr;
        if (!image || entry->wantWidth == 0) {
            if (entry) entry->waiting = false;
            popWaiting(c);
            continue;
        }
        const std::size_t cost = decodeCost(*image);
        if (c.decodingBytes > 0 && c.decodingBytes + cost > ImageCache::kDecodingBytes) break;
        popWaiting(c);
        const int width = entry->wantWidth, height = entry->wantHeight;
        entry->waiting = false;
        entry->decoding = true;
        entry->wantWidth = entry->wantHeight = 0;
        c.decodingBytes += cost;
        lock.unlock();
        SurfaceRef made;
        if (auto body = image->body()) made = decodedAt(*body, width, height);
        // Decoded: a picture whose file keeps its bytes lets them go (they
        // are read back if it is ever decoded again), and what the decode
        // took is handed back to the system.
        if (made) ui::returnFreedMemory(image->letBodyGo() + cost);
        lock.lock();
        c.decodingBytes -= cost;
        it = c.pictures.find(key);
        // Let go meanwhile (the cache cleared, or a new picture under the key): the work is dropped.
        if (it == c.pictures.end() || it->second.image.lock() != image) continue;
        Entry& e = it->second;
        e.decoding = false;
        if (!made) {
            dropSizes(c, e);
            e.broken = true;
            e.wantWidth = e.wantHeight = 0;
        } else {
            c.bytes -= e.decoded.bytes;
            e.bytes -= e.decoded.bytes;
            e.decoded.bytes = bytesOf(made.get());
            e.decoded.width = width;
            e.decoded.height = height;
            e.decoded.surface = std::move(made);
            c.bytes += e.decoded.bytes;
            e.bytes += e.decoded.bytes;
            // Drawn larger still while it was decoded: once more, at that size.
            if (e.wantWidth > width || e.wantHeight > height) {
                e.wantWidth = std::max(e.wantWidth, width);
                e.wantHeight = std::max(e.wantHeight, height);
                pushWaiting(c, key, e, image->bodySize());
            } else {
                e.wantWidth = e.wantHeight = 0;
            }
            trimCache(c, key);
        }
        PictureRedraw::post(c);
    }
    --c.decoders;
    c.idle.notify_all();
}

void startDecoders(Cache& c) {
    while (c.decoders < ImageCache::kDecoders && c.decoders < c.waiting.size()) {
        ++c.decoders;
        foundation::Thread::detach(decodeWaiting, "picture decode");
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

    // At the smallest scale that covers the size asked for, the decoder does a fraction of the work.
    const tjscalingfactor scale = jpegScale(width, height, atLeastWidth, atLeastHeight);
    const int w = TJSCALED(width, scale), h = TJSCALED(height, scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    SurfaceRef surface(s);
    cairo_surface_flush(s);
    // cairo keeps a pixel as one native 32-bit word 0xXXRRGGBB; CMYK takes
    // as many bytes and is turned into it in place.
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    const int format = cmyk ? TJPF_CMYK : std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;
    // A warning (a file cut short, corrupt data) counts as a failure: the
    // rest of such a picture would be filled with grey. The scan limit stops
    // a progressive file built to take minutes.
    if (tjDecompress2(tj.get(), jpeg, size, cairo_image_surface_get_data(s), w, cairo_image_surface_get_stride(s), h,
                      format, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return nullptr;
    }
    if (cmyk) cmykToRgb(s, app14Transform(bytes).has_value());
    cairo_surface_mark_dirty(s);
    return surface;
}

ImageCache::Frame::Frame() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    ++c.frames;
    missesBefore_ = c.misses;
}

ImageCache::Frame::~Frame() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (--c.frames == 0) startDecoders(c);
}

bool ImageCache::Frame::missed() const {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.misses != missesBefore_;
}

void ImageCache::waitForDecodes() {
    Cache& c = cache();
    std::unique_lock lock(c.mutex);
    startDecoders(c);
    c.idle.wait(lock, [&c] { return c.waiting.empty() && c.decoders == 0; });
}

SurfaceRef ImageCache::surfaceFor(const std::shared_ptr<ui::Image>& image, int width, int height, bool* decoding) {
    if (decoding) *decoding = false;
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
    SurfaceRef decoded;
    {
        std::lock_guard lock(c.mutex);
        auto it = c.pictures.find(key);
        // A picture from bytes is known by its address, which a later picture
        // may reuse: the entry counts only while the same picture lives.
        if (it != c.pictures.end() && fromBytes && it->second.image.lock() != image) {
            dropPicture(c, it);
            it = c.pictures.end();
        }
        if (it == c.pictures.end()) {
            if (fromBytes) {
                // Pictures from bytes that are gone can never be asked for again.
                for (auto dead = c.pictures.begin(); dead != c.pictures.end();) {
                    auto next = std::next(dead);
                    if (dead->second.fromBytes && dead->second.image.expired()) dropPicture(c, dead);
                    dead = next;
                }
            }
            c.recent.push_front(key);
            it = c.pictures.emplace(key, Entry{}).first;
            it->second.recent = c.recent.begin();
            it->second.fromBytes = fromBytes;
        } else {
            c.recent.splice(c.recent.begin(), c.recent, it->second.recent);
        }
        Entry& entry = it->second;
        entry.image = image;
        if (entry.broken) return nullptr;
        for (auto held = entry.sizes.begin(); held != entry.sizes.end(); ++held) {
            if (held->width != width || held->height != height) continue;
            std::rotate(entry.sizes.begin(), held, held + 1);
            return SurfaceRef(cairo_surface_reference(entry.sizes.front().surface.get()));
        }
        if (entry.decoded.surface) decoded = SurfaceRef(cairo_surface_reference(entry.decoded.surface.get()));
        const bool covers = decoded && entry.decoded.width >= width && entry.decoded.height >= height;
        if (covers && entry.decoded.width == width && entry.decoded.height == height) return decoded;
        if (!covers) {
            // Decoded on a thread at the largest size drawn; until then the
            // size it has, if any, stands in.
            ++c.misses;
            entry.wantWidth = std::max({entry.wantWidth, entry.decoded.width, width});
            entry.wantHeight = std::max({entry.wantHeight, entry.decoded.height, height});
            if (!entry.waiting && !entry.decoding) pushWaiting(c, key, entry, image->bodySize());
            if (c.frames == 0) startDecoders(c);
            if (decoding) *decoding = !decoded;
            return decoded;
        }
    }

    // A smaller size, made from the decoded picture: a copy's worth of work.
    const int dw = widthOf(decoded.get()), dh = heightOf(decoded.get());
    SurfaceRef made = shrunk(std::move(decoded), std::min(width, dw), std::min(height, dh));
    if (!made) return nullptr;
    std::lock_guard lock(c.mutex);
    auto it = c.pictures.find(key);
    if (it == c.pictures.end()) return made;
    addSize(c, it->second, SurfaceRef(cairo_surface_reference(made.get())), width, height);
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
    c.waiting.clear();
    c.waitingBytes = 0;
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
