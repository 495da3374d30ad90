/*
 * Shows one vehicle's live position on a map, with its details in a half-opaque panel. viewDidLoad
 * builds the map, the zoom and refresh buttons, the time strip and the panel, marks the rider's
 * stored position, and schedules the first request on the main queue; each refresh tap sends
 * another. The row maker cuts each reply down to the fields the page shows, then requestFinished
 * moves the marker to the vehicle, stamps the refresh time and rebuilds the panel labels. Once
 * closed_ is set, no request starts and no reply or failure is shown.
 */
#include "lines/EachBusInfo.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/DemoPoiObject.h"
#include "lines/LineRecords.h"
#include "lines/MapPositions.h"
#include "lines/MapZoomButton.h"
#include "shell/PublicMethodChrome.h"
#include "shell/ServerBase.h"
#include "shell/URLEncoding.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"

using foundation::Value;
using mapkit::MapPoint;

namespace {

// The rider's last located position, (0, 0) until it is known.
MapPoint riderPosition() { return DemoPoiObject::sharedDemoPoiObject().pos(); }

// A text field of the reply; an absent key reads as null.
const Value& field(const Value& reply, const char* key) {
    // The null is static so that the reference returned for an absent key outlives the call.
    static const Value null = Value::null();
    const Value& v = reply[key];
    return v.isNil() ? null : v;
}

std::string panelText(const Value& reply, const char* key, const char* format) {
    const Value& v = field(reply, key);
    // A null or absent field shows the no-information text instead of being formatted.
    if (v.isNull()) return "暂无信息";
    return foundation::format(format, v);
}

}  // namespace

std::string EachBusInfo::getUrlEncodeingString(const std::string& url) {
    // Characters kept as they are besides ASCII letters and digits; % is among them, so escapes
    // already in the text pass through unchanged.
    static const std::string kept = "!$&'()*+,-./:;=?@_~%#[]";
    std::string out;
    for (unsigned char c : url) {
        // Each byte of 0x80 or above fails every test and is escaped on its own. For example, a
        // space becomes %20, and each of the three UTF-8 bytes of a Chinese character becomes its
        // own %XX.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c < 0x80 && kept.find(char(c)) != std::string::npos);
        if (plain) {
            out += char(c);
        } else {
            char buf[4];
            // Two uppercase hex digits; the 4-byte buffer holds the %, the two digits and the
            // terminator.
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string EachBusInfo::requestURL(const std::string& vehicleName) {
    // The name is a value: escaped as one, so that "%", "&" or "#" in it stay
    // part of the name.
    return getUrlEncodeingString(foundation::format("%@BusService/Require_BusState/?Busname=%@", ServerBase::mainAPI(),
                                                    URLEncodedString(vehicleName)));
}

EachBusInfo::~EachBusInfo() {
    // Stops the scheduled first request from running once the page is destroyed.
    if (firstCall_) firstCall_->invalidate();
}

// ---- Life cycle

void EachBusInfo::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    const double height = ui::Screen::main().bounds().height();
    auto self = sharedAs<EachBusInfo>();

    backButton_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    backButton_->setBackgroundImage("back.png");
    backButton_->setBackgroundImage("back_h.png", ui::StateHighlighted);
    backButton_->addTarget(self, &EachBusInfo::goBackBtnPressed, ui::ControlEvent::TouchUpInside);
    navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(backButton_);
    PublicMethod::setWhiteBarTitle(*this);

    mapView_ = std::make_shared<mapkit::MBMapView>(view()->bounds());
    mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mapView_->setDelegate(std::static_pointer_cast<mapkit::MBMapViewDelegate>(self));
    // The starting zoom before any vehicle reply arrives.
    mapView_->setZoomLevel(10.0);
    view()->insertSubview(mapView_, 0);

    // Both zoom buttons are placed relative to the screen height, 49 points apart.
    zoomIn_ = lines::addZoomButton(*view(), 267, height - 256, "zoom_in", self, &EachBusInfo::ZoomIn);
    zoomOut_ = lines::addZoomButton(*view(), 267, height - 207, "zoom_out", self, &EachBusInfo::ZoomOut);

    timeStrip_ = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 40});
    timeStrip_->setTag(kTimeStripTag);
    timeStrip_->setBackgroundColor(ui::Color::black());
    timeStrip_->setAlpha(0.5);
    timeStrip_->setTextColor(ui::Color::white());
    timeStrip_->setFont(ui::Font::system(17));
    view()->addSubview(timeStrip_);

    refreshButton_ = std::make_shared<ui::Button>(ui::Rect{280, 10, 25, 25});
    refreshButton_->setBackgroundImage("shuaxin.png");
    refreshButton_->addTarget(self, &EachBusInfo::refreshTapped, ui::ControlEvent::TouchUpInside);
    view()->addSubview(refreshButton_);

    // The panel is 90 tall and sits 64 above the bottom of the screen's height.
    panel_ = std::make_shared<ui::View>(ui::Rect{0, height - 64 - 90, 320, 90});
    panel_->setTag(kPanelTag);
    panel_->setBackgroundColor(ui::Color::black());
    // Half opaque, with its labels.
    panel_->setAlpha(0.5);
    view()->addSubview(panel_);

    // The map first centres on the rider's stored position, which stays (0, 0) until a locator has
    // turned a point into a place name.
    const MapPoint here = riderPosition();
    mapView_->setWorldCenter(here);
    mapView_->setWorldCenter(here, true);
    // This rider marker stays until the first vehicle reply with a position replaces it.
    marker_ = makeMarker(here, mapkit::MBIcon::kRiderPosition, "我的位置");
    mapView_->addAnnotation(marker_);
    marker_->showCallout(true);

    std::weak_ptr<EachBusInfo> weak = self;
    // A zero delay starts the first request after viewDidLoad returns rather than inside it;
    // firstCall_ lets closing and destruction call it off.
    firstCall_ = foundation::dispatchMainAfter(0, [weak] {
        if (auto s = weak.lock()) s->ShuaXinShijan();
    });
}

