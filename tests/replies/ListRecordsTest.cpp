// Lists whose replies hold elements that are no records (numbers, texts,
// null, lists): every list skips them the same way, so the rider never sees
// a blank row; news without an ID are never marked read, and two favourites
// without an ID are both kept.

#include <gtest/gtest.h>

#include <functional>

#include "RelayFixture.h"
#include "info/AdvertisingDetail.h"
#include "info/CheLiangTypeViewController.h"
#include "info/CustomTableView.h"
#include "info/GroupBooking.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunCell.h"
#include "info/ZiXunXinXi.h"
#include "lines/EachBusByZhanDianPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/MyShouCangList.h"
#include "shell/PublicMethodStore.h"
#include "trip/RoadWayPage.h"

using foundation::Value;

// Declared ahead so that the std::function members of ListCase can take a ListRecordsTest& before
// the class itself is defined.
class ListRecordsTest;

namespace {

// The elements no list shows, around the records of a reply.
std::string among(const std::vector<std::string>& records) {
    // The reply opens with a number, a text, null, an empty list and a boolean, and each record is
    // followed by 2.5 and "y". Records therefore never sit side by side, and the list never starts
    // or ends with one: among({"{A}"}) gives [1,"x",null,[],true,{A},2.5,"y"].
    std::string out = R"([1,"x",null,[],true)";
    for (const auto& r : records) out += "," + r + R"(,2.5,"y")";
    return out + "]";
}

// One list under test: the path whose reply is replaced, that reply's text, the steps that reach
// the list, a reader of what is on show, and the rows expected, in order.
struct ListCase {
    const char* name;
    const char* path;
    std::string reply;
    std::function<void(ListRecordsTest&)> steps;
    // The rows on show, as texts the rider reads.
    std::function<std::vector<std::string>(ListRecordsTest&)> rows;
    std::vector<std::string> expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// The id and title are pasted into the JSON unescaped, so they must hold no quote or backslash.
std::string news(const std::string& id, const std::string& title) {
    return R"({"ID":")" + id + R"(","Title":")" + title + R"(","Content":"c","ContentHtml":"","RealeaseTime":"2025-06-01 08:00:00"})";
}

}  // namespace

class ListRecordsTest : public replies::RelayTest, public ::testing::WithParamInterface<ListCase> {
public:
    // Reads, row by row, the texts of the views with this tag in the table's cells.
    std::vector<std::string> labels(ui::TableView& table, int tag) { return testsupport::rowLabels(table, tag, true); }
};

namespace {

// One "row" for each row of the list on the page on top.
ui::TableView& tableOf(DemoListPage& page) { return *page.tableView(); }
// Each page kind used with rows<> needs an overload here that names its table.
ui::TableView& tableOf(CheLiangTypeViewController& page) { return *page.aTableView; }
ui::TableView& tableOf(EachBusByZhanDianPage& page) { return *page.tableview(); }
template <class Page>
std::function<std::vector<std::string>(ListRecordsTest&)> rows() {
    // Only the number of rows is compared, as one "row" each, because these pages show their
    // records in ways the case does not read.
    return [](ListRecordsTest& t) {
        auto page = t.harness.topAs<Page>();
        // If the page on top is not a Page, this yields no rows, so the case fails on the
        // comparison instead of dereferencing null.
        return std::vector<std::string>(page ? std::size_t(tableOf(*page).numberOfRows(0)) : 0, "row");
    };
}

const std::vector<ListCase>& listCases() {
    using T = ListRecordsTest;
    // Built once, on the first call, which comes from INSTANTIATE_TEST_SUITE_P below.
    static const std::vector<ListCase> cases = {
        {"NewsBar", "/BusService/Query_ByNewInfoPartNP/",
         among({news("1", "甲"), news("2", "乙"), news("3", "丙"), news("4", "丁"), news("5", "戊"), news("6", "己")}),
         [](T& t) { t.harness.launchToHome(); },
         [](T& t) {
             std::vector<std::string> titles;
             // The six records are expected to come back as five titles, so the bar keeps only the
             // first five records.
             for (const auto& item : t.harness.app()->aryLastNews.arrayItems()) titles.push_back(item["Title"].stringValue());
             return titles;
         },
         {"甲", "乙", "丙", "丁", "戊"}},
        {"NewsList", "/BusService/Query_ByNewInfoPartNP/", among({news("1", "甲"), R"({"Title":5})", news("2", "乙")}),
         [](T& t) {
             // The news list reuses the news bar's path, and a record whose Title is a number
             // still counts as a record, shown as the text "5".
             t.harness.launchToHome();
             t.home(105);
         },
         [](T& t) { return t.labels(*t.harness.topAs<ZiXunXinXi>()->tableView(), 3); }, {"甲", "5", "乙"}},
        {"LostAndFound", "/BusService/Query_LostGoods/",
         among({R"({"GoodsName":"雨伞","Place":"1路"})", R"({"GoodsName":"钱包","Place":"2路"})"}),
         [](T& t) {
             t.harness.launchToHome();
             t.home(107);
         },
         rows<ShiWuZhaoLingListPage>(),
         {"row", "row"}},
        // Short of a full page of ten, so that no further page is asked.
        {"FeedbackList", "/BusService/Query_FeedBackInfoNP/",
         R"([1,null,{"Content":"问一","AnsContent":"答一"},"x",{"Content":"问二","AnsContent":""}])",
         [](T& t) {
             t.harness.launchToHome();
             t.home(108);
             // The pull-down is what asks for the list; two records among 1, null and "x" must
             // number as 1. and 2., so the numbering counts records only.
             t.pullDown(*t.harness.topAs<TravellingRouteTableView>()->tableView());
         },
         [](T& t) {
             auto list = t.harness.topAs<TravellingRouteTableView>();
             std::vector<std::string> out;
             for (int row = 0; row < list->tableView()->numberOfRows(0); ++row) {
                 auto cell = list->tableView()->cellForRow({0, row});
                 // Each row becomes its shown texts, each followed by "|"; the second row has no
                 // answer text, so its empty AnsContent shows nothing.
                 std::string texts;
                 for (const auto& text : testsupport::shownTexts(*cell)) texts += text + "|";
                 out.push_back(texts);
             }
             return out;
         },
         {"1.|问一|答一|", "2.|问二|"}},
        {"SecondFeedbackList", "/BusService/Query_FeedBackInfo/",
         among({R"({"Quescontent":"问一","Answcontent":"答一"})"}),
         [](T& t) {
             t.harness.launchToHome();
             t.openPage("GroupBooking");
         },
         rows<GroupBooking>(),
         {"row"}},
        {"CharterTypes", "/BusService/Query_GetContractBusType/",
         among({R"({"Bustypeid":"1","Busvoltype":"大客车","Bustypepic":"","Buslength":"12米","Chairenum":"50","Facility":"空调"})"}),
         [](T& t) {
             t.harness.launchToHome();
             t.home(109);
             ASSERT_TRUE(testsupport::tapText(t.window(), "车辆类型"));
             t.slide();
         },
         rows<CheLiangTypeViewController>(),
         {"row"}},
        {"ArticleList", "/BusService/Query_ArticleList/",
         R"({"ArticleList":)" + among({R"({"ID":"1","Name":"乘车须知","ReleaseTime":"2025-05-30"})"}) +
             R"(,"PageInfo":{"PageIndex":0,"PageCount":1}})",
         [](T& t) {
             t.harness.launchToHome();
             t.openPage("CustomTableView");
         },
         rows<CustomTableView>(),
         {"row"}},
        {"StationSearch", "/BusService/Query_StaByStationNameOri/",
         among({R"({"StationID":"20681","StationName":"柯岚火车站","StationMemo":"听泉路"})"}),
         [](T& t) {
             t.harness.launchToHome();
             auto query = t.busQuery(101, "火车站");
             ASSERT_TRUE(query);
             t.search(*query);
         },
         rows<EachBusByZhanDianPage>(),
         {"row"}},
        {"StationSuggestions", "/BusService/Query_StaByStationNameOri/",
         among({R"({"StationID":"20681","StationName":"柯岚火车站","StationMemo":"听泉路"})"}),
         [](T& t) {
             t.harness.launchToHome();
             // Typing without searching asks the same path as StationSearch, and the suggestion
             // joins the station name and its memo.
             t.busQuery(101, "火车站");
         },
         [](T& t) { return t.suggestions(*t.harness.topAs<BusPage>()); }, {"柯岚火车站听泉路"}},
        {"StationBoard", "/BusService/Query_ByStationID/",
         among({R"({"RouteID":"101","RouteName":"1路","StationID":"20724","EndStaInfo":"渔港新村","RealtimeInfoList":[]})"}),
         [](T& t) {
             t.harness.launchToHome();
             auto query = t.busQuery(101, "市民广场");
             ASSERT_TRUE(query && t.tapSuggestion(*query, "市民广场"));
             t.slide();
         },
         [](T& t) {
             std::vector<std::string> names;
             // Each board entry is read by its name, which is expected to be the EndStaInfo of the
             // one record.
             for (const auto& s : t.harness.topAs<EveryBusInZhanDianPage>()->infoArray()) names.push_back(s->m_strName());
             return names;
         },
         {"渔港新村"}},
    };
    return cases;
}

}  // namespace

TEST_P(ListRecordsTest, ShowsOnlyTheRecords) {
    const auto& c = GetParam();
    // Only this path is answered with the case's reply; every other request keeps the city's usual
    // reply.
    answerWith(c.path, testsupport::json(c.reply));
    c.steps(*this);
    EXPECT_EQ(c.rows(*this), c.expected);
}

// The case names become the test names, so they must stay unique and hold only letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(EveryList, ListRecordsTest, ::testing::ValuesIn(listCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// News without an ID: reading one marks nothing, so the other still shows
// unread; each can be kept as a favourite beside the other, and deleted alone.
class NewsWithoutIDTest : public replies::RelayTest {};

TEST_F(NewsWithoutIDTest, AreNeverMarkedReadAndAreKeptAsFavouritesSideBySide) {
    // Two records carry no ID at all, beside one with ID "7", so the list holds three rows.
    answerWith("/BusService/Query_ByNewInfoPartNP/",
               testsupport::json(R"([{"Title":"无号一","Content":"一"},{"Title":"无号二","Content":"二"},)" +
                                 news("7", "有号") + "]"));
    harness.launchToHome();
    home(105);
    auto list = harness.topAs<ZiXunXinXi>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tableView()->numberOfRows(0), 3);

