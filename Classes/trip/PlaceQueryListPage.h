#pragma once

// A list page of the map kit's places that the kit's one shared place query
// fills: each page of results it reports replaces the rows. Pulling up asks
// the query for its next page while it has one; there is no header, so a
// refresh completes on the next pass. The page takes the query over (default
// parameters, mode 0) when it says so, and lets it go when it closes or dies,
// unless another page has taken it since, so that no answer reaches a closed
// list. Main thread only.

#include <vector>

#include "mapkit/MBPoiQuery.h"
#include "shell/DemoListPage.h"

class PlaceQueryListPage : public DemoListPage, public mapkit::MBPoiQueryDelegate {
public:
    ~PlaceQueryListPage() override;

    const std::vector<mapkit::MBPoiRecord>& poiList() const { return poiList_; }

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

    std::vector<mapkit::MBPoiRecord> poiList_;

private:
    void refreshStep();
    void loadMoreStep();
};
