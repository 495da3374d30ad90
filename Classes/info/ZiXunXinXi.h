#pragma once

// The news list "资讯消息", or one line's notices "线路公告", or one
// station's notices; a row opens the news pager on that item.
//
// The mode follows from the two inputs, each an optional text: a RouteID
// that is set and not empty lists that line's notices (back and home
// buttons, no news bar); else a StationID that is set and not empty lists
// that station's notices; else the general news. Only a page opened with
// neither input set (the home page's news button) pages on: an opener that
// sets either, even to the empty text, gets one page.
//
// Requests are asynchronous (5 s) and one at a time: starting one cancels
// the one still under way, so that a late reply for another page never
// lands on the list. Pulling the list down asks page 1 again; nearing its
// end asks the next page, while more pages are allowed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "shell/DemoListPage.h"
#include "shell/NewsBarPage.h"

class ZiXunXinXi : public DemoListPage, public NewsBarPage {
public:
    enum class Mode { News, LineNotices, StationNotices };
    static constexpr double kTimeout = 5;

    ~ZiXunXinXi() override;

    // The inputs, set before the page is pushed; unset differs from "".
    void setRouteID(const std::optional<std::string>& value) { routeID_ = value; }
    std::optional<std::string> routeID() const { return routeID_; }
    void setStationID(const std::optional<std::string>& value) { stationID_ = value; }
    std::optional<std::string> stationID() const { return stationID_; }

    Mode mode() const;
    // Whether further pages may ever be asked: neither input set.
    bool isPaged() const { return !routeID_ && !stationID_; }
    // The request of the current mode and page.
    std::string requestURL() const;

    // ---- Page operations
    void getInfoList();
    void addItemsOnTop();
    void addItemsOnBottom();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

    // ---- State, read by the tests as the rider would see it
    foundation::Value items = foundation::Value::array();
    std::int64_t currentPage = 1;
    std::shared_ptr<net::HttpRequest> request;

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidClose() override;

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

protected:
    void refresh() override;
    void loadMore() override;

private:
    void toast(const std::string& text);
    void cancelRequest();

    std::optional<std::string> routeID_;
    std::optional<std::string> stationID_;
    // A page of items as made where its reply is read.
    struct Page {
        bool usable = false;        // the reply is an array
        std::size_t elements = 0;   // its elements, records or not
        foundation::Value::Array items;
    };
    // The page number the request under way asked for.
    std::int64_t requestedPage_ = 1;
};
