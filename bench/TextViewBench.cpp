// A read-only text view given a big plain text, as a plain-text article or a
// web page shows it, beside the bare library doing what the rider sees of
// it: one Pango layout of a screenful of the same text, drawn.
//
// - BM_TextViewShowsBeginning/shape: the text set in the view and the window
//   drawn once at the phone's scale: what passes between the text's arrival
//   and its beginning on screen.
// - BM_TextViewScrollsAScreen/shape: the rider's drag of a screen further
//   into the text, and the window drawn.
// - BM_TextViewBareScreenful/shape: one Pango layout of the text in sight at
//   the top of the view, drawn on the same surface.
// Shapes: 262,000 letters with no break point; 16,000 short paragraphs;
// 100 kB of "&"; a document of 7.5 MB (under the 8 MB reply cap) of Chinese
// paragraphs, some of them long. Read each case against the bare screenful:
// the view's cost stays a small multiple of it, whatever the text's size.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <map>
#include <string>

#include "WindowFrame.h"
#include "display/Renderer.h"
#include "support/AppEnvironment.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace {

enum Shape { kLetters, kParagraphs, kAmpersands, kDocument };

std::string makeText(Shape shape) {
    std::string text;
    switch (shape) {
    case kLetters: return std::string(262000, 'a');
    case kParagraphs:
        for (int i = 1; i <= 16000; ++i) text += "第" + std::to_string(i) + "段：柯岚公交提醒乘客文明乘车，先下后上。\n";
        return text;
    case kAmpersands: return std::string(100 * 1024, '&');
    case kDocument: {
        std::string paragraph;
        while (paragraph.size() < 6000) paragraph += "包车业务须知：租车单位应提前三日预约，车辆按约定时间到达指定地点。";
        const std::string unit = "第一条 总则\n" + paragraph + "\n\n第二条 费用\n按里程与时长计费，超时部分另计。\n";
        text.reserve(7500 * 1024 + unit.size());
        while (text.size() < 7500 * 1024) text += unit;
        return text;
    }
    }
    return text;
}

const std::string& textOf(Shape shape) {
    static std::map<Shape, std::string> texts;
    auto it = texts.find(shape);
    if (it == texts.end()) it = texts.emplace(shape, makeText(shape)).first;
    return it->second;
}

// The window of the phone with an article's text view, and a surface of its size at the phone's scale.
struct Screenful {
    testsupport::AppEnvironment env;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::TextView> box = std::make_shared<ui::TextView>(ui::Rect{5, 84, 310, 420});
    bench::WindowFrame frame{*window};

    Screenful() {
        window->makeKeyAndVisible();
        window->addSubview(box);
        box->setFont(ui::Font::system(14));
        box->setEditable(false);
        box->setDataDetectorTypes(ui::DataDetectorAll);
    }
    void draw() { frame.draw(); }
    // The beginning of the text must be in sight, or the figures mean nothing.
    void checkShows(const std::string& text) const {
        if (box->textInSight().compare(0, 12, text, 0, 12) != 0) std::abort();
    }
};

void BM_TextViewShowsBeginning(benchmark::State& state) {
    const std::string& text = textOf(Shape(state.range(0)));
    Screenful s;
    for (auto _ : state) {
        s.box->setText(text);
        s.draw();
    }
    s.checkShows(text);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_TextViewScrollsAScreen(benchmark::State& state) {
    const std::string& text = textOf(Shape(state.range(0)));
    Screenful s;
    s.box->setText(text);
    s.draw();
    for (auto _ : state) {
        const double before = s.box->contentOffset().y;
        s.window->drag({160, 480}, {160, 100});
        s.draw();
        if (s.box->contentOffset().y == before) {  // the end: on from the top again
            state.PauseTiming();
            s.box->setContentOffset({0, 0});
            state.ResumeTiming();
        }
    }
}

void BM_TextViewBareScreenful(benchmark::State& state) {
    const std::string& text = textOf(Shape(state.range(0)));
    Screenful s;
    s.box->setText(text);
    // The bytes in sight at the top of the view.
    const auto parts = s.box->partsBetween(0, s.box->frame().height());
    const std::string screenful = text.substr(0, parts.empty() ? 0 : parts.back().end);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, ui::TextMetrics::fontFamily().c_str());
    pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
    for (auto _ : state) {
        PangoLayout* layout = pango_cairo_create_layout(s.frame.context());
        pango_layout_set_font_description(layout, font);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_width(layout, 300 * PANGO_SCALE);
        pango_layout_set_text(layout, screenful.data(), int(screenful.size()));
        cairo_move_to(s.frame.context(), 10, 92);
        pango_cairo_show_layout(s.frame.context(), layout);
        g_object_unref(layout);
        cairo_surface_flush(s.frame.surface());
    }
    pango_font_description_free(font);
    state.counters["bytes"] = double(screenful.size());
}

void shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape"});
    for (int shape : {kLetters, kParagraphs, kAmpersands, kDocument}) b->Args({shape});
}

BENCHMARK(BM_TextViewShowsBeginning)->Apply(shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextViewScrollsAScreen)->Apply(shapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextViewBareScreenful)->Apply(shapes)->Unit(benchmark::kMillisecond);

}  // namespace
