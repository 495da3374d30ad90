// Web pages, big and odd, as the web view takes them, each beside the bare
// HTML parser (gumbo) reading the same page, so read each pair as a ratio.
//
// BM_WebPageReady: the page read and cut into pieces (off the main thread
// for a big page), on pages of 256 KB, 1 MB and 4 MB in three shapes: a
// news article, a page of "<title></title>" pairs and a page of bare "&"s;
// its time stays a small multiple of the parser's at every size and shape.
//
// BM_WebPageBeginning: from a page's bytes to its beginning on screen (read,
// cut, and the first piece laid out), for the pages that froze the window
// when the whole text was laid out at once: 262,000 letters with no break
// point, 16,000 paragraphs, 100 kB of "&amp;" and of "&", and a charter
// document of 7.5 MB in GBK; the pages whose style sheets froze the window
// (selectors the engine matched by trying every path through the page: 30
// descendant "div"s over 60 nested blocks, 5000 over 250, 24 general
// siblings over 300 paragraphs, 24 "*"s over 48 blocks, ":not(" nested
// 10,000 deep, 64 KB of "*{}" and of "*{color:red}"); and the pages that
// took 50 to 100 times their size to read (a table of 1000 x 1000 cells,
// a million <br>s, 100,000 links). The counter "longest_piece_ms" is the
// longest piece's layout among the first 200 (each is one stretch of the
// main thread); "pieces" how many the page has.
//
// BM_WebPageStyled: a timetable of 400 striped rows and a list of 300 links
// under a style sheet written like a front-end framework's stock sheet (some
// 1,150 rules: tags, classes, child and descendant combinators, :nth-child,
// attributes, ::before icons), every piece laid out, beside the same page
// without its sheet (BM_WebPageUnstyled): the sheet costs a small multiple.
// BM_WebPageMegabyteSheet: the same page under a megabyte of ordinary
// rules (the stock sheet and some 4,000 components' rules after it), read
// whole: its time beside BM_WebPageUnstyled is what such a sheet costs a
// page, the sheet read once and every piece laid out.
// The counter "unstyled_rows" counts the rows whose first cell is drawn
// without its border and padding (0: every row kept its style). BM_WebPageHeavyRules: 8
// rules of "*" with 600 declarations each over 3,000 elements, every piece
// laid out; "longest_piece_ms" is the longest piece. "heaviest_work" is
// the share of its budget of work the heaviest piece took (1: all of it).

#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "web/WebLayout.h"
#include "web/WebSource.h"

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

void bareParse(const std::string& html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* out = gumbo_parse_with_options(&options, html.data(), html.size());
    benchmark::DoNotOptimize(out);
    gumbo_destroy_output(&options, out);
}

void BM_WebPageReady(benchmark::State& state) {
    const std::string html = page(Shape(state.range(0)), std::size_t(state.range(1)));
    std::size_t pieces = 0;
    for (auto _ : state) {
        web::WebSource source = web::prepareWebHtml(html);
        pieces = source.pieces.size();
        benchmark::DoNotOptimize(source);
    }
    // The step must read the page, or the figures mean nothing.
    if (pieces == 0) std::abort();
    state.counters["pieces"] = double(pieces);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}

void BM_WebPageBareGumboParse(benchmark::State& state) {
    const std::string html = page(Shape(state.range(0)), std::size_t(state.range(1)));
    for (auto _ : state) bareParse(html);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}

void pages(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "bytes"});
    for (int shape : {kArticle, kTitles, kAmpersands}) {
        for (std::int64_t bytes : {256 << 10, 1 << 20, 4 << 20}) b->Args({shape, bytes});
    }
}

BENCHMARK(BM_WebPageReady)->Apply(pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPageBareGumboParse)->Apply(pages)->Unit(benchmark::kMillisecond);

// ---- The pages that froze the window

enum Big {
    kLetters,
    kParagraphs,
    kEscapedAmpersands,
    kBareAmpersands,
    kGbkDocument,
    kDescendants30,
    kDescendants5000,
    kSiblings24,
    kUniversal24,
    kNestedNot,
    kEmptyRules64K,
    kColorRules64K,
    kTable1000,
    kMillionBreaks,
    kLinks100K,
};

std::string repeat(const std::string& unit, int n, const std::string& between = "") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? between : "") + unit;
    return out;
}

std::string gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

struct BigPage {
    std::string bytes;
    std::string encoding;
};

const BigPage& bigPage(Big which) {
    static std::map<Big, BigPage> made;
    auto it = made.find(which);
    if (it != made.end()) return it->second;
    BigPage p{{}, "utf-8"};
    switch (which) {
    case kLetters: p.bytes = "<html><body><p>" + std::string(262000, 'a') + "</p></body></html>"; break;
    case kParagraphs:
        for (int i = 1; i <= 16000; ++i) {
            p.bytes += "<p>第" + std::to_string(i) + "段：柯岚公交提醒乘客文明乘车，先下后上。</p>\n";
        }
        break;
    case kEscapedAmpersands: while (p.bytes.size() < 100000) p.bytes += "&amp;"; break;
    case kBareAmpersands: p.bytes = std::string(100000, '&'); break;
    case kGbkDocument: {
        std::string doc = "<!DOCTYPE html><html><head><meta charset=\"GBK\"><title>业务简介</title></head><body>"
                          "<h1>业务简介</h1>";
        const std::string unit = "<p>柯岚公交定制班车为企事业单位、学校和团体提供通勤、会议、旅游包车服务。"
                                 "车辆均为公司自有车辆，驾驶员经过专业培训。服务电话：0000-96001。</p>\n";
        // Just under the HTTP client's 8 MB reply cap once in GBK.
        while (doc.size() / 3 * 2 < 7'500'000) doc += unit;
        p.bytes = gbk(doc + "</body></html>");
        p.encoding = "GBK";
        break;
    }
    case kDescendants30:
        p.bytes = "<style>" + repeat("div", 30, " ") + "{color:red}</style>" + repeat("<div>", 60) + "x" +
                  repeat("</div>", 60);
        break;
    case kDescendants5000:
        p.bytes = "<style>" + repeat("div", 5000, " ") + "{color:red}</style>" + repeat("<div>", 250) + "x" +
                  repeat("</div>", 250);
        break;
    case kSiblings24:
        p.bytes = "<style>" + repeat("p", 24, " ~ ") + "{color:red}</style>" + repeat("<p>x</p>", 300);
        break;
    case kUniversal24:
        p.bytes = "<style>" + repeat("*", 24, " ") + "{color:red}</style>" + repeat("<div>", 48) + "x" +
                  repeat("</div>", 48);
        break;
    case kNestedNot:
        p.bytes = "<style>p" + repeat(":not(", 10000) + "a" + repeat(")", 10000) + "{color:red}</style><p>x</p>";
        break;
    case kEmptyRules64K: p.bytes = "<style>" + repeat("*{}", 65536 / 3) + "</style>" + repeat("<p>x</p>", 1500); break;
    case kColorRules64K:
        p.bytes = "<style>" + repeat("*{color:red}", 65536 / 12) + "</style>" + repeat("<p>x</p>", 1500);
        break;
    case kTable1000: p.bytes = "<table>" + repeat("<tr>" + repeat("<td>x", 1000), 1000) + "</table>"; break;
    case kMillionBreaks: p.bytes = repeat("<br>", 1000000); break;
    case kLinks100K:
        for (int i = 0; i < 100000; ++i) {
            p.bytes += "<a href=\"http://example.invalid/p/" + std::to_string(100000 + i) + "\">链接</a>";
        }
        break;
    }
    return made.emplace(which, std::move(p)).first->second;
}

void BM_WebPageBeginning(benchmark::State& state) {
    const BigPage& big = bigPage(Big(state.range(0)));
    double longest = 0;
    std::size_t pieces = 0;
    for (auto _ : state) {
        web::WebSource source = web::prepareWebHtml(web::webTextAsUtf8(big.bytes, big.encoding));
        web::WebLayoutEngine engine(source.styles, "", [](const std::string&) { return nullptr; });
        web::WebPieceLayout first = engine.layout(source.pieces.at(0), 320);
        benchmark::DoNotOptimize(first);
        pieces = source.pieces.size();
        state.PauseTiming();
        // The main thread's stretches: each piece laid out as the rider comes to it.
        for (std::size_t i = 1; i < std::min<std::size_t>(pieces, 200); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(engine.layout(source.pieces[i], 320));
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.ResumeTiming();
    }
    state.counters["pieces"] = double(pieces);
    state.counters["longest_piece_ms"] = longest * 1000;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(big.bytes.size()));
}

void BM_WebPageBeginningBareGumboParse(benchmark::State& state) {
    const BigPage& big = bigPage(Big(state.range(0)));
    const std::string html = web::webTextAsUtf8(big.bytes, big.encoding);
    for (auto _ : state) bareParse(html);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(big.bytes.size()));
}

void bigPages(benchmark::internal::Benchmark* b) {
    b->ArgNames({"page"});
    for (int which = kLetters; which <= kLinks100K; ++which) b->Args({which});
}

