#pragma once

// The nearby page's two result lists as the rider meets them: the app on its
// home page, a list pushed on the stack by a small stand-in of the nearby
// page that keeps what the list hands back, and the map kit's place query
// answered by hand.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "mapkit/MBPoiQuery.h"
#include "services/SharingMenu.h"
#include "support/app/AppHarness.h"
#include "support/app/ShareSheet.h"
#include "support/app/Toasts.h"
#include "trip/NearbyListCell.h"
#include "trip/OtherNearByListPage.h"
#include "trip/SearchListPage.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

namespace liststest {

// Keeps every place and item a list hands back.
class FakeNearbyPage : public SearchListPageDelegate, public OtherNearByListPageDelegate {
public:
    std::vector<mapkit::MBPoiRecord> places;
    std::vector<foundation::Value> items;
    void setPoinOnMap(const mapkit::MBPoiRecord& place) override { places.push_back(place); }
    void setOtherPoinOnMap(const foundation::Value& item) override { items.push_back(item); }
};

inline mapkit::MBPoiRecord place(const std::string& name, std::optional<std::string> address, std::int64_t distance,
                                 mapkit::MapPoint position = {12058000, 3130000}) {
    return {name, std::move(address), distance, position, -1};
}

// n places named "<prefix><k>" from k = 1, 100 m apart.
inline std::vector<mapkit::MBPoiRecord> places(const std::string& prefix, int n) {
    std::vector<mapkit::MBPoiRecord> out;
    for (int k = 1; k <= n; ++k) out.push_back(place(prefix + std::to_string(k), "中和路" + std::to_string(k) + "号", 100 * k));
    return out;
}

class ListsTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    std::shared_ptr<FakeNearbyPage> nearby = std::make_shared<FakeNearbyPage>();
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        mapkit::MBPoiQuery::reset();
        mapkit::MBPoiQuery::setAnswering(mapkit::MBPoiQuery::Answering::ByHand);
        harness.launchToHome();
        env.settle();
    }
    void TearDown() override { mapkit::MBPoiQuery::reset(); }

    ui::Window& window() { return harness.window(); }

    // Row r of a list, as its table makes it; none for a row of another kind.
    template <class Cell>
    static std::shared_ptr<Cell> rowOf(DemoListPage& page, int r) {
        return std::dynamic_pointer_cast<Cell>(page.tableView()->cellForRow(ui::IndexPath{0, r}));
    }
    // Number, name and second line of each row on screen, then what more
    // adds of the row; "?" for a row of another kind.
    template <class Cell>
    static std::vector<std::string> rowTextsOf(DemoListPage& page,
                                               std::function<std::string(const Cell&)> more = {}) {
        std::vector<std::string> out;
        for (int r = 0; r < page.tableView()->numberOfRows(0); ++r) {
            auto cell = rowOf<Cell>(page, r);
            if (!cell) {
                out.push_back("?");
                continue;
            }
            out.push_back(cell->numberLabel->text() + "|" + cell->nameLabel->text() + "|" + cell->memoLabel->text() +
                          (more ? more(*cell) : std::string()));
        }
        return out;
    }
    mapkit::MBPoiQuery& query() { return mapkit::MBPoiQuery::sharedInstance(); }
    std::vector<services::Publication> shared() { return services::SharingMenu::shared().publications(); }

    // A search of the nearby page, as the list finds the query: its first
    // page answered, with or without a page after it.
    void searched(const std::string& keyword, bool hasNextPage) {
        query().queryNearbyKeyword(keyword, {12058000, 3130000});
        ASSERT_TRUE(mapkit::MBPoiQuery::answerPage(places("首", 1), hasNextPage));
        env.settle();
    }

    std::shared_ptr<SearchListPage> openPlaces(const std::string& keyword, std::vector<mapkit::MBPoiRecord> list) {
        auto page = std::make_shared<SearchListPage>();
        page->setSearchKeyword(keyword);
        page->setDelegate(nearby);
        page->setPoiList(std::move(list));
        push(page);
        return page;
    }
    std::shared_ptr<OtherNearByListPage> openItems(std::int64_t kind, foundation::Value list) {
        auto page = std::make_shared<OtherNearByListPage>();
        page->setDelegate(nearby);
        page->setPoiList(std::move(list));
        page->setBusOrICOrCycle(kind);
        push(page);
        return page;
    }
    void push(const std::shared_ptr<ui::ViewController>& page) {
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        env.settle();
    }

    // Opens the popup menu and taps its item.
    void choose(const std::shared_ptr<ui::FanOutMenu>& menu, int item) {
        ASSERT_TRUE(menu);
        ASSERT_TRUE(testsupport::tap(menu->startButton()));
        env.advance(0.5);
        ASSERT_TRUE(testsupport::tap(menu->item(item)));
        env.advance(0.5);
    }
    // The share alert on show, answered with the button titled answer.
    void answerShare(const std::string& answer) {
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->tag(), 800);
        EXPECT_EQ(alerts[0]->title(), "选择分享方式");
        EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
        ASSERT_TRUE(harness.tapTitle(answer));
        env.settle();
        // A share ends in the share sheet; no platform can be reached.
        if (answer != "取消") {
            EXPECT_TRUE(testsupport::answerShareSheet(harness.window(), env, "微信"));
            EXPECT_TRUE(env.logged("分享失败,错误码:-2,错误描述:无法连接到微信"));
            EXPECT_FALSE(env.logged("分享成功"));
        }
    }
    // Through the menu, a screenshot shares one picture; a cancelled share
    // then shares nothing.
    void sharesScreenshotThenCancels(const std::shared_ptr<ui::FanOutMenu>& menu) {
        const auto before = shared().size();
        choose(menu, 0);
        answerShare("截图分享");
        ASSERT_EQ(shared().size(), before + 1);
        EXPECT_EQ(shared().back().mediaType, services::ShareMediaType::Image);
        choose(menu, 0);
        answerShare("取消");
        EXPECT_EQ(shared().size(), before + 1);
    }

    // The rider taps row r of the list.
    void tapRow(ui::TableView& table, int r) {
        ASSERT_TRUE(testsupport::tap(table.cellForRow(ui::IndexPath{0, r})));
        env.advance(kSlide);
        env.settle();
    }
};

}  // namespace liststest
