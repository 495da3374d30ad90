/*
 * Builds the app's request URLs by passing a server-role base (ServerBase::mainAPI, transferPlan
 * or advert) and a fixed path to foundation::format. In those paths %@ takes a string and %d an
 * int. Every builder calls its base accessor on each call and keeps no copy, so the base that is
 * current at build time is always used. Two more helpers fill a request's form fields from paired
 * lists and check for the service's exact "true" reply.
 */
#include "shell/PublicMethodRequests.h"

#include <algorithm>
#include <string_view>

#include "foundation/Format.h"
#include "net/HttpRequest.h"
#include "shell/ServerBase.h"

using foundation::format;

namespace PublicMethod {

// The path follows the base with no separator of its own, so any trailing slash must come from the
// base.
std::string getGongJiaoListInfo() { return format("%@BusService/Require_RouteStatData/?", ServerBase::mainAPI()); }

std::string getRealTimequery() { return format("%@BusService/Query_ByRouteID/?", ServerBase::mainAPI()); }

std::string getLuMapRealTimequery() {
    return format("%@BusService/QueryDetail_ByRouteID/?", ServerBase::mainAPI());
}

std::string getDiTuZheXianTu() { return format("%@BusService/Require_RouteLine/?", ServerBase::mainAPI()); }

std::string getEachZhanDianInfo() { return format("%@BusService/Query_ByStationID/?", ServerBase::mainAPI()); }

// The fixed pair ends in "&", so the caller's "StationID=..." follows it directly.
std::string getGongJiaoListInfoByZhanDianId() {
    return format("%@BusService/Query_ByStationID/?RouteID=-1&", ServerBase::mainAPI());
}

std::string getGongJiaoListInfoByZhanDianName() {
    return format("%@BusService/Query_StaByStationNameOri/?", ServerBase::mainAPI());
}

// The query is already complete, so the caller appends nothing to this URL.
std::string getStationInfo(const std::string& stationCode) {
    return format("%@BusService/Query_StaByStationCode/?StationCode=%@", ServerBase::mainAPI(), stationCode);
}

std::string getdaochengerweima() { return format("%@BusService/Query_StaByStationCode/?", ServerBase::mainAPI()); }

std::string getDaoZhanTiXing() { return format("%@BusService/Require_BusPosition/?", ServerBase::mainAPI()); }

std::string getRouteSchedule() { return format("%@BusService/Query_LinemomentNP/?", ServerBase::mainAPI()); }

std::string getbanbengengxin() { return format("%@BusService/UpdateIOS/?", ServerBase::mainAPI()); }

// Example: index 2 gives base + "BusService/Query_ByNewInfoPartNP/?Index=2".
std::string getNewsPageUrl(int index) {
    return format("%@BusService/Query_ByNewInfoPartNP/?Index=%d", ServerBase::mainAPI(), index);
}

std::string getNewInfoNP() { return format("%@BusService/Query_NewInfoNP/?", ServerBase::mainAPI()); }

std::string getShiWuZhaoLingInfo() { return format("%@BusService/Query_LostGoods/?", ServerBase::mainAPI()); }

std::string getZhouBianGongjiaoListInfo() {
    return format("%@BusService/Query_NearbyStatInfo/?", ServerBase::mainAPI());
}

std::string getZhouBianICListInfo() { return format("%@BusService/Query_NearbyICInfo/?", ServerBase::mainAPI()); }

std::string getZhouBianZiXingCheListInfo() {
    return format("%@BusService/Query_NearbyHireCycleInfo/?", ServerBase::mainAPI());
}

// The arguments are passed in placeholder order (pname, longitude, latitude, range); for example,
// range 500 ends the URL with "&Range=500".
std::string getQueryNearInfoUrl(const std::string& pname, const std::string& longitude, const std::string& latitude,
                                int range) {
    return format("%@BusService/Query_NearInfo/?pname=%@&Longitude=%@&Latitude=%@&Range=%d", ServerBase::mainAPI(),
                  pname, longitude, latitude, range);
}

// Uses the transfer-plan base, not the main one. The query opens with an empty "?&", and the
// caller's pairs each begin with "&".
std::string getChuXingGongJiaoApi() {
    return format(
        "%@bus/getBusBigCity.jsp?&width=1088&height=584&customer=2&all=1&walkShow=1&merge=false&encode=utf-8",
        ServerBase::transferPlan());
}

std::string getHomePageAdvertise() { return format("%@getHomePage.xhtml", ServerBase::advert()); }

// Example: page 1 and rows 10 give advert + "getCityData.xhtml?page=1&rows=10".
std::string getCityAdvertise(int page, int rows) {
    return format("%@getCityData.xhtml?page=%d&rows=%d", ServerBase::advert(), page, rows);
}

std::string getStationAdvertise(const std::string& position, int page, int rows) {
    // The arguments are ordered page, rows, position to match the placeholders rather than the
    // parameter list; following the parameter order would put a string into a %d.
    return format("%@getStationData.xhtml?page=%d&rows=%d&position=%@", ServerBase::advert(), page, rows, position);
}

std::string getUpdateAdvertiseClickUrl(const std::string& id, const std::string& location) {
    return format("%@updateClickNum.xhtml?id=%@&location=%@", ServerBase::advert(), id, location);
}

std::string getClientRegisterUrl(const std::string& uuid, const std::string& brand, const std::string& model,
                                 const std::string& os, const std::string& sdk, const std::string& appName,
                                 const std::string& appVersion) {
    // The seven %@ are filled by the seven texts in the same order as the parameters.
    return format("%@BusService/ClientRegister/?UUID=%@&Brand=%@&Model=%@&OS=%@&SDK=%@&AppName=%@&AppVersion=%@",
                  ServerBase::mainAPI(), uuid, brand, model, os, sdk, appName, appVersion);
}

std::string getAllBusInfo() { return format("%@BusService/Require_AllRouteData/?", ServerBase::mainAPI()); }

std::string getguanggaoInfo() { return format("%@BusService/Query_ByNewInfo/?", ServerBase::mainAPI()); }

std::string getCheLiangChaXun() { return format("%@BusService/Require_BusState/?", ServerBase::mainAPI()); }

std::string getYiJianFanKui() {
    // Every field already stands in the query, all empty except Content, so unlike most builders
    // this one does not end in "?" or "&".
    return format("%@FeedBackInfo/?ContactInfo=&Caption=&Content=。。。&pName=&pType=&MailInfo=", ServerBase::mainAPI());
}

void postRequest(net::HttpRequest& request, const std::vector<std::string>& keys,
                 const std::vector<std::string>& values) {
    // Extra keys or extra values are dropped, and two empty lists add no fields at all.
    const std::size_t pairs = std::min(keys.size(), values.size());
    for (std::size_t i = 0; i < pairs; ++i) request.addPostValue(keys[i], values[i]);
}

bool repliedTrue(const net::HttpRequest& request) {
    constexpr std::string_view kTrue = "true";
    // The size check rejects any body that is not exactly four bytes, so "true\n", " true" or
    // "True" all count as false.
    return request.bodySize() == kTrue.size() && request.responseString() == kTrue;
}

}  // namespace PublicMethod