BENCHMARK(BM_WebPageBeginning)->Apply(bigPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WebPageBeginningBareGumboParse)->Apply(bigPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Ordinary pages under an ordinary sheet

// Some 1,150 rules in 50 KB, in the manner of a front-end framework's stock
// sheet: a reset, classes for tables, lists, menus and grid columns, a set
// of classes for each of seven tones, and an icon font's glyphs.
std::string stockSheet() {
    std::string css =
        "html{font-family:sans-serif;font-variant-ligatures:normal}body{margin:0;font-size:14px;line-height:1.4;"
        "color:#333;background-color:#fff}a{color:#2a6fb0;text-decoration:none}a:hover,a:focus{color:#1d4f7a;"
        "text-decoration:underline}[hidden],template{display:none}abbr[title]{border-bottom:1px dotted}"
        "b,strong{font-weight:bold}img{border:0;vertical-align:middle}hr{height:0;margin-top:20px;"
        "margin-bottom:20px;border:0;border-top:1px solid #eee}table{border-collapse:collapse;border-spacing:0;"
        "background-color:transparent}td,th{padding:0}th{text-align:left}"
        "input[type=\"checkbox\"],input[type=\"radio\"]{padding:0}button,html input[type=\"button\"]{cursor:pointer}"
        "h1,h2,h3,h4,h5,h6,.h1,.h2,.h3,.h4,.h5,.h6{font-weight:500;line-height:1.1;color:inherit}"
        "p{margin:0 0 10px}ul,ol{margin-top:0;margin-bottom:10px}ul ul,ol ul,ul ol,ol ol{margin-bottom:0}"
        ".list-nomarker{padding-left:0;list-style:none}.list-across{padding-left:0;margin-left:-5px;list-style:none}"
        ".list-across>li{display:inline-block;padding-right:5px;padding-left:5px}"
        ".lines{width:100%;max-width:100%;margin-bottom:20px}"
        ".lines>thead>tr>th,.lines>tbody>tr>th,.lines>tfoot>tr>th,.lines>thead>tr>td,.lines>tbody>tr>td,"
        ".lines>tfoot>tr>td{padding:8px;line-height:1.4;vertical-align:top;border-top:1px solid #ddd}"
        ".lines>thead>tr>th{vertical-align:bottom;border-bottom:2px solid #ddd}"
        ".lines-tightened>tbody>tr>td{padding:5px}.lines-outlined{border:1px solid #ddd}"
        ".lines-outlined>tbody>tr>td{border:1px solid #ddd}"
        ".lines-banding>tbody>tr:nth-child(odd){background-color:#f9f9f9}"
        ".lines-glows>tbody>tr:hover{background-color:#f5f5f5}"
        ".list-entry-line{position:relative;display:block;padding:10px 15px;margin-bottom:-1px;"
        "background-color:#fff;border:1px solid #ddd}a.list-entry-line{color:#555}"
        ".bar{padding-left:0;margin-bottom:0;list-style:none}.bar>li{position:relative;display:block}"
        ".bar>li>a{position:relative;display:block;padding:10px 15px}";
    const char* sizes[] = {"s1", "s2", "s3", "s4"};
    for (const char* size : sizes) {
        for (int i = 1; i <= 12; ++i) {
            const std::string n = std::to_string(i), w = std::to_string(i * 100 / 12);
            css += ".pct-" + std::string(size) + "-" + n + "{position:relative;min-height:1px;padding-right:15px;"
                   "padding-left:15px;width:" + w + "%}";
            css += ".pct-" + std::string(size) + "-indent-" + n + "{margin-left:" + w + "%}";
        }
    }
    const char* tones[] = {"neutral", "premier", "passing", "note", "caution", "urgent", "weak"};
    for (const char* tone : tones) {
        const std::string t = tone;
        css += ".cmd-" + t + "{color:#333;background-color:#fff;border-color:#ccc}";
        css += ".cmd-" + t + ":focus,.cmd-" + t + ".keyed{color:#333;background-color:#e4e4e4;border-color:#8a8a8a}";
        css += ".cmd-" + t + ".chosen,.live>.popmenu-trigger.cmd-" + t + "{background-image:none}";
        css += ".tint-" + t + "{color:#2f6b8a}a.tint-" + t + ":hover{color:#234f66}";
        css += ".bk-" + t + "{background-color:#dcecf5}.token-" + t + "{background-color:#777}";
        css += ".flash-" + t + "{color:#3a7038;background-color:#e0f0da;border-color:#cfe6c8}";
        css += ".flash-" + t + " hr{border-top-color:#c4dfb8}.flash-" + t + " .flash-link{color:#2a5129}";
        css += ".frame-" + t + ">.frame-caption{color:#333;background-color:#f5f5f5;border-color:#ddd}";
        css += ".lines>tbody>tr." + t + ">td,.lines>tbody>tr>td." + t + "{background-color:#e0f0da}";
    }
    // The icon font's glyphs, one rule each.
    for (int i = 0; css.size() < 50000; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%04x", 0xe000 + i);
        css += ".pictogram-g" + std::to_string(i) + "::before{content:\"\\" + code + "\"}";
    }
    return css;
}

std::string timetable() {
    std::string html = "<html><body><div class=\"timetable\"><h1>K10路时刻表</h1>"
                       "<table class=\"lines lines-banding\"><thead><tr><th>班次</th><th>站点</th><th>发车</th>"
                       "<th>到达</th></tr></thead><tbody>";
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        html += "<tr><td>R" + n + "</td><td>柯岚湖站</td><td>06:" + std::to_string(10 + i % 50) +
                "</td><td><span class=\"token token-note\">准点</span></td></tr>";
    }
    html += "</tbody></table><ul class=\"list-nomarker\">";
    for (int i = 0; i < 300; ++i) {
        html += "<li><a href=\"http://example.invalid/n/" + std::to_string(i) + "\">公告" + std::to_string(i) + "</a></li>";
    }
    return html + "</ul></div></body></html>";
}

