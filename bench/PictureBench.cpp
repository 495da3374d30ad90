// Pictures far larger than the screen, drawn small, as a web page, an advert
// list or the charter page may show them, beside the same frame without them
// and beside a bare cairo paint of a screen-sized surface.
//
// - BM_PictureFrame/pictures:0: the phone's window at its scale of 2 with
//   six 40 x 40 picture views and two full-width ones, all empty, drawn.
// - BM_PictureFrame/pictures:1 (PNG) and /pictures:2 (JPEG): the same
//   frame with a 4096 x 4096 picture in each view, drawn again and again, as
//   while the rider scrolls. Read it against pictures:0: once the pictures
//   are decoded, a frame with them costs about what a frame without them does.
// - BM_PictureFirstDraw/kind/untilShown:0: the frame that first draws a
//   picture at 40 x 40 (a new picture each iteration): it asks for the
//   decode, done on a thread, and leaves the room empty; read it against
//   pictures:0. untilShown:1: the same until the picture shows (the frame,
//   the decode on its thread, the next frame), beside
//   BM_PictureBareDecode/kind, the bare library decoding the same file at
//   its full size.
// - BM_PicturePage/pictures:8: a web page of 8 distinct such PNGs drawn at
//   20 x 20, from a loopback server through the image loader, the window
//   drawing frames until all show. "longestFrameMs" is the longest frame, in
//   the main thread's CPU time (the decodes and the loader's checks are done
//   on threads of their own), "paintFrameMs" the last, which paints them
//   all, "frames" the frames until all showed, that one included.
// - BM_PictureBareScreenPaint: one screen-sized surface painted on another.
// The counter "decodes" says how many times pictures were decoded per
// iteration, "heldMB" what the display's cache of decoded pictures holds.
// - BM_PictureLoaderArticles/pictures:N: N distinct photographs of some 7 MB
//   (60 are an article's, 120 two articles') loaded through the image loader
//   as a web page loads them, from a loopback server. Its counters: what the
//   loader keeps in memory and in the caches folder afterwards, the
//   process's memory before it ("harnessMB"), its peak while it runs (each
//   argument's own) and that peak above the memory before, and its present
//   memory.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <turbojpeg.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "display/ImageCache.h"
#include "WindowFrame.h"
#include "display/Renderer.h"
#include "foundation/AppFolders.h"
#include "services/ImageLoader.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/PngSurface.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "web/WebPageView.h"
#include "web/WebView.h"

namespace {

constexpr int kSide = 4096;
enum Kind { kNone, kPng, kJpeg };

// A picture of kSide x kSide with bands of colour, so that it is not one flat colour.
cairo_surface_t* pattern() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
    cairo_t* cr = cairo_create(s);
    for (int i = 0; i < 64; ++i) {
        cairo_set_source_rgb(cr, (i % 4) / 3.0, (i % 7) / 6.0, (i % 3) / 2.0);
        cairo_rectangle(cr, 0, i * kSide / 64.0, kSide, kSide / 64.0);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

std::string makePng() {
    cairo_surface_t* s = pattern();
    std::string bytes = testsupport::pngBytes(s);
    cairo_surface_destroy(s);
    return bytes;
}

std::string makeJpeg() {
    cairo_surface_t* s = pattern();
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, cairo_image_surface_get_data(s), kSide, cairo_image_surface_get_stride(s), kSide, TJPF_BGRX, &out,
                &size, TJSAMP_420, 85, 0);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    cairo_surface_destroy(s);
    return bytes;
}

const std::string& fileOf(Kind kind) {
    static const std::string png = makePng(), jpeg = makeJpeg();
    return kind == kJpeg ? jpeg : png;
}

// The window of the phone with six small and two full-width picture views,
// and a surface of its size at the phone's scale.
struct Frame {
    testsupport::AppEnvironment env;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::vector<std::shared_ptr<ui::ImageView>> views;
    bench::WindowFrame frame{*window};

