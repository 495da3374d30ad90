#pragma once

// The nearby page's list of places found for a keyword or a place category
// near a point: the map kit's places, after any places of the server's
// keyword search that the nearby page put ahead of them. A row shows a
// number, the name, the address and the distance; pulling up asks the kit's
// shared query for its next page, which replaces the rows. A tapped row goes
// back to the delegate and the list closes. Main thread only.
//
// The list takes the shared query over when it loads and lets it go when it
// closes (unless another page has taken it since), so that no answer reaches
// a closed list. The popup menu shares the rows as text or as a screenshot
// and opens the feedback page.

#include <memory>
#include <string>
#include <vector>

#include "mapkit/MBPoiQuery.h"
#include "shell/BasePage.h"
#include "shell/DemoListPage.h"
#include "ui/AlertView.h"
#include "ui/FanOutMenu.h"

class SearchListPageDelegate {
public:
    virtual ~SearchListPageDelegate() = default;
    virtual void setPoinOnMap(const mapkit::MBPoiRecord& place) = 0;
};

class SearchListPage : public DemoListPage,
                       public BasePage,
                       public mapkit::MBPoiQueryDelegate,
                       public ui::FanOutMenuDelegate,
                       public ui::AlertViewDelegate {
public:
    ~SearchListPage() override;

    // ---- Inputs, set before the push
    void setSearchKeyword(std::string keyword) { searchKeyword_ = std::move(keyword); }
    const std::string& searchKeyword() const { return searchKeyword_; }
    // Held strongly: the opener stays while the list shows.
    void setDelegate(std::shared_ptr<SearchListPageDelegate> delegate) { delegate_ = std::move(delegate); }
    void setPoiList(std::vector<mapkit::MBPoiRecord> list) { poiList_ = std::move(list); }
    const std::vector<mapkit::MBPoiRecord>& poiList() const { return poiList_; }

    // The popup menu: 分享, 意见反馈.
    std::shared_ptr<ui::FanOutMenu> menu() const { return menu_; }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewDidClose() override;

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    // ---- The place query's reports: a page of results replaces the rows.
    void onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) override;

    // ---- Menu, sharing, feedback
    void menuDidSelectItem(ui::FanOutMenu&, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;
    // Offers the share choice.
    void goShare();
    // Shares the rows as text, or a screenshot.
    void goShare(bool isText);
    // "在附近找 <keyword>：" and the numbered rows.
    std::string shareText() const;
    void goAdvice();

protected:
    void refresh() override;
    void loadMore() override;

private:
    void refreshStep();
    void loadMoreStep();

protected:
    std::string searchKeyword_;
    std::shared_ptr<SearchListPageDelegate> delegate_;
    std::vector<mapkit::MBPoiRecord> poiList_;
    std::shared_ptr<ui::FanOutMenu> menu_;
};