void layOutAll(benchmark::State& state, const std::string& sheet, const std::string& html) {
    const web::WebSource source = web::prepareWebHtml(html);
    const std::string styles = sheet.empty() ? sheet : sheet + source.styles;
    double longest = 0, work = 0;
    std::size_t unstyledRows = 0;
    for (auto _ : state) {
        web::WebLayoutEngine engine(styles, "", [](const std::string&) { return nullptr; });
        unstyledRows = 0;
        for (const auto& piece : source.pieces) {
            const auto start = std::chrono::steady_clock::now();
            const web::WebPieceLayout laid = engine.layout(piece, 320);
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            work = std::max(work, laid.work);
            // A row's first cell ("R<n>") below its top border and padding, or not.
            for (const auto& paint : laid.paints) {
                if (paint.kind != web::WebPaint::Kind::Text || paint.text.rfind("R", 0) != 0) continue;
                bool bordered = false;
                for (const auto& fill : laid.paints) {
                    bordered = bordered || (fill.kind == web::WebPaint::Kind::Fill && fill.frame.height() == 1 &&
                                            fill.color == ui::Color::rgb255(0xdd, 0xdd, 0xdd) &&
                                            fill.frame.x() <= paint.frame.x() && fill.frame.maxX() > paint.frame.x() &&
                                            paint.frame.y() - fill.frame.y() >= 8 && paint.frame.y() - fill.frame.y() < 16);
                }
                if (!bordered) ++unstyledRows;
            }
        }
    }
    state.counters["pieces"] = double(source.pieces.size());
    state.counters["longest_piece_ms"] = longest * 1000;
    state.counters["heaviest_work"] = work;
    if (!sheet.empty()) state.counters["unstyled_rows"] = double(unstyledRows);
}

void BM_WebPageStyled(benchmark::State& state) {
    layOutAll(state, stockSheet(), timetable());
}
void BM_WebPageUnstyled(benchmark::State& state) { layOutAll(state, "", timetable()); }

void BM_WebPageHeavyRules(benchmark::State& state) {
    std::string sheet;
    for (int rule = 0; rule < 8; ++rule) sheet += "*{" + repeat("padding:" + std::to_string(rule) + "px;", 600) + "}";
    layOutAll(state, sheet, "<html><body>" + repeat("<p>x</p>", 3000) + "</body></html>");
}

// A megabyte of ordinary rules: the stock sheet followed by a framework's
// manner of rules for components this page does not use (each a class of
// its own, with a :hover, a child combinator, an @media width and a
// custom property read through var()), as a documentation theme and a
// framework together ship them.
std::string megabyteSheet() {
    std::string css = stockSheet();
    for (int i = 0; css.size() < (1 << 20); ++i) {
        const std::string n = std::to_string(i);
        css += ".part-" + n + "{--part-" + n + "-fg:#2a6fb0;display:flex;padding:.375rem .75rem;border:1px solid "
               "transparent;border-radius:.25rem;color:var(--part-" + n + "-fg)}"
               ".part-" + n + ":hover{color:#1d4f7a;background-color:#e9ecef}"
               ".part-" + n + ">.part-item{margin:0 0 " + std::to_string(i % 16) + "px;line-height:1.5}"
               "@media (min-width:768px){.part-" + n + "-md{flex:0 0 auto;width:" + std::to_string(i % 100) + "%}}";
    }
    return css;
}

void BM_WebPageMegabyteSheet(benchmark::State& state) { layOutAll(state, megabyteSheet(), timetable()); }

BENCHMARK(BM_WebPageStyled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPageMegabyteSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPageUnstyled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebPageHeavyRules)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
