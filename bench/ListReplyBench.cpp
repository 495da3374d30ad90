// Replies of several megabytes (within the 8 MB reply cap) that a page shows
// as a list or on a map, in the started app against a loopback server, each
// beside the bare parse of the same bytes (nlohmann for JSON, libxml2 for the
// plan service's XML), so that each pair reads as a ratio.
//
// - BM_StationSuggestionReply/P: one keystroke in the bus query page's
//   station mode (P = 0) or the trip page's end field (P = 1), answered with
//   65,000 stations (8.2 MB): the request, the reply read and its list shown,
//   then the window drawn once.
// - BM_LineFilterBigRouteList: one keystroke of the line filter over a stored
//   route list of 7.5 MB whose every route matches, then a frame.
// - BM_LineFilterFirstKeystroke: the first keystroke after a route list of
//   7.5 MB was stored anew, then a frame.
// - BM_StationBoardOpen: the station board opened with 7.5 MB of lines at
//   the station, then drawn once.
// - BM_CharterOpen: the charter page opened with a picture reply of 7.3 MB,
//   then its type list with the same types; each drawn once.
// - BM_PlanMapOpen: the plan map of a plan whose station tokens take 7.5 MB,
//   opened and drawn once; BM_PlanMapDragFrame: a frame of a drag across it.
//
// Counters: rows (or markers) the page holds as views, main_ms, the main
// thread's CPU time per iteration (what the step holds the rider's window
// for; the rest runs on the network and reply reader threads), and heap_MB, how much
// more the process holds from the heap after the last iteration, with the
// page open, than before the first page opened: what the open page costs
// (for a bare parse: what its parsed document holds). Peak memory: run one
// benchmark alone under /usr/bin/time -v.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <libxml/parser.h>

#include <nlohmann/json.hpp>

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "StartedApp.h"
#include "WindowFrame.h"
#include "display/Renderer.h"
#include "foundation/UserDefaults.h"
#include "info/BancheViewController.h"
#include "info/CheLiangTypeViewController.h"
#include "lines/BusPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "lines/RouteSuggestions.h"
#include "net/HttpRequest.h"
#include "net/Json.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"
#include "trip/RoadWayPage.h"
#include "trip/lineMap.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace {

// Memory the process holds from the heap now, in MB (threads' arenas included).
double heapMB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// CPU time the calling thread (the main thread: the benchmark runs its run
// loop) has used, in ms: what a reply holds the main thread for, apart from
// the work of the network and reader threads.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Main-thread CPU per iteration, as the counter main_ms.
struct MainThreadTime {
    double start = threadCpuMs();
    double paused = 0;
    double pausedAt = 0;
    void pause() { pausedAt = threadCpuMs(); }
    void resume() { paused += threadCpuMs() - pausedAt; }
    void count(benchmark::State& state) const {
        const double spent = threadCpuMs() - start - paused;
        state.counters["main_ms"] = state.iterations() ? spent / double(state.iterations()) : 0;
    }
};

// 65,000 stations, as Query_StaByStationNameOri and Query_StaByStationName list them.
const std::string& stationsReply() {
    static const std::string text = [] {
        std::string body = "[";
        for (int i = 0; i < 65000; ++i) {
            if (i) body += ",";
            const std::string k = std::to_string(100000 + i);
            body += R"({"StationID":")" + k + R"(","StationName":"市民)" + k +
                    R"x(站","StationMemo":"(北)","Longitude":"120.5)x" + k + R"(","Latitude":"31.3)" + k + R"("})";
        }
        return body + "]";
    }();
    return text;
}

constexpr int kRoutes = 65000;

// A stored all-routes text of 7.5 MB, every route named "...路".
const std::string& bigRouteList() {
    static const std::string text = [] {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < kRoutes; ++i) {
            list.push_back({{"RouteID", 100000 + i},
                            {"RouteName", std::to_string(100000 + i) + "路"},
                            {"SegmentID", std::to_string(i)},
                            {"StartStation", "柯岚火车站"},
                            {"EndStation", "科技园"}});
        }
        return nlohmann::json{{"RouteList", list}}.dump();
    }();
    return text;
}

