// The web view on any bytes, as a page given to the app would take it: a
// web view of the phone's size loads them as its HTML (a page of more than
// 256 KB is read and cut into pieces on the view's own thread), its first
// pieces are laid out and drawn by the display's renderer at the phone's two
// pixels a point, then the page is scrolled to the end of what is laid out
// and drawn again there.
//
// Pictures come from a source in this harness, a short moment after they
// are asked for, as the image loader hands them over: real PNG and JPEG
// bytes, decoded by the display as it draws them at the sizes the page asks
// for. Which picture an address gets is read from the address (see
// pictureFor); an address with "self" in it gets the bytes of the input
// after its "<!--picture-->" line, so the decoders are fuzzed too.
//
// Small inputs can stand for big pages: "<!--x300000--><b><!--/x-->" is
// read as "<b>" 300,000 times, with "%n" in the repeated text read as the
// copy's number (pictures at distinct addresses), to at most kMaxPage bytes.
// The seed corpus keeps its hostile pages that way.
//
// Built with clang as a libFuzzer target (scripts/fuzz runs it, with the
// mutator of WebPageMutator.cpp); built into a program with ReplayMain.cpp,
// it runs files once each, as the test suite does with the seed corpus.

#include <cairo.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/ImageCache.h"
#include "display/Renderer.h"
#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "foundation/TestClock.h"
#include "net/HttpRequest.h"
#include "ui/Image.h"
#include "web/WebPageView.h"
#include "web/WebView.h"

