#pragma once

// The map kit's place search: one shared query that finds the places whose
// name or category holds a keyword, nearest to a centre first, page by page.
//
// Every search reports to the query's delegate on the main run loop: first
// "started", then exactly one of "failed", "no result" or one page of place
// records. Nothing follows a failure or a no-result report. The delegate is
// weak, and the last setter wins: a report reaches the delegate the query has
// when the report runs (none, when it has gone). A new search (or next page)
// supersedes the one still under way, whose answer is then never reported.
//
// Where answers come from:
//   - Data (the program): the kit's place data of the city, a JSON file
//     (kDataFileName among the app's resources unless setDataFile names
//     another): places within kReachMetres of the centre whose name holds
//     the keyword or whose category is named by it, nearest first, in pages
//     of the parameters' page size. A missing or unreadable file makes every
//     search fail.
//   - ByHand (the tests): searches wait until answerPage, answerFailure or
//     answerNoResult settles the one under way.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapkit/MapPoint.h"

namespace mapkit {

// One found place. The app may make records of its own (places of other
// searches) to show them alongside the kit's.
struct MBPoiRecord {
    std::string name;
    std::optional<std::string> address;  // nothing when the data holds none
    std::int64_t distance = 0;           // metres from the search centre
    MapPoint position;
    int categoryIndex = -1;              // see MBPoiQuery::categoryName; -1 for none
    bool operator==(const MBPoiRecord&) const = default;
};

struct MBPoiQueryParams {
    static constexpr int kDefaultPageSize = 10;
    int mode = 0;
    int pageSize = kDefaultPageSize;
    static MBPoiQueryParams defaultParams() { return {}; }
};

class MBPoiQuery;

class MBPoiQueryDelegate {
public:
    virtual ~MBPoiQueryDelegate() = default;
    virtual void onPoiSearchStarted(MBPoiQuery& /*query*/) {}
    virtual void onPoiSearchFailed(MBPoiQuery& /*query*/) {}
    virtual void onPoiSearchNoResult(MBPoiQuery& /*query*/) {}
    virtual void onPoiSearchResult(MBPoiQuery& /*query*/, const std::vector<MBPoiRecord>& /*page*/) {}
};

// A search the query sent, as the tests see it.
struct MBPoiRequest {
    std::uint64_t id = 0;
    std::string keyword;
    MapPoint center;
    int pageIndex = 0;  // 0 for the first page
    int regionId = 0;
    int mode = 0;
};

class MBPoiQuery {
public:
    static constexpr const char* kDataFileName = "mapkit_places.json";
    static constexpr double kReachMetres = 20000;

    enum class Answering { Data, ByHand };

    static MBPoiQuery& sharedInstance();

    void setParams(const MBPoiQueryParams& params);
    MBPoiQueryParams params() const { return params_; }
    void setMode(int mode) { params_.mode = mode; }
    void setRegionId(int regionId) { regionId_ = regionId; }
    int regionId() const { return regionId_; }

    void setDelegate(std::weak_ptr<MBPoiQueryDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<MBPoiQueryDelegate> delegate() const { return delegate_.lock(); }
    // Clears the delegate only while it is the one given (or has gone), so
    // that a page closing does not cut off the page that took the query after it.
    void clearDelegateIfHeldBy(const std::weak_ptr<const void>& holder);

    // Starts a new search for the first page around center. An empty keyword
    // finds nothing.
    void queryNearbyKeyword(const std::string& keyword, MapPoint center);
    // Whether the last page reported has a page after it; a new search clears it.
    bool hasNextPage() const { return hasNextPage_; }
    // Asks for the page after the last one reported (unless that page is
    // already under way); false (and nothing sent) when there is none.
    bool nextPage();

    // The name of a category index of the place data; nothing for an index
    // the data does not know.
    static std::optional<std::string> categoryName(int index);
    // The place of the data nearest to position within withinMetres (its
    // distance filled in); nothing when none is, or the data cannot be read.
    static std::optional<MBPoiRecord> nearestPlace(MapPoint position, double withinMetres);

    // ---- Back ends
    static void setAnswering(Answering answering);
    // The place data file; "" for the one among the app's resources.
    static void setDataFile(const std::string& path);
    // Every search sent since the last reset, oldest first.
    static std::vector<MBPoiRequest> sentRequests();
    // The search waiting for a hand-made answer.
    static std::optional<MBPoiRequest> pendingRequest();
    // Settle the waiting search; false when none waits. The report reaches
    // the delegate on the main run loop.
    static bool answerPage(std::vector<MBPoiRecord> page, bool hasNextPage);
    static bool answerFailure();
    static bool answerNoResult();

    // The shared query back to its first state, answers from the data file
    // of the resources, nothing waiting or recorded; for tests.
    static void reset();

    // Hands one answer to the delegate (the kit calls it on the main run loop).
    enum class Outcome { Page, Failed, NoResult };
    void deliver(std::uint64_t id, Outcome outcome, const std::vector<MBPoiRecord>& page, bool hasNext);
    void deliverStarted(std::uint64_t id);

private:
    MBPoiQuery() = default;
    void send(const std::string& keyword, MapPoint center, int pageIndex);

    MBPoiQueryParams params_;
    int regionId_ = 0;
    std::weak_ptr<MBPoiQueryDelegate> delegate_;
    // The search the pages belong to.
    std::string keyword_;
    MapPoint center_;
    bool searched_ = false;
    int pageIndex_ = 0;  // of the last page reported
    bool hasNextPage_ = false;
    // The search under way; answers for any other are stale.
    std::uint64_t current_ = 0;
    int requestedPage_ = 0;
};

}  // namespace mapkit
