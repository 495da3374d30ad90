#pragma once

// The station board (every line at one station); its own page comes with
// the station board. Opened with the station's name as title and its StationID.

#include <string>

#include "shell/PlaceholderPage.h"

class EveryBusInZhanDianPage : public PlaceholderPage {
public:
    void setStationID(const std::string& v) { stationID_ = v; }
    const std::string& stationID() const { return stationID_; }

    std::string pageTitle() const override { return title(); }

private:
    std::string stationID_;
};
