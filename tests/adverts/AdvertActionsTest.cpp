// A row's call and address buttons and the advert detail: the confirming
// alert, the number dialled, the route asked for, and the click counted
// with the list's location.

#include <gtest/gtest.h>

#include "AdvertFixture.h"
#include "info/AdImageDetViewController.h"
#include "info/AdvertItem.h"
#include "trip/BusroutesPage.h"
#include "ui/NavigationBar.h"

using namespace adverttest;

namespace {

// Adds the two steps every test here repeats: a list opened on chosen adverts, and a row's call
// answered in its confirming alert.
class AdvertActionsTest : public AdvertTest {
protected:
    // The bus query page's city list (location "1") or a station's list
    // (location "2"), showing the adverts given.
    std::shared_ptr<AdvertiseTableController> listOf(bool city, const std::vector<foundation::Value>& items) {
        // The reply is set before the page opens, so the list's first request is answered with
        // exactly these items; city picks the bus query page's path, otherwise the station's.
        server().reply(city ? kCityPath : kStationPath, 200, pageOf(items));
        if (city) return openLocalLife()->advertiseTableController();
        return openStation("市民广场", "20501")->advertiseTableController();
    }
    // Confirms or cancels a row's call; returns the number the call screen
    // then showed ("" for none), the screen closed again.
    std::string call(AdvertiseTableController& list, int r, const char* answer) {
        // row() scrolls the row into view first, so the button tapped is on screen; a missing cell
        // fails the test and returns "" instead of being used.
        auto cell = row(list, r);
        EXPECT_TRUE(cell);
        if (!cell) return "";
        EXPECT_TRUE(testsupport::tap(cell->btTel));
        // alert() gives the last visible alert, which must be the confirming one with this title
        // and message before it is answered.
        auto shown = alert();
        EXPECT_TRUE(shown);
        if (!shown) return "";
        EXPECT_EQ(shown->title(), "拨打电话");
        EXPECT_EQ(shown->message(), "您确定要拨打当前的服务电话吗？");
        // answer is a button title, so "取消" and "确定" both go through here; settling lets the dial
        // and the click request run before the call screen is read.
        EXPECT_TRUE(harness.tapTitle(answer));
        env.settle();
        // A cancelled call, or a tel with no number, leaves no call screen, and closeCallScreen
        // then gives "".
        return closeCallScreen();
    }
};

}  // namespace

TEST_F(AdvertActionsTest, ConfirmingACallDialsAndCountsWithTheListsLocation) {
    // Both lists run in one test, so each pass resets the dialled mark and the request log first;
    // the city list counts with location "1", a station's with "2".
    for (bool city : {true, false}) {
        SCOPED_TRACE(city ? "city" : "station");
        forgetDialled();
        server().clearRequests();
        foundation::Value ad = advert(1);
        ad.set("adid", "701");
        auto list = listOf(city, {ad});
        // Cancelling dials nothing and counts no click: the count goes only with a confirmed call.
        EXPECT_EQ(call(*list, 0, "取消"), "");
        EXPECT_TRUE(dialled().empty());
        EXPECT_TRUE(clicks().empty());
        // Nothing can dial here: the call screen's stand-in shows the number.
        EXPECT_EQ(call(*list, 0, "确定"), "0000-6602701");
        EXPECT_EQ(dialled(), std::vector<std::string>{"tel://0000-6602701"});
        EXPECT_EQ(clicks(), std::vector<std::string>{city ? "701/1" : "701/2"});
        EXPECT_FALSE(alert());
        // Takes off the list's page without animation, so the next pass opens its own from the
        // same start.
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(AdvertActionsTest, OnlyTheFirstNumberIsDialledAndTheClickIsAlwaysCounted) {
    struct Case {
        foundation::Value tel;
        std::vector<std::string> dialled;
    };
    // Empty, null and digit-free tels dial nothing; "+86 (0000) 660-2701" dials "+860000660-2701",
    // its spaces and parentheses gone; text before the number and anything after its end (";ext",
    // " 转", "/", "（") is left off, while commas and "#" stay.
    const Case cases[] = {
        {"", {}},
        {foundation::Value(), {}},
        {"电话待定", {}},
        {"+86 (0000) 660-2701", {"tel://+860000660-2701"}},
        // Only the first number: what follows it is never dialled with it.
        {"0000-6602701;ext=9#?x=/../y", {"tel://0000-6602701"}},
        {"0000-6602701 转 8", {"tel://0000-6602701"}},
        {"0000-6602701/13800000000", {"tel://0000-6602701"}},
        {"电话：0000-6602701（总机）", {"tel://0000-6602701"}},
        {"0000-6602701,,2#", {"tel://0000-6602701,,2#"}},
        {foundation::Value(6602701), {"tel://6602701"}},
    };
    // Row i shows advert i+1; row 0's adid needs escaping, and row 1's is the number 701, so the
    // last check can read both forms.
    std::vector<foundation::Value> items;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        foundation::Value ad = advert(int(i) + 1);
        ad.set("tel", cases[i].tel);
        // An identifier that needs escaping, and one that is a number.
        ad.set("adid", i == 0 ? foundation::Value("7 0&1") : foundation::Value(int(i) + 700));
        items.push_back(ad);
    }
    auto list = listOf(false, items);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        forgetDialled();
        server().clearRequests();
        // Every case is confirmed, and even when nothing is dialled the click is counted once,
        // with the station list's location "2".
        const std::string shown = call(*list, int(i), "确定");
        EXPECT_EQ(dialled(), cases[i].dialled);
        EXPECT_EQ(shown, cases[i].dialled.empty() ? "" : cases[i].dialled[0].substr(6));
        // Asserted before [0] is read, so a missing click request stops the case here.
        ASSERT_EQ(targets(kClickPath).size(), 1u);
        EXPECT_EQ(queryOf(targets(kClickPath)[0])["location"], "2");
    }
    // The identifier goes escaped; a number goes as its digits.
    server().clearRequests();
    // Rows 0 and 1 in tap order: "7 0&1" goes as "7%200%261", and the number 701 as its digits.
    call(*list, 0, "确定");
    call(*list, 1, "确定");
    EXPECT_EQ(targets(kClickPath), (std::vector<std::string>{std::string(kClickPath) + "?id=7%200%261&location=2",
                                                             std::string(kClickPath) + "?id=701&location=2"}));
}

