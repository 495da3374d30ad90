#pragma once

// The app launched to its home page against a loopback server, with the
// steps a rider takes on the news and lost-and-found pages: open them, pull
// the lists down or up, tap rows, swipe the pager, and read what shows.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "info/AdvertisingDetail.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "info/ZiXunXinXi.h"
#include "services/SharingMenu.h"
#include "shell/Toast.h"
#include "shell/URLEncoding.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/TableRows.h"
#include "support/app/Toasts.h"
#include "ui/NavigationController.h"
#include "ui/RefreshTableController.h"

namespace newstest {

constexpr const char* kNewsPath = "/BusService/Query_ByNewInfoPartNP/";
constexpr const char* kNoticePath = "/BusService/Query_NewInfoNP/";
constexpr const char* kLostPath = "/BusService/Query_LostGoods/";

using testsupport::queryOf;

// n news items numbered from `from` on: ID "n<k>", Title "新闻<k>".
inline std::string newsItems(int n, int from = 1) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(from + i);
        if (i) out += ",";
        out += R"({"ID":"n)" + k + R"(","Title":"新闻)" + k + R"(","Content":"内容)" + k +
               R"(","ContentHtml":"","RealeaseTime":"2025-06-01 08:00:00"})";
    }
    return out + "]";
}

// n found items numbered from `from` on: GoodsName "物品<k>".
inline std::string lostItems(int n, int from = 1) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(from + i);
        if (i) out += ",";
        out += R"({"GoodsName":"物品)" + k + R"(","RouteName":")" + k + R"(路","GoodsDescribe":"描述)" + k +
               R"(","LostTime":"2025-06-01","ContactPerson":"王师傅","Telephone":"0000-1234567","AddressInfo":"调度室","IsGet":"0"})";
    }
    return out + "]";
}

class NewsTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        harness.launchToHome();
        // The first news page the app asks for the news bar as it starts.
        env.settle();
        server().clearRequests();
    }

    ui::Window& window() { return harness.window(); }
    auto server() -> testsupport::LoopbackServer& { return harness.server(); }

    // The home page's news button; the first reply has arrived.
    std::shared_ptr<ZiXunXinXi> openNews() {
        EXPECT_TRUE(harness.tapTag(105));
        env.advance(kSlide);
        env.settle();
        return harness.topAs<ZiXunXinXi>();
    }
    // As the line detail and the station board open the notices.
    std::shared_ptr<ZiXunXinXi> openNotices(const std::string& routeID, const std::string& stationID) {
        auto page = std::make_shared<ZiXunXinXi>();
        page->setRouteID(routeID);
        page->setStationID(stationID);
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        env.settle();
        return page;
    }
    std::shared_ptr<ShiWuZhaoLingListPage> openLost() {
        EXPECT_TRUE(harness.tapTag(107));
        env.advance(kSlide);
        env.settle();
        return harness.topAs<ShiWuZhaoLingListPage>();
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(window()); }
    // Lets the toasts of earlier steps go.
    void clearToasts() { env.advance(3); }

    // The rider pulls the list down past its header and lets go; the request
    // runs on the passes of the main loop after.
    void pullDown(ui::RefreshTableController& page) {
        page.tableView()->setContentOffset({0, 0});
        const ui::Rect r = page.tableView()->convertRectToWindow(page.tableView()->bounds());
        window().drag({160, r.y() + 20}, {160, r.y() + 120}, 4);
        env.advance(0.5);
        env.settle();
    }
    // The rider pushes the list up to its end.
    void pullUp(ui::RefreshTableController& page) {
        const ui::Rect r = page.tableView()->convertRectToWindow(page.tableView()->bounds());
        window().drag({160, r.maxY() - 60}, {160, r.y() + 10}, 6);
        env.advance(1);
        env.settle();
    }
    std::vector<std::string> targets(const std::string& path) { return server().targets(path); }
    std::vector<std::string> askedPages(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& t : targets(path)) out.push_back(queryOf(t)["Index"]);
        return out;
    }
    // The text of label `tag` in every row, as the rider scrolls through them.
    std::vector<std::string> rowTexts(ui::RefreshTableController& page, int tag) {
        return testsupport::rowLabels(*page.tableView(), tag, true);
    }
    std::vector<services::Publication> shared() { return services::SharingMenu::shared().publications(); }
};

inline std::vector<std::string> titled(const std::string& stem, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

}  // namespace newstest
