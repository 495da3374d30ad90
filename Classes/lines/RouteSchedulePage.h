#pragma once

// The line's timetable: the description of each direction in a header band
// and the day's departures in a numbered two-column list (the two directions
// side by side, or one direction two to a row). Its popup menu shares the
// timetable as text or as a screenshot and opens the feedback page.
//
// The opener sets the title (the line's name) and the RouteID before the push.

#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/BasePage.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class RouteSchedulePage : public BasePage,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public ui::FanOutMenuDelegate,
                          public ui::AlertViewDelegate {
public:
    ~RouteSchedulePage() override;

    void setRouteID(const std::string& v) { routeID_ = v; }
    const std::string& routeID() const { return routeID_; }

    // ---- The parts of the last reply (nil when absent)
    const foundation::Value& LineMDescript() const { return lineMDescript_; }
    const foundation::Value& SegmomentUpDescript() const { return upDescript_; }
    const foundation::Value& SegupmList() const { return upList_; }
    const foundation::Value& SegmomentDownDescript() const { return downDescript_; }
    const foundation::Value& SegdownmList() const { return downList_; }
    std::shared_ptr<ui::TableView> tableView() const { return table_; }
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }
    std::shared_ptr<ui::FanOutMenu> menu() const { return menu_; }
    std::shared_ptr<ui::Label> headerLabel(int tag) const;

    // The text that 文字分享 shares.
    std::string shareText() const;

    void viewDidLoad() override;
    void viewDidClose() override;

    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    void goSet();
    void goShare();
    void goAdvice();
    void goClose();

    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 40; }
    void menuDidSelectItem(ui::FanOutMenu&, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

private:
    // The parts of a reply, taken out of it where it is read.
    struct Schedule {
        bool usable = false;  // an object with keys
        foundation::Value lineMDescript, upDescript, upList, downDescript, downList;
    };
    std::size_t upCount() const;
    std::size_t downCount() const;
    void removeOverlay();

    std::string routeID_;
    foundation::Value lineMDescript_, upDescript_, upList_, downDescript_, downList_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    net::ReplyOrder order_;
    std::shared_ptr<ui::View> container_, band_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::FanOutMenu> menu_;
    bool closed_ = false;
};