// Charter vehicle types, 7.3 MB of them, each with a picture on the loopback
// server (none when base is empty); and how many.
std::pair<std::string, std::size_t> charterTypes(const std::string& base) {
    std::string out = "[";
    std::size_t n = 0;
    for (; out.size() < 7300000; ++n) {
        if (n) out += ",";
        const std::string k = std::to_string(100000 + n);
        out += R"({"Bustypeid":")" + k + R"(","Busvoltype":"大型豪华旅游客车)" + k + R"(","Bustypepic":")" +
               (base.empty() ? std::string() : base + "pictures/bus" + k + ".png") +
               R"(","Buslength":"12米","Chairenum":"53","Facility":"空调、电视、饮水机"})";
    }
    return {out + "]", n};
}

// A plan's "station" text of 7.5 MB: twenty legs of stations around the city.
const std::string& bigStationText() {
    static const std::string text = [] {
        std::string out;
        int n = 0;
        for (int leg = 0; leg < 20; ++leg) {
            if (leg) out += ":";
            out += "(";
            for (int j = 0; j < 8000; ++j, ++n) {
                if (j) out += ",";
                char point[64];
                std::snprintf(point, sizeof point, "%.5f,%.5f", 120.45 + (n % 997) * 0.0003, 31.25 + (n % 991) * 0.0002);
                out += "\"柯岚站点" + std::to_string(n) + ";" + point + ";" + std::to_string(200000 + n) + "\"";
            }
            out += ")";
        }
        return out;
    }();
    return text;
}

std::string planXml(const std::string& station) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><bus count=\"1\"><item><station>" + station +
           "</station></item></bus></root>";
}

// The started app, and the window drawn as the window does after a change.
struct App : bench::StartedApp {
    double heapBefore = 0;

    App() {
        harness.server().reply("/BusService/Require_AllRouteData/", 200, R"({"RouteList":[]})");
        launch();
        heapBefore = heapMB();
    }
    void count(benchmark::State& state) { state.counters["heap_MB"] = heapMB() - heapBefore; }
};

std::size_t madeRows(const std::shared_ptr<ui::ScrollView>& list) { return list ? list->subviews().size() : 0; }

void BM_StationSuggestionReply(benchmark::State& state) {
    const bool tripPage = state.range(0) == 1;
    stationsReply();
    App app;
    auto& server = app.harness.server();
    server.reply("/BusService/Query_StaByStationNameOri/", 200, stationsReply());
    server.reply("/BusService/Query_StaByStationName/", 200, stationsReply());
    std::shared_ptr<BusPage> busPage;
    std::shared_ptr<RoadWayPage> tripPageView;
    std::shared_ptr<ui::TextField> field;
    if (tripPage) {
        tripPageView = std::make_shared<RoadWayPage>();
        app.push(tripPageView);
        field = tripPageView->endField();
    } else {
        busPage = std::make_shared<BusPage>();
        busPage->setXianLuOrZhanDian(1);
        app.push(busPage);
        field = busPage->searchField();
    }
    field->becomeFirstResponder();
    auto& window = app.harness.window();
    MainThreadTime main;
    for (auto _ : state) {
        window.typeText("市");
        app.env.settle();
        app.frame();
        state.PauseTiming();
        main.pause();
        window.deleteBackward();  // the list goes with the text
        app.env.settle();
        main.resume();
        state.ResumeTiming();
    }
    main.count(state);
    window.typeText("市");
    app.env.settle();
    auto list = tripPage ? tripPageView->autoList() : busPage->autoList();
    if (!list) std::abort();
    state.counters["rows"] = double(madeRows(list));
    app.count(state);
}
BENCHMARK(BM_StationSuggestionReply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap the bare parse of text holds while it is alive, in MB.
double bareParseHeapMB(const std::string& text) {
    const double before = heapMB();
    const auto parsed = nlohmann::json::parse(text);
    return heapMB() - before;
}

// The bare parse of text, timed: what a page's step is read beside.
void timeBareJsonParse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}

void BM_StationSuggestionBareJsonParse(benchmark::State& state) {
    timeBareJsonParse(state, stationsReply());
    state.counters["reply_MB"] = double(stationsReply().size()) / (1024.0 * 1024.0);
    state.counters["heap_MB"] = bareParseHeapMB(stationsReply());
}
BENCHMARK(BM_StationSuggestionBareJsonParse)->Unit(benchmark::kMillisecond);

