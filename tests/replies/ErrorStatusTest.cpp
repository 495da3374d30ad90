// A reply whose HTTP status is not 2xx is a failed request, for every
// operation that stores or shows a reply: nothing stored is replaced, nothing
// is read from it, and the rider sees what the page shows when its request
// fails (or, where a page names that case, what it names).

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "RelayFixture.h"
#include "info/BancheCommitViewController.h"
#include "info/CheLiangTypeViewController.h"
#include "info/CustomDetailPage.h"
#include "info/AdvertiseTableCell.h"
#include "info/AdvertiseTableController.h"
#include "info/CustomTableView.h"
#include "info/GroupBooking.h"
#include "info/TravellingRouteTableView.h"
#include "info/WebViewController.h"
#include "info/ZiXunXinXi.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "lines/EachBusByZhanDianPage.h"
#include "lines/EachBusInfo.h"
#include "lines/EachBusMapPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/ImageViewController.h"
#include "lines/RouteSchedulePage.h"
#include "lines/SXView.h"
#include "lines/StationAdvertiseViewController.h"
#include "lines/SubCateViewController.h"
#include "mapkit/MBMapView.h"
#include "net/Json.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "trip/BusroutesPage.h"
#include "trip/NearByBuildingPage.h"
#include "trip/RoadWayPage.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextView.h"
#include "web/WebView.h"

using foundation::Value;

class ErrorStatusTest;

namespace {

// The error replies a server gives instead of an answer.
struct ErrorReply {
    const char* name;
    testsupport::Reply reply;
};

testsupport::Reply errorReply(int status, std::string body, std::string type) {
    testsupport::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(type);
    return r;
}

const std::vector<ErrorReply>& errorReplies() {
    static const std::vector<ErrorReply> replies = {
        {"ServerError", errorReply(500, R"({"Message":"An error has occurred."})", "application/json; charset=utf-8")},
        {"NotFound", errorReply(404, "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>",
                                "text/html; charset=utf-8")},
        {"Unavailable", errorReply(503, "", "text/plain")},
    };
    return replies;
}

// One operation: the path whose requests fail, the rider's steps up to and
// including the failing request, and what the rider sees then.
struct Operation {
    const char* name;
    const char* path;
    std::function<void(ErrorStatusTest&)> steps;
    std::function<void(ErrorStatusTest&)> sees;
};

void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }
void PrintTo(const ErrorReply& error, std::ostream* os) { *os << error.name; }

// The replies the app keeps under these keys, and what a good launch and good
// pages would store there again.
const char* const kStoredReplies[] = {"allBusInfo", "版本", "版本信息", "eachList_101",
                                      "infoListPage_array_1", "KPTableview_array", "HomeADimgurl"};

}  // namespace

