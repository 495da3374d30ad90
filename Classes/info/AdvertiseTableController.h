#pragma once

// The advert list: city-wide adverts ("City") or the adverts near one
// station ("Station", with {"StationID": id} as its filter), in pages of 5.
// Pages embed it: they create it, set its type (and filter), keep it, and
// place its view in a frame of their choosing; reading the view loads the
// first page. It pages forward while replies bring full pages and starts
// again at page 1 on every pull-down.
//
// Requests are asynchronous (20 s) and one at a time: starting one cancels
// the one still under way, so that a late page never lands on the rows of a
// newer request. A reply counts only with a member "success"; failures and
// replies that do not count change nothing and show nothing. A type other
// than "City" or "Station" lists nothing and asks nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "info/ReplyRecords.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/DemoListPage.h"

class AdvertiseTableController : public DemoListPage {
public:
    ~AdvertiseTableController() override;

    // The inputs, set before the view is read.
    void setQueryType(const std::string& v) { queryType_ = v; }
    const std::string& queryType() const { return queryType_; }
    void setQueryFilter(const std::map<std::string, std::string>& v) { queryFilter_ = v; }
    const std::map<std::string, std::string>& queryFilter() const { return queryFilter_; }

    // The request of the type and the current page; nothing for another type.
    std::optional<std::string> requestURL() const;

    // ---- Operations
    void getInfoList();
    void addItemsOnTop();
    void addItemsOnBottom();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    // The current time in the short time style, a blank and a random number.
    static std::string createRandomValue();

    // ---- State, read by the tests as the rider would see it
    foundation::Value aryData = foundation::Value::array();
    std::int64_t currentPage = 1;
    std::shared_ptr<net::HttpRequest> formRequest;

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewDidClose() override;

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

protected:
    void refresh() override;
    void loadMore() override;
    // The footer says nothing more after a page, even while more may come.
    void didEndLoadingMore() override;

private:
    // A page of adverts as made where its reply is read.
    struct Adverts {
        bool counts = false;  // the reply has a member "success"
        info::RecordPage page;
    };
    void cancelRequest();

    std::string queryType_;
    std::map<std::string, std::string> queryFilter_;
    // The page number the request under way asked for.
    std::int64_t requestedPage_ = 1;
    net::ReplyOrder order_;
};
