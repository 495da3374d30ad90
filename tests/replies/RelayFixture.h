#pragma once

// The app against the demo city at 08:00, every request relayed through the
// test's loopback server to an in-process demo server (the addresses in its
// replies pointed back at the loopback server, so that pictures and pages
// come the same way). A test makes the relay answer the requests of one path
// with a reply of its own, and takes the rider's steps through the pages.

#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PageCatalog.h"
#include "demo/DemoServer.h"
#include "lines/BusPage.h"
#include "lines/EachBusListPage.h"
#include "shell/Toast.h"
#include "support/DemoServerFixture.h"
#include "support/app/AppHarness.h"
#include "support/app/TableRows.h"
#include "support/app/RequestQuery.h"
#include "support/app/Toasts.h"
#include "ui/FanOutMenu.h"
#include "ui/NavigationController.h"

namespace replies {

inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A JSON text's form of an address: its slashes escaped, as the operator writes them.
inline std::string slashesEscaped(const std::string& text) { return replaceAll(text, "/", "\\/"); }

class RelayTest : public testsupport::AppTest {
    // Before the harness: its server's threads read them until it has stopped.
    struct Override {
        std::string path;
        testsupport::Reply reply;
        std::function<void(testsupport::Reply&)> change;
    };
    std::mutex mutex_;
    std::optional<Override> override_;
    std::function<void(testsupport::Reply&)> everyReply_;
    std::function<std::string(std::string)> everyTarget_;

public:
    using testsupport::AppTest::env;
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    demo::DemoServer demo{demo::CityData::load(KELAN_DEMO_DATA_DIR), [] { return testsupport::cityTime(8, 0); }};
    testsupport::AppHarness harness{env};

    RelayTest() {
        demo.start();
        auto relay = [this](const testsupport::ReceivedRequest& r) { return answer(r); };
        harness.server().handleOthers(relay);
        // The harness's own launch replies give way to the city's.
        for (const char* path :
             {"/BusService/Require_AllRouteData/", "/BusService/UpdateIOS/", "/BusService/Query_ByNewInfoPartNP/"})
            harness.server().handle(path, relay);
    }

