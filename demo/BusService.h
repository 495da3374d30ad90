#pragma once

// The operator's main API, "BusService/<operation>/?<query>", answered from
// the sample data: lines and stations, live counts and forecasts computed
// from the time (Schedule), the line map's geometry and bus positions, the
// vehicle and arrival-reminder polls, timetables, news and notices, lost and
// found, feedback, charter buses and the version check. Replies have the
// shapes the app reads. A line, station or vehicle that the line, station
// and vehicle operations do not know gets the operator's "nothing" reply of
// that operation (an empty list or object, a null position), so the pages
// show their own "no such line" texts; an unknown operation, document or
// notice subject gets 404 and a malformed query 400, each with a short
// plain-text message.
//
// Feedback that riders send is kept in memory for the run (bounded), so a
// device sees its own messages in its list, each answered with a short
// canned reply once a minute has passed; nothing else changes state.

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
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
    // After this many seconds a message sent with FeedBackInfoNP has its answer.
    static constexpr int kAnswerSeconds = 60;
    static constexpr const char* kCannedAnswer = "您好，您的留言已收到，我们会尽快核实处理，感谢您对柯岚公交的关注与支持。";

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
    Reply vehiclePicture(const Request&);
    Reply timetable(const Request&);
    Reply newsPage(const Request&);
    Reply notices(const Request&);
    Reply lostGoods(const Request&);
    Reply deviceFeedback(const Request&);
    Reply sendDeviceFeedback(const Request&);
    Reply answeredFeedback(const Request&);
    Reply sendFeedback(const Request&);
    Reply charterTypes(const Request&);
    Reply charterSlides(const Request&);
    // The charter types with the picture under pictureKey as "Bustypepic".
    Json charterTypeList(const char* pictureKey) const;
    Reply submitCharter(const Request&);
    Reply charterDocument(const Request&);
    Reply legalNotices(const Request&);
    Reply articleList(const Request&);
    // The nearby operations (NearbyService.cpp).
    Reply nearbyStations(const Request&);
    Reply nearbyCardOutlets(const Request&);
    Reply nearbyHireCycles(const Request&);
    Reply nearbyPlaces(const Request&);

    const Line& requireLine(const Query& query) const;
    // The line or direction a query names; nothing when the data has none
    // (the replies then say "nothing", as the operator's do). A missing
    // parameter is still a malformed query.
    const Line* findLine(const Query& query) const;
    std::optional<Schedule> findDirection(const Query& query) const;
    const Stop& requireStop(const Query& query, const std::string& key) const;
    Json stationInfo(const Stop& stop) const;
    Json stationRouteInfo(const Schedule& schedule, int position, LocalTime now) const;
    std::string url(const std::string& path) const { return base_ + path; }
    // A news item as the app gets it: what only the server reads taken out,
    // the server's own address put into its HTML (see kServerMark).
    Json publishedNews(const Json& item) const;

    const CityData& data_;
    const std::string base_;

    struct Sent {
        std::string device;
        Json item;
        std::int64_t sentAt = 0;  // local seconds since 1970-01-01
    };
    std::mutex feedbackMutex_;
    std::deque<Sent> sentFeedback_;  // newest last
};

}  // namespace demo
