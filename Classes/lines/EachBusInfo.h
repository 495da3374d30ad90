#pragma once

// The vehicle page: the state of one vehicle the rider named (its line, its
// current and next shift, its working hours and next station) in a panel at
// the bottom, the time of the last answer in a strip at the top, and, when
// the vehicle reports a position, its marker on the map. The map opens on
// the rider's position. The page asks once when it loads and again on every
// tap of its refresh button; it has no timer.
//
// The opener sets the vehicle's name (setIdString) and the title before the push.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "mapkit/MBMapView.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/Label.h"

class EachBusInfo : public BasePage, public mapkit::MBMapViewDelegate {
public:
    static constexpr int kTimeStripTag = 111;
    static constexpr int kPanelTag = 999;

    // Percent-escapes a whole URL: ASCII letters and digits and the characters
    // "!$&'()*+,-./:;=?@_~%#[]" stay, every other byte of the UTF-8 form
    // becomes "%" and two upper-case hexadecimal digits.
    static std::string getUrlEncodeingString(const std::string& url);
    // The request URL for a vehicle name (the name escaped as a value).
    static std::string requestURL(const std::string& vehicleName);

    ~EachBusInfo() override;

    void setIdString(const std::string& v) { idString_ = v; }
    const std::string& idString() const { return idString_; }

    // ---- State
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    // The page's one marker: the rider's position, later the vehicle.
    std::shared_ptr<mapkit::MBAnnotation> marker() const { return marker_; }
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }
    std::shared_ptr<ui::Label> timeStrip() const { return timeStrip_; }
    std::shared_ptr<ui::View> panel() const { return panel_; }
    std::shared_ptr<ui::Button> refreshButton() const { return refreshButton_; }
    std::shared_ptr<ui::Button> backButton() const { return backButton_; }
    // The panel's label texts in the order they stand (left column, then right).
    std::vector<std::string> panelTexts() const;

    // ---- Life cycle
    void viewDidLoad() override;
    void viewDidClose() override;

    void ShuaXinShijan();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    void ZoomIn(ui::Button& sender);
    void ZoomOut(ui::Button& sender);
    void goBackBtnPressed(ui::Button& sender);
    void goBack() override;

private:
    void refreshTapped(ui::Button& sender);
    void showPanel(const foundation::Value& reply);
    std::shared_ptr<mapkit::MBAnnotation> makeMarker(mapkit::MapPoint pos, int icon, const std::string& title);

    std::string idString_;
    std::shared_ptr<mapkit::MBMapView> mapView_;
    std::shared_ptr<mapkit::MBAnnotation> marker_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    // The requests of the vehicle: taps do not cancel earlier ones, closing
    // does; a reply older than one shown is not shown.
    net::ReplyOrder requests_{net::ReplyOrder::Older::Kept};
    std::shared_ptr<foundation::Timer> firstCall_;
    std::shared_ptr<ui::Label> timeStrip_;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Button> refreshButton_, backButton_, zoomIn_, zoomOut_;
    bool closed_ = false;
};
