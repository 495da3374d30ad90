// Every page that takes a server reply, each with a reply at the cap: what
// one step of the rider (a tap, a keystroke, a refresh that falls due) costs
// the main thread from the request until the page shows the rows of a reply
// of 7.5 MB, beside the bare parse of the same bytes.
//
// Each step runs in an app started as the program starts it (store in a
// temporary folder, on the test clock) against the demo city, relayed
// through the app's loopback server; the step's own request is answered with
// a big reply made from the city's reply to it (its list repeated, see
// BigReply.h). The rider's steps are those of a scripted run (see the
// README, "Scripted runs"), played by the program's own script runner, or,
// where a script has no step for it, an action through the page's public
// interface. A step that no longer shows its rows, or never asks for its
// reply, is an error: it is reported, skipped, and the program ends with
// status 1, rather than timing nothing.
//
// Counters, per step:
//   longest_ms   the longest stretch the main thread spent in one pass of its
//                run loop (a block or a timer; the frame drawn is one too),
//                wall time: the window draws nothing meanwhile;
//   slow_passes  passes longer than a frame (16 ms); passes: all of them;
//   main_ms      the main thread's CPU time from the rider's action until the
//                rows are drawn, less the frames the window draws while the
//                main thread waits for a synchronous request;
//   city_ms      main_ms of the same step with the city's own (small) reply;
//   bare_ms      the bare parse of the big reply (nlohmann or libxml2 alone);
//   ratio        main_ms / bare_ms;
//   reply_MB, records  the big reply, and the records it holds.
// The targets: no pass over 100 ms, most within 16 ms, ratio at most 0.2.
//
// Each benchmark is one step, timed once per repetition after one run that
// makes the big reply and checks the step; run with
// --benchmark_repetitions=3 (and taskset to quiet cores) for figures.
// A page added later is one line of the table in pages().

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BigReply.h"
#include "CityRelay.h"
#include "ProgramOptions.h"
#include "ScriptRunner.h"
#include "WindowFrame.h"
#include "foundation/Dispatch.h"
#include "foundation/MainThreadWait.h"
#include "foundation/RunLoop.h"
#include "foundation/TypeName.h"
#include "mapkit/MBMapView.h"
#include "mapkit/MBPolylineOverlay.h"
#include "shell/ADView.h"
#include "shell/AppDelegate.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "support/Screen.h"
#include "support/app/AppHarness.h"
#include "trip/BusroutesPageDetail.h"
#include "trip/NearByBuildingPage.h"
#include "ui/Application.h"
#include "ui/FanOutMenu.h"
#include "ui/NavigationController.h"
#include "ui/RowListView.h"
#include "ui/TableView.h"
#include "ui/ViewSearch.h"

namespace {

using bench::BigPath;
using bench::BigReply;
using bench::Grow;
namespace grow = bench::grow;
using Json = grow::Json;

// ---- The main loop's passes

// The stretches of one step that the main thread spends in a pass of its run
// loop. A pass that runs passes inside it (a loop run within a block) is
// counted in pieces, split where the inner passes begin and end.
struct Passes {
    static inline bool on = false;
    static inline int depth = 0;
    static inline std::chrono::steady_clock::time_point since;
    static inline double longestMs = 0;
    static inline int count = 0, slow = 0;

    static void start() {
        longestMs = 0;
        count = slow = 0;
        on = true;
    }
    static void stop() { on = false; }
    static void close(std::chrono::steady_clock::time_point now) {
        const double ms = std::chrono::duration<double, std::milli>(now - since).count();
        longestMs = std::max(longestMs, ms);
        ++count;
        if (ms > 16) ++slow;
    }
    static void observe(bool began) {
        const auto now = std::chrono::steady_clock::now();
        if (began) {
            if (on && depth > 0) close(now);
            ++depth;
        } else {
            if (on && depth > 0) close(now);
            depth = std::max(0, depth - 1);
        }
        since = now;
    }
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// ---- One app

struct Run {
    testsupport::AppEnvironment env;
    // Before the harness: its server's threads answer through it until it stops.
    bench::CityRelay relay;
    testsupport::AppHarness harness{env};
    // The app of a step that launches it, when the harness did not.
    std::shared_ptr<AppDelegate> launched;
    std::unique_ptr<bench::WindowFrame> drawn;

    // The main thread's CPU time in frames drawn while it waited: the
    // window's, not the page's, and left out of main_ms.
    static inline double waitFramesCpuMs = 0;

