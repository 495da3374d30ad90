// How soon a big or deeply nested page shows its beginning, and how long
// each step of its reading holds a thread, beside the bare HTML parser
// (gumbo) reading one part of an ordinary page (256 KB), so read each as a
// ratio.
//
// BM_WebPrepareFirstPart: from the page's text to the pieces of its first
// part (what the web view shows first, read on its own thread), for pages
// within the 8 MB reply cap: a million and a half "<div>"s, "<b>" x 300,000
// and x 200,000, "<b><i>" x 100,000, 255 KB of "<b>"s, and an ordinary
// article of 8 MB.
//
// BM_WebFirstScreen: from the page's text to its first line on screen:
// the first part prepared and its first piece laid out at a phone's width
// (the rider's wait for a page, on its own thread then the main one), for
// the pages above and for shapes whose parser trees or layouts grow faster
// than their bytes: "<b><p>x" x 200,000, "<b><i></b></i>" x 300,000,
// "<a href>" x 500,000, "<nobr>x" x 500,000, "<ruby><rb>x<rt>" x 300,000,
// "<table>" then "x<tr>" x 500,000, an 8 MB <textarea>, and 8 MB of spaces
// kept as written ("pre-wrap"). "elements" counts the start tags the parser
// read for the first part.
//
// BM_WebPrepareWhole: the whole page read a part at a time; "parts" counts
// them and "longest_part_ms" is the longest part's reading.
//
// BM_WebPrepareShown: the main thread's share: the page view shown the
// first part and given each part after (each piece of each part counted and
// placed; the pieces in sight laid out once). "main_ms_per_part" is its
// time per part, "longest_main_ms" the longest.

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "web/WebLayout.h"
#include "web/WebPageView.h"
#include "web/WebSource.h"

