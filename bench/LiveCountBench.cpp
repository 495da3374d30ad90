// One tick of the line detail against the JSON library's own parse of the
// same reply: the live-count reply of a 60-station direction with 10 buses
// on it, taken by the real page (reply parsed, each station's count marks
// worked out, the table reloaded), opened as a rider opens it in the started
// app, with its store in a temporary folder and its server on loopback.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "LineReply.h"
#include "lines/EachBusListPage.h"
#include "lines/LineRecords.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"

namespace {

constexpr int kStations = 60;
constexpr const char* kUp = "21";
constexpr const char* kLivePath = "/BusService/Query_ByRouteID/";

// The live counts of the up direction with 10 buses spread along it, as the
// operator sends them: one entry per station with buses, the counts as
// texts, a last bus marked by BusType.
const std::string& liveReply() {
    static const std::string text = [] {
        nlohmann::json list = nlohmann::json::array();
        for (int bus = 0; bus < 10; ++bus) {
            const int station = 2 + bus * 6;
            const bool at = bus % 2 == 1;
            nlohmann::json entry{{"RStanum", std::to_string(station)},
                                 {"ExpArriveBusStaNum", at ? "0" : "1"},
                                 {"StopBusStaNum", at ? "1" : "0"}};
            if (bus == 9) entry["BusType"] = 2;
            list.push_back(std::move(entry));
        }
        return nlohmann::json{{"IsEnd", "0"}, {"RStaRealTInfoList", list}}.dump();
    }();
    return text;
}

// The started app with the line detail of line 60 open on its up direction.
struct OpenLine {
    testsupport::AppEnvironment env;
    testsupport::AppHarness harness{env};
    std::shared_ptr<EachBusListPage> page;

    OpenLine() {
        harness.server().reply("/BusService/Require_RouteStatData/", 200, benchlines::lineReply(kStations));
        harness.server().reply(kLivePath, 200, liveReply());
        harness.launchToHome();
        page = std::make_shared<EachBusListPage>();
        page->setTitle("60路");
        page->setRouteID("60");
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        // The page must stand as a rider sees it, or the figures mean nothing.
        if (page->segmentID() != kUp || page->infoArray().size() != std::size_t(kStations) ||
            page->realTimeArray().size() != 10 || !page->tableView()->headerView(2)) {
            std::abort();
        }
    }
};

void BM_LiveCountTick(benchmark::State& state) {
    OpenLine line;
    const std::string& text = liveReply();
    auto& table = *line.page->tableView();
    const int reloads = table.reloadCount();
    for (auto _ : state) {
        line.page->takeRealTimeReply(lines::parseReply(text), kUp);
    }
    // Every tick reloaded the table; the marks stand on the stations in view.
    if (table.reloadCount() - reloads != int(state.iterations()) || table.headerView(2)->subviews().size() < 5) {
        std::abort();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_LiveCountTick)->Unit(benchmark::kMicrosecond);

void BM_LiveCountBareNlohmannParse(benchmark::State& state) {
    const std::string& text = liveReply();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_LiveCountBareNlohmannParse)->Unit(benchmark::kMicrosecond);

}  // namespace