    // Open the first, keep it, swipe to the second, keep it too.
    ASSERT_TRUE(testsupport::tap(list->tableView()->cellForRow({0, 0})));
    slide();
    auto pager = harness.topAs<AdvertisingDetail>();
    ASSERT_TRUE(pager);
    // Opens the pager's popup menu and taps its third entry; the half-second waits let each step
    // take effect before the next tap.
    auto keep = [&] {
        ASSERT_TRUE(tap(pager->popupMenu()->startButton()));
        env.advance(0.5);
        ASSERT_TRUE(tap(pager->popupMenu()->item(2)));
        env.advance(0.5);
    };
    keep();
    EXPECT_TRUE(testsupport::toastTexts(window()) == std::vector<std::string>{"收藏成功"});
    // Waiting three seconds clears the first toast, so the second check sees only the toast from
    // the second keep.
    env.advance(3);
    const ui::Rect r = pager->pagingView()->convertRectToWindow(pager->pagingView()->bounds());
    // Drags in window coordinates across the pager's vertical middle, from 30 points inside its
    // right edge to 30 inside its left, in 8 steps, turning to the next item.
    window().drag({r.maxX() - 30, r.y() + r.height() / 2}, {r.x() + 30, r.y() + r.height() / 2}, 8);
    env.advance(1);
    ASSERT_EQ(pager->shownTitle(), "无号二");
    keep();
    EXPECT_EQ(testsupport::toastTexts(window()), std::vector<std::string>{"收藏成功"});
    env.advance(3);