    Frame() {
        display::ImageCache::clear();
        window->makeKeyAndVisible();
        auto ground = ui::View::make(window->bounds());
        ground->setBackgroundColor(ui::Color::white());
        window->addSubview(ground);
        for (int i = 0; i < 6; ++i) views.push_back(std::make_shared<ui::ImageView>(ui::Rect{10.0 + i * 50, 80, 40, 40}));
        views.push_back(std::make_shared<ui::ImageView>(ui::Rect{0, 140, 320, 180}));
        views.push_back(std::make_shared<ui::ImageView>(ui::Rect{0, 330, 320, 180}));
        for (auto& v : views) {
            v->setContentMode(ui::ContentMode::ScaleAspectFill);
            v->setClipsToBounds(true);
            window->addSubview(v);
        }
    }
    ~Frame() { display::ImageCache::clear(); }
    // Each view a picture of its own, decoded from the same file.
    void show(Kind kind) {
        for (auto& v : views) v->setImage(kind == kNone ? nullptr : ui::Image::fromData(fileOf(kind)));
    }
    void draw() { frame.draw(); }
};

void BM_PictureFrame(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    if (kind != kNone) fileOf(kind);
    Frame f;
    f.show(kind);
    // The first frame asks for the decodes, done on their thread.
    f.draw();
    f.env.settle();
    f.draw();
    const auto before = display::ImageCache::decodeCount();
    for (auto _ : state) f.draw();
    state.counters["decodes"] =
        benchmark::Counter(double(display::ImageCache::decodeCount() - before), benchmark::Counter::kAvgIterations);
    state.counters["heldMB"] = double(display::ImageCache::heldBytes()) / (1 << 20);
}

// untilShown 0: the frame only (the decode, on its thread, is not the
// frame's and is left out); 1: the frame, the decode and the next frame.
void BM_PictureFirstDraw(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    const bool untilShown = state.range(1) != 0;
    const std::string& bytes = fileOf(kind);
    Frame f;
    for (auto& v : f.views) v->setHidden(true);
    f.views[0]->setHidden(false);
    const auto before = display::ImageCache::decodeCount();
    for (auto _ : state) {
        f.views[0]->setImage(ui::Image::fromData(bytes));
        f.draw();
        if (!untilShown) state.PauseTiming();
        f.env.settle();
        if (untilShown) f.draw();
        if (!untilShown) state.ResumeTiming();
    }
    state.counters["decodes"] =
        benchmark::Counter(double(display::ImageCache::decodeCount() - before), benchmark::Counter::kAvgIterations);
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A web page of N distinct kSide x kSide PNGs drawn at 20 x 20, loaded
// through the image loader from a loopback server as the app loads them,
// the window drawing 60 frames a second until all show.
void BM_PicturePage(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string& png = fileOf(kPng);
    testsupport::AppEnvironment env;
    testsupport::LoopbackServer server;
    server.handleOthers(
        [&png](const testsupport::ReceivedRequest&) { return testsupport::Reply{200, png, "image/png", {}}; });
    services::ImageLoader::serveWebPages();
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 64, 320, 504});
    window->addSubview(web);
    bench::WindowFrame frame{*window};
    std::string html = "<html><body><p>";
    for (int i = 0; i < count; ++i) {
        html += "<img src=\"" + server.base() + "big-" + std::to_string(i) + ".png\" width=\"20\" height=\"20\"> ";
    }
    html += "</p></body></html>";
    double longest = 0, paint = 0;
    int frames = 0;
    for (auto _ : state) {
        services::ImageLoader::shared().clear();
        display::ImageCache::clear();
        const auto before = display::ImageCache::decodeCount();
        web->loadHTMLString(html);
        env.settle();
        // Frames until one is drawn with every picture decoded: that last
        // frame, which paints them all, is timed with the others.
        bool allDecoded = false;
        for (frames = 1; frames < 100000; ++frames) {
            const double start = threadSeconds();
            frame.draw();
            const double spent = threadSeconds() - start;
            longest = std::max(longest, spent);
            if (allDecoded) {
                paint = spent;
                break;
            }
            env.advance(1.0 / 60);
            allDecoded = display::ImageCache::decodeCount() - before >= std::uint64_t(count);
        }
    }
    state.counters["longestFrameMs"] = longest * 1000;
    state.counters["paintFrameMs"] = paint * 1000;
    state.counters["frames"] = frames;
    web::WebPageView::setPictureSource({});
    services::ImageLoader::shared().clear();
    display::ImageCache::clear();
}

