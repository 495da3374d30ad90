// The line map and the plan map as the rider sees them: the real pages in
// the started app against a loopback server, their window drawn by the
// display at the phone's scale. Read each figure as a ratio to the frame of
// a line of 4 stations (BM_LineMapFrame/4), the smallest map there is:
//   BM_LineMapFrame/N/0: a still frame of a line of N stations, every
//     station's callout shown; /N/1: a frame of a drag across it;
//   BM_LineMapOpen/N: the line of N stations opened and drawn once;
//   BM_LineMapBusFrame: a drag frame with tens of thousands of buses placed
//     all over the city, most of them out of sight;
//   BM_PlanMapLegsOpen/N/0, BM_PlanMapLegsFrame/N/0: a plan of N legs (bus
//     rides and walks in turn, some 7.5 MB at 125,000) spread over the city,
//     opened, and a drag frame;
//   BM_PlanMapLegsOpen/N/1, BM_PlanMapLegsFrame/N/1: the same with every bus
//     ride one leg and every walk another, repeated, all in sight;
//   BM_PlanMapLegsOpen/N/2, BM_PlanMapLegsFrame/N/2: those legs each moved
//     by a unit or more, so that up to some ten thousand differ.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "StartedApp.h"
#include "WindowFrame.h"
#include "lines/EachBusMapPage.h"
#include "lines/LineRecords.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"
#include "trip/lineMap.h"
#include "ui/NavigationController.h"

namespace {

constexpr const char* kShape = "/BusService/Require_RouteLine/";
constexpr const char* kLive = "/BusService/QueryDetail_ByRouteID/";

// A line of n stations winding east across the city, some 300 m apart, with
// a shaped stretch between each two.
std::string stationList(int n) {
    std::string list;
    list.reserve(std::size_t(n) * 140);
    for (int i = 0; i < n; ++i) {
        if (i) list += ",";
        const double lon = 120.3 + 0.003 * (i % 400), lat = 31.1 + 0.004 * (i / 400) + 0.0005 * (i % 7);
        list += R"({"StationID":")" + std::to_string(10000 + i) + R"(","StationName":"长安路)" + std::to_string(i) +
                R"(站","StationPostion":{"Longitude":")" + std::to_string(lon) + R"(","Latitude":")" +
                std::to_string(lat) + R"("}})";
    }
    return R"({"SegmentID":11,"StationList":[)" + list + "]}";
}

std::string geometry(int n) {
    std::string stretches;
    for (int i = 0; i + 1 < n; ++i) {
        if (i) stretches += ",";
        const double lon = 120.3 + 0.003 * (i % 400) + 0.0015, lat = 31.1 + 0.004 * (i / 400) + 0.0002;
        stretches += R"({"StationID":")" + std::to_string(10000 + i) + R"(","LineStr":")" + std::to_string(lon) + "," +
                     std::to_string(lat) + R"("})";
    }
    return R"([{"StaLl":[)" + stretches + "]}]";
}

std::string buses(int n) {
    std::string list;
    list.reserve(std::size_t(n) * 110);
    for (int i = 0; i < n; ++i) {
        if (i) list += ",";
        list += R"({"BusPostion":{"Longitude":)" + std::to_string(120.0 + 0.002 * (i % 300)) + R"(,"Latitude":)" +
                std::to_string(31.0 + 0.002 * (i / 300)) + R"(},"BusName":"柯A-)" + std::to_string(i) +
                R"(","NextStaInfo":"长安路"})";
    }
    return R"({"BusPosList":[)" + list + R"(],"StalineCon":[]})";
}

struct App : bench::StartedApp {
    explicit App(int stations, int busCount = 0) {
        harness.server().reply(kShape, 200, geometry(stations));
        harness.server().reply(kLive, 200, busCount ? buses(busCount) : R"({"BusPosList":[],"StalineCon":[]})");
        launch();
    }
    // The line's page hands its parsed direction over shared, not copied.
    std::shared_ptr<EachBusMapPage> lineMapPage(std::shared_ptr<const foundation::Value> up) {
        auto page = std::make_shared<EachBusMapPage>();
        page->setTitle("9路");
        page->setRouteID("9");
        page->setUpInfoDict(std::move(up));
        page->setDowmInfoDict(foundation::Value::dictionary());
        page->setDownUp("上行");
        return page;
    }
};

// Drags the page's map back and forth by 8 points a step, drawing each step.
struct Drag {
    ui::Window& window;
    ui::Rect map;
    ui::Point finger;
    double step = 8;
    Drag(ui::Window& w, const mapkit::MBMapView& view)
        : window(w), map(view.convertRectToWindow(view.bounds())), finger{map.x() + 60, map.midY()} {
        window.beginDrag(finger);
    }
    ~Drag() { window.endDrag(); }
    void next() {
        if (finger.x > map.maxX() - 60 || finger.x < map.x() + 60) step = -step;
        finger.x += step;
        window.moveDrag(finger);
    }
};

