// The two lists as drawn: long names stop before the distance, and the
// window renders with its rows. Setting KELAN_SHOTS to a folder keeps
// the pictures there for a look by eye.

#include "ListsFixture.h"

#include <cstdlib>

#include "display/Renderer.h"
#include "support/app/Shots.h"
#include "trip/OtherNeraByCell.h"
#include "trip/SearchListCell.h"
#include "ui/TextMetrics.h"

namespace liststest {
namespace {

using foundation::Value;

class ListsOnScreenTest : public ListsTest {
protected:
    void shoot(const std::string& name) { testsupport::Shots(env.root()).take(window(), name); }
};

TEST_F(ListsOnScreenTest, PlacesWithNearAndFarDistancesAndAMissingAddress) {
    auto page = openPlaces("公园", {place("岚湖公园", "望星路8号", 120), place("柯岚博物馆", std::nullopt, 999),
                                    place("体育中心游泳馆与综合训练馆（北门入口）", "柯岚市体育路1号体育中心北区", 12345),
                                    place("市民广场", "柯岚大道南侧", 1001), place("湖滨公园", "湖滨路", 1000)});
    for (int r = 0; r < 5; ++r) {
        auto cell = std::dynamic_pointer_cast<SearchListCell>(page->tableView()->cellForRow(ui::IndexPath{0, r}));
        ASSERT_TRUE(cell);
        const auto& d = *cell->distanceLabel;
        const double textWidth = std::min(d.frame().width(), d.sizeThatFits({1000, 50}).width);
        // Right-aligned: the distance's text starts this far from the cell's left.
        EXPECT_LE(cell->nameLabel->frame().maxX(), d.frame().maxX() - textWidth) << r;
        EXPECT_LE(cell->addressLabel->frame().maxX(), d.frame().maxX() - textWidth) << r;
    }
    shoot("places");
}

TEST_F(ListsOnScreenTest, StationsWithANullMemo) {
    Value list = Value::array();
    list.append(Value::dictionary({{"StationName", "市民广场"}, {"StationMemo", "柯岚大道南侧，近地铁1号线市民广场站2号出口"}}));
    list.append(Value::dictionary({{"StationName", "柯岚火车站北广场"}, {"StationMemo", Value::null()}}));
    list.append(Value::dictionary({{"StationName", "岚湖公园东门"}, {"StationMemo", "湖东路"}}));
    openItems(0, list);
    shoot("stations");
}

}  // namespace
}  // namespace liststest
