// The line suggestions as the rider types: what each keystroke lists is the
// filter of the all-routes text stored at that moment, whatever was parsed
// before; and the rows of a long list are reached by scrolling them into view.

#include <gtest/gtest.h>

#include <optional>

#include "QueryFixture.h"
#include "lines/EachBusListPage.h"
#include "lines/LineRecords.h"
#include "net/Json.h"
#include "net/ReplyReader.h"
#include "shell/PublicMethodStore.h"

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

// The start-up reply that arrives while the rider already types: the keys
// typed before the list came, or while it was still being read, are answered
// once it is stored, with the text the field shows then.
class LateRouteListTest : public ::testing::Test {
protected:
    void TearDown() override { net::ReplyReader::shared().holdForTesting(false); }
};

TEST_F(LateRouteListTest, KeysTypedBeforeTheListCameAreAnsweredOnceItIsStored) {
    // A list of over 64 KB is read on a reply reader: 1路 … 110路 and more
    // lines without a "1".
    std::string big = std::string(kAllRoutes).substr(0, std::string(kAllRoutes).size() - 2);
    for (int i = 0; i < 4000; ++i) big += R"(,{"RouteID":"Z)" + std::to_string(i) + R"(","RouteName":"快线"})";
    big += "]}";
    ASSERT_GT(big.size(), net::HttpRequest::kReadAtOnce);
    for (const bool whileRead : {false, true}) {
        SCOPED_TRACE(whileRead ? "typed while the list is read" : "typed before the list came");
        testsupport::AppEnvironment fresh;
        testsupport::AppHarness app(fresh);
        // The reader's hold ends before the app does.
        struct Unhold {
            ~Unhold() { net::ReplyReader::shared().holdForTesting(false); }
        } unhold;
        app.server().hold("/BusService/Require_AllRouteData/");
        app.server().reply("/BusService/Require_AllRouteData/", 200, whileRead ? big : std::string(kAllRoutes));
        app.launchToHome();
        ASSERT_TRUE(app.tapTag(100));
        fresh.advance(ui::ViewController::kTransitionSeconds);
        auto page = app.topAs<BusPage>();
        ASSERT_TRUE(page);
        if (whileRead) {
            // The reply has come and waits to be read.
            net::ReplyReader::shared().holdForTesting(true);
            app.server().release("/BusService/Require_AllRouteData/");
            fresh.settle();
        }
        page->searchField()->becomeFirstResponder();
        app.window().typeText("1");
        app.window().typeText("1");
        fresh.settle();
        EXPECT_FALSE(page->autoList());  // nothing stored yet

        if (whileRead) {
            net::ReplyReader::shared().holdForTesting(false);
        } else {
            app.server().release("/BusService/Require_AllRouteData/");
        }
        fresh.advance(1);
        ASSERT_EQ(PublicMethod::getObjectForKey("allBusInfo").stringValue(), whileRead ? big : std::string(kAllRoutes));
        EXPECT_EQ(testsupport::buttonTitles(page->autoList()), (std::vector<std::string>{"11路", "110路"}));
        app.window().typeText("0");
        fresh.settle();
        EXPECT_EQ(testsupport::buttonTitles(page->autoList()), (std::vector<std::string>{"110路"}));
    }
}

// However many lines match, the list holds buttons only for the rows near
// the four in sight; the rest come as the rider drags the list, each row
// opening its own line.
TEST_F(LineSuggestionsTest, ALongListHasButtonsNearSightOnlyAndScrollsToEveryRow) {
    constexpr int kRoutes = 20000;
    std::string list = R"({"RouteList":[)";
    for (int n = 1; n <= kRoutes; ++n) {
        list += (n > 1 ? "," : "") + foundation::format(R"({"RouteID":%d,"RouteName":"%d路"})", n, n);
    }
    PublicMethod::setObject(Value(list + "]}"), "allBusInfo");
    auto page = open(0);
    type(*page, "路");
    auto scroll = page->autoList();
    ASSERT_TRUE(scroll);
    ASSERT_EQ(page->aryAutoList().size(), std::size_t(kRoutes));
    EXPECT_EQ(scroll->contentSize(), (ui::Size{300, 40.0 * kRoutes}));
    EXPECT_EQ(scroll->frame(), (ui::Rect{10, 40, 300, 160}));
    EXPECT_LE(scroll->subviews().size(), 12u);
    EXPECT_EQ(suggestions(*page).front(), "1路");
    auto first = scroll->viewWithTag(BusPage::kFirstSuggestionTag);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), (ui::Rect{0, 0, 302, 40}));
    const auto rowAt = [&](int place) { return rowInPlace(*scroll, place); };
    const auto dragUp = [&](int rows) { dragListUp(*scroll, rows); };

    // Below the four rows in sight: a finger finds the tenth nowhere.
    ASSERT_TRUE(rowAt(3));
    EXPECT_EQ(rowAt(3)->tag(), BusPage::kFirstSuggestionTag + 3);

    // Dragged up by seven rows it stands in the list's third place.
    dragUp(7);
    EXPECT_EQ(scroll->contentOffset().y, 280);
    auto tenth = scroll->viewWithTag<ui::Button>(BusPage::kFirstSuggestionTag + 9);
    ASSERT_TRUE(tenth);
    EXPECT_EQ(tenth->currentTitle(), "10路");
    EXPECT_EQ(rowAt(2), tenth);
    EXPECT_EQ(rowAt(0), scroll->viewWithTag(BusPage::kFirstSuggestionTag + 7));
    EXPECT_FALSE(testsupport::tap(first));  // scrolled out of sight above

    // Far down the list, a drag at a time: never more buttons.
    for (int i = 0; i < 30; ++i) {
        dragUp(3);
        EXPECT_LE(scroll->subviews().size(), 12u);
    }
    EXPECT_EQ(scroll->contentOffset().y, 40.0 * 97);
    auto row = rowAt(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tag(), BusPage::kFirstSuggestionTag + 98);
    EXPECT_EQ(row->currentTitle(), "99路");
    EXPECT_FALSE(scroll->viewWithTag(BusPage::kFirstSuggestionTag + 9));
    ASSERT_TRUE(testsupport::tap(row));
    env.advance(1);
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->routeID(), "99");
    EXPECT_EQ(line->title(), "99路");
    EXPECT_EQ(PublicMethod::getRouteStationHistory()[std::size_t(0)]["RouteID"].stringValue(), "99");
}

}  // namespace
