/*
 * Checks the transfer-plan list page (BusroutesPage) against replies that the fixture serves: how
 * one reply's XML fills the page's item, walk, line and point lists and its table rows, how the
 * request URL is built and sent again for each sort tab, how a refused or slow connection ends,
 * how rows and shared text are worded, and how a row opens the detail page. Each test calls
 * serve() to set the body and status the plan path answers, then opens a list and inspects it. The
 * table-driven tests call pop() and clearToasts() after each case, so every case starts from a new
 * page and an empty toast record.
 */
#include <gtest/gtest.h>

#include "PlanFixture.h"
#include "foundation/Clock.h"
#include "info/TravellingRouteTableView.h"
#include "shell/AppConfig.h"
#include "services/SharingMenu.h"
#include "shell/URLEncoding.h"
#include "support/app/ShareSheet.h"
#include "ui/AlertView.h"
#include "ui/ProgressOverlay.h"

using namespace plantest;
using foundation::Value;

namespace {

// Adds nothing to PlanTest; it only gives these tests their own suite name.
class PlanListTest : public PlanTest {};

// What one reply reads into: list sizes, rows shown, toasts.
TEST_F(PlanListTest, ReadingRepliesOfEveryShape) {
    // A default PlanXml is one plan's XML fragments, and reply() wraps a list of plans into one
    // body, here two copies of the same plan.
    const PlanXml plan;
    const std::string two = reply({plan, plan});
    // The items, walks, lines and points fields are the expected sizes of itemDict, walkArray,
    // lineArray and linePointArray, rows is the row count of section 0, and toast says whether the
    // single no-route toast appears.
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::size_t items, walks, lines, points;
        int rows;
        bool toast;
    };
    // Rows follow the item count, but the toast does not follow the rows: "no linedetails" shows
    // one row and still toasts, while "no bus element" reads 3 lines and 3 points but no items, so
    // it shows 0 rows and no toast.
    const std::vector<Case> cases = {
        {"two aligned plans", two, 200, 2, 2, 2, 2, 2, false},
        {"no bus element", "<root>" + plan.all() + plan.all() + plan.all() + "</root>", 200, 0, 0, 3, 3, 0, false},
        {"no linedetails",
         "<root><bus>" + plan.item() + plan.walkroutes() + plan.routelatlons() + "</bus></root>", 200, 1, 1, 0, 1, 1,
         true},
        {"an empty bus", "<root><bus count=\"0\"/></root>", 200, 0, 0, 0, 0, 0, true},
        {"an empty body", "", 200, 0, 0, 0, 0, 0, true},
        {"not XML", "<html><body>error", 200, 0, 0, 0, 0, 0, true},
        {"HTTP 500", "internal error", 500, 0, 0, 0, 0, 0, true},
        // Read once per "bus" element, the items and walks would outnumber the lines.
        {"two bus elements", "<root><bus a=\"1\">" + plan.all() + "</bus><bus a=\"2\">" + plan.all() + "</bus></root>",
         200, 2, 2, 2, 2, 2, false},
        {"a nested item", "<root><bus/><x><y>" + plan.item() + "</y></x>" + plan.walkroutes() + "</root>", 200, 1, 1, 0,
         0, 1, true},
        {"items without walks or lines", "<root><bus>" + plan.item() + plan.item() + "</bus></root>", 200, 2, 0, 0, 0,
         0, true},
    };
    // Every case opens a fresh page on its own body and status. The pop and the clearing of toasts
    // at the end stop one case's page or toast from leaking into the next case's counts.
    for (const auto& c : cases) {
        serve(c.body, c.status);
        auto page = openList();
        EXPECT_EQ(page->itemDict().size(), c.items) << c.name;
        EXPECT_EQ(page->walkArray().size(), c.walks) << c.name;
        EXPECT_EQ(page->lineArray().size(), c.lines) << c.name;
        EXPECT_EQ(page->linePointArray().size(), c.points) << c.name;
        EXPECT_EQ(page->tableview()->numberOfRows(0), c.rows) << c.name;
        // The whole toast list is compared, so a second toast, or the toast shown twice, also
        // fails the case.
        EXPECT_EQ(toasts(), c.toast ? std::vector<std::string>{"暂无线路信息"} : std::vector<std::string>{}) << c.name;
        pop();
        clearToasts();
    }
}

