#pragma once

// The station search results: the stations whose name matches the text the
// rider typed on the bus query page, one row each with its name and
// description; a tap opens that station's board. The page asks once, while
// it loads, and keeps no history.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "ui/Label.h"
#include "ui/TableView.h"

// A row: title (tag 1) over description (tag 2).
class MlgbCell : public ui::TableViewCell {
public:
    explicit MlgbCell(const std::string& reuseIdentifier);
    // The title as it is; the memo trimmed, or "暂无描述" when there is none.
    void setTitle(const std::string& title, const foundation::Value& memo);
};

class EachBusByZhanDianPage : public BasePage, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 40;
    // The reply's stations and their rows' heights, made where the reply is read.
    struct Rows {
        foundation::Value::Array stations;
        std::vector<double> heights;
    };

    ~EachBusByZhanDianPage() override;

    void setKeyword(const std::string& v) { keyword_ = v; }
    const std::string& Keyword() const { return keyword_; }
    const foundation::Value::Array& infoArray() const { return infoArray_; }
    std::shared_ptr<ui::TableView> tableview() const { return table_; }

    void viewDidLoad() override;
    void viewDidClose() override;
    void goBackBtnPressed();

    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
    const std::vector<double>* rowHeights(ui::TableView&, int) override { return &heights_; }
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

private:
    std::string keyword_;
    foundation::Value::Array infoArray_;
    std::vector<double> heights_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<net::HttpRequest> formRequest_;
};
