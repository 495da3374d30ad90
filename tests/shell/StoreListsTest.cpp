/*
 * Checks the saved lists behind PublicMethod: the route, station, bus and trip histories, the
 * favourites, and the read-news marks. The AppTest fixture gives each test a fresh store, and
 * env.reopenStore reads it back from its file as a restart would. The column helper reduces a list
 * to one field per entry, so each test can state order and identity briefly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Format.h"
#include "foundation/Value.h"
#include "support/AppEnvironment.h"
#include "shell/PublicMethod.h"

namespace {

using foundation::Value;

class StoreListsTest : public testsupport::AppTest {};

// One field of every entry, in list order.
std::vector<std::string> column(const Value& list, const char* field) {
    std::vector<std::string> out;
    // description() renders any value as text, so an ID saved as the number 2 compares equal to
    // "2".
    for (const auto& entry : list.arrayItems()) out.push_back(entry[field].description());
    return out;
}

TEST_F(StoreListsTest, SavingAnEqualEntryMovesItToTheFront) {
    PublicMethod::saveRouteHistory("1", "1路", "11", "火车站");
    PublicMethod::saveRouteStationHistory("1", "1路", "11", "火车站", "501", "人民桥");
    PublicMethod::saveRouteHistory("2", "2路", "21", "园区");
    PublicMethod::saveRouteHistory("1", "1路", "11", "火车站");

    const Value list = PublicMethod::getRouteStationHistory();
    EXPECT_EQ(column(list, "RouteID"), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(column(list, "StationID"), (std::vector<std::string>{"", "", "501"}));
    EXPECT_EQ(list[0], Value::dictionary({{"name", ""},
                                          {"RouteID", "1"},
                                          {"RouteName", "1路"},
                                          {"SegmentID", "11"},
                                          {"SegmentName", "火车站"},
                                          {"StationID", ""},
                                          {"StationName", ""}}));

    // Station history matches on the station ID, not the name: saving 501 again replaces its
    // record and moves it to the front.
    PublicMethod::saveStationHistory("501", "人民桥", "人民桥(北)");
    PublicMethod::saveStationHistory("502", "三香路", "三香路");
    PublicMethod::saveStationHistory("501", "人民桥", "人民桥(南)");
    EXPECT_EQ(column(PublicMethod::getStationHistory(), "name"), (std::vector<std::string>{"人民桥(南)", "三香路"}));
}

// Eleven saves go into a list capped at ten: 苏E-1, the oldest, is dropped and the newest comes
// first.
TEST_F(StoreListsTest, HistoriesKeepTheTenNewest) {
    for (int i = 1; i <= 11; ++i) PublicMethod::saveBusHistory("苏E-" + std::to_string(i));
    const auto names = column(PublicMethod::getBusHistory(), "idString");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "苏E-11");
    EXPECT_EQ(names.back(), "苏E-2");
}

// Trip history never merges equal entries, so two identical saves make two records; nulls inside a
// point are kept as null.
TEST_F(StoreListsTest, TripHistoryHasNoIdentityButIsCapped) {
    const Value start = Value::dictionary({{"StationName", "火车站"}, {"Longitude", "120.61"}});
    const Value stop = Value::dictionary({{"StationName", "园区"}, {"Longitude", Value::null()}});
    PublicMethod::saveRoadWayHistory(start, stop, "火车站 -> 园区");
    PublicMethod::saveRoadWayHistory(start, stop, "火车站 -> 园区");
    Value list = PublicMethod::getRoadWayHistory();
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[0], Value::dictionary({{"name", "火车站 -> 园区"}, {"startPoint", start}, {"stopPoint", stop}}));

    for (int i = 0; i < 12; ++i) PublicMethod::saveRoadWayHistory(start, stop, "trip " + std::to_string(i));
    list = PublicMethod::getRoadWayHistory();
    EXPECT_EQ(list.count(), 10u);
    EXPECT_EQ(list[0]["name"].stringValue(), "trip 11");
}

// deleteRoadWayHistory takes an index into the newest-first list and returns the list as it stands
// afterwards. With three entries, only 0 to 2 remove anything.
TEST_F(StoreListsTest, DeleteRoadWayHistoryOutOfRangeChangesNothing) {
    for (const char* name : {"a", "b", "c"}) PublicMethod::saveRoadWayHistory(Value(), Value(), name);
    for (long index : {-1L, 3L, 1000L}) {
        EXPECT_EQ(column(PublicMethod::deleteRoadWayHistory(index), "name"), (std::vector<std::string>{"c", "b", "a"}))
            << index;
    }
    // Index 1 is b, because c was saved last.
    EXPECT_EQ(column(PublicMethod::deleteRoadWayHistory(1), "name"), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(column(PublicMethod::getRoadWayHistory(), "name"), (std::vector<std::string>{"c", "a"}));
}

TEST_F(StoreListsTest, DeleteRouteHistoryRemovesOnlyTheFirstEntryOfTheLine) {
    PublicMethod::saveRouteStationHistory("1", "1路", "12", "汽车站", "502", "三香路");
    PublicMethod::saveRouteHistory("2", "2路", "21", "园区");
    PublicMethod::saveRouteHistory("1", "1路", "11", "火车站");
    const Value list = PublicMethod::deleteRouteHistory("1");
    EXPECT_EQ(column(list, "RouteID"), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(column(list, "SegmentID"), (std::vector<std::string>{"21", "12"}));
    EXPECT_EQ(PublicMethod::getRouteStationHistory(), list);
}

// A whole-line favourite and a favourite station of a line are separate records. The station
// record answers only isFavouriteRouteStation, which needs route, segment and station to match.
TEST_F(StoreListsTest, WholeLineFavouriteIsFoundInEitherDirection) {
    PublicMethod::saveFavouriteRouteStation("1", "1路", "11", "火车站", "501", "人民桥");
    EXPECT_FALSE(PublicMethod::isFavouriteRoute("1"));  // only a station of the line
    EXPECT_TRUE(PublicMethod::isFavouriteRouteStation("1", "11", "501"));
    EXPECT_FALSE(PublicMethod::isFavouriteRouteStation("1", "12", "501"));

    // IDs match whole, so "10" is not "1". The new record goes to the front and is named 开往 plus
    // the segment name.
    PublicMethod::saveFavouriteRoute("1", "1路", "12", "汽车站");
    EXPECT_TRUE(PublicMethod::isFavouriteRoute("1"));
    EXPECT_FALSE(PublicMethod::isFavouriteRoute("10"));
    EXPECT_EQ(PublicMethod::getFavouriteRouteStation()[0]["name"].stringValue(), "开往汽车站");

    // Deleting the line drops its whole-line record and leaves the station record in place.
    const Value list = PublicMethod::deleteFavouriteRoute("1");
    EXPECT_EQ(column(list, "StationID"), (std::vector<std::string>{"501"}));
    EXPECT_FALSE(PublicMethod::isFavouriteRoute("1"));
    EXPECT_TRUE(PublicMethod::deleteFavouriteRouteStation("1", "11", "501").empty());
}

// A record stored with StationID as the number 501 is replaced, not joined, by one saved with
// "501" as text, so IDs compare as text. The saved record is the given dictionary plus name, with
// its nulls kept.
TEST_F(StoreListsTest, FavouriteRecordsAreCopiedWithTheirNullsAndCompareAsText) {
    // A station saved by an older version with a numeric StationID.
    PublicMethod::setObject(Value::array({Value::dictionary({{"StationID", 501}, {"name", "old"}})}),
                            "FavouriteStation");
    const Value station = Value::dictionary({{"StationID", "501"}, {"StationMemo", Value::null()}});
    PublicMethod::saveFavouriteStation("人民桥", station);
    Value list = PublicMethod::getFavouriteStation();
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list[0], Value::dictionary({{"StationID", "501"}, {"StationMemo", Value::null()}, {"name", "人民桥"}}));
    EXPECT_TRUE(PublicMethod::isFavouriteStation("501"));
    EXPECT_FALSE(PublicMethod::isFavouriteStation("50"));
    EXPECT_TRUE(PublicMethod::deleteFavouriteStation("501").empty());

    // Plans match on name and detail; saving 上班 again leaves one such entry, at the front.
    const Value plan = Value::dictionary({{"detail", "1路 -> 2路"}, {"BusDict", Value::null()}});
    PublicMethod::saveFavouriteRoadWayPlan("上班", plan);
    PublicMethod::saveFavouriteRoadWayPlan("回家", plan);
    PublicMethod::saveFavouriteRoadWayPlan("上班", plan);
    list = PublicMethod::getFavouriteRoadWayPlan();
    EXPECT_EQ(column(list, "name"), (std::vector<std::string>{"上班", "回家"}));
    EXPECT_TRUE(list[0]["BusDict"].isNull());
    EXPECT_TRUE(PublicMethod::isFavouriteRoadWayPlan("回家", "1路 -> 2路"));
    EXPECT_FALSE(PublicMethod::isFavouriteRoadWayPlan("回家", "1路"));
    EXPECT_EQ(column(PublicMethod::deleteFavouriteRoadWayPlan("上班", "1路 -> 2路"), "name"),
              (std::vector<std::string>{"回家"}));
}

// Favourite news keeps the oldest first. IDs 1, 2 and 3 are saved as numbers, then 1 again as
// text; that matches the first record and moves it to the end, giving 2, 3, 1.
TEST_F(StoreListsTest, SavingAKnownNewsItemMovesItToTheEnd) {
    for (int id : {1, 2, 3}) {
        PublicMethod::saveNews(Value::dictionary({{"ID", id}, {"Title", foundation::format("t%d", id)}, {"Content", Value::null()}}));
    }
    PublicMethod::saveNews(Value::dictionary({{"ID", "1"}, {"Title", "t1 again"}}));
    const Value list = PublicMethod::getFavouriteNews();
    EXPECT_EQ(column(list, "ID"), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_TRUE(list[0]["Content"].isNull());
    EXPECT_TRUE(PublicMethod::isFavouriteNews("3"));
    EXPECT_EQ(column(PublicMethod::deleteFavouriteNews("3"), "ID"), (std::vector<std::string>{"2", "1"}));
    EXPECT_FALSE(PublicMethod::isFavouriteNews("3"));

    // Read marks live under ReadNews as a dictionary from news ID to "1".
    EXPECT_FALSE(PublicMethod::getNewsRead("7"));
    PublicMethod::setNewsRead("7");
    PublicMethod::setNewsRead("8");
    EXPECT_TRUE(PublicMethod::getNewsRead("7"));
    EXPECT_EQ(PublicMethod::getObjectForKey("ReadNews"), Value::dictionary({{"7", "1"}, {"8", "1"}}));
}

// Each save and each delete reaches the file at once, so the reopened store holds all of them.
TEST_F(StoreListsTest, ListsSurviveARestart) {
    PublicMethod::saveBusHistory("苏E-1");
    PublicMethod::saveFavouriteRoute("1", "1路", "11", "火车站");
    PublicMethod::saveRoadWayHistory(Value::dictionary({{"StationName", "a"}}), Value(), "a -> b");
    PublicMethod::setNewsRead("7");
    PublicMethod::deleteRoadWayHistory(0);  // removals are saved at once too
    env.reopenStore();
    EXPECT_EQ(column(PublicMethod::getBusHistory(), "idString"), (std::vector<std::string>{"苏E-1"}));
    EXPECT_TRUE(PublicMethod::isFavouriteRoute("1"));
    EXPECT_TRUE(PublicMethod::getRoadWayHistory().empty());
    EXPECT_TRUE(PublicMethod::getNewsRead("7"));
}

// Each key holds the wrong type: text or a dictionary where an array belongs, an array of
// non-records, and an array where a dictionary belongs. Reads of these keys act as if they were
// empty, while the non-records are kept as they are.
TEST_F(StoreListsTest, WrongTypedStoredValuesReadAsEmpty) {
    PublicMethod::setObject("corrupt", "BusHistory");
    PublicMethod::setObject(Value::dictionary({{"RouteID", "1"}}), "FavouriteRouteStation");
    PublicMethod::setObject(Value::array({"text", 5, Value::null(), Value::array({"1"})}), "RouteStationHistory");
    PublicMethod::setObject(Value::array({"7"}), "ReadNews");

    EXPECT_TRUE(PublicMethod::getBusHistory().isArray());
    EXPECT_TRUE(PublicMethod::getBusHistory().empty());
    EXPECT_FALSE(PublicMethod::isFavouriteRoute("1"));
    EXPECT_TRUE(PublicMethod::deleteFavouriteRoute("1").empty());
    EXPECT_FALSE(PublicMethod::getNewsRead("7"));

    // Entries that are not records are passed over and kept.
    EXPECT_EQ(PublicMethod::deleteRouteHistory("(null)").count(), 4u);
    // Saving keeps the four non-records and adds a fifth entry.
    PublicMethod::saveRouteHistory("1", "1路", "11", "火车站");
    EXPECT_EQ(PublicMethod::getRouteStationHistory().count(), 5u);

    // Saving over wrong-typed data writes a fresh list holding just the new entry.
    PublicMethod::saveBusHistory("苏E-1");
    EXPECT_EQ(PublicMethod::getObjectForKey("BusHistory"), Value::array({Value::dictionary({{"idString", "苏E-1"}})}));
    PublicMethod::setNewsRead("7");
    EXPECT_TRUE(PublicMethod::getNewsRead("7"));
}

}  // namespace