// The body mixes a duplicated child, a comment, stray text, attributes that clash with element
// text and a second bus element, so that each merge rule is seen in one reply.
TEST_F(PlanListTest, RecordsKeepTheServicesFieldsByItsRules) {
    serve(R"(<root><bus count="1" city="a"><plan>
      <item><line>old</line><!-- a comment -->text between<line>1路(甲-乙)</line><station>("甲;1,2;7")</station><extra> x </extra></item>
      <walkroutes><walk distance="50" walk="attribute">120.1,31.1;120.2,31.2</walk>some text</walkroutes>
      <linedetails><busline lineid="101" shortname="1路" busline="attribute">text</busline></linedetails>
      <routelatlons><vehicle vehicle="attribute">course</vehicle></routelatlons>
    </plan></bus><bus city="b"/></root>)");
    auto page = openList();
    // The bus attributes merge across both bus elements, with the later one winning per key: count
    // "1" survives from the first, and city becomes "b" from the second.
    EXPECT_EQ(page->BusDict(), Value::dictionary({{"count", "1"}, {"city", "b"}}));
    ASSERT_EQ(page->itemDict().size(), 1u);
    // The later of two children wins; nothing is trimmed; text and comments make no field.
    EXPECT_EQ(page->itemDict()[0],
              Value::dictionary({{"line", "1路(甲-乙)"}, {"station", "(\"甲;1,2;7\")"}, {"extra", " x "}}));
    // A walk's element text wins over its attribute; a line's or point's attribute wins.
    EXPECT_EQ(page->walkArray()[0],
              Value::array({Value::dictionary({{"distance", "50"}, {"walk", "120.1,31.1;120.2,31.2"}})}));
    EXPECT_EQ(page->lineArray()[0], Value::array({Value::dictionary(
                                        {{"busline", "attribute"}, {"lineid", "101"}, {"shortname", "1路"}})}));
    EXPECT_EQ(page->linePointArray()[0], Value::array({Value::dictionary({{"vehicle", "attribute"}})}));
}

// Checks that the page's own request carries every parameter in the query string of a POST, then
// that each tab tap sends one more request with its sort word.
TEST_F(PlanListTest, RequestsByPostAndEachTabAsksAgain) {
    auto page = openList();
    auto requests = planRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The body is empty because the parameters ride in the target, not in a form body.
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "");
    const std::string fixed =
        "/bus/getBusBigCity.jsp?&width=1088&height=584&customer=2&all=1&walkShow=1&merge=false&encode=utf-8";
    EXPECT_EQ(requests[0].target, fixed + "&city=" + URLEncodedString("柯岚市") +
                                      "&orig=120.555602,31.312049&dest=120.597731,31.318418&sort=subway");
    // The page's URL is the server base followed by the target minus its first character, the
    // leading slash.
    EXPECT_EQ(page->formRequest()->url(), harness.server().base() + requests[0].target.substr(1));
    EXPECT_TRUE(env.logged(page->formRequest()->url()));
    // The fixture's default reply lists three plans.
    EXPECT_EQ(page->tableview()->numberOfRows(0), 3);

    // Each tab asks with its word; the rows of the last reply only.
    const std::vector<std::pair<int, std::string>> tabs = {{3, "nonstop"}, {4, "shortWalk"}, {2, "subway"}, {2, "subway"}};
    // x holds the left edge expected for the selected tab's indicator.
    double x = 10;
    for (const auto& [tag, word] : tabs) {
        serve(reply({PlanXml{}}));
        ASSERT_TRUE(tapTab(*page, tag));
        env.advance(0.5);
        EXPECT_EQ(page->sortType(), word);
        const auto target = planRequests().back().target;
        // Six is the length of "&sort=", so the target must end with exactly that parameter. For
        // "subway" the last 12 characters are compared.
        EXPECT_EQ(target.substr(target.size() - word.size() - 6), "&sort=" + word);
        EXPECT_EQ(page->tableview()->numberOfRows(0), 1) << word;
        // The indicator (tag 1) moves in steps of 100 per tab: tag 2 at x 10, tag 3 at 110 and tag
        // 4 at 210, always at y 34 and 100 by 2 in size.
        x = tag == 2 ? 10 : tag == 3 ? 110 : 210;
        EXPECT_EQ(page->view()->viewWithTag(1)->frame(), (ui::Rect{x, 34, 100, 2}));
    }
    // Five requests are made: the opening one plus one per tap. The last entry taps tab 2 while
    // tab 2 is already selected, and it still asks again.
    EXPECT_EQ(harness.server().requestCount(kPlanPath), 5u);
}

