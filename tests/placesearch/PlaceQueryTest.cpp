// The map kit's shared place query: its place data of the city, its test
// driver, and how its reports reach a delegate.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "mapkit/MBPoiQuery.h"
#include "support/AppEnvironment.h"

namespace {

using mapkit::MBPoiQuery;
using mapkit::MBPoiRecord;
using mapkit::MapPoint;

MapPoint centre() { return MapPoint::fromDegrees(120.5798, 31.3002); }

// Logs each report as one short word, with a delivered page as "page:" plus its size, so a test
// can compare the whole run of reports in one EXPECT_EQ; pages keeps a copy of every page
// delivered, in order.
struct Recorder : mapkit::MBPoiQueryDelegate {
    std::vector<std::string> events;
    std::vector<std::vector<MBPoiRecord>> pages;
    void onPoiSearchStarted(MBPoiQuery&) override { events.push_back("started"); }
    void onPoiSearchFailed(MBPoiQuery&) override { events.push_back("failed"); }
    void onPoiSearchNoResult(MBPoiQuery&) override { events.push_back("none"); }
    void onPoiSearchResult(MBPoiQuery&, const std::vector<MBPoiRecord>& page) override {
        events.push_back("page:" + std::to_string(page.size()));
        pages.push_back(page);
    }
};

class PlaceQueryTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();

    // The query is one shared instance, so it is reset before each test and again after it; the
    // delegate is set only after the reset, so this test's recorder is the one that gets the
    // reports.
    void SetUp() override {
        MBPoiQuery::reset();
        query().setDelegate(recorder);
    }
    void TearDown() override { MBPoiQuery::reset(); }

    MBPoiQuery& query() { return MBPoiQuery::sharedInstance(); }

    // Searches and lets the reports arrive; the last page found.
    std::vector<MBPoiRecord> search(const std::string& keyword, MapPoint at = centre()) {
        // Both logs are cleared first so the events checked afterwards belong to this search
        // alone; settle() lets the queued reports reach the recorder before the last page is read.
        recorder->events.clear();
        recorder->pages.clear();
        query().queryNearbyKeyword(keyword, at);
        env.settle();
        // A search that ends in "none" or "failed" delivers no page, so the result is then empty.
        return recorder->pages.empty() ? std::vector<MBPoiRecord>{} : recorder->pages.back();
    }

    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = env.root() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

std::vector<std::string> namesOf(const std::vector<MBPoiRecord>& page) {
    std::vector<std::string> out;
    for (const auto& p : page) out.push_back(p.name);
    return out;
}

// Each count is the exact size of the only page, and none exceeds ten, so hasNextPage must stay
// false; for a keyword that names a category, the places are checked by their category instead of
// their name.
TEST_F(PlaceQueryTest, TheCitysDataFindsAKeywordInNamesOrCategoriesNearestFirst) {
    struct Case {
        const char* keyword;
        std::size_t count;
        std::vector<std::string> among;  // names that must be found
        std::optional<std::string> category;  // every place's category, when the keyword names one
    };
    const Case cases[] = {
        {"岚湖", 7, {"岚湖公园", "岚湖宾馆", "岚湖鱼庄", "建设银行岚湖路支行"}, std::nullopt},
        {"医院", 3, {"柯岚第一医院", "柯岚中医院", "柯岚妇幼保健医院"}, std::nullopt},
        {"博物馆", 1, {"柯岚博物馆"}, std::nullopt},
        {"银行", 9, {"工商银行柯岚分行"}, "银行"},
        {"住宿", 9, {"柯岚大酒店"}, "住宿"},
        {"休闲娱乐", 10, {"岚湖影城"}, "休闲娱乐"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        const auto page = search(c.keyword);
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "page:" + std::to_string(c.count)}));
        const auto names = namesOf(page);
        for (const auto& n : c.among) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
        // Every distance lies from 0 to kReachMetres and never falls from one place to the next,
        // so the nearest place comes first.
        for (std::size_t i = 0; i < page.size(); ++i) {
            const auto& p = page[i];
            if (c.category) {
                EXPECT_EQ(MBPoiQuery::categoryName(p.categoryIndex), c.category) << p.name;
            } else {
                EXPECT_NE(p.name.find(c.keyword), std::string::npos) << p.name;
            }
            EXPECT_TRUE(p.position.hasPosition()) << p.name;
            EXPECT_GE(p.distance, 0);
            EXPECT_LE(p.distance, MBPoiQuery::kReachMetres);
            if (i) {
                EXPECT_LE(page[i - 1].distance, p.distance) << p.name;
            }
        }
        EXPECT_FALSE(query().hasNextPage());
    }
}

