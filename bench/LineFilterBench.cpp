// Typing in the bus query page against the JSON library's own parse of the
// stored all-routes text, as the operator sends it.
//
// - BM_LineFilterKeystroke: the line filter of one keystroke with 2,000 lines
//   stored: the text stored under "allBusInfo" now, its routes (parsed once
//   for each text stored) and every RouteName tested for the typed text.
// - BM_LineFilterStoredTextChanged: the same when the text stored changed
//   since the last keystroke (a start-up reply arrived): the parse is paid once.
// - BM_BusQueryKeystrokeWithFrame/N: one keystroke in the started app's bus
//   query page with N lines stored ("1" after "11": 1,271 or 3,440 matches,
//   buttons for the rows near what the list shows), then the window drawn
//   once at the phone's scale, as the window does after a change.
// Each beside the bare parse of the same text.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <string>

#include "WindowFrame.h"
#include "display/Renderer.h"
#include "lines/BusPage.h"
#include "lines/RouteSuggestions.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace {

// "Require_AllRouteData" with `lines` lines named "N路", RouteID a number.
std::string allRoutes(int lines) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= lines; ++i) list.push_back({{"RouteID", i}, {"RouteName", std::to_string(i) + "路"}});
    return nlohmann::json{{"RouteList", list}}.dump();
}

const std::string& text(int lines) {
    static std::map<int, std::string> texts;
    auto it = texts.find(lines);
    if (it == texts.end()) it = texts.emplace(lines, allRoutes(lines)).first;
    return it->second;
}

constexpr int kFilterLines = 2000;

void BM_LineFilterKeystroke(benchmark::State& state) {
    testsupport::AppEnvironment env;
    PublicMethod::setObject(foundation::Value(text(kFilterLines)), "allBusInfo");
    lines::storedRoutesMatching("1", {});  // the stored list is read aside once
    env.settle();
    std::size_t matches = 0;
    for (auto _ : state) {
        auto found = lines::storedRoutesMatching("1", {});
        matches = found ? found->size() : 0;
        benchmark::DoNotOptimize(found);
    }
    if (matches != 1271) std::abort();
    state.counters["matches"] = double(matches);
}
BENCHMARK(BM_LineFilterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_LineFilterStoredTextChanged(benchmark::State& state) {
    testsupport::AppEnvironment env;
    // Two texts of the same lines, told apart by a blank: every keystroke finds the other stored.
    const std::string texts[] = {text(kFilterLines), text(kFilterLines) + " "};
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PublicMethod::setObject(foundation::Value(texts[n++ % 2]), "allBusInfo");
        state.ResumeTiming();
        // The main thread's part: the list is read aside, off the main thread.
        auto found = lines::storedRoutesMatching("1", {});
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        env.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LineFilterStoredTextChanged)->Unit(benchmark::kMicrosecond);

void BM_LineFilterBareJsonParse(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(text(kFilterLines));
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_LineFilterBareJsonParse)->Unit(benchmark::kMicrosecond);

// The started app with the line query page open and "1" typed.
struct QueryPage {
    testsupport::AppEnvironment env;
    testsupport::AppHarness harness{env};
    std::shared_ptr<BusPage> page;
    std::unique_ptr<bench::WindowFrame> drawn;

    explicit QueryPage(int lines) {
        harness.server().reply("/BusService/Require_AllRouteData/", 200, text(lines));
        harness.launchToHome();
        page = std::make_shared<BusPage>();
        page->setXianLuOrZhanDian(0);
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        page->searchField()->becomeFirstResponder();
        harness.window().typeText("1");
        env.settle();
        drawn = std::make_unique<bench::WindowFrame>(harness.window());
    }
    void frame() { drawn->draw(); }
};

void BM_BusQueryKeystrokeWithFrame(benchmark::State& state) {
    const int lines = int(state.range(0));
    QueryPage query(lines);
    auto& window = query.harness.window();
    for (auto _ : state) {
        state.PauseTiming();
        window.typeText("1");  // "11"
        query.env.settle();
        query.frame();
        state.ResumeTiming();
        window.deleteBackward();  // "1": every line with a 1 in its name
        query.env.settle();
        query.frame();
    }
    // The page must stand as a rider sees it, or the figures mean nothing.
    const std::size_t expected = lines == 10000 ? 3440 : 1271;
    const std::size_t buttons = query.page->autoList()->subviews().size();
    if (query.page->aryAutoList().size() != expected || buttons == 0 || buttons > 16) std::abort();
    state.counters["matches"] = double(expected);
    state.counters["buttons"] = double(buttons);
}
BENCHMARK(BM_BusQueryKeystrokeWithFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BusQueryBareJsonParse(benchmark::State& state) {
    const std::string& t = text(int(state.range(0)));
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(t);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_BusQueryBareJsonParse)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