    // Requests of this path (or below it, for a path ending in "/") get reply.
    void answerWith(std::string path, testsupport::Reply reply) {
        std::lock_guard lock(mutex_);
        override_ = Override{std::move(path), std::move(reply), {}};
    }
    // Requests of this path (as above) get the city's reply, changed by change.
    void answerWithCity(std::string path, std::function<void(testsupport::Reply&)> change) {
        std::lock_guard lock(mutex_);
        override_ = Override{std::move(path), {}, std::move(change)};
    }
    // Every reply of the city changed by change, and the target of every
    // request turned back by retarget before the city is asked.
    void changeEveryReply(std::function<void(testsupport::Reply&)> change,
                          std::function<std::string(std::string)> retarget) {
        std::lock_guard lock(mutex_);
        everyReply_ = std::move(change);
        everyTarget_ = std::move(retarget);
    }
    void relayEverything() {
        std::lock_guard lock(mutex_);
        override_.reset();
    }
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& r : harness.server().requests()) n += matches(path, r.path);
        return n;
    }

    // What the city's server answers to a GET, addresses as the app sees them.
    std::string cityReply(const std::string& target) {
        httplib::Client c("127.0.0.1", harness.server().port());
        auto res = c.Get(target);
        return res ? res->body : std::string();
    }
    std::string cityFormReply(const std::string& target, const std::string& form) {
        httplib::Client c("127.0.0.1", harness.server().port());
        auto res = c.Post(target, form, "application/x-www-form-urlencoded");
        return res ? res->body : std::string();
    }

    // ---- The rider's steps

    ui::Window& window() { return harness.window(); }
    std::vector<std::string> toasts() { return testsupport::toastTexts(window()); }
    void slide() { env.advance(kSlide); }
    bool tap(const std::shared_ptr<ui::View>& v) { return v && testsupport::tap(*v); }

    // A home page button.
    void home(int tag) {
        ASSERT_TRUE(harness.tapTag(tag)) << tag;
        slide();
    }
    // A page no control opens, as the scripted "open:" step pushes it.
    void openPage(const std::string& className) {
        auto page = PageCatalog::make(className);
        ASSERT_TRUE(page) << className;
        harness.stack()->pushViewController(page, true);
        slide();
    }
    // The rider taps a field and types.
    void typeInto(const std::shared_ptr<ui::View>& field, const std::string& text) {
        ASSERT_TRUE(tap(field));
        ASSERT_TRUE(window().typeText(text));
        env.settle();
    }
    // The bus query page of a mode (home buttons 100, 101, 102) with text typed.
    std::shared_ptr<BusPage> busQuery(int tag, const std::string& text) {
        home(tag);
        auto page = harness.topAs<BusPage>();
        EXPECT_TRUE(page);
        if (page && !text.empty()) typeInto(page->searchField(), text);
        return page;
    }
    void search(BusPage& page) {
        ASSERT_TRUE(tap(page.view()->viewWithTag(9)));
        slide();
    }
    std::vector<std::string> suggestions(BusPage& page) { return testsupport::buttonTitles(page.autoList()); }
    // The first suggestion that begins with text.
    bool tapSuggestion(BusPage& page, const std::string& text) {
        if (!page.autoList()) return false;
        for (const auto& v : page.autoList()->subviews()) {
            auto b = std::dynamic_pointer_cast<ui::Button>(v);
            if (b && b->currentTitle().rfind(text, 0) == 0) return tap(b);
        }
        return false;
    }
    // The rider pulls a list down past its header and lets go.
    void pullDown(ui::TableView& table) {
        table.setContentOffset({0, 0});
        const ui::Rect r = table.convertRectToWindow(table.bounds());
        window().drag({160, r.y() + 20}, {160, r.y() + 120}, 4);
        env.advance(0.5);
        env.settle();
    }
    // 1路 found by name and opened from its suggestion.
    std::shared_ptr<EachBusListPage> openLine() {
        auto query = busQuery(100, "1路");
        EXPECT_TRUE(query && testsupport::tapText(window(), "1路"));
        slide();
        auto line = harness.topAs<EachBusListPage>();
        EXPECT_TRUE(line);
        return line;
    }
    // A station of the line opened, its panel made.
    void openStation(EachBusListPage& line, int section) {
        ASSERT_TRUE(tap(line.tableView()->headerView(section))) << section;
        env.settle();
    }
    // An item of a page's fan-out menu.
    void menuItem(const std::shared_ptr<ui::FanOutMenu>& menu, int index) {
        ASSERT_TRUE(menu);
        ASSERT_TRUE(tap(menu->startButton()));
        env.advance(menu->animationDuration() + 0.05);
        ASSERT_TRUE(tap(menu->item(index))) << index;
        env.advance(menu->animationDuration() + kSlide);
    }

private:

    static bool matches(const std::string& path, const std::string& requested) {
        if (requested == path) return true;
        return !path.empty() && path.back() == '/' && requested.rfind(path, 0) == 0;
    }

    testsupport::Reply answer(const testsupport::ReceivedRequest& r) {
        std::function<void(testsupport::Reply&)> change, every;
        std::function<std::string(std::string)> retarget;
        {
            std::lock_guard lock(mutex_);
            if (override_ && matches(override_->path, r.path)) {
                if (!override_->change) return override_->reply;
                change = override_->change;
            }
            every = everyReply_;
            retarget = everyTarget_;
        }
        testsupport::Reply out;
        if (retarget) {
            testsupport::ReceivedRequest back = r;
            back.target = retarget(r.target);
            out = relay(back);
        } else {
            out = relay(r);
        }
        if (every) every(out);
        if (change) change(out);
        return out;
    }

protected:
    // What the city's server answers to the request (its target may be changed).
    testsupport::Reply relay(const testsupport::ReceivedRequest& r) {
        httplib::Client c("127.0.0.1", demo.port());
        httplib::Result res = r.method == "POST"
                                  ? c.Post(r.target, r.body, r.headers.count("content-type")
                                                                 ? r.headers.at("content-type")
                                                                 : std::string("application/x-www-form-urlencoded"))
                                  : c.Get(r.target);
        testsupport::Reply out;
        if (!res) {
            out.status = 502;
            return out;
        }
        out.status = res->status;
        out.contentType = res->get_header_value("Content-Type");
        const std::string from = demo.base(), to = harness.server().base();
        out.body = replaceAll(replaceAll(res->body, from, to), slashesEscaped(from), slashesEscaped(to));
        return out;
    }
};

}  // namespace replies
