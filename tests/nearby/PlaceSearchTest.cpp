// The top strip's place search: the server's places and the kit's, in
// whichever order the two answers come, merged with the server's first.

#include "NearbyFixture.h"

namespace nearbytest {
namespace {

// The rider's position in map units; the server query expects it divided by 100000. For example,
// 12056760 becomes Longitude=120.5676 and 3130620 becomes Latitude=31.3062.
const MapPoint kRider{12056760, 3130620};

// The two server places mix their field forms on purpose. The first has string coordinates and a
// numeric Distance. The second has a null Memos, a Distance of "204米" that must read as 204, and
// numeric coordinates.
constexpr const char* kTwoPlaces =
    R"([{"PosName":"岚湖公园","Memos":"柯岚市望星路60号","Distance":80,"Position":{"Longitude":"120.5678","Latitude":"31.3055"}},
        {"PosName":"岚湖公园儿童乐园","Memos":null,"Distance":"204米","Position":{"Longitude":120.5672,"Latitude":31.3044}}])";

// The distances are deliberately out of order (1800, 4000, 300). The merged list is expected in
// this order, so it shows the kit's order kept and not sorted by distance.
std::vector<MBPoiRecord> threeKitPlaces() {
    return {kitPlace("北山公园", 1800, {12057020, 3132280}), kitPlace("东湖湿地公园", 4000, {12061020, 3128680}),
            kitPlace("岚湖观景台", 300, {12056650, 3130700})};
}

// Degrees to map units as the operator's clients do: in single precision, cut.
MapPoint floatRule(float lon, float lat) {
    // The product is computed in float and cast, which truncates toward zero. A product that lands
    // just below a whole number therefore loses one unit instead of rounding up.
    return MapPoint{std::int32_t(lon * 100000.0f), std::int32_t(lat * 100000.0f)};
}

enum class Order { ServerFirst, KitFirst };

class PlaceSearchTest : public NearbyTest, public ::testing::WithParamInterface<Order> {
protected:
    std::shared_ptr<NearByBuildingPage> page;

    void SetUp() override {
        NearbyTest::SetUp();
        // The page is opened before the hold, so only the search request is held back.
        page = open();
        // Holding the places path keeps the server's answer back until a test releases it. This is
        // what lets each parameter choose which answer arrives first.
        harness.server().hold(kPlacesPath);
    }
    void TearDown() override {
        // Releasing here keeps a held request from outliving the test.
        harness.server().release(kPlacesPath);
        NearbyTest::TearDown();
    }

    // Both answers in the order of the test's parameter; the kit's by kitAnswer.
    template <class KitAnswer>
    void answerBoth(KitAnswer kitAnswer) {
        auto server = [&] {
            harness.server().release(kPlacesPath);
            // The short advance lets the released reply be delivered before settling.
            env.advance(0.1);
            env.settle();
        };
        auto kit = [&] {
            kitAnswer();
            env.settle();
        };
        if (GetParam() == Order::ServerFirst) {
            server();
            // After only one answer the stack is still two deep: the list waits for both answers
            // before it is pushed.
            EXPECT_EQ(depth(), 2u);
            EXPECT_TRUE(overlayShown(*page));
            kit();
        } else {
            kit();
            EXPECT_EQ(depth(), 2u);
            server();
        }
        // Covers the list's push transition once both answers are in.
        slide();
    }
    std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        if (auto list = harness.topAs<SearchListPage>()) {
            for (const auto& r : list->poiList()) names.push_back(r.name);
        }
        return names;
    }
};

TEST_P(PlaceSearchTest, ServerPlacesComeFirstThenTheKits) {
    DemoPoiObject::sharedDemoPoiObject().setPos(kRider);
    harness.server().reply(kPlacesPath, 200, kTwoPlaces);
    // The surrounding spaces and tab are trimmed: the kit is sent "公园", and the server's pname is
    // its percent-encoding.
    searchPlace(*page, "  公园\t");
    EXPECT_TRUE(overlayShown(*page));
    // While a search is pending, the overlay is up and the list button is hidden.
    EXPECT_FALSE(listButtonShown(*page));
    const auto kitSent = MBPoiQuery::pendingRequest();
    ASSERT_TRUE(kitSent);
    EXPECT_EQ(kitSent->keyword, "公园");
    EXPECT_EQ(kitSent->center, kRider);

    answerBoth([] { ASSERT_TRUE(MBPoiQuery::answerPage(threeKitPlaces(), false)); });
    const auto sent = targets(kPlacesPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryPart(sent[0]), "pname=%E5%85%AC%E5%9B%AD&Longitude=120.5676&Latitude=31.3062&Range=1000");
    EXPECT_EQ(listedNames(),
              (std::vector<std::string>{"岚湖公园", "岚湖公园儿童乐园", "北山公园", "东湖湿地公园", "岚湖观景台"}));
    auto list = harness.topAs<SearchListPage>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->searchKeyword(), "公园");
    // A server place as a kit record: its distance, its position by the float rule.
    const auto& first = list->poiList()[0];
    EXPECT_EQ(first.address, std::optional<std::string>("柯岚市望星路60号"));
    EXPECT_EQ(first.distance, 80);
    EXPECT_EQ(first.position, floatRule(120.5678f, 31.3055f));
    const auto& second = list->poiList()[1];
    EXPECT_EQ(second.address, std::nullopt);
    EXPECT_EQ(second.distance, 204);
    EXPECT_EQ(second.position, floatRule(120.5672f, 31.3044f));

    // The list button opens the same merged list again, nothing doubled.
    back();
    EXPECT_TRUE(listButtonShown(*page));
    EXPECT_FALSE(overlayShown(*page));
    // Tapping the list button twice must show five rows each time. This shows the merged list is
    // kept, not merged again onto itself.
    ASSERT_TRUE(harness.tapTag(NearByBuildingPage::kListButton));
    slide();
    EXPECT_EQ(listedNames().size(), 5u);
    back();
    ASSERT_TRUE(harness.tapTag(NearByBuildingPage::kListButton));
    slide();
    EXPECT_EQ(listedNames().size(), 5u);
}

