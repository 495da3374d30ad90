#pragma once

// The app launched to its home page against a loopback server that answers
// the advert service, with the steps a rider takes on the advert lists:
// open the "本地生活" tab of the bus query page or a station's adverts, push
// the list up and pull it down, tap a row's call and address buttons and
// answer the alert; and what the server heard.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Format.h"
#include "info/AdvertiseTableCell.h"
#include "info/AdvertiseTableController.h"
#include "lines/BusPage.h"
#include "lines/DemoPoiObject.h"
#include "lines/StationAdvertiseViewController.h"
#include "net/Json.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/Toasts.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace adverttest {

constexpr const char* kCityPath = "/o2o/adService/getCityData.xhtml";
constexpr const char* kStationPath = "/o2o/adService/getStationData.xhtml";
constexpr const char* kClickPath = "/o2o/adService/updateClickNum.xhtml";
constexpr const char* kPlanPath = "/bus/getBusBigCity.jsp";

using testsupport::queryOf;
using testsupport::ReceivedRequest;
using testsupport::Reply;

// An advert numbered k: adid "a<k>", title "广告<k>", the tea house's number and place.
inline foundation::Value advert(int k) {
    const std::string n = std::to_string(k);
    return foundation::Value::dictionary({{"adid", "a" + n},
                                          {"title", "广告" + n},
                                          {"imgurl", ""},
                                          {"price", "¥" + n},
                                          {"tel", "0000-6602701"},
                                          {"address", "地址" + n},
                                          {"longitude", "120.568589"},
                                          {"latitude", "31.306736"},
                                          {"type", "City"}});
}

// {"success": true, "data": n adverts numbered from `from`}.
inline std::string page(int n, int from = 1) {
    foundation::Value data = foundation::Value::array();
    for (int i = 0; i < n; ++i) data.append(advert(from + i));
    return net::toJson(foundation::Value::dictionary({{"success", true}, {"data", data}}));
}

inline std::string pageOf(const std::vector<foundation::Value>& items) {
    foundation::Value data = foundation::Value::array();
    for (const auto& item : items) data.append(item);
    return net::toJson(foundation::Value::dictionary({{"success", true}, {"data", data}}));
}

inline std::vector<std::string> titled(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("广告" + std::to_string(i));
    return out;
}

class AdvertTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        DemoPoiObject::sharedDemoPoiObject().setPos({});
        harness.server().reply(kPlanPath, 200, "");
        harness.launchToHome();
        env.settle();
        server().clearRequests();
    }
    void TearDown() override { DemoPoiObject::sharedDemoPoiObject().setPos({}); }

    ui::Window& window() { return harness.window(); }
    testsupport::LoopbackServer& server() { return harness.server(); }

    // Pages of the path: page p holds sizes[p - 1] adverts numbered on from
    // the pages before; later pages none.
    void serve(const char* path, std::vector<int> sizes) {
        server().handle(path, [sizes](const ReceivedRequest& r) {
            const int p = std::atoi(queryOf(r.target)["page"].c_str());
            int from = 1;
            for (int i = 1; i < p && i <= int(sizes.size()); ++i) from += sizes[std::size_t(i - 1)];
            Reply reply;
            reply.body = page(p >= 1 && p <= int(sizes.size()) ? sizes[std::size_t(p - 1)] : 0, from);
            return reply;
        });
    }

    // A station's adverts, as the line detail's "附近" opens them.
    std::shared_ptr<StationAdvertiseViewController> openStation(const std::string& name, const std::string& id) {
        auto p = std::make_shared<StationAdvertiseViewController>();
        p->setTitle(name);
        p->setStationID(id);
        harness.stack()->pushViewController(p, true);
        env.advance(kSlide);
        env.settle();
        return p;
    }
    // The bus query page on its "本地生活" tab.
    std::shared_ptr<BusPage> openLocalLife() {
        auto p = std::make_shared<BusPage>();
        harness.stack()->pushViewController(p, true);
        env.advance(kSlide);
        env.settle();
        EXPECT_TRUE(harness.tapTitle("本地生活"));
        env.settle();
        return p;
    }

    // The rider pulls the list down past its header and lets go.
    void pullDown(AdvertiseTableController& list) {
        list.tableView()->setContentOffset({0, 0});
        const ui::Rect r = list.tableView()->convertRectToWindow(list.tableView()->bounds());
        window().drag({160, r.y() + 20}, {160, r.y() + 120}, 4);
        env.advance(0.5);
        env.settle();
    }
    // The rider, near the end of the list, pushes it up to its end.
    void pullUp(AdvertiseTableController& list) {
        auto table = list.tableView();
        const double end = table->contentSize().height - table->frame().height();
        table->setContentOffset({0, std::max(0.0, end - 100)});
        env.settle();
        const ui::Rect r = table->convertRectToWindow(table->bounds());
        // Clear of the news bar along the page's foot.
        const double from = r.y() + r.height() / 2 + 100;
        window().drag({160, from}, {160, from - 200}, 6);
        env.advance(1);
        env.settle();
    }

    std::vector<std::string> targets(const std::string& path) { return server().targets(path); }
    std::vector<std::string> askedPages(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& t : targets(path)) out.push_back(queryOf(t)["page"]);
        return out;
    }
    // The click counts heard, as "id/location".
    std::vector<std::string> clicks() {
        std::vector<std::string> out;
        for (const auto& t : targets(kClickPath)) out.push_back(queryOf(t)["id"] + "/" + queryOf(t)["location"]);
        return out;
    }

    // The row cell, scrolled into view.
    std::shared_ptr<AdvertiseTableCell> row(AdvertiseTableController& list, int r) {
        auto table = list.tableView();
        table->scrollToRow({0, r}, ui::ScrollPosition::None, false);
        return std::dynamic_pointer_cast<AdvertiseTableCell>(table->cellForRow({0, r}));
    }
    std::vector<std::string> titles(AdvertiseTableController& list) {
        std::vector<std::string> out;
        for (int r = 0; r < list.tableView()->numberOfRows(0); ++r) {
            auto cell = row(list, r);
            out.push_back(cell ? cell->lbTitle->text() : "?");
        }
        return out;
    }

    std::shared_ptr<ui::AlertView> alert() {
        const auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // The URLs the app opened (numbers dialled) since the last forgetDialled().
    std::vector<std::string> dialled() {
        const auto& all = ui::Application::shared().openedURLs();
        return {all.begin() + std::ptrdiff_t(std::min(dialMark_, all.size())), all.end()};
    }
    void forgetDialled() { dialMark_ = ui::Application::shared().openedURLs().size(); }
    // The number the alert standing in for the phone's call screen shows,
    // which the rider then closes; "" when no such alert shows.
    std::string closeCallScreen() {
        auto shown = alert();
        if (!shown || shown->message() != ui::Application::kNoCallsMessage) return "";
        const std::string number = shown->title();
        EXPECT_EQ(shown->buttonTitles(), std::vector<std::string>{"确定"});
        EXPECT_TRUE(harness.tapTitle("确定"));
        env.settle();
        EXPECT_FALSE(alert());
        return number;
    }
    std::size_t dialMark_ = 0;
    std::vector<std::string> toasts() { return testsupport::toastTexts(window()); }
};

}  // namespace adverttest
