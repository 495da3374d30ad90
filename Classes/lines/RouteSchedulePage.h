#pragma once

// The line's timetable; its own page comes with the timetable. Opened with
// the line detail's title and RouteID.

#include <string>

#include "shell/PlaceholderPage.h"

class RouteSchedulePage : public PlaceholderPage {
public:
    void setRouteID(const std::string& v) { routeID_ = v; }
    const std::string& routeID() const { return routeID_; }

    std::string pageTitle() const override { return title(); }

private:
    std::string routeID_;
};
