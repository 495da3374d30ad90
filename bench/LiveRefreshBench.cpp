// One live refresh of the line map against the JSON library's own parse of
// the same reply: the real page, opened as a rider opens it in the started
// app (store in a temporary folder, server on loopback), takes the reply of
// "QueryDetail_ByRouteID" (parsed, the stretches recoloured by their
// condition entries, the buses placed as markers). Replies of many
// condition entries over 13 and over 100 stations, and of many buses.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "LineReply.h"
#include "lines/EachBusMapPage.h"
#include "lines/LineRecords.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"

namespace {

// The live reply: `buses` buses along the line and `entries` condition
// entries cycling over `stations` stations; every bus a station further on
// by `on`.
std::string liveReply(int stations, int entries, int buses, int on = 0) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < buses; ++i) {
        const int at = (i + on) % stations;
        list.push_back({{"BusPostion",
                         {{"Longitude", std::to_string(120.1 + at * 0.002)},
                          {"Latitude", std::to_string(30.2 + at * 0.001)}}},
                        {"BusName", "柯A-" + std::to_string(10000 + i)},
                        {"NextStaInfo", "站点" + std::to_string(1 + i % stations)}});
    }
    nlohmann::json conditions = nlohmann::json::array();
    for (int i = 0; i < entries; ++i) {
        conditions.push_back(std::to_string(5001 + i % stations) + "," + std::to_string(i % 4));
    }
    return nlohmann::json{{"BusPosList", list}, {"StalineCon", conditions}}.dump();
}

// The started app with the line map of line 60 open on its up direction.
struct OpenMap {
    testsupport::AppEnvironment env;
    testsupport::AppHarness harness{env};
    std::shared_ptr<EachBusMapPage> page;

    explicit OpenMap(int stations) {
        harness.server().reply("/BusService/Require_RouteLine/", 200, "[]");
        harness.server().reply("/BusService/QueryDetail_ByRouteID/", 200, "{}");
        harness.launchToHome();
        auto line = lines::parseReply(benchlines::lineReply(stations));
        page = std::make_shared<EachBusMapPage>();
        page->setTitle("60路");
        page->setRouteID("60");
        page->setUpInfoDict(line[0]["SegmentList"][0]);
        page->setDowmInfoDict(line[0]["SegmentList"][1]);
        page->setDownUp("上行");
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        env.advance(2);
        // The page must stand as a rider sees it, or the figures mean nothing.
        if (page->stationMarkers().size() != std::size_t(stations) || page->isFished() != 1) std::abort();
    }
};

void BM_LiveRefresh(benchmark::State& state) {
    const int stations = int(state.range(0)), entries = int(state.range(1)), buses = int(state.range(2));
    OpenMap map(stations);
    const std::string text = liveReply(stations, entries, buses);
    // The first reply puts the buses on the map; each refresh after it
    // brings as many, as a running line's do. Read, its rows made (on a
    // reply reader in the app) and shown, over as many passes of the main
    // loop as the page takes to add them.
    map.page->takeLiveRows(EachBusMapPage::liveRows(lines::parseReply(text), "60路"));
    map.env.settle();
    for (auto _ : state) {
        map.page->takeLiveRows(EachBusMapPage::liveRows(lines::parseReply(text), "60路"));
        map.env.settle();
    }
    // The last entries colour the stretches; every bus stands on the map.
    if (map.page->busMarkers().size() != std::size_t(buses) ||
        (entries > 0 && map.page->mapView()->overlays().front()->color() == 0)) {
        std::abort();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// The main thread's share of a refresh: showing the rows made on a reader
// (compared there with the buses shown, as the page's request does). With
// a fourth argument of 1, every bus has moved on at each refresh.
void BM_LiveRefreshMainThread(benchmark::State& state) {
    const int stations = int(state.range(0)), entries = int(state.range(1)), buses = int(state.range(2));
    const bool moving = state.range(3) != 0;
    OpenMap map(stations);
    const std::string texts[] = {liveReply(stations, entries, buses), liveReply(stations, entries, buses, 1)};
    const std::string& text = texts[0];
    map.page->takeLiveRows(EachBusMapPage::liveRows(lines::parseReply(text), "60路"));
    map.env.settle();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rows = EachBusMapPage::liveRows(lines::parseReply(texts[moving ? ++round % 2 : 0]), "60路",
                                             map.page->liveBase());
        state.ResumeTiming();
        map.page->takeLiveRows(std::move(rows));
        map.env.settle();
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
    if (map.page->busMarkers().size() != std::size_t(buses)) std::abort();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// The page's own reading of the reply into values, the part of a refresh
// that is parsing.
void BM_LiveRefreshReplyParse(benchmark::State& state) {
    const int stations = int(state.range(0)), entries = int(state.range(1)), buses = int(state.range(2));
    const std::string text = liveReply(stations, entries, buses);
    for (auto _ : state) {
        auto value = lines::parseReply(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_LiveRefreshBareNlohmannParse(benchmark::State& state) {
    const int stations = int(state.range(0)), entries = int(state.range(1)), buses = int(state.range(2));
    const std::string text = liveReply(stations, entries, buses);
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// {stations, condition entries, buses}
void sizes(benchmark::internal::Benchmark* b) {
    b->Args({13, 690000, 10})->Args({100, 690000, 10})->Args({13, 100, 62700})->Unit(benchmark::kMillisecond);
}
// {stations, condition entries, buses, whether every bus moves}
void mainThreadSizes(benchmark::internal::Benchmark* b) {
    b->Args({13, 690000, 10, 0})->Args({100, 690000, 10, 0})->Args({13, 100, 62700, 0})->Args({13, 100, 62700, 1});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LiveRefresh)->Apply(sizes);
// A set number of rounds: each makes its rows untimed, which takes far
// longer than the part measured.
BENCHMARK(BM_LiveRefreshMainThread)->Apply(mainThreadSizes)->Iterations(10);
BENCHMARK(BM_LiveRefreshReplyParse)->Apply(sizes);
BENCHMARK(BM_LiveRefreshBareNlohmannParse)->Apply(sizes);

}  // namespace
