#pragma once

// The app launched to its home page against a loopback server, with the
// steps a rider takes on the feedback pages: open them, type, send, pull
// the list down or up, and read the toasts shown.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "info/TravellingRouteTableView.h"
#include "shell/Toast.h"
#include "shell/URLEncoding.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/TableRows.h"
#include "support/app/Toasts.h"
#include "ui/NavigationController.h"
#include "ui/TextView.h"

namespace infotest {

constexpr const char* kSendPath = "/BusService/FeedBackInfoNP/";
constexpr const char* kListPath = "/BusService/Query_FeedBackInfoNP/";

using testsupport::queryOf;

// n records from number `from` on, as the server lists them.
inline std::string records(int n, int from = 1) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        const int k = from + i;
        if (i) out += ",";
        out += R"({"Content":"留言)" + std::to_string(k) + R"(","AnsContent":"回复)" + std::to_string(k) +
               R"(","QueTime":"2025-06-01 08:00","AnsTime":"2025-06-01 09:00"})";
    }
    return out + "]";
}

class FeedbackTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override { harness.launchToHome(); }

    ui::Window& window() { return harness.window(); }
    auto server() -> testsupport::LoopbackServer& { return harness.server(); }

    // The home page's feedback button.
    std::shared_ptr<TravellingRouteTableView> openFromHome() {
        EXPECT_TRUE(harness.tapTag(108));
        env.advance(kSlide);
        return harness.topAs<TravellingRouteTableView>();
    }
    // As the pages with a "意见反馈" entry open it.
    std::shared_ptr<TravellingRouteTableView> openWithSubject(const std::string& subject) {
        auto page = std::make_shared<TravellingRouteTableView>();
        page->setText(subject);
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        return page;
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(window()); }
    // Lets the toasts of earlier steps go.
    void clearToasts() { env.advance(3); }

    // The rider pulls the list down past its header and lets go; the list
    // request runs on the passes of the main loop after.
    void pullDown(TravellingRouteTableView& page) {
        // From the top of the list (the rider scrolls back up first).
        page.tableView()->setContentOffset({0, 0});
        const ui::Rect r = page.tableView()->convertRectToWindow(page.tableView()->bounds());
        window().drag({160, r.y() + 20}, {160, r.y() + 120}, 4);
        env.advance(0.5);
    }
    // The rider pushes the list up to its end.
    void pullUp(TravellingRouteTableView& page) {
        const ui::Rect r = page.tableView()->convertRectToWindow(page.tableView()->bounds());
        // From above the news bar, which covers the list's last 40 points.
        window().drag({160, r.maxY() - 60}, {160, r.y() + 10}, 6);
        env.advance(1);
    }
    std::vector<std::string> listTargets() { return server().targets(kListPath); }
    // The number shown in each row, as the rider scrolls through them.
    std::vector<std::string> shownRowNumbers(TravellingRouteTableView& page) {
        return testsupport::rowLabels(*page.tableView(), 1, true);
    }
};

}  // namespace infotest
