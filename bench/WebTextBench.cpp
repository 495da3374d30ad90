// The web view's text step (tags dropped, entities decoded, white space
// tidied) against a plain copy of the same bytes, on pages of 256 KB, 1 MB
// and 4 MB in three shapes: a news article, a page of "<title></title>"
// pairs and a page of bare "&"s. Read each pair as a ratio: the step stays
// a small multiple of the copy at every size and shape, so its time grows
// with the page, never with the square of it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "ui/WebText.h"

namespace {

enum Shape { kArticle, kTitles, kAmpersands };

// A page of the shape, `bytes` long or a little longer.
std::string page(Shape shape, std::size_t bytes) {
    std::string unit;
    switch (shape) {
    case kArticle:
        unit = "<p>柯岚公交&nbsp;夏季运营时间调整：<b>K10路</b>首班车&ldquo;06:00&rdquo;发车，"
               "末班车21:30&mdash;&#x5C9A;湖站&amp;火车站。<br>详情见<a href=\"http://example.invalid/\">公告</a>"
               "</p>\n<script>var a = 1 < 2 && 3 > 2;</script><style>p { margin: 0 }</style>\n";
        break;
    case kTitles: unit = "<title></title>"; break;
    case kAmpersands: unit = "&"; break;
    }
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    return text;
}

void BM_WebTextFromHtml(benchmark::State& state) {
    const std::string html = page(Shape(state.range(0)), std::size_t(state.range(1)));
    std::size_t shown = 0;
    for (auto _ : state) {
        std::string text = ui::textFromHtml(html);
        shown = text.size();
        benchmark::DoNotOptimize(text);
    }
    // The step must read the page, or the figures mean nothing.
    if ((state.range(0) == kAmpersands && shown != html.size()) || (state.range(0) == kTitles && shown != 0) ||
        (state.range(0) == kArticle && shown == 0)) {
        std::abort();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}

void BM_WebTextBarePlainCopy(benchmark::State& state) {
    const std::string html = page(Shape(state.range(0)), std::size_t(state.range(1)));
    for (auto _ : state) {
        std::string copy = html;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}

void pages(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "bytes"});
    for (int shape : {kArticle, kTitles, kAmpersands}) {
        for (std::int64_t bytes : {256 << 10, 1 << 20, 4 << 20}) b->Args({shape, bytes});
    }
}

BENCHMARK(BM_WebTextFromHtml)->Apply(pages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebTextBarePlainCopy)->Apply(pages)->Unit(benchmark::kMicrosecond);

}  // namespace