// The same reply fetched by the app's HTTP client from the loopback server
// alone, nothing shown: the part of BM_StationSuggestionReply's real time
// that is the transfer.
void BM_StationSuggestionFetchOnly(benchmark::State& state) {
    stationsReply();
    App app;
    app.harness.server().reply("/BusService/Query_StaByStationNameOri/", 200, stationsReply());
    const std::string url = app.harness.server().base() + "BusService/Query_StaByStationNameOri/?StationName=x";
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto request = net::HttpRequest::make(url);
        request->setTimeout(60);
        request->setOnFinish([&bytes](net::HttpRequest& r) { bytes = r.responseData().size(); });
        request->startAsynchronous();
        app.env.settle();
    }
    if (bytes != stationsReply().size()) std::abort();
}
BENCHMARK(BM_StationSuggestionFetchOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The app's own reading of the same reply: its JSON reader to values, and the records taken.
void BM_StationSuggestionAppJsonRead(benchmark::State& state) {
    stationsReply();
    for (auto _ : state) {
        auto records = net::records(*net::parseJson(stationsReply()));
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_StationSuggestionAppJsonRead)->Unit(benchmark::kMillisecond);

void BM_LineFilterBigRouteList(benchmark::State& state) {
    App app;
    // Routes read for an earlier run are let go first, so that the figure
    // counts the stored text read once.
    PublicMethod::setObject(foundation::Value(""), "allBusInfo");
    lines::storedRoutesMatching("路", {});
    app.env.settle();
    PublicMethod::setObject(foundation::Value(bigRouteList()), "allBusInfo");
    foundation::UserDefaults::standard()->synchronize();  // the writer thread's copies let go
    app.heapBefore = heapMB();  // the stored text is the store's, not the page's
    auto page = std::make_shared<BusPage>();
    page->setXianLuOrZhanDian(0);
    app.push(page);
    page->searchField()->becomeFirstResponder();
    auto& window = app.harness.window();
    MainThreadTime main;
    for (auto _ : state) {
        window.typeText("路");  // every route
        app.env.settle();
        app.frame();
        state.PauseTiming();
        main.pause();
        window.deleteBackward();
        app.env.settle();
        main.resume();
        state.ResumeTiming();
    }
    main.count(state);
    window.typeText("路");
    app.env.settle();
    if (page->aryAutoList().size() != kRoutes) std::abort();
    state.counters["rows"] = double(madeRows(page->autoList()));
    state.counters["stored_MB"] = double(bigRouteList().size()) / (1024.0 * 1024.0);
    app.count(state);
}
BENCHMARK(BM_LineFilterBigRouteList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LineFilterBigRouteListBareJsonParse(benchmark::State& state) {
    timeBareJsonParse(state, bigRouteList());
    state.counters["heap_MB"] = bareParseHeapMB(bigRouteList());
}
BENCHMARK(BM_LineFilterBigRouteListBareJsonParse)->Unit(benchmark::kMillisecond);

void BM_LineFilterFirstKeystroke(benchmark::State& state) {
    App app;
    // Two texts of the same routes, told apart by a blank: every keystroke finds the other stored.
    const std::string texts[] = {bigRouteList(), bigRouteList() + " "};
    auto page = std::make_shared<BusPage>();
    page->setXianLuOrZhanDian(0);
    app.push(page);
    page->searchField()->becomeFirstResponder();
    auto& window = app.harness.window();
    MainThreadTime main;
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        main.pause();
        PublicMethod::setObject(foundation::Value(texts[n++ % 2]), "allBusInfo");
        // On disk before the keystroke: the figure counts the keystroke, not the store's writer thread.
        foundation::UserDefaults::standard()->synchronize();
        main.resume();
        state.ResumeTiming();
        window.typeText("路");
        app.env.settle();
        app.frame();
        state.PauseTiming();
        main.pause();
        if (page->aryAutoList().size() != kRoutes) std::abort();
        window.deleteBackward();
        app.env.settle();
        main.resume();
        state.ResumeTiming();
    }
    main.count(state);
}
BENCHMARK(BM_LineFilterFirstKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lines at one station, as Query_ByStationID lists them: 7.5 MB.
const std::string& boardReply() {
    static const std::string text = [] {
        std::string out = "[";
        for (int i = 0; out.size() < 7'500'000; ++i) {
            if (i) out += ',';
            out += R"({"RouteID":")" + std::to_string(1000 + i) + R"(","RouteName":")" + std::to_string(i) +
                   R"(路","StationID":"20724","SegmentID":")" + std::to_string(i) +
                   R"(1","EndStaInfo":"渔港新村方向的终点站","RealtimeInfoList":[]})";
        }
        return out + "]";
    }();
    return text;
}

