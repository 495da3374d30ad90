#pragma once

// The advert service, "o2o/adService/<operation>.xhtml", answered from the
// sample adverts: the start-up advert, city-wide adverts and the adverts near
// a station in pages, and click counting. Replies are {"success", "data"}
// objects; a turned-down request gets {"success": false, "msg"} with 400 or
// 404. Click counts are kept in memory for the run.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "CityData.h"
#include "Reply.h"

namespace demo {

class AdvertService {
public:
    AdvertService(const CityData& data, std::string base);

    Reply handle(std::string_view operation, const Query& query);

    // Clicks counted for an advert since the server started.
    int clicks(const std::string& adid) const;

private:
    Json published(const Json& advert) const;
    Reply homePage();
    Reply cityPage(const Query& query);
    Reply stationPage(const Query& query);
    Reply countClick(const Query& query);

    const CityData& data_;
    const std::string base_;
    mutable std::mutex mutex_;
    std::map<std::string, int> clicks_;
};

}  // namespace demo
