#pragma once

// The keyword place search as the rider meets it: the app on its home page,
// the search page pushed on the stack (nothing in the app opens it), the map
// kit's place query answered by hand and the region tree as each test sets it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lines/DemoPoiObject.h"
#include "mapkit/MBMapView.h"
#include "mapkit/MBPoiQuery.h"
#include "mapkit/MBRegionTree.h"
#include "support/app/AppHarness.h"
#include "support/app/MapGestures.h"
#include "support/app/Toasts.h"
#include "trip/KeyWordViewController.h"
#include "trip/SearchListViewController.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace keywordtest {

using mapkit::MBPoiQuery;
using mapkit::MBPoiRecord;
using mapkit::MBRegionTree;
using mapkit::MBRegionTreeNode;

inline mapkit::MapPoint cityCentre() { return mapkit::MapPoint::fromDegrees(120.5798, 31.3002); }

// n places named "<prefix><k>" from k = from on, 100 m apart, of category 0 (美食).
inline std::vector<MBPoiRecord> places(const std::string& prefix, int n, int from = 1) {
    std::vector<MBPoiRecord> out;
    for (int i = 0; i < n; ++i) {
        const int k = from + i;
        out.push_back({prefix + std::to_string(k), "中和路" + std::to_string(k) + "号", 100 * k,
                       {12058000 + 10 * k, 3130000 + 10 * k}, 0});
    }
    return out;
}

class KeywordTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        MBPoiQuery::reset();
        MBPoiQuery::setAnswering(MBPoiQuery::Answering::ByHand);
        MBRegionTree::reset();
        DemoPoiObject::sharedDemoPoiObject().setPoiFavorite(nullptr);
        mapkit::MBMapView::setStartingCenter(cityCentre());
        harness.launchToHome();
        env.settle();
    }
    void TearDown() override {
        MBPoiQuery::reset();
        MBRegionTree::reset();
        DemoPoiObject::sharedDemoPoiObject().setPoiFavorite(nullptr);
        mapkit::MBMapView::setStartingCenter({});
    }

    ui::Window& window() { return harness.window(); }
    MBPoiQuery& query() { return MBPoiQuery::sharedInstance(); }
    std::vector<std::string> toasts() { return testsupport::toastTexts(window()); }

    void push(const std::shared_ptr<ui::ViewController>& page) {
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        env.settle();
    }
    std::shared_ptr<KeyWordViewController> openSearch() {
        auto page = std::make_shared<KeyWordViewController>();
        push(page);
        return page;
    }
    // The rider types the keyword into the field and taps the search button.
    void search(KeyWordViewController& page, const std::string& keyword) {
        ASSERT_TRUE(testsupport::tap(page.lbl_keyWord()));
        if (!keyword.empty()) {
            ASSERT_TRUE(window().typeText(keyword));
        }
        ASSERT_TRUE(testsupport::tap(page.searchButton()));
        env.settle();
    }
    // Answers the waiting search with a page and lets the list slide in.
    std::shared_ptr<SearchListViewController> answerWithList(std::vector<MBPoiRecord> page, bool more = true) {
        EXPECT_TRUE(MBPoiQuery::answerPage(std::move(page), more));
        env.settle();
        env.advance(kSlide);
        env.settle();
        return harness.topAs<SearchListViewController>();
    }
    // Waits for a slide to end.
    void slide() {
        env.advance(kSlide);
        env.settle();
    }

    // The text of a label of a row of the list, by its tag.
    std::string rowText(SearchListViewController& list, int row, int tag) {
        auto cell = list.tableView()->cellForRow({0, row});
        if (!cell) return "<no row>";
        auto label = testsupport::findTag<ui::Label>(*cell, tag);
        return label ? label->text() : "<no label>";
    }
    std::size_t sentCount() { return MBPoiQuery::sentRequests().size(); }
};

}  // namespace keywordtest
