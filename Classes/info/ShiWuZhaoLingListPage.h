#pragma once

// The lost-and-found list "失物招领": things found on the buses, page by page
// (synchronous, 5 s), with the news bar at the bottom. The reply of page 1
// is kept in the store and shown again when a later page-1 reply cannot be
// read. A row opens the item's detail.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "info/ReplyRecords.h"
#include "net/HttpRequest.h"
#include "shell/DemoListPage.h"
#include "shell/NewsBarPage.h"

class ShiWuZhaoLingListPage : public DemoListPage, public NewsBarPage {
public:
    static constexpr double kTimeout = 5;
    // The store key of a page's reply text (only page 1 is kept).
    static std::string storeKey(std::int64_t page);

    ~ShiWuZhaoLingListPage() override;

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
    // A page's rows as made where its reply is read.
    struct Rows {
        info::RecordPage page;
        bool fromStore = false;  // the kept first page, in place of an unreadable one
    };
    void toast(const std::string& text);
    void cancelRequest();
};