class ErrorStatusTest : public replies::RelayTest,
                        public ::testing::WithParamInterface<std::tuple<Operation, ErrorReply>> {
public:
    std::map<std::string, Value> stored;

    // Every stored reply as the city's good replies leave it.
    void storeGoodReplies() {
        stored["allBusInfo"] = Value(cityReply("/BusService/Require_AllRouteData/?TimeStamp=123"));
        stored["版本"] = Value("YES");
        stored["版本信息"] = Value::dictionary({{"EditionNum", "0.9.0"}, {"UrlStr", "http://example.invalid/old"}});
        stored["eachList_101"] = Value(cityReply("/BusService/Require_RouteStatData/?RouteID=101"));
        stored["infoListPage_array_1"] = Value(cityReply("/BusService/Query_LostGoods/?Index=1"));
        stored["KPTableview_array"] =
            Value(cityFormReply("/BusService/Query_ArticleList/", "PageIndex=0&Channel=riding"));
        const auto start = net::parseJson(cityReply("/o2o/adService/getHomePage.xhtml"));
        ASSERT_TRUE(start);
        stored["HomeADimgurl"] = (*start)["data"][0]["imgurl"];
        for (const auto& [key, value] : stored) {
            ASSERT_FALSE(value.isNil() || (value.isText() && value.stringValue().empty())) << key;
            PublicMethod::setObject(value, key);
        }
    }

    bool toastShown(const std::string& text) {
        const auto shown = toasts();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    void expectToasts(const std::vector<std::string>& expected) { EXPECT_EQ(toasts(), expected); }

    // ---- Pages reached on the way

    std::shared_ptr<EveryBusInZhanDianPage> openBoard() {
        auto query = busQuery(101, "市民广场");
        EXPECT_TRUE(query && tapSuggestion(*query, "市民广场"));
        slide();
        return harness.topAs<EveryBusInZhanDianPage>();
    }
    std::shared_ptr<EachBusMapPage> openLineMap() {
        auto line = openLine();
        if (!line) return nullptr;
        menuItem(line->menu(), 0);
        return harness.topAs<EachBusMapPage>();
    }
    // A station of 1路 up that buses are coming to at 08:00.
    static constexpr int kComingStation = 7;
    std::shared_ptr<SubCateViewController> openPanel() {
        auto line = openLine();
        if (!line) return nullptr;
        openStation(*line, kComingStation);
        return line->subVc();
    }
    std::shared_ptr<BancheCommitViewController> openCharterForm() {
        home(109);
        EXPECT_TRUE(testsupport::tapText(window(), "车辆类型"));
        slide();
        auto types = harness.topAs<CheLiangTypeViewController>();
        EXPECT_TRUE(types);
        if (!types) return nullptr;
        EXPECT_TRUE(testsupport::tap(types->aTableView->cellForRow({0, 0})));
        slide();
        return harness.topAs<BancheCommitViewController>();
    }
    void fillCharterForm(BancheCommitViewController& form) {
        const std::pair<int, const char*> values[] = {{0, "柯岚一中"}, {2, "东站"}, {3, "西湖"},
                                                      {4, "30"},      {6, "王老师"}, {7, "0000-1234567"}};
        for (const auto& [row, text] : values) {
            form.aTableView->scrollToRow({0, row}, ui::ScrollPosition::None, false);
            typeInto(testsupport::findTag(*form.view(), BancheCommitViewController::kFieldTagBase + row), text);
        }
        auto& table = *form.aTableView;
        table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height())});
    }
};

