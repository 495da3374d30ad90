#pragma once

// The plan list: the transfer plans between a start and an end point, one
// row per plan, in one of three sort orders chosen by tabs ("较快捷",
// "少换乘", "少步行"). The page asks the transfer-plan service while it
// loads and again for every tab, synchronously, and shows the plans of the
// last reply; a row opens the plan detail. Its popup menu shares all plans
// and opens the feedback page.
//
// The opener sets the points (longitude and latitude in decimal degrees,
// separated by a comma) and their names before the push.
//
// A reply may hold thousands of plans: they are read where the reply is read
// (a reply reader for one over 64 KB), the rows are made only for the plans
// in sight, and the plan detail shares the page's plans rather than copying them.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/BasePage.h"
#include "trip/PlanReply.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/FanOutMenu.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"

namespace net {
class XmlDocument;
}

class BusroutesPage : public BasePage,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::FanOutMenuDelegate,
                      public ui::AlertViewDelegate {
public:
    ~BusroutesPage() override;

    // ---- Inputs
    void setBeginPoint(const std::string& v) { beginPoint_ = v; }
    void setOverPoint(const std::string& v) { overPoint_ = v; }
    void setBeginPointName(const std::string& v) { beginPointName_ = v; }
    void setOverPointName(const std::string& v) { overPointName_ = v; }
    const std::string& beginPoint() const { return beginPoint_; }
    const std::string& overPoint() const { return overPoint_; }
    const std::string& beginPointName() const { return beginPointName_; }
    const std::string& overPointName() const { return overPointName_; }

    // ---- The plans of the last reply
    const std::string& sortType() const { return sortType_; }
    const foundation::Value& BusDict() const { return lists_->BusDict; }
    const foundation::Value::Array& itemDict() const { return lists_->itemDict; }
    const foundation::Value::Array& walkArray() const { return lists_->walkArray; }
    const foundation::Value::Array& lineArray() const { return lists_->lineArray; }
    const foundation::Value::Array& linePointArray() const { return lists_->linePointArray; }
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }
    std::shared_ptr<ui::TableView> tableview() const { return tableview_; }
    std::shared_ptr<ui::FanOutMenu> menu() const { return menu_; }

    // The request URL of the service for these points and sort word. The city
    // is escaped; each side of a point's first "," is escaped on its own, so
    // coordinates go out byte for byte and nothing else can add parameters.
    static std::string requestURL(const std::string& beginPoint, const std::string& overPoint,
                                  const std::string& sortType);

    // ---- Life cycle
    void viewDidLoad() override;

    // ---- The request: sends it synchronously and returns after its reply
    // or its failure has been handled.
    void getCountiesFromUrlByProvinceId();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    // Shows the plans of a reply (read where the reply was read).
    void parseDire(plans::PlanReply reply);
    void tabBtnPressed(ui::Button& sender);

    // ---- Menu, sharing, feedback
    void goShare();
    void goShare(bool text);
    // The text that 文字分享 shares.
    std::string shareText() const;
    void goAdvice();
    void menuDidSelectItem(ui::FanOutMenu&, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

    // ---- Table
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    const std::vector<double>* rowHeights(ui::TableView&, int section) override;
    void didSelectRow(ui::TableView&, ui::IndexPath ip) override;

private:
    void addTab(int tag, double x, const std::string& title);
    void redraw();

    std::string beginPoint_, overPoint_, beginPointName_, overPointName_;
    std::string sortType_ = "subway";
    std::shared_ptr<const plans::PlanLists> lists_ = std::make_shared<const plans::PlanLists>();
    // The rows' heights, one per plan, made with the plans.
    std::vector<double> heights_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    net::ReplyOrder order_;
    std::shared_ptr<ui::ImageView> indicator_;
    std::shared_ptr<ui::TableView> tableview_;
    std::shared_ptr<ui::FanOutMenu> menu_;
};