void BM_LineMapFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    App app(n);
    auto page = app.lineMapPage(std::make_shared<const foundation::Value>(lines::parseReply(stationList(n))));
    app.push(page);
    app.env.advance(3);
    std::unique_ptr<Drag> drag;
    if (state.range(1) == 1) drag = std::make_unique<Drag>(app.harness.window(), *page->mapView());
    for (auto _ : state) {
        if (drag) drag->next();
        app.frame();
    }
    state.counters["markers"] = double(page->mapView()->annotationCount());
    state.counters["inSight"] = double(page->mapView()->markersInSight().size());
}
BENCHMARK(BM_LineMapFrame)
    ->ArgsProduct({{4, 60, 150, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_LineMapOpen(benchmark::State& state) {
    const int n = int(state.range(0));
    App app(n);
    const auto up = std::make_shared<const foundation::Value>(lines::parseReply(stationList(n)));
    for (auto _ : state) {
        auto page = app.lineMapPage(up);
        app.push(page);
        app.env.advance(0.01);  // the geometry reply drawn
        app.frame();
        state.PauseTiming();
        app.popToHome();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LineMapOpen)->Arg(150)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineMapBusFrame(benchmark::State& state) {
    App app(150, int(state.range(0)));
    auto page = app.lineMapPage(std::make_shared<const foundation::Value>(lines::parseReply(stationList(150))));
    app.push(page);
    app.env.advance(3);  // the first live reply placed
    Drag drag(app.harness.window(), *page->mapView());
    for (auto _ : state) {
        drag.next();
        app.frame();
    }
    state.counters["markers"] = double(page->mapView()->annotationCount());
}
BENCHMARK(BM_LineMapBusFrame)->Arg(0)->Arg(62700)->Unit(benchmark::kMillisecond);

// How a plan's legs lie.
enum class Legs { Spread, Repeated, OverOnePlace };

// A plan of n legs, bus rides and walks in turn: each of three points, wound
// over the city; or each kind one leg of five points repeated, zigzagging
// across the sight of the plan's last station; or that leg moved by a unit
// or more each time, some ten thousand legs that differ.
foundation::Value legs(int n, bool walks, Legs how) {
    foundation::Value out = foundation::Value::array();
    for (int i = walks ? 1 : 0; i < n; i += 2) {
        std::string points;
        const double shift = how == Legs::OverOnePlace ? 0.00001 * (i / 2 % 97) : 0;
        const double lift = how == Legs::OverOnePlace ? 0.00001 * (i / 2 / 97 % 97) : 0;
        for (int k = 0; k < (how == Legs::Spread ? 3 : 5); ++k) {
            const double lon = how != Legs::Spread ? 120.19 + 0.005 * k + shift : 120.2 + 0.0004 * ((i * 3 + k) % 1500);
            const double lat = how != Legs::Spread ? 31.0 + (walks ? -0.001 : 0.001) + 0.006 * (k % 2 - 0.5) + lift
                                                   : 31.0 + 0.0004 * ((i * 3 + k) / 1500);
            points += std::to_string(lon) + "," + std::to_string(lat) + ";";
        }
        out.append(foundation::Value::dictionary({{walks ? "walk" : "vehicle", points}}));
    }
    return out;
}

// The plan of n legs opened on the plan map: the page's lines drawn and
// its station marker placed.
std::shared_ptr<lineMap> openPlan(App& app, int n, Legs how) {
    static std::map<std::pair<int, Legs>, std::pair<foundation::Value, foundation::Value>> plans;
    auto it = plans.find({n, how});
    if (it == plans.end()) it = plans.emplace(std::pair{n, how}, std::pair{legs(n, false, how), legs(n, true, how)}).first;
    PublicMethod::setObject(foundation::Value::array({"120.2,31.0", "120.5,31.2", "柯岚火车站", "科技园"}),
                            "beiginOverpoint");
    auto page = std::make_shared<lineMap>();
    page->setBusArray(it->second.first);
    page->setWalkArray(it->second.second);
    page->setHuanChengArray(foundation::Value::dictionary({{"station", "(\"甲;120.2,31.0;1\")"}}));
    app.push(page);
    app.env.settle();
    app.env.advance(0.001);
    return page;
}

void BM_PlanMapLegsOpen(benchmark::State& state) {
    App app(4);
    const int n = int(state.range(0));
    const auto how = Legs(state.range(1));
    openPlan(app, n, how);  // the plan's records made once, before the first opening timed
    app.popToHome();
    for (auto _ : state) {
        openPlan(app, n, how);
        app.frame();
        state.PauseTiming();
        app.popToHome();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlanMapLegsOpen)
    ->ArgsProduct({{10000, 125000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlanMapLegsFrame(benchmark::State& state) {
    App app(4);
    auto page = openPlan(app, int(state.range(0)), Legs(state.range(1)));
    Drag drag(app.harness.window(), *page->mapView());
    for (auto _ : state) {
        drag.next();
        app.frame();
    }
    state.counters["lines"] = double(page->mapView()->overlays().size());
}
BENCHMARK(BM_PlanMapLegsFrame)->ArgsProduct({{10000, 125000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace
