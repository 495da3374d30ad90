// Long web pages read through the window as the rider reads them, beside the
// bare layout engine doing a part of the same work.
//
// - BM_WebPageScrollsAScreen/page: the rider's drag of a screen further down
//   the page, and the window drawn (at the end, back to the top untimed).
// - BM_WebPageBarePiece/page: one piece of the same page laid out at the
//   view's width by the layout engine (litehtml) on its own, undrawn: a step
//   that lays out a new piece costs about this, a step that lays out none
//   only its drawing.
// - BM_WebPageReadToEnd/page: one run only, alone in its process (filter it
//   by name): the page loaded and turned down to its end with the wheel, a
//   few screens a turn, then back to the top, undrawn. Counters:
//   "peak_mb_above_start": the process's peak resident memory (VmHWM) above
//   its resident memory before the page was made, and "peak_mb_loaded" the
//   same once the page was read and its beginning shown (the page's
//   preparation); "most_laid_out": the most
//   pieces laid out at once; "first_estimate": the page's height as the
//   page gave it right after loading, as a share of its real height at the
//   end (1 is right; it is what the scroll indicator goes by); "turns".
//   Run for example
//     build/bench/bench/bench_webscroll --benchmark_filter='ReadToEnd/page:1$'
// Pages: 7.5 MB of paragraphs (21,500 of them); a 1000 x 1000 table (5 MB);
// a million <br> (4 MB); 100,000 links (4.5 MB); an article of 60 distinct
// pictures of 7 MB each (the picture source hands each one over anew, as a
// loader does whose cache let them go).
// BM_WebPageFirstScreen/page: from the page given to the view to its first
//   screen laid out and drawn (the time of the iteration, real time), and
//   what the main thread spent of it: "main_cpu_ms" (its processor time) and
//   "longest_pass_ms" (the longest pass of its run loop, which is how long a
//   frame would have waited). Pages: 0, 30,000 spans in 990 text sizes
//   (1.2 MB): each new size is a font to load and its words measured anew;
//   1, 100,000 pictures of 2 x 2 at distinct addresses (3.6 MB), the
//   picture source answering each ask on the main run loop; for it also
//   "pictures_main_cpu_ms", the main thread's time until the pictures in
//   sight are drawn. One iteration (the page is made anew each time).

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WindowFrame.h"
#include "display/Renderer.h"
#include "foundation/Dispatch.h"
#include "foundation/Activity.h"
#include "foundation/RunLoop.h"
#include "support/AppEnvironment.h"
#include "support/Pictures.h"
#include "ui/Screen.h"
#include "web/WebLayout.h"
#include "web/WebPageView.h"
#include "web/WebSource.h"
#include "web/WebView.h"
#include "ui/Window.h"