    explicit Run(BigPath& big) : relay(big) {
        relay.attach(harness.server());
        foundation::RunLoop::main()->setPassObserver(&Passes::observe);
        // As the window does while the main thread waits (a synchronous
        // request): a frame about every 16 ms. The wait up to the frame ends
        // the pass that waits, and the frame is a pass of its own, so that a
        // wait is measured as the rider sees it: a window that goes on drawing.
        foundation::setMainThreadWaitHook([this] {
            if (!AppDelegate::shared() || !AppDelegate::shared()->window) return;
            Passes::observe(true);
            const double cpu = threadCpuMs();
            if (!drawn) drawn = std::make_unique<bench::WindowFrame>(window());
            drawn->draw();
            waitFramesCpuMs += threadCpuMs() - cpu;
            Passes::observe(false);
        });
    }
    ~Run() {
        foundation::setMainThreadWaitHook({});
        drawn.reset();
        foundation::RunLoop::main()->setPassObserver(nullptr);
    }
    ui::Window& window() {
        auto app = AppDelegate::shared();
        return *app->window;
    }
    std::shared_ptr<ui::ViewController> top() {
        auto stack = ui::shownNavigationStack(window());
        return stack ? stack->topViewController() : nullptr;
    }
    template <class T>
    std::shared_ptr<T> topAs() {
        return std::dynamic_pointer_cast<T>(top());
    }
    // The window drawn, as one pass of the main loop.
    void frame() {
        foundation::dispatchMain([this] {
            if (!drawn) drawn = std::make_unique<bench::WindowFrame>(window());
            drawn->draw();
        });
        env.settle();
    }
};

// ---- The rider's steps

// Steps of a scripted run ("tapTag:100;type:1路"), or an action the script
// has no step for, done as one pass of the main loop.
struct Act {
    Act(const char* steps) : script(steps) {}
    Act(std::string steps) : script(std::move(steps)) {}
    Act(std::string what, std::function<bool(Run&)> action) : what(std::move(what)), call(std::move(action)) {}

