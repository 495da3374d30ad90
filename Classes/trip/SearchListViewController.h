#pragma once

// The result list of the keyword place search (the scene "SearchList"): one
// row per place found, numbered from 0, with name, address, category and
// distance, and a last row "更多" that asks the kit's shared place query for
// its next page, which then replaces the rows. A row's map button makes its
// place the one the search page shows (DemoPoiObject::setPoiFavorite) and
// returns there.
//
// The list takes the shared query's delegate role when its view loads and
// gives it up when it closes (unless another page has taken it since), so no
// answer reaches a closed list. A failed or empty next page leaves the rows.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "mapkit/MBPoiQuery.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/TableView.h"

class SearchListViewController : public BasePage,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public mapkit::MBPoiQueryDelegate {
public:
    static constexpr const char* kSceneIdentifier = "SearchList";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kMoreCellIdentifier = "CellMore";
    static constexpr const char* kMoreTitle = "更多";
    // The tags of a place row's labels.
    static constexpr int kNameTag = 1;
    static constexpr int kAddressTag = 2;
    static constexpr int kCategoryTag = 3;
    static constexpr int kDistanceTag = 4;
    static constexpr int kNumberTag = 6;
    static constexpr double kPlaceRowHeight = 64;
    static constexpr double kMoreRowHeight = 44;

    // The page of the scene "SearchList", as the search page opens it.
    static std::shared_ptr<SearchListViewController> SearchList();

    ~SearchListViewController() override;

    // ---- Input, set before the push
    void setPoiList(std::vector<mapkit::MBPoiRecord> list) { poiList_ = std::move(list); }
    const std::vector<mapkit::MBPoiRecord>& poiList() const { return poiList_; }

    std::shared_ptr<ui::TableView> tableView() const { return table_; }

    void viewDidLoad() override;
    void viewDidClose() override;

    // The map button of a place row.
    void Dot(ui::Button& sender);

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath ip) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    // ---- The place query's reports
    void onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) override;

private:
    std::shared_ptr<ui::TableViewCell> placeCell(ui::TableView& table, std::size_t row);
    std::shared_ptr<ui::TableViewCell> moreCell(ui::TableView& table);

    std::vector<mapkit::MBPoiRecord> poiList_;
    std::shared_ptr<ui::TableView> table_;
};