namespace {

enum Page { kText, kTable, kBreaks, kLinks, kPictures };

std::string makePage(Page page) {
    std::string html = "<html><body><p>开头</p>";
    switch (page) {
    case kText:
        html.reserve(7'600'000);
        for (int i = 1; i <= 21500; ++i) {
            html += "<p>第" + std::to_string(i) +
                    "段：柯岚公交定制班车为企事业单位、学校和团体提供通勤、会议、旅游包车服务，"
                    "车辆均为公司自有车辆，驾驶员经过专业培训，服务电话：0000-96001。"
                    "乘车时请先下后上，主动为有需要的乘客让座。</p>\n";
        }
        break;
    case kTable:
        html += "<table>";
        for (int r = 0; r < 1000; ++r) {
            html += "<tr>";
            for (int c = 0; c < 1000; ++c) html += "<td>x";
        }
        html += "</table>";
        break;
    case kBreaks:
        html.reserve(4'100'000);
        for (int i = 0; i < 1'000'000; ++i) html += "<br>";
        break;
    case kLinks:
        for (int i = 0; i < 100'000; ++i) html += "<a href=\"http://k.invalid/n/" + std::to_string(100000 + i) + "\">链接</a> ";
        break;
    case kPictures:
        for (int i = 0; i < 60; ++i) {
            html += "<p>第" + std::to_string(i + 1) + "张图：</p><p><img src=\"http://pictures.invalid/" +
                    std::to_string(i) + ".jpg\"></p>";
        }
        break;
    }
    return html + "<p>结尾</p></body></html>";
}

// A picture of 1800 x 1400 whose file is 7 MB long (its bytes after the end
// of the picture are never read).
const std::string& bigPicture() {
    static const std::string bytes = [] {
        std::vector<unsigned char> pixels(std::size_t(1800) * 1400 * 3, 120);
        std::string jpeg = testsupport::jpegOf(pixels, 1800, 1400, false, 50, false);
        jpeg.resize(7 * 1024 * 1024, '\0');
        return jpeg;
    }();
    return bytes;
}

// Each address asked for gets a picture of its own, on the main run loop.
void servePictures() {
    web::WebPageView::setPictureSource([](const std::string&, web::WebPageView::PictureDone done) {
        foundation::dispatchMain([done = std::move(done)] { done(ui::Image::fromData(bigPicture()), false); });
    });
}

// The window of the phone with a web page under its bar, and a surface of its size at the phone's scale.
struct Reader {
    testsupport::AppEnvironment env;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::WebView> web = std::make_shared<ui::WebView>(ui::Rect{0, 64, 320, 504});
    bench::WindowFrame frame{*window};

    Reader() {
        window->makeKeyAndVisible();
        window->addSubview(web);
    }
    ~Reader() { web::WebPageView::setPictureSource({}); }
    void load(const std::string& html) {
        web->loadHTMLString(html);
        env.settle();
        // Until what is near the top is laid out (pieces that show nothing come a few at a time).
        for (int i = 0; i < 1000; ++i) {
            const std::size_t laid = web->page()->laidOut().size();
            env.advance(0.1);
            if (web->page()->laidOut().size() == laid) break;
        }
        if (web->page()->lines().empty()) std::abort();  // the page must show, or the figures mean nothing
    }
    void draw() { frame.draw(); }
    double offset() const { return web->page()->contentOffset().y; }
};

const std::string& pageOf(Page page) {
    static std::map<Page, std::string> made;
    auto it = made.find(page);
    if (it == made.end()) it = made.emplace(page, makePage(page)).first;
    return it->second;
}

void BM_WebPageScrollsAScreen(benchmark::State& state) {
    const Page page = Page(state.range(0));
    Reader r;
    if (page == kPictures) servePictures();
    r.load(pageOf(page));
    r.draw();
    for (auto _ : state) {
        const double before = r.offset();
        r.window->drag({160, 540}, {160, 100});
        r.env.advance(0.5);  // the page settles
        r.draw();
        if (r.offset() == before) {  // the end: on from the top again
            state.PauseTiming();
            r.web->page()->setContentOffset({0, 0});
            r.env.advance(0.1);
            state.ResumeTiming();
        }
    }
}

void BM_WebPageBarePiece(benchmark::State& state) {
    const web::WebSource source = web::prepareWebHtml(pageOf(Page(state.range(0))));
    web::WebLayoutEngine engine(source.styles, "", [](const std::string&) { return nullptr; });
    const std::string& piece = source.pieces.at(source.pieces.size() / 2);
    for (auto _ : state) benchmark::DoNotOptimize(engine.layout(piece, 320));
}

// From /proc/self/status, in MB.
double statusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024;
    }
    return 0;
}

void BM_WebPageReadToEnd(benchmark::State& state) {
    const Page page = Page(state.range(0));
    Reader r;
    if (page == kPictures) servePictures();
    const double start = statusMb("VmRSS:");
    std::size_t mostLaidOut = 0, turns = 0;
    double firstEstimate = 0, afterLoad = 0;
    for (auto _ : state) {
        r.load(makePage(page));
        afterLoad = statusMb("VmHWM:") - start;
        firstEstimate = r.web->page()->contentSize().height;
        const auto pass = [&](double notches) {
            for (int i = 0; i < 200000; ++i) {
                const double before = r.offset();
                r.window->wheel({160, 300}, {0, notches});
                r.env.advance(0.5);
                mostLaidOut = std::max(mostLaidOut, r.web->page()->laidOut().size());
                ++turns;
                if (r.offset() == before) break;
            }
        };
        pass(-40);  // down, 1600 points a turn
        const double height = r.web->page()->contentSize().height;
        firstEstimate = height > 0 ? firstEstimate / height : 0;
        pass(40);  // and back up
        if (r.offset() != 0) std::abort();
    }
    state.counters["peak_mb_above_start"] = statusMb("VmHWM:") - start;
    state.counters["peak_mb_loaded"] = afterLoad;
    state.counters["most_laid_out"] = double(mostLaidOut);
    state.counters["first_estimate"] = firstEstimate;
    state.counters["turns"] = double(turns);
    state.counters["pieces"] = double(r.web->page()->pieceCount());
}