// Each case sets the advert's coordinates and the rider's position, taps the address button, then
// checks the plan page and what it was given, the click and the not-located toast.
TEST_F(AdvertActionsTest, TheAddressButtonOpensTheRouteFromTheRiderOrOnlyCounts) {
    struct Case {
        const char* name;
        foundation::Value longitude, latitude;
        mapkit::MapPoint rider;
        const char* overPoint;  // nullptr: no plan page
        bool counted;
        const char* toast;
    };
    // In 0.00001 degrees: 12056860 and 3130674 give the begin point "120.5686,31.30674", trailing
    // zeros dropped.
    const mapkit::MapPoint here{12056860, 3130674};
    // "12060515" and "3132450" are read as 0.00001 degrees, giving 120.60515,31.3245; the number
    // 31 becomes 0.00031 while 120.5 passes as degrees. A coordinate that does not read as a
    // number opens nothing but still counts; only an unlocated rider skips the count and gets the
    // toast.
    const Case cases[] = {
        {"no position", "", "31.306736", here, nullptr, true, nullptr},
        {"rider not located", "120.568589", "31.306736", {}, nullptr, false, "请您先进入地图开启定位"},
        {"decimal degrees pass unchanged", "120.568589", "31.306736", here, "120.568589,31.306736", true, nullptr},
        {"integers in 0.00001 degrees", "12060515", "3132450", here, "120.60515,31.3245", true, nullptr},
        {"numbers in the reply", foundation::Value(120.5), foundation::Value(31), here, "120.5,0.00031", true,
         nullptr},
        {"a coordinate carrying a query", "120.5&dest=1", "31.3", here, nullptr, true, nullptr},
        {"two points", "120.5.1", "31.3", here, nullptr, true, nullptr},
        {"a bare sign", "-", "31.3", here, nullptr, true, nullptr},
        {"true is no number", true, "31.3", here, nullptr, true, nullptr},
    };
    for (bool city : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (city ? " (city)" : " (station)"));
            foundation::Value ad = advert(1);
            ad.set("adid", "705");
            ad.set("longitude", c.longitude);
            ad.set("latitude", c.latitude);
            auto list = listOf(city, {ad});
            // The list's page is kept so a case without a plan can check that nothing was pushed
            // over it.
            auto lister = harness.top();
            server().clearRequests();
            // Set after the list opens, so the tap reads this case's position; {} is the rider not
            // located.
            DemoPoiObject::sharedDemoPoiObject().setPos(c.rider);
            auto cell = row(*list, 0);
            ASSERT_TRUE(cell);
            ASSERT_TRUE(testsupport::tap(cell->btAddress));
            // The plan page comes with a push animation, so time goes on by the transition before
            // the top is read.
            env.advance(kSlide);
            env.settle();
            auto plan = harness.topAs<BusroutesPage>();
            if (c.overPoint) {
                ASSERT_TRUE(plan);
                // The begin point is the rider's position, the end the advert's coordinates, named
                // by its title.
                EXPECT_EQ(plan->beginPoint(), "120.5686,31.30674");
                EXPECT_EQ(plan->beginPointName(), "我的位置");
                EXPECT_EQ(plan->overPoint(), c.overPoint);
                EXPECT_EQ(plan->overPointName(), "广告1");
            } else {
                EXPECT_EQ(harness.top(), lister);
            }
            EXPECT_EQ(clicks(), c.counted ? std::vector<std::string>{city ? "705/1" : "705/2"}
                                          : std::vector<std::string>{});
            const auto shown = toasts();
            // Counts only the kNotLocated text, so any other toast leaves the case unaffected.
            EXPECT_EQ(std::count(shown.begin(), shown.end(), AdvertItem::kNotLocated), c.toast ? 1 : 0);
            harness.stack()->popToRootViewController(false);
            env.advance(3);
        }
    }
}

