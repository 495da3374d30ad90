#pragma once

// The operator's main API, "BusService/<operation>/?<query>", answered from
// the sample data: lines and stations, live counts and forecasts computed
// from the time (Schedule), the line map's geometry and bus positions, the
// vehicle and arrival-reminder polls, timetables, news and notices, lost and
// found, feedback, charter buses and the version check. Replies have the
// shapes the app reads; an unknown operation, line, station or vehicle gets
// 404, a malformed query 400, each with a short plain-text message.
//
// Feedback that riders send is kept in memory for the run (bounded), so a
// device sees its own messages in its list; nothing else changes state.

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "CityData.h"
#include "Reply.h"
#include "Schedule.h"

namespace demo {

class BusService {
public:
    // `base` is the server's own address ("http://127.0.0.1:8765"), which
    // picture and document links of the replies start with.
    BusService(const CityData& data, std::string base);

    Reply handle(std::string_view operation, const Query& query, std::chrono::system_clock::time_point now);

    // How many feedback messages the service keeps at most (oldest go first).
    static constexpr std::size_t kMaxKeptFeedback = 1000;

private:
    struct Request {
        const Query& query;
        LocalTime now;
    };
    using Operation = Reply (BusService::*)(const Request&);
    static const std::map<std::string, Operation, std::less<>>& operations();

    Reply allRoutes(const Request&);
    Reply version(const Request&);
    Reply routeStations(const Request&);
    Reply liveCounts(const Request&);
    Reply liveDetail(const Request&);
    Reply routeShape(const Request&);
    Reply stationForecasts(const Request&);
    Reply stationsByName(const Request&);
    Reply stationByCode(const Request&);
    Reply busPosition(const Request&);
    Reply busState(const Request&);
    Reply timetable(const Request&);
    Reply newsPage(const Request&);
    Reply notices(const Request&);
    Reply lostGoods(const Request&);
    Reply deviceFeedback(const Request&);
    Reply sendDeviceFeedback(const Request&);
    Reply answeredFeedback(const Request&);
    Reply sendFeedback(const Request&);
    Reply charterTypes(const Request&);
    Reply submitCharter(const Request&);
    Reply charterDocument(const Request&);
    Reply legalNotices(const Request&);

    const Line& requireLine(const Query& query) const;
    const Stop& requireStop(const Query& query, const std::string& key) const;
    Schedule requireDirection(const Query& query) const;
    Json stationInfo(const Stop& stop) const;
    Json stationRouteInfo(const Schedule& schedule, int position, int secondOfDay) const;
    std::string url(const std::string& path) const { return base_ + path; }

    const CityData& data_;
    const std::string base_;

    struct Sent {
        std::string device;
        Json item;
    };
    std::mutex feedbackMutex_;
    std::deque<Sent> sentFeedback_;  // newest last
};

}  // namespace demo