namespace {

constexpr double kWidth = 320, kHeight = 480, kScale = 2;
// The most bytes an input's page is read as, its repeats written out: the
// most a reply to the app may hold.
constexpr std::size_t kMaxPage = net::HttpRequest::kMaxBody;
constexpr std::string_view kPictureLine = "<!--picture-->";

// ---- Pictures, made once.

// An RGB PNG of stripes, written with zlib's fastest level: the largest is
// made in a fraction of a second.
std::string pngOf(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto put32 = [](std::string& to, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    const auto chunk = [&](const char* type, const std::string& data) {
        put32(png, static_cast<std::uint32_t>(data.size()));
        std::string body = type + data;
        png += body;
        put32(png, static_cast<std::uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    std::string header;
    put32(header, width);
    put32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, no interlace
    chunk("IHDR", header);
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::string row(1 + std::size_t(width) * 3, '\0');
    std::string data;
    std::vector<unsigned char> out(1 << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        if (y < height) {
            for (std::uint32_t x = 0; x < width; ++x) {
                row[1 + x * 3] = static_cast<char>((x / 16 + y / 16) % 2 ? 0x30 : 0xd0);
                row[2 + x * 3] = static_cast<char>(y & 0xff);
                row[3 + x * 3] = static_cast<char>(0x80);
            }
            z.next_in = reinterpret_cast<Bytef*>(row.data());
            z.avail_in = static_cast<uInt>(row.size());
        }
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
}

// pixelFormat TJPF_RGB or TJPF_CMYK (written as a four-channel Adobe JPEG).
std::string jpegOf(int width, int height, int pixelFormat, int flags) {
    const int channels = tjPixelSize[pixelFormat];
    std::vector<unsigned char> pixels(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(std::size_t(y) * width + x) * channels];
            for (int c = 0; c < channels; ++c) p[c] = static_cast<unsigned char>((x * (c + 1) + y * (3 - c)) & 0xff);
        }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::string bytes;
    if (handle && tjCompress2(handle, pixels.data(), width, 0, height, pixelFormat, &out, &size, TJSAMP_420, 80,
                              flags) == 0) {
        bytes.assign(reinterpret_cast<const char*>(out), size);
    }
    tjFree(out);
    if (handle) tjDestroy(handle);
    return bytes;
}

struct Pictures {
    std::string png = pngOf(64, 48);
    // Larger than the harness's screen (640 x 960 pixels) either way, so it
    // is always drawn reduced, yet small enough that a page of twenty
    // decodes within an input's time in the instrumented build (a PNG is
    // decoded whole, whatever size it is drawn at: 2048 x 2048 took a
    // quarter of a second each).
    std::string bigPng = pngOf(1024, 1024);
    std::string jpeg = jpegOf(640, 480, TJPF_RGB, 0);
    std::string progressive = jpegOf(800, 600, TJPF_RGB, TJFLAG_PROGRESSIVE);
    std::string cmyk = jpegOf(320, 240, TJPF_CMYK, 0);
};

// The bytes an address gets: by a word in it, else one of them by its hash
// (null: the picture cannot be had).
const std::string* pictureFor(const std::string& url, const Pictures& pictures, const std::string& self) {
    const auto has = [&url](std::string_view word) { return url.find(word) != std::string::npos; };
    if (has("self")) return &self;
    if (has("big")) return &pictures.bigPng;
    if (has("prog")) return &pictures.progressive;
    if (has("cmyk")) return &pictures.cmyk;
    if (has(".jp")) return &pictures.jpeg;
    if (has(".png")) return &pictures.png;
    if (has("none")) return nullptr;
    const std::string* any[] = {nullptr, &pictures.png, &pictures.jpeg, &self};
    return any[std::hash<std::string>{}(url) % std::size(any)];
}

// ---- The page's bytes.

// The page with its repeats written out, to at most kMaxPage bytes, in one
// pass: a repeat within a repeated text stays as it is written.
std::string expandRepeats(std::string_view input) {
    constexpr std::string_view open = "<!--x", close = "<!--/x-->";
    std::string page;
    std::size_t at = 0;
    // The first close at or after where it was last looked for: looked for
    // again only once passed, so that marks without a close cost no scan
    // of the rest of the input each.
    std::size_t nextClose = 0, lookedFrom = 0;
    bool closeLooked = false;
    while (at < input.size() && page.size() < kMaxPage) {
        const std::size_t mark = input.find(open, at);
        std::size_t count = 0;
        std::size_t textStart = std::string_view::npos, textEnd = std::string_view::npos;
        if (mark != std::string_view::npos) {
            const char* digits = input.data() + mark + open.size();
            const auto [end, error] = std::from_chars(digits, input.data() + input.size(), count);
            if (error == std::errc() && std::string_view(end, input.data() + input.size()).substr(0, 3) == "-->") {
                textStart = std::size_t(end - input.data()) + 3;
                if (!closeLooked || textStart < lookedFrom ||
                    (nextClose != std::string_view::npos && nextClose < textStart)) {
                    nextClose = input.find(close, textStart);
                    lookedFrom = textStart;
                    closeLooked = true;
                }
                textEnd = nextClose;
            }
        }
        if (textEnd == std::string_view::npos) {
            // No (more) well-formed repeat: the rest as it is written.
            const std::size_t upTo = mark == std::string_view::npos ? input.size() : mark + open.size();
            page.append(input.substr(at, upTo - at));
            at = upTo;
            continue;
        }
        page.append(input.substr(at, mark - at));
        const std::string_view text = input.substr(textStart, textEnd - textStart);
        if (text.find("%n") == std::string_view::npos && !text.empty()) {
            // Copies alike: written by doubling what is written, not one at a time.
            const std::size_t from = page.size();
            const std::size_t room = from < kMaxPage ? kMaxPage - from : 0;
            const std::size_t copies = std::min(count, (room + text.size() - 1) / text.size());
            page.reserve(from + copies * text.size());
            if (copies > 0) page.append(text);
            while (page.size() < from + copies * text.size()) {
                page.append(page, from, std::min(page.size() - from, from + copies * text.size() - page.size()));
            }
            at = textEnd + close.size();
            continue;
        }
        for (std::size_t i = 0; i < count && page.size() < kMaxPage && !text.empty(); ++i) {
            std::size_t from = 0;
            for (std::size_t n = text.find("%n"); n != std::string_view::npos; n = text.find("%n", from)) {
                page.append(text.substr(from, n - from));
                page.append(std::to_string(i));
                from = n + 2;
            }
            page.append(text.substr(from));
        }
        at = textEnd + close.size();
    }
    if (page.size() > kMaxPage) page.resize(kMaxPage);
    return page;
}

void draw(const ui::View& view);

struct Setup {
    Setup() {
        // The page's timers (the pieces that follow a millisecond later, the
        // pictures that arrive) run on a clock moved by hand, without sleeping.
        foundation::TestClock::install();
        foundation::RunLoop::setMainThread();
        web::WebPageView::setPictureSource(
            [this](const std::string& url, web::WebPageView::PictureDone done) {
                std::shared_ptr<ui::Image> image;
                if (const std::string* bytes = pictureFor(url, pictures, self)) {
                    // Each input's own, so that no input draws what another decoded.
                    auto& held = given[url];
                    if (!held) held = ui::Image::fromData(*bytes);
                    image = held;
                }
                foundation::dispatchMainAfter(0.002, [done = std::move(done), image] { done(image, false); });
            });
        // The fonts and the layout engine made ready, which the first page would otherwise pay for.
        auto view = std::make_shared<ui::WebView>(ui::Rect{0, 0, kWidth, kHeight});
        view->loadHTMLString("<p>Fonts</p>");
        foundation::TestClock::advance(0.01);
        draw(*view);
    }
    Pictures pictures;
    // The input's picture bytes, and the pictures given for it by address.
    std::string self;
    std::map<std::string, std::shared_ptr<ui::Image>> given;
};

void draw(const ui::View& view) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    display::Renderer::render(cr, view);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Made before the first input, so that no input's time includes the pictures'.
Setup& setup() {
    static Setup made;
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup& setup = ::setup();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find(kPictureLine);
    setup.self = cut == std::string_view::npos ? std::string() : std::string(input.substr(cut + kPictureLine.size()));
    {
        auto view = std::make_shared<ui::WebView>(ui::Rect{0, 0, kWidth, kHeight});
        view->loadHTMLString(expandRepeats(input.substr(0, cut)), "http://fuzz.invalid/docs/page.html");
        // Read (aside when it is long), its first pieces laid out, their
        // pictures here: what the rider is promised within a second. A long
        // page takes its next part a millisecond after the one before, so
        // these steps read its first three parts, across two cuts, and no
        // more: the rest of a page of megabytes would only repeat them, and
        // each part costs the instrumented build a good share of an input's
        // time.
        foundation::TestClock::advance(0.001);
        draw(*view);
        auto page = view->page();
        page->setContentOffset(page->maximumOffset());
        foundation::TestClock::advance(0.001);
        draw(*view);
        // Gone with the page: what it still waited for arrives now, to nobody.
        view->loadHTMLString({});
        foundation::TestClock::advance(0.01);
    }
    setup.given.clear();
    display::ImageCache::clear();
    return 0;
}
