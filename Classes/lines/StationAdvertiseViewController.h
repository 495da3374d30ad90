#pragma once

// The adverts near a station: the station's advert list below the title
// bar (back and home buttons). Opened with the station's name as title and
// its StationID; the list appears, disappears and closes with the page.

#include <memory>
#include <string>

#include "shell/BasePage.h"
#include "ui/View.h"

class AdvertiseTableController;

class StationAdvertiseViewController : public BasePage {
public:
    void setStationID(const std::string& v) { stationID_ = v; }
    const std::string& stationID() const { return stationID_; }

    std::shared_ptr<AdvertiseTableController> advertiseTableController() const { return advertiseTableController_; }
    std::shared_ptr<ui::View> tableViewAdvertise() const { return tableViewAdvertise_; }

    void viewDidLoad() override;

protected:
    std::vector<std::shared_ptr<ui::ViewController>> visibleChildren() const override;
    std::vector<std::shared_ptr<ui::ViewController>> allChildren() const override;

private:
    std::string stationID_;
    std::shared_ptr<AdvertiseTableController> advertiseTableController_;
    std::shared_ptr<ui::View> tableViewAdvertise_;
};