// The start point is escaped so that it cannot break out of its own parameter. Only the first
// comma stays literal, so "a,b,c" becomes "a,b%2Cc". "&" and "=" become %26 and %3D, a value with
// no comma is escaped whole, and an empty value stays empty.
TEST_F(PlanListTest, PointsCannotAddParameters) {
    struct Case {
        std::string begin, orig;
    };
    const std::vector<Case> cases = {
        {"120.5,31.3", "120.5,31.3"},
        {"1&sort=x,2", "1%26sort%3Dx,2"},
        {"a,b,c", "a,b%2Cc"},
        {"nocomma&x=1", "nocomma%26x%3D1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string url = BusroutesPage::requestURL(c.begin, "1,2", "subway");
        // The exact run from "&orig=" to "&sort=subway" must be present, which shows that no
        // parameter was added between them.
        EXPECT_NE(url.find("&orig=" + c.orig + "&dest=1,2&sort=subway"), std::string::npos) << url;
    }
}

// Opens a list with three rows, then points the plan base at port 1, where nothing listens, and
// reloads from a tab.
TEST_F(PlanListTest, ARefusedConnectionShowsNoRows) {
    auto page = openList();
    ASSERT_EQ(page->tableview()->numberOfRows(0), 3);
    ui::ProgressOverlay::showIn(page->view(), "请稍后...");
    // Nothing listens at the plan base any more.
    AppConfig::load(env.root(), {"--plan-base=http://127.0.0.1:1/"});
    // The overlay covers the tabs: the tab's action as a tap would send it.
    page->view()->viewWithTag<ui::Button>(3)->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    // The failure removes the progress overlay shown before the tap.
    EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
    EXPECT_EQ(page->itemDict().size(), 0u);
    // The three earlier rows are gone, because a failed load empties the lists instead of keeping
    // the last reply.
    EXPECT_EQ(page->tableview()->numberOfRows(0), 0);
}

// The server holds its reply for six seconds. openList must return after at least five and before
// six seconds of app clock, so the page gives up before the reply arrives. The reply is released
// at the end.
TEST_F(PlanListTest, AReplyHeldPastFiveSecondsTimesOut) {
    harness.server().releaseAfter(kPlanPath, 6);
    harness.server().hold(kPlanPath);
    const auto before = foundation::AppClock::now();
    auto page = openList();
    EXPECT_GE(foundation::toSeconds(foundation::AppClock::now() - before), 5.0);
    EXPECT_LT(foundation::toSeconds(foundation::AppClock::now() - before), 6.0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(page->tableview()->numberOfRows(0), 0);
    harness.server().release(kPlanPath);
}

TEST_F(PlanListTest, RowsShowLegsStationsWalkingAndLength) {
    auto plans = threePlans();
    // Groups of five and three tokens: 4 + 2 stations.
    plans[0].station = "(\"a;1,1;1\",\"b;1,1;2\",\"c;1,1;3\",\"d;1,1;4\",\"e;1,1;5\"):(\"e;1,1;6\",\"f;1,1;7\",\"g;1,1;8\")";
    // A plan with no walk records shows "0米" in its walking column.
    plans[1].walks = {};
    serve(reply(plans));
    auto page = openList();
    EXPECT_EQ(rows(*page), (std::vector<std::vector<std::string>>{
                               {"1路→环1路", "方案1", "6站", "200米", "5.2公里"},
                               {"游1路", "方案2", "2站", "0米", "3.1公里"},
                               {"K2路", "方案3", "2站", "40米", "3.1公里"},
                           }));
    // The rows are numbered from 1 whatever the sort.
    ASSERT_TRUE(tapTab(*page, 4));
    EXPECT_EQ(rows(*page)[0][1], "方案1");
}

// Walks of absurd lengths from a hostile service: the sum is held at the end
// of the range (never wrapped round into a short or negative walk), in the
// row and in the shared text alike.
TEST_F(PlanListTest, AbsurdWalkingDistancesAreHeldAtTheEndOfTheRange) {
    auto& sharing = services::SharingMenu::shared();
    struct Case {
        const char* first;
        const char* second;
        const char* metres;
    };
    // Each case replaces the two walk distances of one plan. The sum stays at the signed 64-bit
    // limits: max + 1 stays max, min + (-1) stays min, and a value too large to read counts as
    // max, so adding 5 still gives max.
    const Case cases[] = {
        {"9223372036854775807", "9223372036854775807", "9223372036854775807米"},
        {"9223372036854775807", "1", "9223372036854775807米"},
        {"-9223372036854775808", "-1", "-9223372036854775808米"},
        {"99999999999999999999", "5", "9223372036854775807米"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string body = reply({PlanXml{}});
        // The default plan carries walk distances of 120 and 80, and these two attribute texts are
        // replaced in the raw body.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"distance=\"120\"", c.first},
                                      {"distance=\"80\"", c.second}}) {
            body.replace(body.find(from), from.size(), "distance=\"" + to + "\"");
        }
        serve(body);
        auto page = openList();
        ASSERT_EQ(rows(*page).size(), 1u);
        EXPECT_EQ(rows(*page)[0][3], c.metres);
        // The rider shares the plans as text.
        ASSERT_TRUE(testsupport::tap(page->menu()->startButton()));
        env.advance(0.5);
        ASSERT_TRUE(testsupport::tap(page->menu()->item(0)));
        env.advance(0.5);
        // The publication count is taken before the text share, so that exactly one new
        // publication can be asserted.
        const auto shared = sharing.publications().size();
        ASSERT_TRUE(harness.tapTitle("文字分享"));
        env.settle();
        ASSERT_EQ(sharing.publications().size(), shared + 1);
        EXPECT_NE(sharing.publications().back().content.value_or("").find(std::string("步行") + c.metres + "，"),
                  std::string::npos);
        // The share sheet is cancelled and the page popped, so the next case opens on an uncovered
        // window.
        EXPECT_TRUE(testsupport::answerShareSheet(harness.window(), env, "取消"));
        pop();
    }
}

TEST_F(PlanListTest, SharesAndFeedback) {
    auto& sharing = services::SharingMenu::shared();
    auto page = openList();
    // The share text is the lead-in naming the start and end, followed for each plan by its
    // number, legs, stations ridden, walking metres and total length, each clause closed with "。".
    EXPECT_EQ(page->shareText(),
              "柯岚火车站->科技园的导乘方案："
              "方案 1:1路→环1路，乘坐公交车3站，步行200米，总长5.2公里。"
              "方案 2:游1路，乘坐公交车2站，步行40米，总长3.1公里。"
              "方案 3:K2路，乘坐公交车2站，步行40米，总长3.1公里。");

    // Menu item 0 asks how to share. The alert's buttons are indexed as listed, so dismiss(1)
    // picks the text share and dismiss(2) the screenshot share.
    page->menuDidSelectItem(*page->menu(), 0);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "选择分享方式");
    EXPECT_EQ(alerts[0]->tag(), 800);
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
    const auto shared = sharing.publications().size();
    alerts[0]->dismiss(1);
    env.settle();
    ASSERT_EQ(sharing.publications().size(), shared + 1);
    EXPECT_NE(sharing.publications().back().content.value_or("").find(page->shareText()), std::string::npos);

    page->menuDidSelectItem(*page->menu(), 0);
    ui::AlertView::visibleAlerts().at(0)->dismiss(2);
    env.settle();
    ASSERT_EQ(sharing.publications().size(), shared + 2);
    // The screenshot share publishes an image, not text.
    EXPECT_EQ(sharing.publications().back().mediaType, services::ShareMediaType::Image);
    // The share sheet covers the page until the rider answers it.
    EXPECT_TRUE(testsupport::answerShareSheet(harness.window(), env, "易信"));

    // With no plans, only the lead-in.
    serve("<root><bus/></root>");
    // Tapping tab 3 reloads with the empty bus just served, which leaves no plans behind the share
    // text.
    ASSERT_TRUE(tapTab(*page, 3));
    EXPECT_EQ(page->shareText(), "柯岚火车站->科技园的导乘方案：");

    // Menu item 1 opens the feedback page, whose text is prefilled with the start and end names.
    page->menuDidSelectItem(*page->menu(), 1);
    env.advance(1);
    auto advice = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->text(), "#对柯岚火车站到科技园的意见#:");
}

TEST_F(PlanListTest, ARowOpensTheDetailAtItsPlan) {
    auto page = openList();
    // Tapping the second row's label opens the detail at index 1, zero-based. The detail gets the
    // same lists, the start point and the end name, and its pager starts on that plan.
    ASSERT_TRUE(testsupport::tapText(harness.window(), "方案2"));
    env.advance(1);
    auto detail = harness.topAs<BusroutesPageDetail>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->currentIndex(), 1u);
    EXPECT_EQ(detail->itemDict(), page->itemDict());
    EXPECT_EQ(detail->lineArray(), page->lineArray());
    EXPECT_EQ(detail->beginPoint(), "120.555602,31.312049");
    EXPECT_EQ(detail->overPointName(), "科技园");
    EXPECT_EQ(detail->myPV()->currentPage(), 1);
}

}  // namespace