std::shared_ptr<mapkit::MBAnnotation> EachBusInfo::makeMarker(MapPoint pos, int icon, const std::string& title) {
    auto m = std::make_shared<mapkit::MBAnnotation>(1, pos, icon, ui::Point{0.5, 0.5});
    auto style = m->calloutStyle();
    style.anchor = {0.5, 0};
    m->setCalloutStyle(style);
    m->setTitle(title);
    return m;
}

void EachBusInfo::viewDidClose() {
    // closed_ is checked by ShuaXinShijan, requestFinished and requestFailed.
    closed_ = true;
    if (firstCall_) firstCall_->invalidate();
    // Also replies whose transfer ended and that are still being read.
    requests_.cancelAll();
    // Clearing the delegate stops the map from calling back into a closed page.
    if (mapView_) mapView_->setDelegate({});
}

// ---- The request

void EachBusInfo::refreshTapped(ui::Button&) { ShuaXinShijan(); }

void EachBusInfo::ShuaXinShijan() {
    // After close, a refresh tap sends nothing.
    if (closed_) return;
    const std::string url = requestURL(idString_);
    foundation::logURL(url);
    // formRequest_ is replaced on each call; earlier requests are still followed through
    // requests_.
    formRequest_ = net::HttpRequest::make(url);
    formRequest_->setTimeout(20);
    // Of the reply, the fields the page shows, moved out where it is read.
    formRequest_->setRowMaker([](std::optional<Value> reply) {
        Value shown;
        // Anything but an object with keys names no vehicle.
        if (!reply || !reply->isDictionary() || reply->empty() || !reply->contains("Busid")) return shown;
        auto& fields = reply->mutableDictionary();
        for (const char* key : {"Busid", "Longitude", "Latitude", "Routename", "BusName", "CurrShiftInfo",
                                "NextShiftInfo", "OnoffworkInfo", "Rundirtion"}) {
            const auto it = fields.find(std::string_view(key));
            // Fields are moved, not copied, out of the reply; an absent key is left out, and
            // field() later reads it as null.
            if (it != fields.end()) shown.set(key, std::move(it->second));
        }
        return shown;
    });
    std::weak_ptr<EachBusInfo> weak = sharedAs<EachBusInfo>();
    // A tap does not cancel the requests before it, but a reply shows only
    // while no later one has shown.
    requests_.track(formRequest_, weak, &EachBusInfo::requestFinished, &EachBusInfo::requestFailed);
    formRequest_->startAsynchronous();
}

