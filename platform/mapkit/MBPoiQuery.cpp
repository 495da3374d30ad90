/*
 * Implements the shared place search in two halves: file-wide state (queryState) holds the
 * answering mode, the place data read on demand, the log of sent requests and the one request
 * waiting for a hand-made answer, while the query object holds the current search's keyword,
 * centre, page position and the id of the search under way. send logs each request, posts its
 * "started" report, then either parks it as pending or searches the data at once and cuts the
 * sorted results into one page. Every answer goes through postPoiAnswer to the main run loop,
 * where deliver drops any id but current_. The place data is read again whenever the path in use
 * changes.
 */
#include "mapkit/MBPoiQuery.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "net/Json.h"
#include "ui/Image.h"

namespace mapkit {

namespace {

struct PoiPlace {
    std::string name;
    std::optional<std::string> address;
    int category = -1;
    MapPoint position;
};

struct PoiData {
    bool readable = false;
    std::vector<std::string> categories;
    std::vector<PoiPlace> places;
};

struct PoiQueryState {
    MBPoiQuery::Answering answering = MBPoiQuery::Answering::Data;
    std::string dataFile;  // "" for the resources' file
    std::optional<PoiData> data;
    std::string dataLoadedFrom;
    std::vector<MBPoiRequest> sent;
    std::optional<MBPoiRequest> pending;
    std::uint64_t next = 1;
};

PoiQueryState& queryState() {
    static PoiQueryState s;
    return s;
}

// Worked numbers: 1000 units apart north-south give 1113.2 m; 1000 units apart east-west at 60
// degrees latitude give 556.6 m, since east-west units shrink by the cosine of the pair's mean
// latitude.
double poiMetres(MapPoint a, MapPoint b) {
    constexpr double kMetresPerUnit = 1.1132;  // 0.00001 degree of latitude
    // a.y is made a double before the sum, so two large int32 latitudes cannot overflow when
    // added.
    const double lat = (double(a.y) + b.y) / 2.0 / MapPoint::kUnitsPerDegree * M_PI / 180;
    const double dx = (double(a.x) - b.x) * kMetresPerUnit * std::cos(lat);
    const double dy = (double(a.y) - b.y) * kMetresPerUnit;
    return std::hypot(dx, dy);
}

// A value outside int32 such as 3000000000 gives nothing rather than a wrapped cast, and the place
// is then skipped.
std::optional<std::int32_t> poiUnits(const foundation::Value& v) {
    if (!v.isInteger()) return std::nullopt;
    const std::int64_t n = v.intValue();
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(n);
}

// {"categories": [name...], "places": [{"name", "address"?, "category", "x", "y"}...]};
// x and y in map units. A place with a field of the wrong kind is skipped.
PoiData readPoiData(const std::string& path) {
    PoiData data;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // A missing file leaves in false, so nothing is parsed and the data stays unreadable, which
    // makes poiSearch fail every search.
    const auto parsed = in ? net::parseJson(text.str()) : std::nullopt;
    if (!parsed || !parsed->isDictionary() || !(*parsed)["places"].isArray()) {
        foundation::log("MBPoiQuery: the place data " + path + " cannot be read; searches fail");
        return data;
    }
    data.readable = true;
    // Missing or malformed categories give an empty list; a non-text entry becomes an empty name
    // so the categories after it keep their indexes.
    for (const auto& c : (*parsed)["categories"].isArray() ? (*parsed)["categories"].arrayItems()
                                                           : foundation::Value::Array{}) {
        data.categories.push_back(c.isText() ? c.stringValue() : std::string());
    }
    for (const auto& p : (*parsed)["places"].arrayItems()) {
        if (!p.isDictionary() || !p["name"].isText()) continue;
        const auto x = poiUnits(p["x"]);
        const auto y = poiUnits(p["y"]);
        if (!x || !y) continue;
        PoiPlace place;
        place.name = p["name"].stringValue();
        if (p["address"].isText()) place.address = p["address"].stringValue();
        // An index outside the categories leaves -1 (with two categories, 2 gives -1), which is
        // what lets poiSearch index the names without a further check.
        if (p["category"].isInteger() && p["category"].intValue() >= 0 &&
            p["category"].intValue() < std::int64_t(data.categories.size())) {
            place.category = int(p["category"].intValue());
        }
        place.position = {*x, *y};
        data.places.push_back(std::move(place));
    }
    return data;
}

// A failed read is cached as well and is only tried again once the path changes, for example
// through setDataFile.
const PoiData& poiData() {
    auto& s = queryState();
    const std::string path = s.dataFile.empty() ? ui::Resources::pathFor(MBPoiQuery::kDataFileName) : s.dataFile;
    if (!s.data || s.dataLoadedFrom != path) {
        s.data = path.empty() ? PoiData{} : readPoiData(path);
        if (path.empty()) foundation::log("MBPoiQuery: no place data among the resources; searches fail");
        s.dataLoadedFrom = path;
    }
    return *s.data;
}

// Every place of the data the keyword finds around center, nearest first
// (the data's order among equals).
std::optional<std::vector<MBPoiRecord>> poiSearch(const std::string& keyword, MapPoint center) {
    // Unreadable data gives nothing, which send reports as a failure; an empty keyword gives an
    // empty list, which send reports as no result because page 0 already starts past its end.
    const PoiData& data = poiData();
    if (!data.readable) return std::nullopt;
    std::vector<MBPoiRecord> found;
    if (keyword.empty()) return found;
    for (const auto& place : data.places) {
        const bool inName = place.name.find(keyword) != std::string::npos;
        const bool inCategory =
            place.category >= 0 && data.categories[std::size_t(place.category)].find(keyword) != std::string::npos;
        if (!inName && !inCategory) continue;
        const double metres = poiMetres(center, place.position);
        // Written as a negation so that a distance that is not a number is dropped as well.
        if (!(metres <= MBPoiQuery::kReachMetres)) continue;
        found.push_back({place.name, place.address, std::llround(metres), place.position, place.category});
    }
    // The sort is by rounded metres, so places at the same whole metre keep the data's order.
    std::stable_sort(found.begin(), found.end(),
                     [](const MBPoiRecord& a, const MBPoiRecord& b) { return a.distance < b.distance; });
    return found;
}

// By the time this runs a newer search may have taken current_, and deliver then drops the answer.
void postPoiAnswer(std::uint64_t id, MBPoiQuery::Outcome outcome, std::vector<MBPoiRecord> page, bool hasNext) {
    foundation::dispatchMain([id, outcome, page = std::move(page), hasNext] {
        MBPoiQuery::sharedInstance().deliver(id, outcome, page, hasNext);
    });
}

}  // namespace

MBPoiQuery& MBPoiQuery::sharedInstance() {
    static MBPoiQuery query;
    return query;
}

// A size of zero would give pages that are always empty yet always claim a next one, so any size
// of zero or less becomes the default.
void MBPoiQuery::setParams(const MBPoiQueryParams& params) {
    params_ = params;
    if (params_.pageSize <= 0) params_.pageSize = MBPoiQueryParams::kDefaultPageSize;
}

void MBPoiQuery::clearDelegateIfHeldBy(const std::weak_ptr<const void>& holder) {
    // Neither weak pointer orders before the other only when both share one owner, even though
    // holder is typed as const void; so a page that was replaced as delegate does not clear its
    // successor.
    const bool same = !delegate_.owner_before(holder) && !holder.owner_before(delegate_);
    if (same || delegate_.expired()) delegate_.reset();
}

void MBPoiQuery::queryNearbyKeyword(const std::string& keyword, MapPoint center) {
    keyword_ = keyword;
    center_ = center;
    searched_ = true;
    // The page state is cleared first, so nextPage refuses until this search's first page arrives.
    pageIndex_ = 0;
    hasNextPage_ = false;
    send(keyword, center, 0);
}

bool MBPoiQuery::nextPage() {
    if (!searched_ || !hasNextPage_) return false;
    // Asked again while it is under way (a list asks at every scroll near its end): one search is enough.
    if (current_ != 0 && requestedPage_ == pageIndex_ + 1) return true;
    send(keyword_, center_, pageIndex_ + 1);
    return true;
}

void MBPoiQuery::send(const std::string& keyword, MapPoint center, int pageIndex) {
    auto& s = queryState();
    // Ids start at 1, so a current_ of 0 means no search is under way.
    const MBPoiRequest request{s.next++, keyword, center, pageIndex, regionId_, params_.mode};
    s.sent.push_back(request);
    current_ = request.id;
    requestedPage_ = pageIndex;
    s.pending.reset();  // a search still waiting is superseded
    const std::uint64_t id = request.id;
    // A superseded search also reports no start, because deliverStarted checks the id.
    foundation::dispatchMain([id] { sharedInstance().deliverStarted(id); });
    if (s.answering == Answering::ByHand) {
        s.pending = request;
        return;
    }
    const auto found = poiSearch(keyword, center);
    if (!found) {
        postPoiAnswer(id, Outcome::Failed, {}, false);
        return;
    }
    const std::size_t size = std::size_t(params_.pageSize);
    const std::size_t first = std::size_t(pageIndex) * size;
    // Example with a page size of 10: page 2 starts at 20; with 25 places it holds 20-24 and has
    // no next page, with 31 places it holds 20-29 and has one. A page starting past the end
    // reports no result.
    if (first >= found->size()) {
        postPoiAnswer(id, Outcome::NoResult, {}, false);
        return;
    }
    const std::size_t end = std::min(found->size(), first + size);
    postPoiAnswer(id, Outcome::Page, std::vector<MBPoiRecord>(found->begin() + std::ptrdiff_t(first), found->begin() + std::ptrdiff_t(end)),
         end < found->size());
}

void MBPoiQuery::deliverStarted(std::uint64_t id) {
    if (id != current_) return;
    if (auto d = delegate_.lock()) d->onPoiSearchStarted(*this);
}

void MBPoiQuery::deliver(std::uint64_t id, Outcome outcome, const std::vector<MBPoiRecord>& page, bool hasNext) {
    if (id != current_) return;
    // Clearing it also tells nextPage that nothing is under way any more.
    current_ = 0;  // one answer per search
    // Failed and no-result answers leave the page position and hasNextPage as they were; the state
    // changes even when no delegate is there.
    if (outcome == Outcome::Page) {
        pageIndex_ = requestedPage_;
        hasNextPage_ = hasNext;
    }
    auto d = delegate_.lock();
    if (!d) return;
    switch (outcome) {
    case Outcome::Page:
        d->onPoiSearchResult(*this, page);
        break;
    case Outcome::Failed:
        d->onPoiSearchFailed(*this);
        break;
    case Outcome::NoResult:
        d->onPoiSearchNoResult(*this);
        break;
    }
}

std::optional<std::string> MBPoiQuery::categoryName(int index) {
    const PoiData& data = poiData();
    if (index < 0 || std::size_t(index) >= data.categories.size()) return std::nullopt;
    return data.categories[std::size_t(index)];
}

// Because the comparison is <=, a later place at the same distance replaces an earlier one;
// unreadable data has no places, so the result is nothing.
std::optional<MBPoiRecord> MBPoiQuery::nearestPlace(MapPoint position, double withinMetres) {
    const PoiData& data = poiData();
    std::optional<MBPoiRecord> nearest;
    double best = withinMetres;
    for (const auto& place : data.places) {
        const double metres = poiMetres(position, place.position);
        if (!(metres <= best)) continue;
        best = metres;
        nearest = MBPoiRecord{place.name, place.address, std::llround(metres), place.position, place.category};
    }
    return nearest;
}

void MBPoiQuery::setAnswering(Answering answering) { queryState().answering = answering; }

void MBPoiQuery::setDataFile(const std::string& path) { queryState().dataFile = path; }

std::vector<MBPoiRequest> MBPoiQuery::sentRequests() { return queryState().sent; }

std::optional<MBPoiRequest> MBPoiQuery::pendingRequest() { return queryState().pending; }

namespace {

bool settlePoi(MBPoiQuery::Outcome outcome, std::vector<MBPoiRecord> page, bool hasNext) {
    auto& pending = queryState().pending;
    if (!pending) return false;
    const std::uint64_t id = pending->id;
    // The pending request is cleared before posting, so a second answer call finds nothing and
    // returns false.
    pending.reset();
    postPoiAnswer(id, outcome, std::move(page), hasNext);
    return true;
}

}  // namespace

bool MBPoiQuery::answerPage(std::vector<MBPoiRecord> page, bool hasNextPage) {
    return settlePoi(Outcome::Page, std::move(page), hasNextPage);
}
bool MBPoiQuery::answerFailure() { return settlePoi(Outcome::Failed, {}, false); }
bool MBPoiQuery::answerNoResult() { return settlePoi(Outcome::NoResult, {}, false); }

void MBPoiQuery::reset() {
    auto& s = queryState();
    const std::uint64_t next = s.next;  // ids stay unique, so no answer from before matches a later search
    // A fresh state also forgets the data file, the cached data and the log, and sets answering
    // back to Data, so the next search reads the resources' file again.
    s = PoiQueryState();
    s.next = next;
    auto& q = sharedInstance();
    q.params_ = MBPoiQueryParams::defaultParams();
    q.regionId_ = 0;
    q.delegate_.reset();
    q.keyword_.clear();
    q.center_ = {};
    q.searched_ = false;
    q.pageIndex_ = 0;
    q.hasNextPage_ = false;
    q.current_ = 0;
    q.requestedPage_ = 0;
}

}  // namespace mapkit