TEST_F(PlaceQueryTest, DistancesAreMetresFromTheCentre) {
    // The museum stands about 1.9 km north (1882 m) of the city's centre; from its own
    // door the distance is 0.
    const auto museum = search("柯岚博物馆");
    ASSERT_EQ(museum.size(), 1u);
    // A tolerance of 5 m around 1882 m.
    EXPECT_NEAR(double(museum[0].distance), 1882, 5);
    // Searching from the museum's own position must give a distance of exactly 0.
    const auto again = search("柯岚博物馆", museum[0].position);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].distance, 0);
    EXPECT_EQ(again[0].address, std::optional<std::string>("柯岚市松萝路100号"));
    // A place may have no address at all.
    const auto lookout = search("观景台");
    ASSERT_EQ(lookout.size(), 1u);
    EXPECT_EQ(lookout[0].address, std::nullopt);
}

// This keyword finds twelve places: ten on the first page and two on the next; the set of twelve
// names shows that the two pages share no place.
TEST_F(PlaceQueryTest, ResultsComeInPagesOfTenUntilTheLast) {
    const auto first = search("美食");
    ASSERT_EQ(first.size(), 10u);
    EXPECT_TRUE(query().hasNextPage());
    recorder->events.clear();
    ASSERT_TRUE(query().nextPage());
    env.settle();
    ASSERT_EQ(recorder->events, (std::vector<std::string>{"started", "page:2"}));
    const auto second = recorder->pages.back();
    EXPECT_FALSE(query().hasNextPage());
    // The last place of page one is no farther away than the first place of page two, so the
    // nearest-first order runs across pages.
    EXPECT_LE(first.back().distance, second.front().distance);
    std::set<std::string> all;
    for (const auto& p : first) all.insert(p.name);
    for (const auto& p : second) all.insert(p.name);
    EXPECT_EQ(all.size(), 12u);
    // No page after the last: nothing is sent.
    const auto sent = MBPoiQuery::sentRequests().size();
    EXPECT_FALSE(query().nextPage());
    env.settle();
    EXPECT_EQ(MBPoiQuery::sentRequests().size(), sent);
    // A new search starts again at the first page.
    EXPECT_EQ(search("美食").size(), 10u);
    EXPECT_EQ(MBPoiQuery::sentRequests().back().pageIndex, 0);
}

TEST_F(PlaceQueryTest, NothingFoundIsNoResultAndAnUnreadableDataFileFails) {
    // The four searches are an empty keyword, a keyword no place has, a default MapPoint with no
    // position, and a point about 97 km east of the centre; each must report "none".
    for (const auto& [keyword, at] : std::vector<std::pair<std::string, MapPoint>>{
             {"", centre()}, {"火星基地", centre()}, {"岚湖", MapPoint{}}, {"岚湖", MapPoint::fromDegrees(121.6, 31.3)}}) {
        SCOPED_TRACE(keyword);
        search(keyword, at);
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "none"}));
        EXPECT_FALSE(query().hasNextPage());
    }
    // A missing file, binary garbage, cut-off JSON and a "places" that is not a list must each
    // report "failed", and categoryName(0) must be nullopt, so a failed load leaves no categories
    // behind.
    const std::pair<const char*, std::string> files[] = {
        {"missing", env.root() + "/none.json"},
        {"garbage", writeFile("garbage.json", "\x01not json{")},
        {"truncated", writeFile("cut.json", R"({"categories":["美食"],"places":[{"name":"岚)")},
        {"places not a list", writeFile("odd.json", R"({"places":5})")},
    };
    for (const auto& [name, path] : files) {
        SCOPED_TRACE(name);
        MBPoiQuery::setDataFile(path);
        search("岚湖");
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "failed"}));
        EXPECT_EQ(MBPoiQuery::categoryName(0), std::nullopt);
    }
}

