#pragma once

// A paged list of articles, made to be embedded in another page: the
// embedding page sets its size, the list request (address and form fields)
// and the navigation stack on which a row opens its page, before the view
// loads. Each page of articles is a form POST of those fields and
// "PageIndex" (from 0), 60 s, asynchronous; the reply is a JSON object with
// "ArticleList" (the articles; each shows its "Name") and
// "PageInfo"."PageCount". The raw reply of the last first page that had an
// "ArticleList" is kept under "KPTableview_array" and stands in for a
// failed or list-less reply.
//
// Pulling the list down asks page 0 again; pushing it beyond its end by
// more than 30 points asks the next page while the server has more. Both
// complete at once, without waiting for the reply, and no further page is
// asked until that reply has come. One request at a time:
// starting one cancels the one under way with its callbacks cleared, so a
// late page never lands on a newer list; closing the page cancels it too.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/BasePage.h"
#include "shell/DemoListPage.h"
#include "ui/NavigationController.h"

class CustomTableView : public DemoListPage, public BasePage {
public:
    static constexpr double kTimeout = 60;
    // Pushed beyond the end of the list by more than this, the next page loads.
    static constexpr double kLoadMoreTrigger = -30;
    static constexpr const char* kStoreKey = "KPTableview_array";

    ~CustomTableView() override;

    // ---- Set by the embedding page before the view loads
    void setTableviewWidth(float width) { tableviewWidth = width; }
    void setTableviewHeight(float height) { tableviewHeight = height; }
    void setRequestUrl(const std::string& url) { requestUrl = url; }
    void setKeyArray(const std::vector<std::string>& keys) { keyArray = keys; }
    void setValueArray(const std::vector<std::string>& values) { valueArray = values; }
    // Weak: the stack owns its pages. Unset, rows open on the page's own stack.
    void setSuperNav(const std::shared_ptr<ui::NavigationController>& nav) { superNav = nav; }
    void setTableViewCellType(std::int64_t type) { tableViewCellType = type; }

    // The row height of a cell type: 60 for 0, 1 and 2, 40 for 3, else 0.
    static double rowHeightFor(std::int64_t cellType);
    // "PageCount" read as an integer: a JSON integer, or a text of digits
    // (an optional sign first); anything else, or nothing, is 0.
    static std::int64_t pageCountOf(const foundation::Value& pageInfo);

    // ---- Page operations
    void getInfoList();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

    // ---- State
    float tableviewWidth = 0;
    float tableviewHeight = 0;
    std::string requestUrl;
    std::vector<std::string> keyArray;
    std::vector<std::string> valueArray;
    std::weak_ptr<ui::NavigationController> superNav;
    std::int64_t tableViewCellType = 0;
    foundation::Value infoArray = foundation::Value::array();
    std::int64_t currentPage = 0;
    std::int64_t pageCount = 0;
    std::shared_ptr<net::HttpRequest> request;

    // ---- Life cycle
    void viewDidLoad() override;
    void viewDidClose() override;

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath ip) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

protected:
    // The header and the footer show this list's own texts while it loads.
    void pinHeaderView() override;
    void refresh() override;
    void willBeginLoadingMore() override;
    void loadMore() override;

private:
    void addItemsOnTop();
    void addItemsOnBottom();
    void toast(const std::string& text);
    void cancelRequest();
    // After a failure: the articles of the stored first page, when one is stored.
    void showStoredArticles(bool stored, foundation::Value::Array articles);

    // A page of articles as made where its reply is read.
    struct Articles {
        bool listed = false;  // the reply had an "ArticleList"; else the stored page's
        foundation::Value::Array records;
        std::int64_t pageCount = 0;
    };
    net::ReplyOrder order_;
    // Owns the reading of the stored page after a failure; replaced (and the
    // reading dropped) by a new request or the page's close.
    std::shared_ptr<int> storeReading_ = std::make_shared<int>(0);
};
