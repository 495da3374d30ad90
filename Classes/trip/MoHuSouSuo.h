#pragma once

// The "站点" tab of the search container: the stations whose name matches
// the rider's search text, asked of the main API once, on the pass of the
// main loop after the page loads (synchronously, up to 5 s). A tap on a
// station hands its record, with the field number, to the container.
//
// A failed search shows "网络连接不畅"; a reply that holds no station (empty,
// not JSON, not a list) leaves the list as it is without a message, and
// entries that are not records are left out. A reply of thousands of
// stations is read where it is read (a reply reader for one over 64 KB), and
// the rows are made only for the stations in sight.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/BasePage.h"
#include "ui/TableView.h"

class MoHuSouSuoDelegate {
public:
    virtual ~MoHuSouSuoDelegate() = default;
    virtual void setPoiToField(const foundation::Value& station, std::uint64_t number) = 0;
};

class MoHuSouSuo : public BasePage, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "CellIdentifier";

    ~MoHuSouSuo() override;

    // ---- Inputs, set by the container before the view loads
    void setStationName(const std::string& text) { StationName_ = text; }
    const std::string& StationName() const { return StationName_; }
    void setNumuber(std::uint64_t number) { numuber_ = number; }
    std::uint64_t numuber() const { return numuber_; }
    void setDelegate(std::weak_ptr<MoHuSouSuoDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- State
    const foundation::Value::Array& SearchArray() const { return SearchArray_; }
    std::shared_ptr<ui::TableView> SearchTableview() const { return SearchTableview_; }
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }

    // The request URL for a search text.
    static std::string requestURL(const std::string& stationName);

    void viewDidLoad() override;
    // Sends the search and returns once its reply or failure is handled.
    void seachTableviewing();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    const std::vector<double>* rowHeights(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

private:
    std::string StationName_;
    std::uint64_t numuber_ = 0;
    std::weak_ptr<MoHuSouSuoDelegate> delegate_;
    foundation::Value::Array SearchArray_;
    // The rows' heights, one per station, made with the stations.
    std::vector<double> heights_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    net::ReplyOrder order_;
    std::shared_ptr<ui::TableView> SearchTableview_;
};
