#pragma once

// The route panel: the content of the one row under an opened line of the
// station board. It lays out one line's record at the station (first and
// last shift, up to two arrival forecasts) and hands its three buttons,
// told apart by their titles, to its delegate: 到站提醒, 查看路线, 刷新.
// It sends no request; the board makes a new one every time it builds the row.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Button.h"
#include "ui/View.h"

class DZTXDetailViewDelegate {
public:
    virtual ~DZTXDetailViewDelegate() = default;
    virtual void ChaKanXianLu(const std::string& routeID, const std::string& showTitle, const std::string& showid,
                              const std::string& title) = 0;
    virtual void daoZhanTiXing(const std::string& routeID, const std::string& routeName,
                               const std::string& stationID) = 0;
    virtual void shuaXin(const std::string& section) = 0;
};

class DZTXDetailView : public ui::View {
public:
    explicit DZTXDetailView(ui::Rect frame = {}) : ui::View(frame) {}

    // The board. Held weakly: the board holds its rows through its table.
    std::weak_ptr<DZTXDetailViewDelegate> delegate;

    // Builds the whole content from record (nil: no record) of section n.
    void setview(const foundation::Value& record, int section);
    void btnPressed(ui::Button& sender);

    const foundation::Value& eachDictInfo() const { return eachDictInfo_; }
    const std::string& sectionStr() const { return sectionStr_; }

private:
    foundation::Value eachDictInfo_ = foundation::Value::dictionary();
    std::string sectionStr_;
};