namespace {

using Step = std::function<void(ErrorStatusTest&)>;

// Launched to the home page, then a home button.
Step fromHome(int tag) {
    return [tag](ErrorStatusTest& t) {
        t.harness.launchToHome();
        t.home(tag);
    };
}
// Launched to the home page, then a page that no control opens.
Step opening(const char* className) {
    return [className](ErrorStatusTest& t) {
        t.harness.launchToHome();
        t.openPage(className);
    };
}
// Launched to the home page, then a station panel of 1路 and one of its buttons.
Step fromPanel(int tag) {
    return [tag](ErrorStatusTest& t) {
        t.harness.launchToHome();
        auto panel = t.openPanel();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(t.tap(panel->view()->viewWithTag(tag)));
        t.slide();
    };
}
// Launched to the home page, then 1路 and an entry of its menu.
Step fromLineMenu(int item) {
    return [item](ErrorStatusTest& t) {
        t.harness.launchToHome();
        auto line = t.openLine();
        ASSERT_TRUE(line);
        t.menuItem(line->menu(), item);
    };
}

int rowsOf(DemoListPage& page) { return page.tableView()->numberOfRows(0); }
int rowsOf(BusroutesPage& page) { return page.tableview()->numberOfRows(0); }
int rowsOf(CheLiangTypeViewController& page) { return page.aTableView->numberOfRows(0); }
int rowsOf(EveryBusInZhanDianPage& page) { return int(page.infoArray().size()); }
int rowsOf(EachBusListPage& page) { return int(page.infoArray().size()); }

constexpr int kSomeRows = -1;

// The page on top shows so many rows (kSomeRows: at least one), and these toasts.
template <class Page>
Step shows(int rows, std::vector<std::string> toasts) {
    return [rows, toasts](ErrorStatusTest& t) {
        auto page = t.harness.topAs<Page>();
        ASSERT_TRUE(page);
        if (rows == kSomeRows) {
            EXPECT_GT(rowsOf(*page), 0);
        } else {
            EXPECT_EQ(rowsOf(*page), rows);
        }
        t.expectToasts(toasts);
    };
}
// The page on top, and these toasts.
template <class Page>
Step onTop(std::vector<std::string> toasts) {
    return [toasts](ErrorStatusTest& t) {
        EXPECT_TRUE(t.harness.topAs<Page>());
        t.expectToasts(toasts);
    };
}

const std::vector<std::string> kNoToast{};
const std::vector<std::string> kNetwork{"网络连接不畅"};

const std::vector<Operation>& operations() {
    using T = ErrorStatusTest;
    static const std::vector<Operation> ops = {
        // ---- Start-up: silent; the stored replies of the last good launch stand.
        {"AllRoutes", "/BusService/Require_AllRouteData/", [](T& t) { t.harness.launchToHome(); },
         [](T& t) {
             auto query = t.busQuery(100, "K2");
             ASSERT_TRUE(query);
             EXPECT_EQ(t.suggestions(*query), std::vector<std::string>{"K2路"});
             t.expectToasts({});
         }},
        {"VersionCheck", "/BusService/UpdateIOS/", [](T& t) { t.harness.launchToHome(); },
         [](T& t) { t.expectToasts({}); }},
        {"NewsBarAndNewsList", "/BusService/Query_ByNewInfoPartNP/", fromHome(105),
         [](T& t) {
             EXPECT_TRUE(t.harness.app()->aryLastNews.empty());
             shows<ZiXunXinXi>(0, kNetwork)(t);
         }},
        {"StartAdvert", "/o2o/adService/getHomePage.xhtml", [](T& t) { t.harness.launch(); },
         [](T& t) {
             // The start page hands over as it does after any failure.
             t.env.advance(3 + T::kSlide);
             EXPECT_TRUE(t.harness.topAs<FirstPageViewController>());
         }},
        // ---- Lines and stations
        {"Line", "/BusService/Require_RouteStatData/",
         [](T& t) {
             t.harness.launchToHome();
             t.openLine();
         },
         // The stored line stands in.
         shows<EachBusListPage>(13, kNetwork)},
        {"LiveCounts", "/BusService/Query_ByRouteID/",
         [](T& t) {
             t.harness.launchToHome();
             t.openLine();
             t.env.advance(30);  // the first tick of the refresh
         },
         [](T& t) {
             EXPECT_EQ(t.harness.stack()->navigationBar()->titleText(), "1路");
             shows<EachBusListPage>(13, kNetwork)(t);
         }},
        {"StationForecasts", "/BusService/Query_ByStationID/",
         [](T& t) {
             t.harness.launchToHome();
             t.openPanel();
         },
         [](T& t) {
             auto line = t.harness.topAs<EachBusListPage>();
             ASSERT_TRUE(line && line->subVc());
             // The panel opens without forecasts.
             EXPECT_FALSE(line->subVc()->view()->viewWithTag(1001));
             EXPECT_TRUE(PublicMethod::getObjectForKey("shebidanglangchenzi").isNil());
             t.expectToasts({});
         }},
        {"StationBoard", "/BusService/Query_ByStationID/",
         [](T& t) {
             t.harness.launchToHome();
             t.openBoard();
         },
         shows<EveryBusInZhanDianPage>(0, kNetwork)},
        {"BoardStation", "/BusService/Query_StaByStationCode/",
         [](T& t) {
             t.harness.launchToHome();
             t.openBoard();
         },
         [](T& t) {
             shows<EveryBusInZhanDianPage>(kSomeRows, kNetwork)(t);
             EXPECT_TRUE(t.harness.topAs<EveryBusInZhanDianPage>()->dictStation().isNil());
         }},
        {"VehiclePicture", "/BusService/Query_GetPic/", fromPanel(1001),
         [](T& t) {
             auto picture = t.harness.topAs<ImageViewController>();
             ASSERT_TRUE(picture);
             EXPECT_FALSE(picture->img()->image());
             t.expectToasts({});
         }},
        {"PictureFile", "/pictures/", fromPanel(1001),
         [](T& t) {
             auto picture = t.harness.topAs<ImageViewController>();
             ASSERT_TRUE(picture);
             EXPECT_EQ(picture->img()->imageName(), "nopic.png");
             t.expectToasts({});
         }},
        {"LineGeometry", "/BusService/Require_RouteLine/", fromLineMenu(0),
         [](T& t) {
             auto map = t.harness.topAs<EachBusMapPage>();
             ASSERT_TRUE(map);
             EXPECT_TRUE(map->mapView()->overlays().empty());
             EXPECT_FALSE(map->view()->viewWithTag(ui::ProgressOverlay::kTag));
             t.expectToasts({});
         }},
        {"LineMapBuses", "/BusService/QueryDetail_ByRouteID/",
         [](T& t) {
             fromLineMenu(0)(t);
             t.env.advance(3);
         },
         [](T& t) {
             auto map = t.harness.topAs<EachBusMapPage>();
             ASSERT_TRUE(map);
             EXPECT_FALSE(map->mapView()->overlays().empty());
             EXPECT_TRUE(map->realTimeArray().empty());
             t.expectToasts({});
         }},
        {"Vehicle", "/BusService/Require_BusState/",
         [](T& t) {
             t.harness.launchToHome();
             auto query = t.busQuery(102, "柯A10100");
             ASSERT_TRUE(query);
             t.search(*query);
         },
         onTop<EachBusInfo>(kNetwork)},
        {"Timetable", "/BusService/Query_LinemomentNP/", fromLineMenu(2),
         [](T& t) {
             onTop<RouteSchedulePage>(kNetwork)(t);
             EXPECT_TRUE(t.harness.topAs<RouteSchedulePage>()->SegupmList().isNil());
         }},
        {"LineNotices", "/BusService/Query_NewInfoNP/", fromLineMenu(1), shows<ZiXunXinXi>(0, kNetwork)},
        {"ArrivalReminder", "/BusService/Require_BusPosition/",
         [](T& t) {
             fromPanel(34)(t);
             ASSERT_TRUE(testsupport::tapText(t.window(), "打开"));
             t.env.advance(3 * SXView::kPollSeconds);
         },
         [](T& t) {
             // Polled, and nothing fired.
             EXPECT_GE(t.requestsTo("/BusService/Require_BusPosition/"), 2u);
             EXPECT_TRUE(ui::Application::shared().deliveredLocalNotifications().empty());
             EXPECT_FALSE(PublicMethod::getObjectForKey("Alert").isNil());
         }},
        {"StationSearch", "/BusService/Query_StaByStationNameOri/",
         [](T& t) {
             t.harness.launchToHome();
             auto query = t.busQuery(101, "市民");
             ASSERT_TRUE(query);
             EXPECT_TRUE(t.suggestions(*query).empty());
             t.search(*query);
         },
         onTop<EachBusByZhanDianPage>(kNetwork)},
        {"CityAdverts", "/o2o/adService/getCityData.xhtml",
         [](T& t) {
             t.harness.launchToHome();
             t.busQuery(100, "");
             ASSERT_TRUE(testsupport::tapText(t.window(), "本地生活"));
             t.env.settle();
         },
         [](T& t) {
             auto query = t.harness.topAs<BusPage>();
             ASSERT_TRUE(query && query->advertiseTableController());
             EXPECT_EQ(rowsOf(*query->advertiseTableController()), 0);
             t.expectToasts({});
         }},
        {"StationAdverts", "/o2o/adService/getStationData.xhtml", fromPanel(35),
         [](T& t) {
             auto adverts = t.harness.topAs<StationAdvertiseViewController>();
             ASSERT_TRUE(adverts);
             EXPECT_EQ(testsupport::findAll<AdvertiseTableCell>(*adverts->view()).size(), 0u);
             t.expectToasts({});
         }},
        // ---- Trips and nearby
        // The service's error page holds no plans.
        {"TransferPlans", "/bus/getBusBigCity.jsp", opening("BusroutesPage"),
         shows<BusroutesPage>(0, {"暂无线路信息"})},
        {"TripSuggestions", "/BusService/Query_StaByStationName/",
         [](T& t) {
             fromHome(103)(t);
             auto trip = t.harness.topAs<RoadWayPage>();
             ASSERT_TRUE(trip);
             t.typeInto(trip->endField(), "市民");
         },
         [](T& t) {
             auto trip = t.harness.topAs<RoadWayPage>();
             ASSERT_TRUE(trip);
             EXPECT_TRUE(testsupport::buttonTitles(trip->autoList()).empty());
             t.expectToasts({});
         }},
        {"NearbyPlaces", "/BusService/Query_NearInfo/",
         [](T& t) {
             fromHome(104)(t);
             auto nearby = t.harness.topAs<NearByBuildingPage>();
             ASSERT_TRUE(nearby);
             t.typeInto(nearby->view()->viewWithTag(NearByBuildingPage::kPlaceField), "岚湖");
             std::shared_ptr<ui::View> search;
             for (const auto& v : nearby->view()->subviews()) {
                 if (v->frame() == ui::Rect{220, 5, 30, 30}) search = v;
             }
             ASSERT_TRUE(t.tap(search));
             t.env.settle();
         },
         [](T& t) { EXPECT_TRUE(t.toastShown("网络连接不畅")); }},
        // ---- Information and services
        {"LostAndFound", "/BusService/Query_LostGoods/", fromHome(107), shows<ShiWuZhaoLingListPage>(0, kNetwork)},
        {"FeedbackList", "/BusService/Query_FeedBackInfoNP/",
         [](T& t) {
             fromHome(108)(t);
             auto feedback = t.harness.topAs<TravellingRouteTableView>();
             ASSERT_TRUE(feedback);
             t.pullDown(*feedback->tableView());
         },
         shows<TravellingRouteTableView>(0, kNetwork)},
        {"FeedbackSend", "/BusService/FeedBackInfoNP/",
         [](T& t) {
             fromHome(108)(t);
             auto feedback = t.harness.topAs<TravellingRouteTableView>();
             ASSERT_TRUE(feedback);
             t.typeInto(feedback->textBox, "车上太挤");
             ASSERT_TRUE(t.tap(feedback->submitButton));
             t.env.settle();
         },
         [](T& t) {
             onTop<TravellingRouteTableView>({"提交失败"})(t);
             EXPECT_EQ(t.harness.topAs<TravellingRouteTableView>()->textBox->text(), "车上太挤");
         }},
        {"SecondFeedbackList", "/BusService/Query_FeedBackInfo/", opening("GroupBooking"),
         shows<GroupBooking>(0, kNetwork)},
        {"SecondFeedbackSend", "/BusService/FeedBackInfo/",
         [](T& t) {
             opening("GroupBooking")(t);
             t.env.advance(3);
             auto feedback = t.harness.topAs<GroupBooking>();
             ASSERT_TRUE(feedback);
             t.typeInto(feedback->textBox, "车上太挤");
             ASSERT_TRUE(t.tap(feedback->submitButton));
             t.env.settle();
         },
         [](T& t) {
             onTop<GroupBooking>({"提交失败"})(t);
             EXPECT_EQ(t.harness.topAs<GroupBooking>()->textBox->text(), "车上太挤");
         }},
        {"CharterTypes", "/BusService/Query_GetContractBusType/",
         [](T& t) {
             fromHome(109)(t);
             ASSERT_TRUE(testsupport::tapText(t.window(), "车辆类型"));
             t.slide();
         },
         shows<CheLiangTypeViewController>(0, kNoToast)},
        {"CharterSend", "/BusService/Submit_BusContracts/",
         [](T& t) {
             t.harness.launchToHome();
             auto form = t.openCharterForm();
             ASSERT_TRUE(form);
             t.fillCharterForm(*form);
             ASSERT_TRUE(t.tap(form->submitButton));
             t.env.settle();
         },
         // The form stays with its values for another try.
         onTop<BancheCommitViewController>({"提交失败！"})},
        {"CharterDocument", "/BusService/Query_GetBusContractDoc/",
         [](T& t) {
             fromHome(109)(t);
             ASSERT_TRUE(testsupport::tapText(t.window(), "业务简介"));
             t.slide();
         },
         [](T& t) {
             onTop<WebViewController>(kNoToast)(t);
             EXPECT_EQ(t.harness.topAs<WebViewController>()->aWebview->content(), "");
         }},
        // The stored first page stands in.
        {"ArticleList", "/BusService/Query_ArticleList/", opening("CustomTableView"),
         shows<CustomTableView>(kSomeRows, kNetwork)},
        {"WebPageByAddress", "/BusService/user_legalnotices",
         [](T& t) {
             opening("CustomDetailPage")(t);
             t.env.settle();
         },
         [](T& t) {
             // A page viewer shows the server's own page, as a browser does.
             auto page = t.harness.topAs<CustomDetailPage>();
             ASSERT_TRUE(page && page->webView);
             const auto& [op, error] = t.GetParam();
             EXPECT_EQ(page->webView->content(), error.reply.body);
             EXPECT_EQ(page->webView->statusCode(), error.reply.status);
         }},
    };
    return ops;
}

}  // namespace