void BM_StationBoardOpen(benchmark::State& state) {
    App app;
    app.harness.server().reply("/BusService/Query_ByStationID/", 200, boardReply());
    MainThreadTime main;
    std::size_t lines = 0;
    for (auto _ : state) {
        auto page = std::make_shared<EveryBusInZhanDianPage>();
        page->setStationID("20724");
        app.push(page);
        app.env.settle();
        app.frame();
        state.PauseTiming();
        main.pause();
        lines = page->infoArray().size();
        if (lines == 0) std::abort();
        app.popToHome();
        page.reset();
        main.resume();
        state.ResumeTiming();
    }
    main.count(state);
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_StationBoardOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StationBoardBareJsonParse(benchmark::State& state) {
    timeBareJsonParse(state, boardReply());
}
BENCHMARK(BM_StationBoardBareJsonParse)->Unit(benchmark::kMillisecond);

// The app's own reading of the same reply, which now runs on the reply
// reader's thread: before, the main thread ran it as part of BM_StationBoardOpen.
void BM_StationBoardAppJsonRead(benchmark::State& state) {
    for (auto _ : state) {
        auto records = net::records(*net::parseJson(boardReply()));
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(BM_StationBoardAppJsonRead)->Unit(benchmark::kMillisecond);

// Lost things, as Query_LostGoods lists them: 7.5 MB. The page asks for it
// synchronously.
const std::string& lostGoodsReply() {
    static const std::string text = [] {
        std::string out = "[";
        for (int i = 0; out.size() < 7'500'000; ++i) {
            if (i) out += ',';
            out += R"({"ID":")" + std::to_string(i) + R"(","GoodsName":"黑色雨伞一把)" + std::to_string(i) +
                   R"(","Place":"1路公交车上","Contact":"柯岚公交客服中心","ReleaseTime":"2025-06-01 08:00:00"})";
        }
        return out + "]";
    }();
    return text;
}

