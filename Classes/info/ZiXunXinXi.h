#pragma once

// The news list (or a line's or a station's notices); its own page comes with the news pages.

#include <string>

#include "shell/PlaceholderPage.h"

class ZiXunXinXi : public PlaceholderPage {
public:
    void setRouteID(const std::string& value) { routeID_ = value; }
    std::string routeID() const { return routeID_; }
    void setStationID(const std::string& value) { stationID_ = value; }
    std::string stationID() const { return stationID_; }
    // A line's notices carry their own title.
    std::string pageTitle() const override { return routeID_.empty() ? "资讯消息" : "线路公告"; }

private:
    std::string routeID_{};
    std::string stationID_{};
};
