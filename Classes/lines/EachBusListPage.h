#pragma once

// The line detail page; its own screens come with the line pages. It takes
// its line from the setters below (the arrival-reminder notification opens
// it at the notified station).

#include <string>

#include "shell/PlaceholderPage.h"

class EachBusListPage : public PlaceholderPage {
public:
    void setShowTitle(const std::string& v) { showTitle_ = v; }
    void setShowid(const std::string& v) { showid_ = v; }
    void setRouteID(const std::string& v) { routeID_ = v; }
    void setSegmentID(const std::string& v) { segmentID_ = v; }
    void setSegmentName(const std::string& v) { segmentName_ = v; }
    const std::string& showTitle() const { return showTitle_; }
    const std::string& showid() const { return showid_; }
    const std::string& routeID() const { return routeID_; }
    const std::string& segmentID() const { return segmentID_; }
    const std::string& segmentName() const { return segmentName_; }

    std::string pageTitle() const override { return title(); }

private:
    std::string showTitle_, showid_, routeID_, segmentID_, segmentName_;
};
