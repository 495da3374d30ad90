#pragma once

// The station panel: the content of the one row under an opened station of
// the line detail. It shows up to two arrival forecasts of the reply the
// line detail fetched for it (read, and its forecasts taken out, where the
// reply is read), and five buttons: 电子站牌 (31), 收藏本站
// (32), 刷新 (33), 到站提醒 (34) and 附近 (35). The line detail answers 31,
// 33 and 35; the panel answers 32 and 34 and hands a forecast's picture
// button to its delegate. It sends no request of its own.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "lines/SXView.h"
#include "ui/Button.h"
#include "ui/ViewController.h"

class EachBusListPage;

class lookImageDelegate {
public:
    virtual ~lookImageDelegate() = default;
    virtual void lookImageActionWithDic(const foundation::Value& forecast, const std::string& segmentID) = 0;
};

class SubCateViewController : public ui::ViewController, public SXViewDelegate {
public:
    // The forecasts of a station's reply as the panel shows them: how many
    // the reply lists (the panel's height and blocks follow from it) and the
    // first two, which are all it ever shows.
    struct Forecasts {
        std::size_t count = 0;
        foundation::Value::Array firstTwo;
        // Of the reply (RealtimeInfoList of element 0), moved out of it.
        static Forecasts of(foundation::Value reply);
    };

    // The line detail; held weakly, as the page holds its newest panel.
    std::weak_ptr<EachBusListPage> cateVC;
    foundation::Value subCates;  // the station (StationInfo)
    std::string routeID;
    // Set by the line detail; none shows no forecast.
    std::shared_ptr<const Forecasts> sub_forecasts;
    std::weak_ptr<lookImageDelegate> delegate;
    std::string up_down, stopStation;

    void viewDidLoad() override;

    // The forecasts the panel shows.
    const foundation::Value::Array& forecasts() const { return forecasts_; }
    std::size_t forecastCount() const { return forecastCount_; }

    void subCateBtnAction(ui::Button& sender);
    void toImageAction(ui::Button& sender);
    void showStationAlert(const std::string& routeID, const std::string& routeName, const std::string& stationID);
    static bool isArriveAlert(const std::string& routeID, const std::string& stationID);
    void arriveAlertChanged() override;

private:
    void addForecastBlock(const foundation::Value& forecast, double offset, int pictureTag);
    std::string stationID() const;
    foundation::Value::Array forecasts_;
    std::size_t forecastCount_ = 0;
};