void BM_LostAndFoundOpen(benchmark::State& state) {
    App app;
    app.harness.server().reply("/BusService/Query_LostGoods/", 200, lostGoodsReply());
    MainThreadTime main;
    for (auto _ : state) {
        auto page = std::make_shared<ShiWuZhaoLingListPage>();
        app.push(page);
        app.env.settle();
        app.frame();
        state.PauseTiming();
        main.pause();
        if (page->tableView()->numberOfRows(0) == 0) std::abort();
        app.popToHome();
        page.reset();
        main.resume();
        state.ResumeTiming();
    }
    main.count(state);
}
BENCHMARK(BM_LostAndFoundOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LostAndFoundBareJsonParse(benchmark::State& state) {
    timeBareJsonParse(state, lostGoodsReply());
}
BENCHMARK(BM_LostAndFoundBareJsonParse)->Unit(benchmark::kMillisecond);

void BM_CharterOpen(benchmark::State& state) {
    App app;
    auto& server = app.harness.server();
    const auto [types, count] = charterTypes(state.range(0) == 1 ? server.base() : std::string());
    server.reply("/BusService/Query_GetDefaultPic/", 200, types);
    server.reply("/BusService/Query_GetContractBusType/", 200, types);
    for (auto _ : state) {
        auto page = std::make_shared<BancheViewController>();
        app.push(page);
        app.env.settle();
        app.frame();
        auto list = std::make_shared<CheLiangTypeViewController>();
        app.push(list);
        app.env.settle();
        app.frame();
        state.PauseTiming();
        if (page->dataArr.size() != count || list->dataArr.size() != count) std::abort();
        app.popToHome();
        state.ResumeTiming();
    }
    auto page = std::make_shared<BancheViewController>();
    app.push(page);
    app.env.settle();
    std::size_t pictures = 0;
    for (const auto& target : server.targets()) pictures += target.starts_with("/pictures/") ? 1 : 0;
    state.counters["picture_requests"] = double(pictures) / double(state.iterations() + 1);
    state.counters["types"] = double(count);
    state.counters["reply_MB"] = double(types.size()) / (1024.0 * 1024.0);
    app.count(state);
}
BENCHMARK(BM_CharterOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CharterBareJsonParse(benchmark::State& state) {
    const std::string types = charterTypes("http://127.0.0.1:1/").first;
    for (auto _ : state) {
        // The page and its type list read one reply each.
        auto pictures = nlohmann::json::parse(types);
        auto list = nlohmann::json::parse(types);
        benchmark::DoNotOptimize(pictures);
        benchmark::DoNotOptimize(list);
    }
    state.counters["heap_MB"] = 2 * bareParseHeapMB(types);
}
BENCHMARK(BM_CharterBareJsonParse)->Unit(benchmark::kMillisecond);

void BM_PlanMapOpen(benchmark::State& state) {
    bigStationText();
    App app;
    PublicMethod::setObject(foundation::Value::array({"120.45,31.25", "120.75,31.45", "柯岚火车站", "科技园"}),
                            "beiginOverpoint");
    const foundation::Value item = foundation::Value::dictionary({{"station", bigStationText()}});
    std::size_t markers = 0;
    for (auto _ : state) {
        auto page = std::make_shared<lineMap>();
        page->setHuanChengArray(item);
        app.push(page);
        app.env.settle();
        app.env.advance(0.001);  // the station markers come a pass later
        app.frame();
        state.PauseTiming();
        markers = page->mapView()->annotations().size();
        app.popToHome();
        state.ResumeTiming();
    }
    auto page = std::make_shared<lineMap>();
    page->setHuanChengArray(item);
    app.push(page);
    app.env.settle();
    app.env.advance(0.001);
    state.counters["markers"] = double(markers);
    state.counters["station_MB"] = double(bigStationText().size()) / (1024.0 * 1024.0);
    app.count(state);
}
BENCHMARK(BM_PlanMapOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same map open (1; 0: a plan of its first five stations): each step
// of a drag across it moves the map by 8 points and draws the window, as
// the window does while the rider pans.
void BM_PlanMapDragFrame(benchmark::State& state) {
    const std::string& big = bigStationText();
    std::string station = big;
    if (state.range(0) == 0) {
        std::size_t end = 0;
        for (int i = 0; i < 5; ++i) end = big.find(",\"", end + 1);
        station = big.substr(0, end) + ")";
    }
    App app;
    PublicMethod::setObject(foundation::Value::array({"120.45,31.25", "120.75,31.45", "柯岚火车站", "科技园"}),
                            "beiginOverpoint");
    auto page = std::make_shared<lineMap>();
    page->setHuanChengArray(foundation::Value::dictionary({{"station", station}}));
    app.push(page);
    app.env.settle();
    app.env.advance(0.001);
    auto& window = app.harness.window();
    const ui::Rect map = page->mapView()->convertRectToWindow(page->mapView()->bounds());
    ui::Point finger{map.x() + 60, map.midY()};
    window.beginDrag(finger);
    double step = 8;
    for (auto _ : state) {
        if (finger.x > map.maxX() - 60 || finger.x < map.x() + 60) step = -step;
        finger.x += step;
        window.moveDrag(finger);
        app.frame();
    }
    window.endDrag();
    state.counters["markers"] = double(page->mapView()->annotations().size());
    state.counters["stations"] = double(page->stationCount());
}
BENCHMARK(BM_PlanMapDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlanMapBareXmlParse(benchmark::State& state) {
    const std::string xml = planXml(bigStationText());
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    const double before = heapMB();
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE);
    state.counters["heap_MB"] = heapMB() - before;
    xmlFreeDoc(doc);
}
BENCHMARK(BM_PlanMapBareXmlParse)->Unit(benchmark::kMillisecond);

}  // namespace
