// One keystroke of the bus query page's line filter against the JSON
// library's own parse of the same text: the stored all-routes text of 2,000
// lines is parsed anew and every RouteName is tested for the typed text, as
// the page does on each change of its field.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "lines/BusPage.h"

namespace {

constexpr int kLines = 2000;

// "Require_AllRouteData" as the operator sends it: RouteID a number.
std::string allRoutes() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= kLines; ++i) {
        const std::string name = i % 10 == 0 ? "夜" + std::to_string(i / 10) + "路" : std::to_string(i) + "路";
        list.push_back({{"RouteID", i}, {"RouteName", name}});
    }
    return nlohmann::json{{"RouteList", list}}.dump();
}

const std::string& text() {
    static const std::string t = allRoutes();
    return t;
}

void BM_LineFilterKeystroke(benchmark::State& state) {
    std::size_t matches = 0;
    for (auto _ : state) {
        auto found = BusPage::filterRoutes(text(), "1");
        matches = found ? found->size() : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(matches);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text().size()));
}
BENCHMARK(BM_LineFilterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_BareJsonParse(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(text());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text().size()));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMicrosecond);

}  // namespace
