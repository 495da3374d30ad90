#pragma once

// The nearby page's list of places found for a keyword or a place category
// near a point: the map kit's places, after any places of the server's
// keyword search that the nearby page put ahead of them (shared with it). A row shows a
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
#include "trip/PlaceQueryListPage.h"
#include "trip/ResultSharePage.h"

class SearchListPageDelegate {
public:
    virtual ~SearchListPageDelegate() = default;
    virtual void setPoinOnMap(const mapkit::MBPoiRecord& place) = 0;
};

class SearchListPage : public PlaceQueryListPage, public ResultSharePage {
public:
    // ---- Inputs, set before the push
    void setSearchKeyword(std::string keyword) { searchKeyword_ = std::move(keyword); }
    const std::string& searchKeyword() const { return searchKeyword_; }
    // Held strongly: the opener stays while the list shows.
    void setDelegate(std::shared_ptr<SearchListPageDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- Life cycle
    void viewDidLoad() override;

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    // ---- Sharing
    // "在附近找 <keyword>：" and the numbered rows.
    std::string shareText() const override;

protected:
    std::string searchKeyword_;
    std::shared_ptr<SearchListPageDelegate> delegate_;
};
