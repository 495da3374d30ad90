// The line suggestions as the rider types: what each keystroke lists is the
// filter of the all-routes text stored at that moment, whatever was parsed
// before; and the rows of a long list are reached by scrolling them into view.

#include <gtest/gtest.h>

#include <optional>

#include "QueryFixture.h"
#include "lines/EachBusListPage.h"
#include "lines/LineRecords.h"
#include "net/Json.h"

using namespace querytest;
using foundation::Value;

namespace {

// The line filter as the page is to apply it, worked out on the stored text
// itself: its routes (dictionaries of RouteList) whose RouteName, as text,
// contains typed; nothing when no list is to show at all.
std::optional<std::vector<Value>> filterOfText(const std::string& stored, const std::string& typed) {
    if (stored.empty()) return std::nullopt;
    const auto reply = net::parseJson(stored);
    if (!reply || !reply->isDictionary()) return std::nullopt;
    const Value& list = (*reply)["RouteList"];
    if (!list.isArray() || list.empty()) return std::nullopt;
    std::vector<Value> kept;
    for (const auto& route : list.arrayItems()) {
        if (route.isDictionary() && lines::idText(route["RouteName"]).find(typed) != std::string::npos) {
            kept.push_back(route);
        }
    }
    return kept;
}

class LineSuggestionsTest : public QueryTest {
protected:
    // The rows the page shows now, and the records behind them, against the filter.
    void expectFilterOf(BusPage& page, const std::string& stored, const std::string& typed) {
        const std::string context = "typed \"" + typed + "\" over " + stored;
        const auto expected = filterOfText(stored, typed);
        if (!expected) {
            EXPECT_FALSE(page.autoList()) << context;
            return;
        }
        std::vector<std::string> titles;
        for (const auto& route : *expected) titles.push_back(lines::idText(route["RouteName"]));
        if (titles.empty()) titles.push_back(BusPage::kNoLine);
        EXPECT_EQ(suggestions(page), titles) << context;
        ASSERT_EQ(page.aryAutoList().size(), expected->size()) << context;
        for (std::size_t i = 0; i < expected->size(); ++i) {
            EXPECT_EQ(page.aryAutoList()[i], (*expected)[i]) << context << " row " << i;
        }
    }
};

TEST_F(LineSuggestionsTest, EachKeystrokeListsTheFilterOfTheTextStoredThen) {
    const std::vector<std::string> storedTexts = {
        kAllRoutes,
        // Names of every kind the operator may send, twins, and entries that are no routes.
        R"({"RouteList":[{"RouteID":7,"RouteName":"夜1路"},{"RouteID":8,"RouteName":15},"1路",null,)"
        R"({"RouteID":9,"RouteName":"K15"},{"RouteID":10,"RouteName":"k15"},{"RouteID":11},)"
        R"({"RouteID":12,"RouteName":"旅游1线"},{"RouteID":13,"RouteName":"夜1路"},[1],)"
        R"({"RouteID":14,"RouteName":null},{"RouteID":15,"RouteName":"1 路%."}]})",
        R"({"RouteList":[]})",
        R"({"Other":[{"RouteID":1,"RouteName":"1路"}]})",
        R"([{"RouteID":1,"RouteName":"1路"}])",
        R"({"RouteList":{"RouteID":1,"RouteName":"1路"}})",
        "not json",
        "",
    };
    const std::vector<std::string> typedTexts = {"1", "路", "夜1", "K", "k1", "15", " ", "1 路", "%", ".", "0", "快"};
    auto page = open(0);
    for (const auto& stored : storedTexts) {
        PublicMethod::setObject(Value(stored), "allBusInfo");
        for (const auto& typed : typedTexts) {
            page->searchField()->setText("");
            page->removeAutoList();
            type(*page, typed);
            expectFilterOf(*page, stored, typed);
        }
        // Letter by letter, each keystroke filtering the whole field.
        page->searchField()->setText("");
        page->removeAutoList();
        std::string field;
        for (const std::string letter : {"1", "5", "路"}) {
            type(*page, letter);
            field += letter;
            expectFilterOf(*page, stored, field);
        }
    }
}

TEST_F(LineSuggestionsTest, ARouteListStoredWhileTheRiderTypesCountsFromTheNextKeystroke) {
    const std::string later = R"({"RouteList":[{"RouteID":"N1","RouteName":"夜10路"},{"RouteID":20,"RouteName":"20路"}]})";
    auto page = open(0);
    type(*page, "1");
    expectFilterOf(*page, kAllRoutes, "1");

    // A new list is stored (as a later launch's reply would be): the rows on
    // screen stay until the rider types again.
    PublicMethod::setObject(Value(later), "allBusInfo");
    EXPECT_EQ(suggestions(*page), (std::vector<std::string>{"1路", "10路", "11路", "12路", "110路"}));
    type(*page, "0");
    expectFilterOf(*page, later, "10");

    // The stored list changes again under the rows shown: a tap opens the
    // line of the row tapped, as it was listed.
    PublicMethod::setObject(Value(kAllRoutes), "allBusInfo");
    ASSERT_TRUE(testsupport::tap(page->autoList()->subviews()[0]));
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "N1");
    EXPECT_EQ(line->title(), "夜10路");
}

