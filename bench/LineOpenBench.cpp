// Opening a line against the JSON library's own parse of its reply: a new
// line detail takes the reply of a line of two directions of N stations each
// (parsed, kept in the store, its directions and one section per station of
// the shown one, the table drawn up, the immediate live-count request to the
// loopback server), as the page does when its line request answers: the
// same reply as the one kept (BM_LineOpen: the store has nothing to write)
// or another (BM_LineOpenNewReply: the store writes and syncs it). Read the
// CPU times: the page's waits (the store's sync to disk, the request's
// round trip) are not work of its own.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "LineReply.h"
#include "lines/EachBusListPage.h"
#include "lines/LineRecords.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"

namespace {

constexpr const char* kUp = "21";

const std::string& reply(int stations) {
    static std::map<int, std::string> replies;
    auto it = replies.find(stations);
    if (it == replies.end()) it = replies.emplace(stations, benchlines::lineReply(stations)).first;
    return it->second;
}

constexpr const char* kLinePath = "/BusService/Require_RouteStatData/";

// The started app on the home page; each opening pushes a new line detail of
// line 60, whose own line request the server answers with no line, and
// hands it the reply.
struct LineOpening {
    testsupport::AppEnvironment env;
    testsupport::AppHarness harness{env};

    LineOpening() {
        harness.server().reply(kLinePath, 200, "[]");
        harness.server().reply("/BusService/Query_ByRouteID/", 200, R"({"IsEnd":"0","RStaRealTInfoList":[]})");
        harness.launchToHome();
    }
    std::shared_ptr<EachBusListPage> push() {
        auto page = std::make_shared<EachBusListPage>();
        page->setTitle("60路");
        page->setRouteID("60");
        harness.stack()->pushViewController(page, false);
        env.settle();
        return page;
    }
    void pop() {
        harness.stack()->popViewController(false);
        env.settle();
    }
};

// The page must stand as a rider sees it, or the figures mean nothing.
void check(const EachBusListPage& page, int stations) {
    if (page.segmentID() != kUp || page.infoArray().size() != std::size_t(stations) || page.routeName() != "60路" ||
        !page.tableView()->headerView(0)) {
        std::abort();
    }
}

void BM_LineOpen(benchmark::State& state) {
    const int stations = int(state.range(0));
    LineOpening app;
    const std::string& body = reply(stations);
    for (auto _ : state) {
        state.PauseTiming();
        auto page = app.push();
        state.ResumeTiming();
        page->takeLineReply(lines::parseReply(body), body);
        state.PauseTiming();
        check(*page, stations);
        app.pop();
        page.reset();  // gone before the next opening is timed
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}
BENCHMARK(BM_LineOpen)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

// The same when the reply differs from the one kept since the last opening
// (the line changed, or it was never opened): the store writes it anew.
void BM_LineOpenNewReply(benchmark::State& state) {
    const int stations = int(state.range(0));
    LineOpening app;
    // Two texts of the same line, told apart by a blank: every opening finds the other kept.
    const std::string bodies[] = {reply(stations), reply(stations) + " "};
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = app.push();
        const std::string& body = bodies[n++ % 2];
        state.ResumeTiming();
        page->takeLineReply(lines::parseReply(body), body);
        state.PauseTiming();
        check(*page, stations);
        app.pop();
        page.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bodies[0].size()));
}
BENCHMARK(BM_LineOpenNewReply)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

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
