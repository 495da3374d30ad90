#include "info/AdvertItem.h"

#include <cstdio>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/DemoPoiObject.h"
#include "shell/AppDelegate.h"
#include "shell/AppSideMenu.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodRequests.h"
#include "shell/URLEncoding.h"
#include "trip/BusroutesPage.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

using foundation::format;

namespace AdvertItem {

std::string field(const foundation::Value& item, const char* key) {
    const foundation::Value& v = item[key];
    return v.isNil() || v.isNull() ? std::string() : v.description();
}

std::string dialNumber(const foundation::Value& item) {
    const auto dialable = [](char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == '-' || c == ',' || c == ';';
    };
    // Blanks, brackets and dots lay a number out; they are not dialled.
    const auto layout = [](char c) { return c == ' ' || c == '(' || c == ')' || c == '.'; };
    // Only the first number: an extension ("转 8") or a second number after
    // a "/" is never run into it.
    std::string out;
    for (char c : field(item, "tel")) {
        if (dialable(c)) {
            out += c;
        } else if (!layout(c) && !out.empty()) {
            break;  // text before the number ("电话：") is passed over
        }
    }
    // A pause with nothing after it dials nothing.
    while (!out.empty() && (out.back() == ',' || out.back() == ';')) out.pop_back();
    return out;
}

std::optional<std::string> coordinate(const foundation::Value& item, const char* key) {
    const foundation::Value& v = item[key];
    // A number in the reply counts as its text; true and false are no numbers.
    if (!v.isText() && !v.isInteger() && !v.isReal()) return std::nullopt;
    const std::string text = v.description();
    std::size_t i = text.starts_with("-") ? 1 : 0;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    return text;
}

std::string clickURL(const foundation::Value& item, const std::string& location) {
    return PublicMethod::getUpdateAdvertiseClickUrl(URLEncodedString(field(item, "adid")), location);
}

std::shared_ptr<net::HttpRequest> countClick(const foundation::Value& item, const std::string& location) {
    auto request = net::HttpRequest::make(clickURL(item, location));
    request->setTimeout(kTimeout);
    // The count's reply tells the app nothing: no callbacks, so the request
    // can outlive the row or page that sent it.
    request->startAsynchronous();
    return request;
}

namespace {

void counted(const foundation::Value& item, const std::string& location, const ClickSent& sent) {
    auto request = countClick(item, location);
    if (sent) sent(request);
}

std::shared_ptr<ui::NavigationController> contentStack() {
    auto app = AppDelegate::shared();
    if (!app || !app->sideMenu) return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(app->sideMenu->contentViewController());
}

}  // namespace

void confirmCall(const foundation::Value& item, const std::string& location, ClickSent sent) {
    auto alert =
        std::make_shared<ui::AlertView>(kCallTitle, kCallMessage, std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                        std::vector<std::string>{"确定"});
    // The alert keeps its own copy of the advert: the list may be replaced
    // while it shows.
    alert->setOnDismiss([item, location, sent, cancel = alert->cancelButtonIndex()](int index) {
        if (index == cancel) return;
        const std::string number = dialNumber(item);
        if (!number.empty()) ui::Application::shared().openURL(format("tel://%@", number));
        counted(item, location, sent);
    });
    alert->show();
}

void openRoute(const foundation::Value& item, const std::string& location, ClickSent sent) {
    const auto lon = coordinate(item, "longitude");
    const auto lat = coordinate(item, "latitude");
    if (!lon || !lat) {
        counted(item, location, sent);
        return;
    }
    const mapkit::MapPoint me = DemoPoiObject::sharedDemoPoiObject().pos();
    auto stack = contentStack();
    if (me.x == 0) {
        if (stack) PublicMethod::setAlertInfo(kNotLocated, *stack->view());
        return;
    }
    auto page = std::make_shared<BusroutesPage>();
    page->setBeginPoint(format("%@,%@", PublicMethod::formatLonLat(foundation::Value(format("%d", me.x))),
                               PublicMethod::formatLonLat(foundation::Value(format("%d", me.y)))));
    page->setBeginPointName(kMyPlace);
    page->setOverPoint(format("%@,%@", PublicMethod::formatLonLat(foundation::Value(*lon)),
                              PublicMethod::formatLonLat(foundation::Value(*lat))));
    page->setOverPointName(field(item, "title"));
    if (stack) stack->pushViewController(page, true);
    counted(item, location, sent);
}

}  // namespace AdvertItem