// The start-up reply that arrives while the rider already types.
class LateRouteListTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
};

TEST_F(LateRouteListTest, TheFirstKeystrokeAfterTheStartUpReplyListsItsLines) {
    harness.server().hold("/BusService/Require_AllRouteData/");
    harness.server().reply("/BusService/Require_AllRouteData/", 200, kAllRoutes);
    harness.launchToHome();
    ASSERT_TRUE(harness.tapTag(100));
    env.advance(ui::ViewController::kTransitionSeconds);
    auto page = harness.topAs<BusPage>();
    ASSERT_TRUE(page);
    page->searchField()->becomeFirstResponder();
    harness.window().typeText("1");
    env.settle();
    EXPECT_FALSE(page->autoList());  // nothing stored yet

    harness.server().release("/BusService/Require_AllRouteData/");
    env.advance(1);
    ASSERT_EQ(PublicMethod::getObjectForKey("allBusInfo").stringValue(), kAllRoutes);
    EXPECT_FALSE(page->autoList());
    harness.window().typeText("1");
    env.settle();
    EXPECT_EQ(testsupport::buttonTitles(page->autoList()), (std::vector<std::string>{"11路", "110路"}));
}

TEST_F(LineSuggestionsTest, ARowIsReachedOnceItIsScrolledIntoView) {
    std::string list = R"({"RouteList":[)";
    for (int n = 1; n <= 30; ++n) {
        list += (n > 1 ? "," : "") + foundation::format(R"({"RouteID":%d,"RouteName":"%d路"})", n, n);
    }
    PublicMethod::setObject(Value(list + "]}"), "allBusInfo");
    auto page = open(0);
    type(*page, "路");
    auto scroll = page->autoList();
    ASSERT_TRUE(scroll);
    ASSERT_EQ(scroll->subviews().size(), 30u);
    auto first = scroll->viewWithTag(BusPage::kFirstSuggestionTag);
    auto tenth = scroll->viewWithTag(BusPage::kFirstSuggestionTag + 9);
    ASSERT_TRUE(first && tenth);
    const ui::Rect shown = scroll->convertRectToWindow(scroll->bounds());

    // Below the four rows in sight: a finger finds the row nowhere.
    EXPECT_FALSE(testsupport::tap(tenth));
    const ui::Point inList{shown.midX(), shown.maxY() - 1};
    EXPECT_NE(harness.window().hitTest(inList), tenth);

    // Dragged up by seven rows it stands in the list's third place.
    harness.window().drag({shown.midX(), shown.maxY() - 10}, {shown.midX(), shown.maxY() - 10 - 280});
    env.advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 280);
    EXPECT_EQ(harness.window().hitTest({shown.midX(), shown.y() + 2 * 40 + 20}), tenth);
    EXPECT_EQ(harness.window().hitTest({shown.midX(), shown.y() + 1}),
              scroll->viewWithTag(BusPage::kFirstSuggestionTag + 7));
    EXPECT_FALSE(testsupport::tap(first));  // scrolled out of sight above
    ASSERT_TRUE(testsupport::tap(tenth));
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "10");
}

}  // namespace
