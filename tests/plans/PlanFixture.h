/*
 * Test support for the plan pages against a local transfer-plan service. PlanXml and reply build
 * XML replies, and serve installs one at kPlanPath through the harness server. PlanTest launches
 * to home and serves the three standard plans. Tests then push the list with openList and pass its
 * arrays to the detail through openDetail, or open a stored favourite with openSaved. rows and
 * toasts read back what the window shows.
 */
#pragma once

// The plan pages against a loopback transfer-plan service: XML replies made
// of plans, the plan list pushed over the home page as an opener would, and
// the detail opened with plans of the test's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/Toast.h"
#include "support/app/AppHarness.h"
#include "support/app/Toasts.h"
#include "trip/BusroutesPage.h"
#include "trip/BusroutesPageDetail.h"
#include "ui/NavigationController.h"

namespace plantest {

// serve installs replies at this path and planRequests reads requests from it.
inline constexpr const char* kPlanPath = "/bus/getBusBigCity.jsp";

// One plan's four elements.
struct PlanXml {
    // Legs are separated by ":" in both line and station. Each station token is "name;lon,lat;ID",
    // and the ID is what the step buttons open.
    std::string line = "1路(柯岚火车站-市民广场):环1路(市民广场-科技园)  约35分钟";
    std::string station =
        "(\"柯岚火车站;120.1,31.1;20681\",\"柯岚三中;120.2,31.2;20711\",\"市民广场;120.3,31.3;20504\"):"
        "(\"市民广场;120.3,31.3;20501\",\"科技园;120.4,31.4;20862\")";
    std::string distance = " 5.2 ";
    std::string detail = "步行120米至柯岚火车站，乘1路至市民广场，换乘环1路至科技园，步行80米到达目的地";
    // There is one more walk than there are legs: before, between and after, matching the detail's
    // 120 and 80 metres.
    std::vector<int> walks = {120, 0, 80};
    std::vector<std::pair<std::string, std::string>> lines = {{"101", "1路"}, {"501", "环1路"}};

    std::string item() const {
        // The values are pasted into the XML without escaping, so they must not contain "<" or
        // "&".
        return "<item><line>" + line + "</line><station>" + station + "</station><distance>" + distance +
               "</distance><detail>" + detail + "</detail></item>";
    }
    std::string walkroutes() const {
        std::string xml = "<walkroutes>";
        for (int w : walks) xml += "<walk distance=\"" + std::to_string(w) + "\">120.1,31.1;120.2,31.2</walk>";
        return xml + "</walkroutes>";
    }
    std::string linedetails() const {
        std::string xml = "<linedetails>";
        for (const auto& [id, name] : lines)
            xml += "<busline lineid=\"" + id + "\" shortname=\"" + name + "\">" + name + "</busline>";
        return xml + "</linedetails>";
    }
    std::string routelatlons() const {
        std::string xml = "<routelatlons>";
        // There is one vehicle point list per line record, all with the same two points.
        for (std::size_t i = 0; i < lines.size(); ++i) xml += "<vehicle>120.1,31.1;120.3,31.3</vehicle>";
        return xml + "</routelatlons>";
    }
    // The four sections follow each other per plan, and reply runs every plan's sections together
    // inside a single bus element.
    std::string all() const { return item() + walkroutes() + linedetails() + routelatlons(); }
};

// A reply of one "bus" element holding the plans.
inline std::string reply(const std::vector<PlanXml>& plans, const std::string& busAttributes = " count=\"1\"") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><bus" + busAttributes + ">";
    for (const auto& p : plans) xml += p.all();
    return xml + "</bus></root>";
}

inline testsupport::Reply xml(std::string body, int status = 200) {
    testsupport::Reply r;
    r.status = status;
    r.body = std::move(body);
    // Every reply is labelled as UTF-8 XML, and status defaults to 200.
    r.contentType = "text/xml; charset=utf-8";
    return r;
}

// Three plans: two legs, one leg, one leg without "(" in its line.
inline std::vector<PlanXml> threePlans() {
    PlanXml a;
    PlanXml b;
    // Plan b has a single leg, so it has two walks and one line record.
    b.line = "游1路(柯岚火车站-市民广场)  约20分钟";
    b.station = "(\"柯岚火车站;120.1,31.1;20681\",\"老城门;120.2,31.2;20400\",\"市民广场;120.3,31.3;20504\")";
    b.distance = "3.1";
    b.detail = "乘游1路至市民广场";
    b.walks = {0, 40};
    b.lines = {{"301", "游1路"}};
    PlanXml c = b;
    // c copies b but its line text has no "(", so no bracketed stop names follow the line name.
    c.line = "K2路";
    c.detail = "乘K2路";
    c.lines = {{"202", "K2路"}};
    return {a, b, c};
}

class PlanTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};

    // Every test starts on the home page with the three plans served; tests that need other plans
    // call serve again before openList.
    void SetUp() override {
        harness.launchToHome();
        serve(reply(threePlans()));
    }

    // Each call replaces the reply at kPlanPath for later requests.
    void serve(const std::string& body, int status = 200) { harness.server().reply(kPlanPath, xml(body, status)); }

    std::shared_ptr<BusroutesPage> openList(const std::string& begin = "120.555602,31.312049",
                                            const std::string& over = "120.597731,31.318418") {
        auto page = std::make_shared<BusroutesPage>();
        page->setBeginPoint(begin);
        page->setOverPoint(over);
        page->setBeginPointName("柯岚火车站");
        page->setOverPointName("科技园");
        // The list is pushed over home, and the transition time is advanced so the push finishes
        // before the test reads the page.
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    // The detail as the plan list opens it, from a list page's plans.
    std::shared_ptr<BusroutesPageDetail> openDetail(const BusroutesPage& list, std::uint64_t index) {
        auto page = std::make_shared<BusroutesPageDetail>();
        // The detail takes every array from the list as is, and the index goes through unchecked;
        // the page itself handles an index out of range.
        page->setItemDict(list.itemDict());
        page->setBusDict(list.BusDict());
        page->setWalkArray(list.walkArray());
        page->setLineArray(list.lineArray());
        page->setLinePointArray(list.linePointArray());
        page->setCurrentIndex(index);
        page->setBeginPoint(list.beginPoint());
        page->setOverPoint(list.overPoint());
        page->setBeginPointName(list.beginPointName());
        page->setOverPointName(list.overPointName());
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    // The detail as the saved-plan lists open it, from one stored record.
    std::shared_ptr<BusroutesPageDetail> openSaved(const foundation::Value& f) {
        auto page = std::make_shared<BusroutesPageDetail>();
        // A saved record holds one plan, so each array becomes a one-element list and the index is
        // 0.
        page->setItemDict({f});
        // Records stored as favourites have no BusDict key, so an empty dictionary is used in its
        // place.
        page->setBusDict(f["BusDict"].isDictionary() ? f["BusDict"] : foundation::Value::dictionary());
        page->setWalkArray({f["walkArray"]});
        page->setLineArray({f["lineArray"]});
        page->setLinePointArray({f["linePointArray"]});
        page->setCurrentIndex(0);
        page->setBeginPoint(f["beginPoint"].stringValue());
        page->setOverPoint(f["overPoint"].stringValue());
        page->setBeginPointName(f["beginPointName"].stringValue());
        page->setOverPointName(f["overPointName"].stringValue());
        harness.stack()->pushViewController(page, true);
        env.advance(ui::ViewController::kTransitionSeconds);
        return page;
    }

    // Taps a sort tab of the plan list (tags 2 to 4).
    bool tapTab(BusroutesPage& page, int tag) {
        auto tab = page.view()->viewWithTag<ui::Button>(tag);
        const bool tapped = tab && testsupport::tap(tab);
        // The half-second advance lets the tab's new request and the table reload run, and this
        // happens whether or not the tab was found.
        env.advance(0.5);
        return tapped;
    }
    // The plan requests the service received, in order.
    std::vector<testsupport::ReceivedRequest> planRequests() { return harness.server().requestsTo(kPlanPath); }

    void pop() {
        // Popping without animation, then settling, leaves the stack final before the next step.
        harness.stack()->popViewController(false);
        env.settle();
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(harness.window()); }
    // Lets the toasts go.
    void clearToasts() { env.advance(5); }

    // The texts of the rows on show, row by row: legs, number, stations, walk, length.
    std::vector<std::vector<std::string>> rows(BusroutesPage& page) {
        std::vector<std::vector<std::string>> out;
        auto table = page.tableview();
        for (int r = 0; r < table->numberOfRows(0); ++r) {
            auto cell = table->cellForRow({0, r});
            // cellForRow gives cells only for rows on screen, so rows returns just the visible
            // rows, in order.
            if (!cell) continue;
            std::vector<std::string> texts;
            for (int tag = 1; tag <= 5; ++tag) {
                auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(tag));
                // Labels are tagged 1 to 5 in the cell; a missing one reads as "?" so the row
                // keeps five columns.
                texts.push_back(label ? label->text() : "?");
            }
            out.push_back(texts);
        }
        return out;
    }
};

}  // namespace plantest