TEST_F(PlaceQueryTest, PlacesOfTheWrongShapeAreSkipped) {
    // The places that must be dropped are one whose x is a string, one with no y, one whose x is
    // too large for a 32-bit int, and a bare string; the category 7 is not text.
    MBPoiQuery::setDataFile(writeFile("mixed.json", R"({"categories":["美食", 7],"places":[
        {"name":"岚湖甲","x":12058000,"y":3130000,"category":0,"address":"中和路1号"},
        {"name":"岚湖乙","x":"12058000","y":3130000},
        {"name":"岚湖丙","x":12058000},
        {"name":"岚湖丁","x":99999999999,"y":3130000},
        "岚湖戊",
        {"name":"岚湖己","x":12058100,"y":3130000,"category":9,"address":null}]})"));
    const auto page = search("岚湖");
    EXPECT_EQ(namesOf(page), (std::vector<std::string>{"岚湖甲", "岚湖己"}));
    ASSERT_EQ(page.size(), 2u);
    // Category 9 lies past the end of the two categories, so the place keeps the index -1; a null
    // address becomes nullopt.
    EXPECT_EQ(page[1].categoryIndex, -1);
    EXPECT_EQ(page[1].address, std::nullopt);
    // The non-text category keeps its slot as an empty name, while index 2 lies past the end and
    // gives nullopt.
    EXPECT_EQ(MBPoiQuery::categoryName(1), std::optional<std::string>(""));
    EXPECT_EQ(MBPoiQuery::categoryName(2), std::nullopt);
}

TEST_F(PlaceQueryTest, TheDriverAnswersTheSearchUnderWayAsTheTestChooses) {
    // In ByHand mode a request waits until the test answers it with answerPage, answerFailure or
    // answerNoResult, and each of these returns false when nothing is waiting.
    MBPoiQuery::setAnswering(MBPoiQuery::Answering::ByHand);
    query().setRegionId(7);
    query().queryNearbyKeyword("岚湖", centre());
    env.settle();
    EXPECT_EQ(recorder->events, std::vector<std::string>{"started"});
    auto pending = MBPoiQuery::pendingRequest();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->keyword, "岚湖");
    EXPECT_EQ(pending->center, centre());
    EXPECT_EQ(pending->regionId, 7);
    EXPECT_EQ(pending->pageIndex, 0);

    const std::vector<MBPoiRecord> page{{"甲", "路1号", 5, {1, 2}, 0}, {"乙", std::nullopt, 9, {3, 4}, -1}};
    // The second argument marks that more pages follow, which is why hasNextPage turns true once
    // the page arrives.
    ASSERT_TRUE(MBPoiQuery::answerPage(page, true));
    EXPECT_FALSE(MBPoiQuery::answerFailure());  // nothing waits any more
    EXPECT_FALSE(query().hasNextPage());        // not before the page arrives
    env.settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "page:2"}));
    EXPECT_EQ(recorder->pages.back(), page);
    EXPECT_TRUE(query().hasNextPage());

    // The next page fails: nothing follows, and the page before stays the last.
    ASSERT_TRUE(query().nextPage());
    // A second nextPage while page 1 is still pending returns true but sends nothing, so the log
    // still holds two requests.
    ASSERT_TRUE(query().nextPage());  // asked again while under way: still one search
    EXPECT_EQ(MBPoiQuery::sentRequests().size(), 2u);
    EXPECT_EQ(MBPoiQuery::pendingRequest()->pageIndex, 1);
    ASSERT_TRUE(MBPoiQuery::answerFailure());
    env.settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "page:2", "started", "failed"}));
    // A failed page leaves the page index where it was, so hasNextPage stays true and the retry
    // asks again for page 1.
    EXPECT_TRUE(query().hasNextPage());
    ASSERT_TRUE(query().nextPage());
    EXPECT_EQ(MBPoiQuery::pendingRequest()->pageIndex, 1);
    ASSERT_TRUE(MBPoiQuery::answerNoResult());
    env.settle();
    EXPECT_EQ(recorder->events.back(), "none");
    EXPECT_EQ(recorder->pages.size(), 1u);
}