void BM_PictureBareDecode(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    const std::string& bytes = fileOf(kind);
    for (auto _ : state) {
        cairo_surface_t* s = nullptr;
        if (kind == kPng) {
            s = testsupport::surfaceFromPng(bytes);
        } else {
            s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
            tjhandle tj = tjInitDecompress();
            tjDecompress2(tj, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          cairo_image_surface_get_data(s), kSide, cairo_image_surface_get_stride(s), kSide, TJPF_BGRX,
                          0);
            tjDestroy(tj);
            cairo_surface_mark_dirty(s);
        }
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) std::abort();
        cairo_surface_destroy(s);
    }
}

void BM_PictureBareScreenPaint(benchmark::State& state) {
    Frame f;
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(f.frame.surface()),
                                                         cairo_image_surface_get_height(f.frame.surface()));
    // Grey, not left clear: cairo skips painting a surface it knows to be clear.
    cairo_t* fill = cairo_create(screen);
    cairo_set_source_rgb(fill, 0.5, 0.5, 0.5);
    cairo_paint(fill);
    cairo_destroy(fill);
    cairo_t* target = cairo_create(f.frame.surface());
    cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
    for (auto _ : state) {
        cairo_set_source_surface(target, screen, 0, 0);
        cairo_paint(target);
        cairo_surface_flush(f.frame.surface());
    }
    cairo_destroy(target);
    cairo_surface_destroy(screen);
}

// A photograph of 1800 x 1800 pixels of noise, some 7 MB as a JPEG.
const std::string& photograph() {
    static const std::string bytes = [] {
        const int side = 1800;
        std::mt19937 random(7);
        std::vector<unsigned char> rgb(std::size_t(side) * side * 3);
        for (auto& v : rgb) v = static_cast<unsigned char>(random());
        tjhandle tj = tjInitCompress();
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, rgb.data(), side, 0, side, TJPF_RGB, &out, &size, TJSAMP_444, 92, 0);
        std::string jpeg(reinterpret_cast<const char*>(out), size);
        tjFree(out);
        tjDestroy(tj);
        return jpeg;
    }();
    return bytes;
}

double megabytes(double bytes) { return bytes / (1 << 20); }

// Resident memory now, from /proc.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE));
}

// The peak of resident memory starts again from now (Linux: clear_refs 5).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The peak of resident memory since resetPeak, from /proc (VmHWM).
double peakBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024;
    }
    return 0;
}

void BM_PictureLoaderArticles(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string& photo = photograph();
    testsupport::AppEnvironment env;
    testsupport::LoopbackServer server;
    server.handleOthers([&photo](const testsupport::ReceivedRequest&) {
        return testsupport::Reply{200, photo, "image/jpeg", {}};
    });
    auto& loader = services::ImageLoader::shared();
    int shown = 0;
    const double harness = residentBytes();
    resetPeak();
    for (auto _ : state) {
        loader.clear();
        for (int i = 0; i < count; ++i) {
            loader.loadPicture(server.base() + "photo-" + std::to_string(i) + ".jpg",
                               [&shown](std::shared_ptr<ui::Image> image, bool) { shown += image != nullptr; });
        }
        env.settle();
    }
    if (shown != count * int(state.iterations())) std::abort();
    std::uintmax_t disk = 0, files = 0;
    for (const auto& f : std::filesystem::directory_iterator(foundation::AppFolders::caches() + "/images")) {
        disk += f.file_size();
        ++files;
    }
    state.counters["photoMB"] = megabytes(double(photo.size()));
    state.counters["memoryMB"] = megabytes(double(loader.memoryBytes()));
    state.counters["diskMB"] = megabytes(double(disk));
    state.counters["files"] = double(files);
    state.counters["harnessMB"] = megabytes(harness);
    state.counters["peakRssMB"] = megabytes(peakBytes());
    state.counters["peakAboveMB"] = megabytes(peakBytes() - harness);
    state.counters["rssMB"] = megabytes(residentBytes());
    loader.clear();
}

BENCHMARK(BM_PictureFrame)->ArgName("pictures")->Arg(kNone)->Arg(kPng)->Arg(kJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFirstDraw)
    ->ArgNames({"kind", "untilShown"})
    ->ArgsProduct({{kPng, kJpeg}, {0, 1}})
    ->Iterations(8)  // each decodes a picture of 64 MB, timed or not
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicturePage)->ArgName("pictures")->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureBareDecode)->ArgName("kind")->Arg(kPng)->Arg(kJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureBareScreenPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureLoaderArticles)->ArgName("pictures")->Arg(60)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