// The alert keeps the advert whose button was tapped: after a pull-down replaces the rows with
// advert 2, confirming still dials advert 1's number and counts "a1" with the city's location.
TEST_F(AdvertActionsTest, TheAlertActsOnTheAdvertTappedAfterAReplyReplacedTheList) {
    foundation::Value first = advert(1);
    first.set("tel", "0000-1111111");
    auto list = listOf(true, {first});
    auto cell = row(*list, 0);
    ASSERT_TRUE(testsupport::tap(cell->btTel));
    ASSERT_TRUE(alert());
    // A pull-down brings other adverts while the alert shows.
    foundation::Value second = advert(2);
    second.set("tel", "0000-2222222");
    // Set before addItemsOnTop, so its page 1 request gets advert 2 alone.
    server().reply(kCityPath, 200, pageOf({second}));
    list->addItemsOnTop();
    env.settle();
    // The old row is gone before the answer, so the alert cannot be reading the list.
    ASSERT_EQ(titles(*list), std::vector<std::string>{"广告2"});
    EXPECT_TRUE(harness.tapTitle("确定"));
    env.settle();
    EXPECT_EQ(closeCallScreen(), "0000-1111111");
    EXPECT_EQ(dialled(), std::vector<std::string>{"tel://0000-1111111"});
    EXPECT_EQ(clicks(), std::vector<std::string>{"a1/1"});
}

// The detail page is pushed on its own, so the location comes from the advert's type: "City"
// counts with "1", "Station" and an empty type with "2".
TEST_F(AdvertActionsTest, TheDetailCountsByTheAdvertsOwnType) {
    for (const char* type : {"City", "Station", ""}) {
        SCOPED_TRACE(type);
        forgetDialled();
        server().clearRequests();
        foundation::Value ad = advert(1);
        ad.set("type", type);
        auto detail = std::make_shared<AdImageDetViewController>();
        detail->setDic(ad);
        harness.stack()->pushViewController(detail, true);
        env.advance(kSlide);
        env.settle();
        EXPECT_EQ(harness.stack()->navigationBar()->titleText(), "广告详情");
        EXPECT_TRUE(testsupport::shows(window(), "广告1"));
        EXPECT_TRUE(testsupport::shows(window(), "¥1"));
        ASSERT_TRUE(testsupport::findButton(window(), "地址1 (点击查看导乘方案)"));
        // The number shows as a button titled with it, and raises the same confirming alert as a
        // row's call.
        ASSERT_TRUE(harness.tapTitle("0000-6602701"));
        ASSERT_TRUE(alert());
        EXPECT_TRUE(harness.tapTitle("确定"));
        env.settle();
        EXPECT_EQ(closeCallScreen(), "0000-6602701");
        EXPECT_EQ(dialled(), std::vector<std::string>{"tel://0000-6602701"});
        const std::string location = std::string(type) == "City" ? "1" : "2";
        EXPECT_EQ(clicks(), std::vector<std::string>{"a1/" + location});

        // The address opens the route and counts the same way.
        DemoPoiObject::sharedDemoPoiObject().setPos({12056860, 3130674});
        ASSERT_TRUE(harness.tapTitle("地址1 (点击查看导乘方案)"));
        env.advance(kSlide);
        env.settle();
        auto plan = harness.topAs<BusroutesPage>();
        ASSERT_TRUE(plan);
        // The decimal degrees pass unchanged, and the route adds a second click with the same
        // location.
        EXPECT_EQ(plan->overPoint(), "120.568589,31.306736");
        EXPECT_EQ(clicks(), (std::vector<std::string>{"a1/" + location, "a1/" + location}));
        harness.stack()->popToRootViewController(false);
        env.advance(3);
        DemoPoiObject::sharedDemoPoiObject().setPos({});
    }
}
