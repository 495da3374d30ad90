#pragma once

// The five server roles of the app. Each base is an absolute http(s) URL
// ending in "/"; a request URL is the base followed directly by the
// operation path and the query. The values come from AppConfig.

#include <string>

namespace ServerBase {

// The operator's bus data service; operations live below "BusService/".
std::string mainAPI();
// The transfer-plan service (XML replies).
std::string transferPlan();
// The coordinate-conversion service (XML replies).
std::string coordinate();
// The advert service; its base already ends in the service path.
std::string advert();
// The host of the offline map files ("base.pvf", "jiangsu.pvf").
std::string mapFiles();

}  // namespace ServerBase