namespace {

enum Page {
    kDivs,
    kBold300K,
    kBold200K,
    kBoldItalic100K,
    kBold255KB,
    kArticle8MB,
    kBoldParagraphs,
    kMisnested,
    kLinks,
    kNobr,
    kRuby,
    kTableRows,
    kTextarea,
    kPreWrapSpaces,
    kPageCount
};

std::string repeat(const std::string& unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

std::string article(std::size_t bytes) {
    const std::string unit =
        "<p>柯岚公交&nbsp;夏季运营时间调整：<b>K10路</b>首班车&ldquo;06:00&rdquo;发车，"
        "末班车21:30&mdash;&#x5C9A;湖站&amp;火车站。<br>详情见<a href=\"http://example.invalid/\">公告</a></p>\n";
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) out += unit;
    return out;
}

const std::string& page(Page which) {
    static std::map<Page, std::string> made;
    auto it = made.find(which);
    if (it != made.end()) return it->second;
    std::string p;
    switch (which) {
    case kDivs: p = "<p>首</p>" + repeat("<div>", 1'600'000) + "尾"; break;
    case kBold300K: p = "<p>x</p>" + repeat("<b>", 300'000); break;
    case kBold200K: p = "<p>x</p>" + repeat("<b>", 200'000); break;
    case kBoldItalic100K: p = "<p>x</p>" + repeat("<b><i>", 100'000); break;
    case kBold255KB: p = "<p>x</p>" + repeat("<b>", 255 * 1024 / 3); break;
    case kArticle8MB: p = article(8'000'000); break;
    case kBoldParagraphs: p = repeat("<b><p>x", 200'000); break;
    case kMisnested: p = repeat("<b><i></b></i>", 300'000); break;
    case kLinks: p = repeat("<a href>", 500'000); break;
    case kNobr: p = repeat("<nobr>x", 500'000); break;
    case kRuby: p = repeat("<ruby><rb>x<rt>", 300'000); break;
    case kTableRows: p = "<table>" + repeat("x<tr>", 500'000); break;
    case kTextarea: p = "<textarea>" + repeat("柯岚公交 abc\n", 8'000'000 / 16); break;
    case kPreWrapSpaces: p = "<div style=\"white-space:pre-wrap\">" + std::string(8'000'000, ' ') + "x</div>"; break;
    case kPageCount: break;
    }
    return made.emplace(which, std::move(p)).first->second;
}

void pages(benchmark::internal::Benchmark* b) {
    b->ArgName("page");
    for (int p : {kDivs, kBold300K, kBold200K, kBoldItalic100K, kBold255KB, kArticle8MB}) b->Arg(p);
}

void allPages(benchmark::internal::Benchmark* b) {
    b->ArgName("page");
    for (int p = 0; p < kPageCount; ++p) b->Arg(p);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_WebPrepareFirstPart(benchmark::State& state) {
    const std::string& html = page(Page(state.range(0)));
    std::size_t pieces = 0;
    for (auto _ : state) {
        web::WebHtmlPreparer preparer(html);
        web::WebSource first = preparer.nextPart();
        pieces = first.pieces.size();
        benchmark::DoNotOptimize(first);
    }
    // The first part of every one of these pages shows something.
    if (pieces == 0) std::abort();
    state.counters["pieces"] = double(pieces);
}

void BM_WebFirstScreen(benchmark::State& state) {
    const std::string& html = page(Page(state.range(0)));
    std::size_t elements = 0;
    double height = 0;
    for (auto _ : state) {
        web::WebHtmlPreparer preparer(html);
        web::WebSource first = preparer.nextPart();
        while (first.pieces.empty() && !preparer.finished()) first = preparer.nextPart();
        if (first.pieces.empty()) std::abort();
        web::WebLayoutEngine engine(first.styles, {}, nullptr);
        height = engine.layout(first.pieces.front(), 320).height;
        elements = count(preparer.parsed(), "<") - count(preparer.parsed(), "</");
        benchmark::DoNotOptimize(height);
    }
    state.counters["elements"] = double(elements);
    state.counters["first_piece_height"] = height;
}

void BM_WebPrepareWhole(benchmark::State& state) {
    const std::string& html = page(Page(state.range(0)));
    double longest = 0;
    std::size_t parts = 0;
    for (auto _ : state) {
        web::WebHtmlPreparer preparer(html);
        parts = 0;
        while (!preparer.finished()) {
            const auto start = std::chrono::steady_clock::now();
            web::WebSource part = preparer.nextPart();
            longest = std::max(longest, msSince(start));
            benchmark::DoNotOptimize(part);
            ++parts;
        }
    }
    state.counters["parts"] = double(parts);
    state.counters["longest_part_ms"] = longest;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}

void BM_WebPrepareShown(benchmark::State& state) {
    const std::string& html = page(Page(state.range(0)));
    std::vector<std::shared_ptr<const web::WebSource>> parts;
    web::WebHtmlPreparer preparer(html);
    while (!preparer.finished()) parts.push_back(std::make_shared<const web::WebSource>(preparer.nextPart()));
    double longest = 0, total = 0;
    for (auto _ : state) {
        auto view = std::make_shared<web::WebPageView>(ui::Rect{0, 0, 320, 480});
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (i == 0) {
                view->show(parts[0], {});
            } else {
                view->append(parts[i]);
            }
            const double ms = msSince(start);
            longest = std::max(longest, ms);
            total += ms;
        }
        benchmark::DoNotOptimize(view);
    }
    state.counters["parts"] = double(parts.size());
    state.counters["main_ms_per_part"] = total / double(state.iterations()) / double(parts.size());
    state.counters["longest_main_ms"] = longest;
}

// The bare parser reading one part of an ordinary page.
void BM_WebPrepareBareGumboPart(benchmark::State& state) {
    const std::string html = article(web::kWebPartBytes);
    for (auto _ : state) {
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;
        GumboOutput* out = gumbo_parse_with_options(&options, html.data(), html.size());
        benchmark::DoNotOptimize(out);
        gumbo_destroy_output(&options, out);
    }
}

}  // namespace

BENCHMARK(BM_WebPrepareFirstPart)->Apply(pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebFirstScreen)->Apply(allPages)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WebPrepareWhole)->Apply(pages)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WebPrepareShown)->Apply(pages)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WebPrepareBareGumboPart)->Unit(benchmark::kMillisecond);
