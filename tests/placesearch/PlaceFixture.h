#pragma once

// The place search as the rider meets it: the app on its home page, a
// container page pushed on the stack that holds the place list in its tab
// area (below a 54-point tab strip) and pops itself when a place is handed
// back, and the map kit's place query answered by hand.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mapkit/MBMapView.h"
#include "mapkit/MBPoiQuery.h"
#include "support/app/AppHarness.h"
#include "support/app/Toasts.h"
#include "trip/LuMapMoHu.h"
#include "trip/LuMapMoHuCell.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace placetest {

// The city's centre the program configures by default.
inline mapkit::MapPoint cityCentre() { return mapkit::MapPoint::fromDegrees(120.5798, 31.3002); }

// n places named "<prefix><k>" from k = from on, 100 m apart.
inline std::vector<mapkit::MBPoiRecord> places(const std::string& prefix, int n, int from = 1) {
    std::vector<mapkit::MBPoiRecord> out;
    for (int i = 0; i < n; ++i) {
        const int k = from + i;
        out.push_back({prefix + std::to_string(k), "中和路" + std::to_string(k) + "号", 100 * k,
                       {12058000 + k, 3130000}, 0});
    }
    return out;
}

// Stands in for the search container: shows the place list in its tab area
// and, given a place, keeps it and pops itself.
class Container : public ui::ViewController, public LuMapMoHuDelegate {
public:
    std::string text = "岚湖";
    std::uint64_t number = 2;
    std::shared_ptr<LuMapMoHu> list;
    std::vector<std::pair<mapkit::MBPoiRecord, std::uint64_t>> handedBack;

    void viewDidLoad() override {
        list = std::make_shared<LuMapMoHu>();
        list->setStationName(text);
        list->setNumuber(number);
        list->setDelegate(std::static_pointer_cast<LuMapMoHuDelegate>(sharedAs<Container>()));
        list->setParent(shared_from_this());
        const double h = ui::Screen::main().bounds().height();
        list->view()->setFrame({0, 54, 320, h - 118});
        view()->addSubview(list->view());
    }
    void setPoinOnMap(const mapkit::MBPoiRecord& place, std::uint64_t n) override {
        handedBack.emplace_back(place, n);
        if (auto nav = navigationController()) nav->popViewController(true);
    }

protected:
    std::vector<std::shared_ptr<ui::ViewController>> visibleChildren() const override {
        return list ? std::vector<std::shared_ptr<ui::ViewController>>{list} : std::vector<std::shared_ptr<ui::ViewController>>{};
    }
    std::vector<std::shared_ptr<ui::ViewController>> allChildren() const override { return visibleChildren(); }
};

class PlaceSearchTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        mapkit::MBPoiQuery::reset();
        mapkit::MBPoiQuery::setAnswering(mapkit::MBPoiQuery::Answering::ByHand);
        mapkit::MBMapView::setStartingCenter(cityCentre());
        harness.launchToHome();
        env.settle();
    }
    void TearDown() override {
        mapkit::MBPoiQuery::reset();
        mapkit::MBMapView::setStartingCenter({});
    }

    ui::Window& window() { return harness.window(); }
    mapkit::MBPoiQuery& query() { return mapkit::MBPoiQuery::sharedInstance(); }

    // The container pushed for a text and a field; the list has searched.
    std::shared_ptr<Container> open(const std::string& text = "岚湖", std::uint64_t number = 2) {
        auto c = std::make_shared<Container>();
        c->text = text;
        c->number = number;
        harness.stack()->pushViewController(c, true);
        env.advance(kSlide);
        env.settle();
        return c;
    }

    std::vector<std::string> names(const LuMapMoHu& list) {
        std::vector<std::string> out;
        for (const auto& p : list.poiList()) out.push_back(p.name);
        return out;
    }
    // What the rows on screen show: name and address of each.
    std::vector<std::string> rowTexts(LuMapMoHu& list) {
        std::vector<std::string> out;
        auto table = list.tableView();
        for (int i = 0; i < table->numberOfRows(0); ++i) {
            auto cell = std::dynamic_pointer_cast<LuMapMoHuCell>(list.cellForRow(*table, {0, i}));
            if (!cell) {
                out.push_back("?");
                continue;
            }
            out.push_back(cell->nameLabel->text() + "|" + cell->addressLabel->text());
        }
        return out;
    }
    // Scrolls the list so that `left` points remain to its end.
    void scrollToLeft(LuMapMoHu& list, double left) {
        auto table = list.tableView();
        const double end = table->contentSize().height - table->frame().height();
        table->setContentOffset({0, end - left});
        env.settle();
    }
    // The rider pushes the list up to its end.
    void pullUp(LuMapMoHu& list) {
        const ui::Rect r = list.tableView()->convertRectToWindow(list.tableView()->bounds());
        window().drag({160, r.maxY() - 40}, {160, r.y() + 10}, 6);
        env.advance(1);
        env.settle();
    }
    std::size_t sentCount() { return mapkit::MBPoiQuery::sentRequests().size(); }
};

}  // namespace placetest