enum FirstScreenPage { kFontSizes, kManyPictures };

std::string makeFirstScreenPage(FirstScreenPage page) {
    std::string html = "<html><body><p>开头</p>";
    if (page == kFontSizes) {
        for (int i = 0; i < 30000; ++i) {
            html += "<span style=\"font-size:" + std::to_string(10 + i % 990) + "px\">字" + std::to_string(i) +
                    " </span>";
        }
    } else {
        for (int i = 0; i < 100000; ++i) {
            html += "<img src=http://p.invalid/p" + std::to_string(i) + ".png width=2 height=2>";
        }
    }
    return html + "<p>结尾</p></body></html>";
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest pass of the main run loop while on.
struct LongestPass {
    static inline bool on = false;
    static inline std::chrono::steady_clock::time_point since;
    static inline double longestMs = 0;
    static void observe(bool began) {
        const auto now = std::chrono::steady_clock::now();
        if (began) {
            since = now;
        } else if (on) {
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - since).count());
        }
    }
};

void BM_WebPageFirstScreen(benchmark::State& state) {
    const auto page = FirstScreenPage(state.range(0));
    Reader r;
    if (page == kManyPictures) {
        static const auto tiny = [] {
            std::vector<unsigned char> pixels(2 * 2 * 3, 200);
            return testsupport::jpegOf(pixels, 2, 2, false, 90, false);
        }();
        web::WebPageView::setPictureSource([](const std::string&, web::WebPageView::PictureDone done) {
            foundation::dispatchMain([done = std::move(done)] { done(ui::Image::fromData(tiny), false); });
        });
    }
    double mainCpu = 0, picturesCpu = 0, longest = 0;
    foundation::RunLoop::main()->setPassObserver(&LongestPass::observe);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string html = makeFirstScreenPage(page);
        LongestPass::longestMs = 0;
        LongestPass::on = true;
        state.ResumeTiming();
        const double cpu = threadCpuMs();
        r.web->loadHTMLString(html);
        const auto shown = [&] {
            auto view = r.web->page();
            const ui::Rect sight{0, 0, view->frame().width(), view->frame().height()};
            if (view->lines(sight).empty()) return false;
            double bottom = 0;
            for (const auto& piece : view->laidOut()) {
                if (piece.top > bottom + 0.5) break;
                bottom = std::max(bottom, piece.top + piece.layout.height);
            }
            return bottom >= std::min(sight.height(), view->contentSize().height) - 0.5;
        };
        // The main run loop's work taken as it comes, the clock moved only
        // when nothing is left to do now (the page's later parts), until
        // the first screen is there: not waiting for the pieces further on.
        auto main = foundation::RunLoop::main();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!shown() && std::chrono::steady_clock::now() < limit) {
            if (main->runPending()) continue;
            if (foundation::activity::snapshot().busy > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            } else {
                r.env.advance(0.001);
            }
        }
        if (!shown()) std::abort();
        r.draw();
        mainCpu = threadCpuMs() - cpu;
        if (page == kManyPictures) {
            const auto drawn = [&] {
                auto view = r.web->page();
                const auto pictures = view->pictures({0, 0, view->frame().width(), view->frame().height()});
                return !pictures.empty() &&
                       std::all_of(pictures.begin(), pictures.end(), [](const web::WebPaint& p) { return p.image; });
            };
            for (int i = 0; i < 10000 && !drawn(); ++i) r.env.advance(0.01);
            r.draw();
            picturesCpu = threadCpuMs() - cpu;
        }
        state.PauseTiming();
        LongestPass::on = false;
        longest = LongestPass::longestMs;
        r.web->loadHTMLString("");
        r.env.settle();
        state.ResumeTiming();
    }
    foundation::RunLoop::main()->setPassObserver(nullptr);
    state.counters["main_cpu_ms"] = mainCpu;
    state.counters["longest_pass_ms"] = longest;
    if (page == kManyPictures) state.counters["pictures_main_cpu_ms"] = picturesCpu;
}

void pageArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"page"});
    for (int page : {kText, kTable, kBreaks, kLinks, kPictures}) b->Args({page});
}

BENCHMARK(BM_WebPageScrollsAScreen)->Apply(pageArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPageBarePiece)->Apply(pageArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPageReadToEnd)->Apply(pageArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WebPageFirstScreen)
    ->ArgNames({"page"})
    ->Arg(kFontSizes)
    ->Arg(kManyPictures)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