TEST_P(ErrorStatusTest, IsAFailedRequest) {
    const auto& [op, error] = GetParam();
    storeGoodReplies();
    answerWith(op.path, error.reply);
    op.steps(*this);
    EXPECT_GE(requestsTo(op.path), 1u) << "the steps never asked " << op.path;
    op.sees(*this);
    for (const char* key : kStoredReplies) EXPECT_EQ(PublicMethod::getObjectForKey(key), stored[key]) << key;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ErrorStatusTest,
                         ::testing::Combine(::testing::ValuesIn(operations()), ::testing::ValuesIn(errorReplies())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

namespace {

// The city's reply made fifty times longer than a log excerpt with what no
// page reads: a member "Pad" in its first record, a JSON text made longer, or
// a comment at the end of any other text. Any reply logged whole then shows
// as a line far past the excerpt. Pictures and error replies stay as they are.
void padFarPastAnExcerpt(testsupport::Reply& reply) {
    if (reply.status < 200 || reply.status > 299 || reply.contentType.rfind("image/", 0) == 0) return;
    const std::string pad(64 << 10, 'x');
    auto parsed = net::parseJson(reply.body);
    if (!parsed) {
        reply.body += "<!--" + pad + "-->";
        return;
    }
    Value* record = &*parsed;
    while (record->isArray() && !record->empty()) record = &record->mutableArray()[0];
    if (record->isDictionary()) {
        record->mutableDictionary()["Pad"] = Value(pad);
    } else if (record == &*parsed && parsed->isText()) {
        *parsed = Value(parsed->stringValue() + pad);
    } else {
        return;
    }
    reply.body = net::toJson(*parsed);
}

}  // namespace

// Whatever an operation's reply holds and however long it is, the log shows
// its length and its first kilobyte: no reply, nor a record of it, reaches
// the log whole.
class LargeReplyLogTest : public ErrorStatusTest {
protected:
    // Runs the operation's steps and checks that no log line is longer than
    // an excerpt and its words.
    void expectEveryLogLineBounded(const auto& op) {
        {
            // The steps' own checks expect a failed reply; here every reply is
            // a good one, only long.
            ::testing::TestPartResultArray ignored;
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &ignored);
            op.steps(*this);
        }
        ASSERT_GE(requestsTo(op.path), 1u) << "the steps never asked " << op.path;
        std::size_t longest = 0;
        for (const auto& line : env.logLines()) longest = std::max(longest, line.size());
        EXPECT_LE(longest, 1200u);
    }
};

TEST_P(LargeReplyLogTest, LogsOnlyAnExcerpt) {
    const auto& op = std::get<0>(GetParam());
    storeGoodReplies();
    answerWithCity(op.path, padFarPastAnExcerpt);
    expectEveryLogLineBounded(op);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, LargeReplyLogTest,
                         ::testing::Combine(::testing::ValuesIn(operations()),
                                            ::testing::Values(ErrorReply{"Inflated", {}})),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name); });