TEST_P(PlaceSearchTest, BothEmptyFindNothing) {
    searchPlace(*page, "公园");
    // No server reply is set here, and the kit answers with no result.
    answerBoth([] { ASSERT_TRUE(MBPoiQuery::answerNoResult()); });
    EXPECT_EQ(toasts(), std::vector<std::string>{"未查询到符合条件的结果"});
    EXPECT_EQ(depth(), 2u);
    EXPECT_TRUE(listButtonShown(*page));
    EXPECT_FALSE(overlayShown(*page));
}

TEST_P(PlaceSearchTest, AServerFailureListsTheKitsPlacesOnly) {
    // The reply is set while the path is released, then held again. The request therefore never
    // gets its reply before the page's timeout.
    harness.server().release(kPlacesPath);
    harness.server().reply(kPlacesPath, 200, kTwoPlaces);
    harness.server().hold(kPlacesPath);
    searchPlace(*page, "公园");
    if (GetParam() == Order::ServerFirst) {
        // Passing kRequestTimeout by 0.1 counts the server request as failed, though a reply was
        // configured.
        env.advance(NearByBuildingPage::kRequestTimeout + 0.1);
        env.settle();
        EXPECT_EQ(depth(), 2u);
        ASSERT_TRUE(MBPoiQuery::answerPage(threeKitPlaces(), false));
        env.settle();
    } else {
        ASSERT_TRUE(MBPoiQuery::answerPage(threeKitPlaces(), false));
        env.settle();
        EXPECT_EQ(depth(), 2u);
        env.advance(NearByBuildingPage::kRequestTimeout + 0.1);
        env.settle();
    }
    slide();
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"北山公园", "东湖湿地公园", "岚湖观景台"}));
}

TEST_P(PlaceSearchTest, AKitPageWithoutPlacesOpensNoList) {
    harness.server().reply(kPlacesPath, 200, kTwoPlaces);
    searchPlace(*page, "公园");
    // The kit answers an empty page while the server has two places. The test expects no list and
    // a hidden list button all the same.
    answerBoth([] { ASSERT_TRUE(MBPoiQuery::answerPage({}, false)); });
    EXPECT_EQ(toasts(), std::vector<std::string>{"请稍等或位置改变后重新定位!"});
    EXPECT_EQ(depth(), 2u);
    EXPECT_FALSE(overlayShown(*page));
    EXPECT_FALSE(listButtonShown(*page));
}

// The name generator gives each instance a readable suffix in place of an index.
INSTANTIATE_TEST_SUITE_P(EitherOrder, PlaceSearchTest, ::testing::Values(Order::ServerFirst, Order::KitFirst),
                         [](const auto& info) { return info.param == Order::ServerFirst ? "ServerFirst" : "KitFirst"; });

class PlaceSearchEdgeTest : public NearbyTest {};

TEST_F(PlaceSearchEdgeTest, AnUnlocatedRiderSearchesAroundTheZeroPointAndEmptyTextSendsNothing) {
    auto page = open();
    // Whitespace-only text is refused with a toast, and neither the server nor the kit gets a
    // request.
    searchPlace(*page, "   ");
    EXPECT_EQ(toasts(), std::vector<std::string>{"请输入需要搜索的地点"});
    EXPECT_TRUE(targets(kPlacesPath).empty());
    EXPECT_FALSE(MBPoiQuery::pendingRequest());

    // The list button hides even when nothing is sent.
    searchPlace(*page, "岚湖 公园");
    // The server is not held in this fixture, so advancing 0.1 lets its reply land.
    ASSERT_TRUE(MBPoiQuery::answerNoResult());
    env.advance(0.1);
    slide();
    EXPECT_TRUE(listButtonShown(*page));
    // An empty search still hides the list button. The single entry in sent below shows it sent
    // nothing.
    searchPlace(*page, "");
    EXPECT_FALSE(listButtonShown(*page));

    const auto sent = targets(kPlacesPath);
    ASSERT_EQ(sent.size(), 1u);
    // The inner space is kept and encoded as %20. With no located rider, both coordinates are 0.
    EXPECT_EQ(queryPart(sent[0]), "pname=%E5%B2%9A%E6%B9%96%20%E5%85%AC%E5%9B%AD&Longitude=0&Latitude=0&Range=1000");
    EXPECT_EQ(MBPoiQuery::sentRequests().back().center, (MapPoint{0, 0}));
}

TEST_F(PlaceSearchEdgeTest, TypedTextCannotChangeTheQuery) {
    auto page = open();
    // The typed '&' and "Range=" must stay inside pname's value once encoded, leaving Range at
    // 1000.
    searchPlace(*page, "公园&Range=99999");
    env.advance(0.1);
    env.settle();
    const auto sent = targets(kPlacesPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(testsupport::queryOf(sent[0])["pname"], "公园&Range=99999");
    EXPECT_EQ(testsupport::queryOf(sent[0])["Range"], "1000");
}

}  // namespace
}  // namespace nearbytest
