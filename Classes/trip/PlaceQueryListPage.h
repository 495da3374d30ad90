#pragma once

// A list page of the map kit's places that the kit's one shared place query
// fills: each page of results it reports replaces the rows. Pulling up asks
// the query for its next page while it has one; there is no header, so a
// refresh completes on the next pass. The page takes the query over (default
// parameters, mode 0) when it says so, and lets it go when it closes or dies,
// unless another page has taken it since, so that no answer reaches a closed
// list. Main thread only.
//
// The rows may be shared with the page that opened the list (the places of a
// server search, thousands of them): they are never copied, and let go of on
// a reply reader.

#include <memory>
#include <vector>

#include "mapkit/MBPoiQuery.h"
#include "shell/DemoListPage.h"

class PlaceQueryListPage : public DemoListPage, public mapkit::MBPoiQueryDelegate {
public:
    ~PlaceQueryListPage() override;

    const std::vector<mapkit::MBPoiRecord>& poiList() const { return *poiList_; }
    // The rows, shared.
    void sharePoiList(std::shared_ptr<const std::vector<mapkit::MBPoiRecord>> list);
    // The rows, the page's own.
    void setPoiList(std::vector<mapkit::MBPoiRecord> list);

    void viewDidClose() override;

    // A page of results replaces the rows; the footer offers more only while
    // the query has a further page.
    void onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) override;

protected:
    // Sets the shared query up for this page and makes it the query's delegate.
    void takeQuery();
    // The list on a clear ground without separators, with the footer but no
    // header; it offers more while the query has a further page.
    void setUpList();

    void refresh() override;
    void loadMore() override;

private:
    std::shared_ptr<const std::vector<mapkit::MBPoiRecord>> poiList_ =
        std::make_shared<const std::vector<mapkit::MBPoiRecord>>();

    void refreshStep();
    void loadMoreStep();
};
