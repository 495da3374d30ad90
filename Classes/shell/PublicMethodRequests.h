#pragma once

// The request URLs of the app. Each builder returns the base of its server
// role followed by a fixed literal, its placeholders filled in the order in
// which they stand in the literal. Builders without arguments end in "?" (or
// "&"); the caller appends its "key=value" pairs joined by "&" in one more
// format step. Builders never escape: values that can hold free text (names,
// keywords, typed text) must be passed through URLEncodedString by the
// caller, identifiers, indexes and numbers go in as they are.

#include <string>
#include <vector>

#include "shell/URLEncoding.h"

namespace net {
class HttpRequest;
}

namespace PublicMethod {

// main + "BusService/Require_RouteStatData/?"; caller appends "RouteID=%@".
std::string getGongJiaoListInfo();
// main + "BusService/Query_ByRouteID/?"; caller appends "RouteID=%@&Segmentid=%@".
std::string getRealTimequery();
// main + "BusService/QueryDetail_ByRouteID/?"; caller appends "RouteID=%@&Segmentid=%@".
std::string getLuMapRealTimequery();
// main + "BusService/Require_RouteLine/?"; caller appends "RouteID=%@".
std::string getDiTuZheXianTu();
// main + "BusService/Query_ByStationID/?"; caller appends "RouteID=%@&StationID=%@".
std::string getEachZhanDianInfo();
// main + "BusService/Query_ByStationID/?RouteID=-1&" (every line at the
// station); caller appends "StationID=%@".
std::string getGongJiaoListInfoByZhanDianId();
// main + "BusService/Query_StaByStationNameOri/?"; caller appends
// "StationName=%@" with the name escaped.
std::string getGongJiaoListInfoByZhanDianName();
// main + "BusService/Query_StaByStationCode/?StationCode=" + stationCode.
// stationCode is an identifier and goes in unescaped.
std::string getStationInfo(const std::string& stationCode);
// main + "BusService/Query_StaByStationCode/?"; caller appends
// "StationCode=%@" (a scanned code).
std::string getdaochengerweima();
// main + "BusService/Require_BusPosition/?"; caller appends
// "RouteID=%@&StationID=%@&PreStaNum=%@&Busselfid=%@".
std::string getDaoZhanTiXing();
// main + "BusService/Query_LinemomentNP/?"; caller appends "RouteID=%@".
std::string getRouteSchedule();
// main + "BusService/UpdateIOS/?"; caller appends "Edition=%@&CityCode=%@".
std::string getbanbengengxin();
// main + "BusService/Query_ByNewInfoPartNP/?Index=" + index.
std::string getNewsPageUrl(int index);
// main + "BusService/Query_NewInfoNP/?"; caller appends "RouteID=%@&StationID=%@".
std::string getNewInfoNP();
// main + "BusService/Query_LostGoods/?"; caller appends "Index=%d".
std::string getShiWuZhaoLingInfo();
// main + "BusService/Query_NearbyStatInfo/?"; caller appends
// "Longitude=%@&Latitude=%@&Range=%ld".
std::string getZhouBianGongjiaoListInfo();
// main + "BusService/Query_NearbyICInfo/?"; query as getZhouBianGongjiaoListInfo.
std::string getZhouBianICListInfo();
// main + "BusService/Query_NearbyHireCycleInfo/?"; query as getZhouBianGongjiaoListInfo.
std::string getZhouBianZiXingCheListInfo();
// main + "BusService/Query_NearInfo/?pname=%@&Longitude=%@&Latitude=%@&Range=%d".
// pname (the keyword) must be passed escaped; longitude and latitude are
// numbers as text and go in unescaped.
std::string getQueryNearInfoUrl(const std::string& pname, const std::string& longitude, const std::string& latitude,
                                int range);
// transfer plan + "bus/getBusBigCity.jsp?&width=1088&height=584&customer=2&all=1&walkShow=1&merge=false&encode=utf-8";
// caller appends "&city=%@&orig=%@&dest=%@&sort=%@" with the city name escaped.
std::string getChuXingGongJiaoApi();
// advert + "getHomePage.xhtml".
std::string getHomePageAdvertise();
// advert + "getCityData.xhtml?page=%d&rows=%d".
std::string getCityAdvertise(int page, int rows);
// advert + "getStationData.xhtml?page=%d&rows=%d&position=%@": page and rows
// stand before position in the URL. position is a StationID, unescaped.
std::string getStationAdvertise(const std::string& position, int page, int rows);
// advert + "updateClickNum.xhtml?id=%@&location=%@". id and location are
// identifiers of the advert service and go in unescaped.
std::string getUpdateAdvertiseClickUrl(const std::string& id, const std::string& location);
// main + "BusService/ClientRegister/?UUID=%@&Brand=%@&Model=%@&OS=%@&SDK=%@&AppName=%@&AppVersion=%@".
// All seven values are device and app texts and must be passed escaped.
std::string getClientRegisterUrl(const std::string& uuid, const std::string& brand, const std::string& model,
                                 const std::string& os, const std::string& sdk, const std::string& appName,
                                 const std::string& appVersion);
// main + "BusService/Require_AllRouteData/?".
std::string getAllBusInfo();
// main + "BusService/Query_ByNewInfo/?".
std::string getguanggaoInfo();
// main + "BusService/Require_BusState/?".
std::string getCheLiangChaXun();
// main + "FeedBackInfo/?ContactInfo=&Caption=&Content=。。。&pName=&pType=&MailInfo="
// (this one has no "BusService/" segment).
std::string getYiJianFanKui();

// Adds values[i] under keys[i] as form fields of request, pairwise, which
// makes it a form POST. Stops at the end of the shorter list.
void postRequest(net::HttpRequest& request, const std::vector<std::string>& keys,
                 const std::vector<std::string>& values);
// Whether a reply is the service's own "true" (a sent message or request
// stored), exactly: a longer reply is not read for it.
bool repliedTrue(const net::HttpRequest& request);

}  // namespace PublicMethod
