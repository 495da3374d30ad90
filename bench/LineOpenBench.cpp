// Opening a line against the JSON library's own parse of its reply: the
// line detail takes the reply of a line of two directions of N stations each
// (parsed, kept in the store, its directions and one section per station of
// the shown one, the table drawn up, the immediate live-count request to the
// loopback server), as the page does when its line request answers. Read the
// CPU times: the page's waits (the store's sync to disk, the request's
// round trip) are not work of its own.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "lines/EachBusListPage.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"

namespace {

constexpr const char* kUp = "21";

// "Require_RouteStatData" of a line of two directions of `stations` stations each.
std::string lineReply(int stations) {
    auto direction = [stations](const char* id, bool reversed) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < stations; ++i) {
            const int n = reversed ? stations - i : i + 1;
            list.push_back({{"StationID", std::to_string(50000 + n)},
                            {"StationName", "站点" + std::to_string(n)},
                            {"StationPostion",
                             {{"Longitude", std::to_string(120.1 + n * 0.0002)},
                              {"Latitude", std::to_string(30.2 + n * 0.0001)}}}});
        }
        return nlohmann::json{{"SegmentID", id},
                              {"SegmentName", reversed ? "站点1" : "站点" + std::to_string(stations)},
                              {"FirtLastShiftInfo", "早班：06:00 末班：22:00"},
                              {"RoutePrice", "票价：2元"},
                              {"StationList", list}};
    };
    const nlohmann::json segments = nlohmann::json::array({direction(kUp, false), direction("22", true)});
    return nlohmann::json::array({{{"RouteID", "60"}, {"RouteName", "60路"}, {"SegmentList", segments}}}).dump();
}

const std::string& reply(int stations) {
    static std::map<int, std::string> replies;
    auto it = replies.find(stations);
    if (it == replies.end()) it = replies.emplace(stations, lineReply(stations)).first;
    return it->second;
}

// The started app with the line detail of line 60 open.
struct OpenLine {
    testsupport::AppEnvironment env;
    testsupport::AppHarness harness{env};
    std::shared_ptr<EachBusListPage> page;

    explicit OpenLine(int stations) {
        harness.server().reply("/BusService/Require_RouteStatData/", 200, reply(stations));
        harness.server().reply("/BusService/Query_ByRouteID/", 200, R"({"IsEnd":"0","RStaRealTInfoList":[]})");
        harness.launchToHome();
        page = std::make_shared<EachBusListPage>();
        page->setTitle("60路");
        page->setRouteID("60");
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        check(stations);
    }
    // The page must stand as a rider sees it, or the figures mean nothing.
    void check(int stations) const {
        if (page->segmentID() != kUp || page->infoArray().size() != std::size_t(stations) ||
            page->routeName() != "60路" || !page->tableView()->headerView(0)) {
            std::abort();
        }
    }
};

void BM_LineOpen(benchmark::State& state) {
    const int stations = int(state.range(0));
    OpenLine line(stations);
    const std::string& body = reply(stations);
    for (auto _ : state) {
        line.page->takeLineReply(body);
    }
    line.check(stations);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}
BENCHMARK(BM_LineOpen)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_LineOpenBareNlohmannParse(benchmark::State& state) {
    const std::string& body = reply(int(state.range(0)));
    for (auto _ : state) {
        auto value = nlohmann::json::parse(body);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}
BENCHMARK(BM_LineOpenBareNlohmannParse)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