    // Reads the stored favourites again on each call, so the later call sees the effect of the
    // delete.
    auto keptTitles = [] {
        std::vector<std::string> titles;
        const Value favourites = PublicMethod::getFavouriteNews();
        for (const auto& item : favourites.arrayItems()) titles.push_back(item["Title"].stringValue());
        return titles;
    };
    std::vector<std::string> kept = keptTitles();
    EXPECT_EQ(kept, (std::vector<std::string>{"无号一", "无号二"}));
    // No mark is shared by the items without an ID.
    EXPECT_FALSE(PublicMethod::getObjectForKey("ReadNews").contains(""));

    // Back on the list: the news read stay unread for want of an ID; nothing else changed.
    harness.stack()->popViewController(true);
    slide();
    // All three rows must still show their new mark: the two opened rows because they have no ID,
    // and row 2 because it was never opened.
    for (int row = 0; row < 3; ++row) {
        auto cell = std::dynamic_pointer_cast<ZiXunCell>(list->tableView()->cellForRow({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(testsupport::isShown(*cell->newImage)) << row;
    }

    // The favourites page lists both; deleting one leaves the other.
    harness.stack()->popToRootViewController(false);
    home(106);
    auto favourites = harness.topAs<MyShouCangList>();
    ASSERT_TRUE(favourites);
    // The favourites page lists news only under this tab; settle lets the tab's list load before
    // rows are counted.
    ASSERT_TRUE(harness.tapTitle("资讯消息"));
    env.settle();
    ASSERT_EQ(favourites->tableview()->numberOfRows(0), 2);
    // Deleting row 0 must remove only that favourite, even though neither item has an ID to tell
    // them apart.
    testsupport::swipeDelete(env, *favourites->tableview(), 0);
    EXPECT_EQ(keptTitles(), std::vector<std::string>{"无号二"});
}
