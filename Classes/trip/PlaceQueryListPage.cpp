/*
 * Ties a list page to the kit's one shared place query. takeQuery makes this page the query's
 * delegate, each page the query reports replaces the rows, and loadMore asks the query for its
 * next page. The rows sit behind a shared const pointer, and every list that is replaced, or still
 * held when the page dies, goes to the reply reader. The delegate link is cleared on close and in
 * the destructor, but only while this page still holds it.
 */
#include "trip/PlaceQueryListPage.h"

#include <utility>

#include "net/ReplyReader.h"
#include "trip/ResultListParts.h"

PlaceQueryListPage::~PlaceQueryListPage() {
    // The query may still name this page (a page that was never closed).
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
    net::ReplyReader::shared().letGo(std::move(poiList_));
}

void PlaceQueryListPage::sharePoiList(std::shared_ptr<const std::vector<mapkit::MBPoiRecord>> list) {
    if (!list) list = std::make_shared<const std::vector<mapkit::MBPoiRecord>>();
    net::ReplyReader::shared().letGo(std::exchange(poiList_, std::move(list)));
}

void PlaceQueryListPage::setPoiList(std::vector<mapkit::MBPoiRecord> list) {
    sharePoiList(std::make_shared<const std::vector<mapkit::MBPoiRecord>>(std::move(list)));
}

void PlaceQueryListPage::takeQuery() {
    ResultList::takePlaceQuery(std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(sharedAs<PlaceQueryListPage>()));
}

void PlaceQueryListPage::setUpList() {
    auto table = tableView();
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::SeparatorStyle::None);
    installHeaderAndFooter(false);
    // At setup the footer offers more only if the query already has a next page.
    setCanLoadMore(mapkit::MBPoiQuery::sharedInstance().hasNextPage());
}

void PlaceQueryListPage::viewDidClose() {
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

void PlaceQueryListPage::onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) {
    // A result that arrives after the page has closed is dropped.
    if (isClosed()) return;
    // The page is copied into the page's own rows, replacing the rows rather than adding to them.
    setPoiList(page);
    // Outside a load-more, the footer's flag and its hidden label follow the query's next-page
    // state.
    if (!isLoadingMore()) {
        setCanLoadMore(query.hasNextPage());
        if (footer) footer->infoLabel()->setHidden(!canLoadMore());
    }
    tableView()->reloadData();
}

// ---- Pulling the list

void PlaceQueryListPage::refresh() { later(*this, &PlaceQueryListPage::refreshStep); }
void PlaceQueryListPage::refreshStep() { refreshCompleted(); }

void PlaceQueryListPage::loadMore() { later(*this, &PlaceQueryListPage::loadMoreStep); }

// The next page arrives later through the query's report and replaces the
// rows. The query sends nothing while that page is already under way.
void PlaceQueryListPage::loadMoreStep() {
    auto& query = mapkit::MBPoiQuery::sharedInstance();
    query.nextPage();
    // Read right after nextPage, so it reflects the query once the request has been made.
    setCanLoadMore(query.hasNextPage());
    loadMoreCompleted();
}