void EachBusInfo::requestFinished(net::HttpRequest& request) {
    if (closed_) return;
    const Value reply = request.takeRows<Value>().value_or(Value());
    // Anything but an object with keys names no vehicle.
    if (!reply.isDictionary() || reply.empty() || !reply.contains("Busid")) {
        PublicMethod::setAlertInfo("暂无信息", *view());
        return;
    }
    const Value& lon = field(reply, "Longitude");
    // A null longitude or the text "0" means there is no position: the marker stays where it is,
    // but the time strip and the panel are still updated.
    if (lon.isNull() || lon.stringValue() == "0") {
        PublicMethod::setAlertInfo("暂无车辆信息", *view());
    } else {
        const MapPoint pos = lines::mapPointOf(lon, reply["Latitude"]);
        mapView_->setWorldCenter(pos);
        mapView_->setWorldCenter(pos, true);
        // Only one marker is shown at a time: the rider marker, or the previous vehicle marker, is
        // removed first.
        if (marker_) mapView_->removeAnnotation(marker_);
        const Value& route = field(reply, "Routename");
        marker_ = makeMarker(pos, mapkit::MBIcon::kBus, route.isNull() ? "暂无" : foundation::format("%@", route));
        mapView_->addAnnotation(marker_);
        marker_->showCallout(true);
    }
    timeStrip_->setText(
        foundation::format("   刷新时间:%@", foundation::formatDate(foundation::wallNow(), "HH:mm:ss")));
    showPanel(reply);
}

void EachBusInfo::showPanel(const Value& reply) {
    // Walks a copy of the subview list, because removing views while walking the live list would
    // change it; only labels are removed.
    for (const auto& v : std::vector(panel_->subviews())) {
        if (std::dynamic_pointer_cast<ui::Label>(v)) v->removeFromSuperview();
    }
    struct Item {
        ui::Point at;
        const char* key;
        const char* format;
    };
    // Six labels in two columns of three, at x 10 and 160, with rows 20 apart.
    static const Item items[] = {
        {{10, 5}, "BusName", "车辆:%@"},         {{10, 25}, "CurrShiftInfo", "当前班次:%@"},
        {{10, 45}, "NextShiftInfo", "下一班次:%@"}, {{160, 5}, "Routename", "线路:%@"},
        {{160, 25}, "OnoffworkInfo", "工作时间:%@"}, {{160, 45}, "Rundirtion", "下一站：%@"},
    };
    for (const auto& item : items) {
        auto label = std::make_shared<ui::Label>(ui::Rect{item.at.x, item.at.y, 150, 20});
        label->setBackgroundColor(ui::Color::clear());
        label->setFont(ui::Font::system(14));
        label->setTextColor(ui::Color::white());
        label->setNumberOfLines(0);
        label->setText(panelText(reply, item.key, item.format));
        panel_->addSubview(label);
    }
}

// The texts of the panel's labels in subview order; the list is empty before viewDidLoad has made
// the panel.
std::vector<std::string> EachBusInfo::panelTexts() const {
    std::vector<std::string> texts;
    if (!panel_) return texts;
    for (const auto& v : panel_->subviews()) {
        if (auto l = std::dynamic_pointer_cast<ui::Label>(v)) texts.push_back(l->text());
    }
    return texts;
}

void EachBusInfo::requestFailed(net::HttpRequest&) {
    if (closed_) return;
    // A failure only shows the alert; the marker, the time strip and the panel keep their last
    // contents.
    PublicMethod::setAlertInfo("网络连接不畅", *view());
}

// ---- Buttons

void EachBusInfo::ZoomIn(ui::Button&) { lines::zoomBy(mapView_.get(), 1.0); }

void EachBusInfo::ZoomOut(ui::Button&) { lines::zoomBy(mapView_.get(), -1.0); }

void EachBusInfo::goBackBtnPressed(ui::Button&) { goBack(); }

void EachBusInfo::goBack() {
    // Back to the home page, not to the query page that opened this one.
    if (auto nav = navigationController()) nav->popToRootViewController(true);
}