namespace {

// Identifiers longer than a log excerpt: every text or number under a key
// ending in "id" (RouteID, StationID, SegmentID, Busid, ID, …) in the city's
// JSON replies, led by this many zeros, which the relay takes out of each
// request again before the city reads it. (Four of them in one address stay
// within what the test's server takes.)
const std::string& idLead() {
    static const std::string lead(1536, '0');
    return lead;
}

bool namesAnIdentifier(const std::string& key) {
    return key.size() >= 2 && std::tolower(static_cast<unsigned char>(key[key.size() - 2])) == 'i' &&
           std::tolower(static_cast<unsigned char>(key.back())) == 'd';
}

void lengthenIdentifiers(Value& v) {
    if (v.isArray()) {
        for (auto& item : v.mutableArray()) lengthenIdentifiers(item);
    } else if (v.isDictionary()) {
        for (auto& [key, item] : v.mutableDictionary()) {
            if (namesAnIdentifier(key) && (item.isText() || item.isInteger())) {
                item = Value(idLead() + item.description());
            } else {
                lengthenIdentifiers(item);
            }
        }
    }
}

void withLongIdentifiers(testsupport::Reply& reply) {
    if (reply.status < 200 || reply.status > 299) return;
    auto parsed = net::parseJson(reply.body);
    if (!parsed) return;
    lengthenIdentifiers(*parsed);
    reply.body = net::toJson(*parsed);
}

}  // namespace

// Identifiers a server sends come back in the addresses of later requests,
// and every address the app logs is cut as a reply is: no logged line grows
// with what a server sent.
class LongIdentifierLogTest : public LargeReplyLogTest {};

TEST_P(LongIdentifierLogTest, LogsOnlyAnExcerptOfEachAddress) {
    const auto& op = std::get<0>(GetParam());
    changeEveryReply(withLongIdentifiers,
                     [](std::string target) { return replies::replaceAll(std::move(target), idLead(), ""); });
    storeGoodReplies();
    expectEveryLogLineBounded(op);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, LongIdentifierLogTest,
                         ::testing::Combine(::testing::ValuesIn(operations()),
                                            ::testing::Values(ErrorReply{"LongIdentifiers", {}})),
                         [](const auto& info) { return std::string(std::get<0>(info.param).name); });