TEST_F(PlaceQueryTest, ANewSearchSupersedesTheOneUnderWay) {
    // In Data mode the second search replaces the first before settle(), so only one "started" and
    // one page arrive, and both belong to the second search.
    MBPoiQuery::setAnswering(MBPoiQuery::Answering::Data);
    query().queryNearbyKeyword("医院", centre());
    query().queryNearbyKeyword("博物馆", centre());
    env.settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "page:1"}));
    EXPECT_EQ(namesOf(recorder->pages.back()), std::vector<std::string>{"柯岚博物馆"});

    MBPoiQuery::setAnswering(MBPoiQuery::Answering::ByHand);
    recorder->events.clear();
    query().queryNearbyKeyword("甲", centre());
    const auto first = MBPoiQuery::pendingRequest()->id;
    query().queryNearbyKeyword("乙", centre());
    EXPECT_NE(MBPoiQuery::pendingRequest()->id, first);
    EXPECT_EQ(MBPoiQuery::pendingRequest()->keyword, "乙");
    // Four requests are logged: the two searches in Data mode and the two in ByHand mode.
    EXPECT_EQ(MBPoiQuery::sentRequests().size(), 4u);
    // The answer goes to the request for the second keyword; the superseded one produces no report
    // at all.
    ASSERT_TRUE(MBPoiQuery::answerNoResult());
    env.settle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"started", "none"}));
}

TEST_F(PlaceQueryTest, ReportsReachTheDelegateOfTheMomentAndNoOther) {
    MBPoiQuery::setAnswering(MBPoiQuery::Answering::ByHand);
    auto later = std::make_shared<Recorder>();
    query().queryNearbyKeyword("岚湖", centre());
    query().setDelegate(later);  // the last setter wins, also for reports under way
    env.settle();
    // The "started" report also reaches the later delegate, so the delegate is chosen when the
    // reports are delivered, not when the search begins.
    MBPoiQuery::answerPage({{"甲", "路1号", 5, {1, 2}, 0}}, false);
    env.settle();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(later->events, (std::vector<std::string>{"started", "page:1"}));

    // A delegate that has gone gets nothing, and nothing breaks.
    query().queryNearbyKeyword("岚湖", centre());
    // This drops the last strong reference to the later delegate before its answer settles, so the
    // query must cope with a delegate that no longer exists.
    later.reset();
    MBPoiQuery::answerPage({}, false);
    env.settle();

    // Clearing for a holder leaves another's delegate in place.
    query().setDelegate(recorder);
    auto other = std::make_shared<int>(0);
    // Clearing happens only when the given holder is the current delegate, so an unrelated pointer
    // leaves the recorder in place.
    query().clearDelegateIfHeldBy(other);
    EXPECT_EQ(query().delegate(), recorder);
    query().clearDelegateIfHeldBy(recorder);
    EXPECT_EQ(query().delegate(), nullptr);
}

}  // namespace
