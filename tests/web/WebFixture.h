#pragma once

// The app launched to its home page against a loopback server, with the
// legal-notice page and the article list pushed as their openers push them,
// and the rider's pulls and pushes on the list.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "info/CustomDetailPage.h"
#include "info/CustomTableView.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/Toasts.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace webtest {

constexpr const char* kNoticePath = "/BusService/user_legalnotices";
constexpr const char* kListPath = "/articles/list";

// A reply of an HTML page in UTF-8.
inline testsupport::Reply htmlReply(const std::string& html) {
    testsupport::Reply reply;
    reply.body = html;
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

// An article list reply: `count` articles numbered from `from` ("文章<k>"),
// with PageInfo.PageCount given as raw JSON ("" leaves PageInfo out).
inline std::string articles(int count, int from, const std::string& pageCount) {
    std::string out = R"({"ArticleList":[)";
    for (int i = 0; i < count; ++i) {
        const std::string k = std::to_string(from + i);
        if (i) out += ",";
        out += R"({"ID":"a)" + k + R"(","Name":"文章)" + k + R"("})";
    }
    out += "]";
    if (!pageCount.empty()) out += R"(,"PageInfo":{"PageCount":)" + pageCount + "}";
    return out + "}";
}

class WebTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        harness.launchToHome();
        env.settle();
        server().clearRequests();
    }

    ui::Window& window() { return harness.window(); }
    auto server() -> testsupport::LoopbackServer& { return harness.server(); }
    std::vector<std::string> toasts() { return testsupport::toastTexts(window()); }

    // Pushed as the list of further functions pushes the legal notice; the
    // reply has not been answered yet when `settle` is false.
    std::shared_ptr<CustomDetailPage> openNotice(const std::string& url, bool settle = true) {
        auto page = std::make_shared<CustomDetailPage>();
        page->setUrlStr(url);
        page->setNavTitle("法律声明");
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        if (settle) env.settle();
        return page;
    }

    // Set up as an embedding page sets it up, filling the area below the bar.
    std::shared_ptr<CustomTableView> openList(const std::string& url, std::int64_t cellType = 0) {
        auto page = std::make_shared<CustomTableView>();
        page->setTableviewWidth(320);
        page->setTableviewHeight(float(ui::Screen::main().bounds().height() - 64));
        page->setRequestUrl(url);
        page->setKeyArray({"Channel", "City"});
        page->setValueArray({"riding", "柯岚"});
        page->setSuperNav(harness.stack());
        page->setTableViewCellType(cellType);
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        env.settle();
        return page;
    }
    std::string listURL() { return server().base() + std::string(kListPath).substr(1); }

    // The rider pulls the list down past its header and lets go.
    void pullDown(CustomTableView& page) {
        page.tableView()->setContentOffset({0, 0});
        const ui::Rect r = page.tableView()->convertRectToWindow(page.tableView()->bounds());
        window().drag({160, r.y() + 20}, {160, r.y() + 120}, 4);
        env.advance(0.5);
        env.settle();
    }
    // The rider pushes the list up well beyond its end.
    void pullUp(CustomTableView& page) {
        auto table = page.tableView();
        table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->frame().height())});
        const ui::Rect r = page.tableView()->convertRectToWindow(page.tableView()->bounds());
        window().drag({160, r.maxY() - 20}, {160, r.y() + 10}, 6);
        env.advance(1);
        env.settle();
    }
    // The form fields of each list request, decoded, in order.
    std::vector<std::map<std::string, std::string>> listForms() {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& r : server().requestsTo(kListPath)) out.push_back(testsupport::queryOf("?" + r.body));
        return out;
    }
    std::vector<std::string> askedPages() {
        std::vector<std::string> out;
        for (auto& form : listForms()) out.push_back(form["PageIndex"]);
        return out;
    }
    // The names shown in the rows, as the rider scrolls through them.
    std::vector<std::string> rowNames(CustomTableView& page) {
        std::vector<std::string> out;
        auto table = page.tableView();
        for (int row = 0; row < table->numberOfRows(0); ++row) {
            table->scrollToRow({0, row}, ui::ScrollPosition::None, false);
            auto cell = table->cellForRow({0, row});
            out.push_back(cell && cell->hasTextLabel() ? cell->textLabel().text() : "?");
        }
        table->setContentOffset({0, 0});
        return out;
    }
};

inline std::vector<std::string> named(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back("文章" + std::to_string(i));
    return out;
}

}  // namespace webtest
