/*
 * Checks that a live-count tick redraws the station headers in place. The fixture's setCounts sets
 * the counts reply for a segment, open shows a line page, and env.advance runs the refresh timer.
 * The helpers read back each section's header view and the marks it draws, so the test can compare
 * header objects across the reload and marks before and after it. Each reused header must still
 * carry its own section and title, and a subview count that matches its marks.
 */
#include <gtest/gtest.h>

#include "LineFixture.h"
#include "ui/ImageView.h"

using namespace linetest;

namespace {

class LiveCountHeadersTest : public LineTest {
protected:
    // Returns raw pointers to each section's header view, so that after the reload they can be
    // compared by identity to show that no header was replaced.
    std::vector<ui::View*> headers(EachBusListPage& page) {
        std::vector<ui::View*> out;
        for (int s = 0; s < page.tableView()->numberOfSections(); ++s) out.push_back(page.tableView()->headerView(s).get());
        return out;
    }
    // The mark images and labels a station header shows, in drawing order.
    std::vector<std::string> marksOf(EachBusListPage& page, int section) {
        std::vector<std::string> shown;
        auto header = page.tableView()->headerView(section);
        if (!header) return shown;
        for (const auto& v : header->subviews()) {
            if (auto image = std::dynamic_pointer_cast<ui::ImageView>(v)) {
                shown.push_back(foundation::format("%.0f:%@", v->frame().origin.x, image->imageName()));
            } else if (auto label = std::dynamic_pointer_cast<ui::Label>(v); label && v->frame().origin.x >= 220) {
                shown.push_back(label->text());
            }
        }
        return shown;
    }
};

// A tick reloads the table in place: every station keeps its header view,
// and the views show the new counts, the old marks gone.
TEST_F(LiveCountHeadersTest, ATickReusesTheHeaderViewsAndShowsTheNewCounts) {
    setCounts("11", R"({"RStaRealTInfoList":[{"RStanum":"1","ExpArriveBusStaNum":"1","StopBusStaNum":"1"},
                                             {"RStanum":"3","ExpArriveBusStaNum":"0","StopBusStaNum":"2","BusType":2}]})");
    // Station 1 has both counts nonzero, so it shows two marks. Station 3 has BusType 2 and only a
    // stopped count, so it shows one last_bus mark.
    auto page = open("7");
    const auto before = headers(*page);
    ASSERT_EQ(before.size(), 4u);
    for (auto* h : before) ASSERT_TRUE(h);
    EXPECT_EQ(marksOf(*page, 1),
              (std::vector<std::string>{"250:bus_greed.png", "1辆离站", "220:bus_red.png", "1辆到站"}));
    EXPECT_EQ(marksOf(*page, 3), (std::vector<std::string>{"250:last_bus_red_1.png", "2辆到站"}));

    setCounts("11", R"({"RStaRealTInfoList":[{"RStanum":"1","ExpArriveBusStaNum":"3","StopBusStaNum":"0"},
                                             {"RStanum":"2","ExpArriveBusStaNum":"0","StopBusStaNum":"1"}]})");
    const int reloads = page->tableView()->reloadCount();
    // One 30-second period brings a tick, which must reload the table at least once.
    env.advance(30);
    ASSERT_GT(page->tableView()->reloadCount(), reloads);

    EXPECT_EQ(headers(*page), before);
    // Stations 0 and 3 have no entry in the new reply, so their old marks must be gone rather than
    // left over.
    EXPECT_EQ(marksOf(*page, 0), std::vector<std::string>{});
    EXPECT_EQ(marksOf(*page, 1), (std::vector<std::string>{"250:bus_greed.png", "3辆离站"}));
    EXPECT_EQ(marksOf(*page, 2), (std::vector<std::string>{"250:bus_red.png", "1辆到站"}));
    EXPECT_EQ(marksOf(*page, 3), std::vector<std::string>{});
    // Each header still names its own station and acts on it.
    for (int s = 0; s < 4; ++s) {
        auto header = std::dynamic_pointer_cast<QQSectionHeaderView>(page->tableView()->headerView(s));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->section(), s);
        EXPECT_EQ(header->titleLabel()->text(), page->infoArray()[std::size_t(s)]->m_strName());
        // Every header has three subviews, plus an image and a label for the single mark on
        // stations 1 and 2.
        EXPECT_EQ(header->subviews().size(), 3u + 2u * (s == 1 || s == 2 ? 1u : 0u));
    }
}

}  // namespace