    std::string script;
    std::string what;
    std::function<bool(Run&)> call;
};

Act call(std::string what, std::function<bool(Run&)> action) { return {std::move(what), std::move(action)}; }

// Acts one after the other, given singly or in lists.
void append(std::vector<Act>& out, Act act) { out.push_back(std::move(act)); }
void append(std::vector<Act>& out, std::vector<Act> acts) { out.insert(out.end(), acts.begin(), acts.end()); }
template <class... Parts>
std::vector<Act> acts(Parts... parts) {
    std::vector<Act> out;
    (append(out, std::move(parts)), ...);
    return out;
}

// An item of the top page's fan-out menu: the menu unfolded (it has unfolded
// by the next act), then the item.
std::vector<Act> menuItem(int index) {
    auto menu = [](Run& run) {
        auto menus = ui::findShown<ui::FanOutMenu>(run.window());
        return menus.empty() ? nullptr : menus.front();
    };
    return {call("the menu",
                 [menu](Run& run) {
                     auto m = menu(run);
                     return m && m->animationDuration() < ScriptRunner::kSettleSeconds &&
                            testsupport::tap(m->startButton());
                 }),
            call("menu item " + std::to_string(index), [menu, index](Run& run) {
                auto m = menu(run);
                return m && testsupport::tap(m->item(index));
            })};
}

// The first row of the first list shown on the top page.
Act tapFirstRow() {
    return call("the first row", [](Run& run) {
        auto page = run.top();
        if (!page) return false;
        for (const auto& table : ui::findShown<ui::TableView>(*page->view())) {
            if (table->numberOfSections() > 0 && table->numberOfRows(0) > 0) {
                table->scrollToRow({0, 0}, ui::ScrollPosition::Top, false);
                return testsupport::tap(table->cellForRow({0, 0}));
            }
        }
        return false;
    });
}

// The rider pulls the top page's list down past its header and lets go.
Act pullDown() {
    return call("the pull-down", [](Run& run) {
        auto page = run.top();
        if (!page) return false;
        for (const auto& table : ui::findShown<ui::TableView>(*page->view())) {
            table->setContentOffset({0, 0});
            const ui::Rect r = table->convertRectToWindow(table->bounds());
            run.window().drag({160, r.y() + 20}, {160, r.y() + 120}, 4);
            return true;
        }
        return false;
    });
}

// The nearby page's panel of searches, around a place by 岚湖公园 that the
// rider put on the map: its marker's callout, then the callout's search button.
Act nearbyPanel() {
    return call("the nearby panel", [](Run& run) {
        auto page = run.topAs<NearByBuildingPage>();
        if (!page) return false;
        mapkit::MBPoiRecord place;
        place.name = "岚湖公园";
        place.position = {12056780, 3130550};
        page->setPoinOnMap(place);
        auto marker = page->resultMarker();
        if (!marker) return false;
        page->mapView()->simulateAnnotationClick(*marker, mapkit::MBClickArea::kCalloutLeftButton);
        return true;
    });
}

// The nearby page's place search button, at the end of its top strip.
Act nearbyPlaceSearch() {
    return call("the place search button", [](Run& run) {
        auto page = run.topAs<NearByBuildingPage>();
        if (!page) return false;
        for (const auto& v : page->view()->subviews()) {
            if (v->frame() == ui::Rect{220, 5, 30, 30}) return testsupport::tap(v);
        }
        return false;
    });
}

// The launch of the app, as the program launches it, to its home page.
Act launch() {
    return call("the launch", [](Run& run) {
        run.launched = std::make_shared<AppDelegate>();
        ui::Application::shared().setDelegate(run.launched);
        ui::Application::shared().launch();
        return true;
    });
}

// Plays acts; "" when every one was done, else what failed.
std::string perform(Run& run, const std::vector<Act>& acts) {
    for (const auto& act : acts) {
        if (act.call) {
            bool done = false;
            foundation::dispatchMain([&] { done = act.call(run); });
            run.env.settle();
            if (!done) return "could not do " + act.what;
            run.env.advance(ScriptRunner::kSettleSeconds);
            continue;
        }
        std::string error;
        auto steps = parseScript(act.script, error);
        if (!steps) return "the script \"" + act.script + "\" does not read: " + error;
        auto runner = std::make_shared<ScriptRunner>(std::move(*steps), [](const ui::Window&, const std::string&) {
            return false;
        });
        runner->start({});
        for (int guard = 0; !runner->finished(); ++guard) {
            if (guard > 100000) return "the script \"" + act.script + "\" never ended";
            run.env.advance(0.05);
        }
        if (runner->failures() > 0) return "a step of \"" + act.script + "\" failed (see above)";
    }
    return {};
}

// ---- What "rows shown" means

// "" when the page shows the rows of the big reply, else what it shows instead.
using Shown = std::function<std::string(Run&, const BigReply&)>;

// The most rows one shown list of the window holds: a table's rows, and its
// sections where it has more than one (the stations of a line, the lines at a
// station); a list of rows of one height; a slideshow's pictures; a map's
// markers and lines.
std::size_t listedRows(ui::View& root) {
    std::size_t most = 0;
    for (const auto& v : ui::findShown<ui::View>(root)) {
        std::size_t n = 0;
        if (auto* table = dynamic_cast<ui::TableView*>(v.get())) {
            const int sections = table->numberOfSections();
            for (int s = 0; s < sections; ++s) n += std::size_t(table->numberOfRows(s));
            if (sections > 1) n += std::size_t(sections);
        } else if (auto* list = dynamic_cast<ui::RowListView*>(v.get())) {
            n = list->rowCount();
        } else if (auto* slides = dynamic_cast<ADView*>(v.get())) {
            n = std::size_t(std::max(0L, slides->num()));
        } else if (auto* map = dynamic_cast<mapkit::MBMapView*>(v.get())) {
            n = map->annotations().size() + map->overlays().size();
        }
        most = std::max(most, n);
    }
    return most;
}

// A shown list holds the reply's records (up to `most` of them).
Shown lists(std::size_t most = 1000) {
    return [most](Run& run, const BigReply& reply) -> std::string {
        const std::size_t want = std::min(reply.records, most), shown = listedRows(run.window());
        if (shown >= want) return {};
        return "a list of " + std::to_string(shown) + " rows shown, not " + std::to_string(want);
    };
}

// The lines of a shown map hold so many points at least (a line's shape drawn finer).
Shown linePoints(std::size_t least) {
    return [least](Run& run, const BigReply&) -> std::string {
        std::size_t points = 0;
        for (const auto& map : ui::findShown<mapkit::MBMapView>(run.window())) {
            for (const auto& line : map->overlays()) points += line->points().size();
        }
        if (points >= least) return {};
        return "the map's lines hold " + std::to_string(points) + " points, not " + std::to_string(least);
    };
}

// A list with one of its sections opened (a line's station panel, a line on a station board).
std::string openedSection(Run& run, const BigReply&) {
    for (const auto& table : ui::findShown<ui::TableView>(run.window())) {
        if (table->numberOfSections() < 2) continue;
        for (int s = 0; s < table->numberOfSections(); ++s) {
            if (table->numberOfRows(s) > 0) return {};
        }
    }
    return "no section opened";
}

template <class Page>
Shown onTop(const char* name, Shown more = {}) {
    return [name, more](Run& run, const BigReply& reply) -> std::string {
        if (!run.topAs<Page>()) return std::string("the top page is not ") + name;
        return more ? more(run, reply) : std::string();
    };
}

// The window shows a text that begins with prefix.
Shown showsTextStarting(std::string prefix) {
    return [prefix](Run& run, const BigReply&) -> std::string {
        for (const auto& text : ui::shownTexts(run.window())) {
            if (text.rfind(prefix, 0) == 0 && text.size() > prefix.size()) return {};
        }
        return "no text \"" + prefix + "…\" shown";
    };
}

// The window shows the first record's field (the first charter type's name in the form).
Shown showsFirst(std::string field) {
    return [field](Run& run, const BigReply& reply) -> std::string {
        const Json parsed = Json::parse(reply.body);
        const Json* list = &parsed;
        while (list->is_object()) {
            const Json* next = nullptr;
            for (const auto& [name, member] : list->items()) {
                if (member.is_array()) next = &member;
            }
            if (!next) break;
            list = next;
        }
        if (!list->is_array() || list->empty() || !(*list)[0].contains(field)) return "the reply has no " + field;
        const std::string want = (*list)[0][field].get<std::string>();
        for (const auto& text : ui::shownTexts(run.window())) {
            if (text.find(want) != std::string::npos) return {};
        }
        return "\"" + want + "\" is not shown";
    };
}

// The start: the home page on screen.
std::string home(Run& run, const BigReply&) {
    return run.topAs<FirstPageViewController>() ? std::string() : std::string("the home page is not shown");
}

// The arrival reminder went off.
std::string reminded(Run&, const BigReply&) {
    return ui::Application::shared().deliveredLocalNotifications().empty() ? "no reminder went off" : "";
}

// The nearby map marks the place of the row chosen.
std::string placeMarked(Run& run, const BigReply&) {
    auto page = run.topAs<NearByBuildingPage>();
    return page && page->resultMarker() ? "" : "no place marked";
}

// ---- The pages

enum Flags {
    kNoFlags = 0,
    kBigWhileOpening = 1,  // the big reply comes while opening; the step shows what it brought
    kLaunches = 2,         // the step is the app's own launch
    kBigBefore = 4,        // a big reply comes while opening too; the step asks for the next
};

struct Page {
    const char* name;        // the page and step
    const char* path;        // the request answered with the big reply
    Grow grow;               // the big reply, made from the city's
    std::vector<Act> open;   // untimed: from the home page to where the step starts
    std::vector<Act> step;   // timed: the rider's action until the reply's rows show
    Shown shown;             // what the rows shown are
    int flags = kNoFlags;
};

// Not here, as they take no reply of records to time: the start advert's
// refresh (nothing calls it) and the home page's advert list (never asked);
// the forecast's vehicle picture page (its reply is one address, then a
// picture: bench_picture); the web pages (charter documents, the legal
// notice, news and article pages: bench_webpage, bench_webprepare,
// bench_webscroll); the sending of feedback and of a charter request (a reply
// of one word); advert click counts (their reply is not read); the station
// lookup of a scanned code (the reply of the station board's own station);
// the offline map download (a file); the place searches of the map kit (its
// own data, no server).

// The way to pages, as a scripted run takes it.
const std::string kLineQuery = "tapTag:100;tapAt:160,88;type:1路";
const std::string kLine = kLineQuery + ";tapText:1路";
const std::string kPanel = kLine + ";tapText:市民广场";
const std::string kStationQuery = "tapTag:101;tapAt:160,88;type:市民广场";
const std::string kBoard = kStationQuery + ";tapText:市民广场柯岚大道南侧";
const std::string kLaunch = "wait:3";  // after the launch, to the home page

// The start: the home page shown, and what the launch kept.
Shown kept(std::function<bool(Run&, const BigReply&)> holds, std::string what) {
    return [holds, what](Run& run, const BigReply& reply) {
        return holds(run, reply) ? home(run, reply) : what + " not kept";
    };
}

const std::vector<Page>& pages() {
    static const std::vector<Page> all = {
        // ---- Start-up
        {"start/route list", "/BusService/Require_AllRouteData/", grow::list(), {}, {launch(), kLaunch},
         kept([](Run&, const BigReply& reply) {
             const auto list = PublicMethod::getObjectForKey("allBusInfo");
             return list.isText() && list.stringValue().size() > reply.body.size() / 2;
         }, "the route list"),
         kLaunches},
        {"start/news", "/BusService/Query_ByNewInfoPartNP/", grow::list(), {}, {launch(), kLaunch},
         kept([](Run& run, const BigReply&) { return run.launched->aryLastNews.count() > 0; }, "the news"),
         kLaunches},
        {"start/version", "/BusService/UpdateIOS/", grow::record("Notes"), {}, {launch(), kLaunch}, home, kLaunches},
        // ---- Lines and stations
        {"line filter/keystroke", "/BusService/Require_AllRouteData/", grow::list(), {"tapTag:100;tapAt:160,88"},
         {"type:1"}, lists(), kBigWhileOpening},
        {"station query/suggestions", "/BusService/Query_StaByStationNameOri/", grow::list(),
         {"tapTag:101;tapAt:160,88"}, {"type:市"}, lists()},
        {"station results", "/BusService/Query_StaByStationNameOri/", grow::list(),
         {"tapTag:101;tapAt:160,88;type:火车站"}, {"tapTag:9"}, lists()},
        {"station board", "/BusService/Query_ByStationID/", grow::list(), {kStationQuery},
         {"tapText:市民广场柯岚大道南侧"}, lists()},
        {"station board/its station", "/BusService/Query_StaByStationCode/", grow::record("StationList"),
         {kStationQuery}, {"tapText:市民广场柯岚大道南侧"}, lists(1)},
        {"station board/a line opened", "/BusService/Query_ByStationID/", grow::list(), {kBoard}, {"tapText:2路"},
         openedSection},
        {"station board/refresh", "/BusService/Query_ByStationID/", grow::list(), {kBoard + ";tapText:2路"},
         {"wait:30"}, lists()},
        {"line detail", "/BusService/Require_RouteStatData/", grow::list(), {kLineQuery}, {"tapText:1路"}, lists()},
        {"line detail/live counts", "/BusService/Query_ByRouteID/", grow::list(), {kLine}, {"wait:30"}, lists(10)},
        {"line detail/station panel", "/BusService/Query_ByStationID/", grow::list(), {kLine},
         {"tapText:市民广场"}, openedSection},
        {"line detail/station adverts", "/o2o/adService/getStationData.xhtml", grow::list("data"), {kPanel},
         {"tapTag:35"}, lists()},
        {"line detail/arrival reminder poll", "/BusService/Require_BusPosition/",
         grow::record("BusList", Json{{"BusID", "10100"}, {"BusName", "柯A10100"}, {"ExpInfo", "距市民广场还有1站"}}),
         {kPanel + ";tapText:到站提醒;tapTitle:打开"}, {"wait:5"}, reminded},
        {"line map", "/BusService/Require_RouteLine/", grow::finerShapes("LineStr"), {kLine}, menuItem(0),
         linePoints(10000)},
        {"line map/first live reply", "/BusService/QueryDetail_ByRouteID/", grow::list("BusPosList"), {kLine},
         acts(menuItem(0), "wait:2"), lists()},
        // The refresh after a big reply: the map shows its buses when the step begins.
        {"line map/live refresh", "/BusService/QueryDetail_ByRouteID/", grow::list("BusPosList"),
         acts(kLine, menuItem(0), "wait:2"), {"wait:30"}, lists(), kBigBefore},
        {"timetable", "/BusService/Query_LinemomentNP/", grow::list(), {kLine}, menuItem(2), lists()},
        {"line notices", "/BusService/Query_NewInfoNP/", grow::list(), {kLine}, menuItem(1), lists()},
        {"vehicle page", "/BusService/Require_BusState/", grow::record("BusList"),
         {"tapTag:102;tapAt:160,88;type:10100"}, {"tapTag:9"}, showsTextStarting("车辆:")},
        // ---- Trips
        {"trip/suggestions", "/BusService/Query_StaByStationName/", grow::list(), {"tapTag:103;tapTag:12"},
         {"type:市"}, lists()},
        {"trip/keyword search", "/BusService/Query_StaByStationNameOri/", grow::list(),
         {"tapTag:103;tapTag:12;type:火车站;key:return"}, {"tapTag:16"}, lists()},
        {"plan list", "/bus/getBusBigCity.jsp", grow::plans(), {}, {"open:BusroutesPage"}, lists()},
        {"plan list/another order", "/bus/getBusBigCity.jsp", grow::plans(), {"open:BusroutesPage"},
         {"tapText:少换乘"}, lists()},
        {"plan detail", "/bus/getBusBigCity.jsp", grow::plans(), {"open:BusroutesPage"}, {tapFirstRow()},
         onTop<BusroutesPageDetail>("the plan detail", showsTextStarting("途经：")), kBigWhileOpening},
        {"plan map", "/bus/getBusBigCity.jsp", grow::planStops(), {"open:BusroutesPage", tapFirstRow()}, menuItem(0),
         lists(100), kBigWhileOpening},
        // ---- Nearby
        {"nearby/bus stops", "/BusService/Query_NearbyStatInfo/", grow::list(), {"tapTag:104", nearbyPanel()},
         {"tapTitle:公交站点"}, lists()},
        {"nearby/card outlets", "/BusService/Query_NearbyICInfo/", grow::list(), {"tapTag:104", nearbyPanel()},
         {"tapTitle:IC卡充值点"}, lists()},
        {"nearby/hire bikes", "/BusService/Query_NearbyHireCycleInfo/", grow::list(), {"tapTag:104", nearbyPanel()},
         {"tapTitle:自行车租赁"}, lists()},
        {"nearby/place search", "/BusService/Query_NearInfo/",
         grow::list({}, Json{{"PosName", "岚湖公园"}, {"Memos", "岚湖路1号"}, {"Distance", 120},
                             {"Position", {{"Longitude", "120.567800"}, {"Latitude", "31.305500"}}}}),
         {"tapTag:104;tapTag:4;type:岚湖"}, {nearbyPlaceSearch()}, lists()},
        {"nearby/map", "/BusService/Query_NearbyStatInfo/", grow::list(),
         {"tapTag:104", nearbyPanel(), "tapTitle:公交站点"}, {tapFirstRow()},
         onTop<NearByBuildingPage>("the nearby map", placeMarked), kBigWhileOpening},
        // ---- Information and services
        {"news", "/BusService/Query_ByNewInfoPartNP/", grow::list(), {}, {"tapTag:105"}, lists()},
        {"lost and found", "/BusService/Query_LostGoods/", grow::list(), {}, {"tapTag:107"}, lists()},
        {"feedback", "/BusService/Query_FeedBackInfoNP/",
         grow::list({}, Json{{"ID", "1"}, {"Content", "车上太挤，希望早高峰加开班次"}, {"AnsContent", "已转交调度部门"},
                             {"ReleaseTime", "2025-06-01 08:00:00"}}),
         {"tapTag:108"}, {pullDown()}, lists()},
        {"second feedback", "/BusService/Query_FeedBackInfo/", grow::list(), {}, {"open:GroupBooking"}, lists()},
        {"article list", "/BusService/Query_ArticleList/", grow::list(), {}, {"open:CustomTableView"}, lists()},
        {"adverts", "/o2o/adService/getCityData.xhtml", grow::list("data"), {}, {"tapTag:100;tapText:本地生活"},
         lists()},
        {"charter", "/BusService/Query_GetDefaultPic/", grow::list(), {}, {"tapTag:109"}, lists()},
        {"charter/vehicle types", "/BusService/Query_GetContractBusType/", grow::list(), {"tapTag:109"},
         {"tapTag:10"}, lists()},
        {"charter/request form", "/BusService/Query_GetContractBusType/", grow::list(), {"tapTag:109"},
         {"tapTag:11"}, showsFirst("Busvoltype")},
    };
    return all;
}

// ---- The benchmark of one page

bool gFailed = false;

void fail(benchmark::State& state, const std::string& page, const std::string& why) {
    gFailed = true;
    std::fprintf(stderr, "%s: %s\n", page.c_str(), why.c_str());
    state.SkipWithError((page + ": " + why).c_str());
}

struct Figures {
    double longestMs = 0, cpuMs = 0;
    int passes = 0, slow = 0;
};

// What the window shows: the top page and the first texts, for an error.
std::string describe(Run& run) {
    auto top = run.top();
    std::string out = " (on top: " + (top ? foundation::className(*top) : std::string("nothing")) + "; shown:";
    int n = 0;
    for (const auto& text : ui::shownTexts(run.window())) {
        if (++n > 24) {
            out += " …";
            break;
        }
        out += " \"" + text.substr(0, 40) + "\"";
    }
    return out + ")";
}

// One run of the page's step in a new app: "" and its figures, or what went
// wrong. Without big, the step takes the city's own reply (and is not checked).
std::string runOnce(const Page& page, BigPath& big, Figures& figures, benchmark::State* timed, bool withBig = true) {
    big.armed = withBig && (page.flags & (kBigWhileOpening | kBigBefore));
    Run run(big);
    if (!(page.flags & kLaunches)) run.harness.launchToHome();
    if (auto error = perform(run, page.open); !error.empty()) return "opening: " + error + describe(run);
    if (!(page.flags & kLaunches)) run.frame();
    big.armed = withBig;
    const std::size_t served = big.served;

    if (timed) timed->ResumeTiming();
    Passes::start();
    Run::waitFramesCpuMs = 0;
    const double cpu = threadCpuMs();
    const std::string error = perform(run, page.step);
    run.env.settle();
    run.frame();
    figures.cpuMs = threadCpuMs() - cpu - Run::waitFramesCpuMs;
    Passes::stop();
    if (timed) timed->PauseTiming();
    figures.longestMs = Passes::longestMs;
    figures.passes = Passes::count;
    figures.slow = Passes::slow;

    if (!error.empty()) return error + describe(run);
    if (!withBig) return {};
    const auto reply = big.made();
    if (!reply) return (big.error().empty() ? "its request never came" : big.error()) + describe(run);
    if (!(page.flags & kBigWhileOpening) && big.served == served) {
        return "the step never asked " + std::string(page.path) + describe(run);
    }
    if (auto missing = page.shown(run, *reply); !missing.empty()) return missing + describe(run);
    return {};
}

void BM_PageReply(benchmark::State& state, const Page* page) {
    BigPath big;
    big.path = page->path;
    big.grow = page->grow;
    Figures figures;
    // The first run makes the big reply and shows the step works.
    if (auto error = runOnce(*page, big, figures, nullptr); !error.empty()) {
        fail(state, page->name, error);
        for (auto _ : state) {
        }
        return;
    }
    const auto reply = big.made();
    // The same step with the city's own reply: what the page costs without a big one.
    Figures city;
    if (auto error = runOnce(*page, big, city, nullptr, false); !error.empty()) {
        fail(state, page->name, "with the city's reply: " + error);
        for (auto _ : state) {
        }
        return;
    }
    Figures sum;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (auto error = runOnce(*page, big, figures, &state); !error.empty()) {
            state.ResumeTiming();
            fail(state, page->name, error);
            break;
        }
        longest = std::max(longest, figures.longestMs);
        sum.cpuMs += figures.cpuMs;
        sum.passes += figures.passes;
        sum.slow += figures.slow;
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double bare = bench::bareParseMs(*reply);
    state.counters["longest_ms"] = longest;
    state.counters["slow_passes"] = double(sum.slow) / n;
    state.counters["passes"] = double(sum.passes) / n;
    state.counters["main_ms"] = sum.cpuMs / n;
    state.counters["city_ms"] = city.cpuMs;
    state.counters["bare_ms"] = bare;
    state.counters["ratio"] = bare > 0 ? sum.cpuMs / n / bare : 0;
    state.counters["reply_MB"] = double(reply->body.size()) / (1024.0 * 1024.0);
    state.counters["records"] = double(reply->records);
}

}  // namespace

int main(int argc, char** argv) {
    for (const auto& page : pages()) {
        std::string name = "BM_PageReply/" + std::string(page.name);
        std::replace(name.begin(), name.end(), ' ', '_');
        benchmark::RegisterBenchmark(name.c_str(), BM_PageReply, &page)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The counters in columns, one line a step, unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string tabular = "--benchmark_counters_tabular=true";
    if (std::none_of(args.begin(), args.end(), [](const char* a) {
            return std::string(a).rfind("--benchmark_counters_tabular", 0) == 0;
        })) {
        args.push_back(tabular.data());
    }
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return gFailed ? 1 : 0;
}
