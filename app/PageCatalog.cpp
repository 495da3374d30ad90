#include "PageCatalog.h"

#include "foundation/Format.h"
#include "foundation/TypeName.h"
#include "info/AbuoutUs.h"
#include "info/AdImageDetViewController.h"
#include "info/AdvertisingDetail.h"
#include "info/BanBenXinXiPage.h"
#include "info/BancheCommitViewController.h"
#include "info/BancheViewController.h"
#include "info/CheLiangTypeViewController.h"
#include "info/CustomDetailPage.h"
#include "info/CustomTableView.h"
#include "info/FanKuiXiangQing.h"
#include "info/GroupBooking.h"
#include "info/HomeAdvertiseViewController.h"
#include "info/LiuLiangTongJiPage.h"
#include "info/ShiWuZhaoLingListDetailViewController.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "info/Tips.h"
#include "info/TravellingRouteTableView.h"
#include "info/WebViewController.h"
#include "info/ZiXunDetail.h"
#include "info/ZiXunXinXi.h"
#include "lines/BusPage.h"
#include "lines/EachBusInfo.h"
#include "lines/EachBusByZhanDianPage.h"
#include "lines/EachBusListPage.h"
#include "lines/EachBusMapPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/ImageViewController.h"
#include "lines/MyShouCangList.h"
#include "lines/RouteSchedulePage.h"
#include "lines/StationAdvertiseViewController.h"
#include "net/HttpRequest.h"
#include "net/Json.h"
#include "net/Xml.h"
#include "shell/AppConfig.h"
#include "shell/CustomTabBar.h"
#include "shell/FirstPageViewController.h"
#include "shell/LeftMenuBottomNarbarViewController.h"
#include "shell/LeftMenuViewController.h"
#include "shell/MainViewSettingController.h"
#include "shell/MorePage.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "shell/ServerBase.h"
#include "shell/URLEncoding.h"
#include "shell/settings.h"
#include "trip/NearByBuildingPage.h"
#include "trip/BusroutesPage.h"
#include "trip/BusroutesPageDetail.h"
#include "trip/ChoosePointByListPage.h"
#include "trip/ChoosePointPage.h"
#include "trip/KeyWordViewController.h"
#include "trip/LuMapMoHu.h"
#include "trip/NavigationPage.h"
#include "trip/NearbyItem.h"
#include "trip/OtherNearByListPage.h"
#include "trip/PlanReply.h"
#include "trip/RoadWayPage.h"
#include "trip/SearchListPage.h"
#include "trip/SearchListViewController.h"
#include "trip/lineMap.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"

namespace PageCatalog {

namespace {

struct Entry {
    std::string name;
    std::function<std::shared_ptr<ui::ViewController>()> make;
};

// The entry of a page class, named as the class is.
template <class Page>
Entry page() {
    return {foundation::typeName(typeid(Page)), [] { return std::make_shared<Page>(); }};
}

// The sample trip of the demo city: 柯岚火车站 -> 科技园.
const char* const kTripBegin = "120.555602,31.312049";
const char* const kTripOver = "120.597731,31.318418";
const char* const kTripBeginName = "柯岚火车站";
const char* const kTripOverName = "科技园";

// The plan list needs a trip: opened from the catalogue it plans the sample trip.
Entry planListOfDemoTrip() {
    Entry entry = page<BusroutesPage>();
    entry.make = [] {
        auto p = std::make_shared<BusroutesPage>();
        p->setBeginPoint(kTripBegin);
        p->setOverPoint(kTripOver);
        p->setBeginPointName(kTripBeginName);
        p->setOverPointName(kTripOverName);
        return p;
    };
    return entry;
}

// A request as the pages make it (a GET, or the plan service's POST, of 5
// seconds, waited for), what make made of its reply where the reply was
// read (nothing when it failed).
template <class Rows>
std::optional<Rows> askSynchronously(const std::shared_ptr<net::HttpRequest>& request) {
    request->setTimeout(5);
    request->startSynchronous();
    return request->takeRows<Rows>();
}

// The reply of a GET read as JSON; nothing when it failed or is no JSON text.
std::optional<foundation::Value> askJson(const std::string& url) {
    auto request = net::HttpRequest::make(url);
    request->setRowMaker([](std::optional<foundation::Value> reply) { return reply; });
    return askSynchronously<std::optional<foundation::Value>>(request).value_or(std::nullopt);
}

// The plans of the sample trip, as the plan list reads them from the plan
// service (none when the service does not answer).
plans::PlanLists demoTripPlans() {
    auto request = net::HttpRequest::make(BusroutesPage::requestURL(kTripBegin, kTripOver, "subway"));
    request->setPost(true);
    // The plan service's XML names its own encoding.
    request->setXmlRowMaker([](std::unique_ptr<net::XmlDocument> document) {
        plans::PlanLists lists;
        plans::readPlanReply(document.get(), lists);
        return lists;
    });
    return askSynchronously<plans::PlanLists>(request).value_or(plans::PlanLists{});
}

// The plan detail needs plans: opened from the catalogue it shows those of
// the sample trip, the first one first, as a tap on the plan list's first row.
Entry planDetailOfDemoTrip() {
    Entry entry = page<BusroutesPageDetail>();
    entry.make = [] {
        const plans::PlanLists lists = demoTripPlans();
        auto p = std::make_shared<BusroutesPageDetail>();
        p->setItemDict(lists.itemDict);
        p->setBusDict(lists.BusDict);
        p->setWalkArray(lists.walkArray);
        p->setLineArray(lists.lineArray);
        p->setLinePointArray(lists.linePointArray);
        p->setCurrentIndex(0);
        p->setBeginPoint(kTripBegin);
        p->setOverPoint(kTripOver);
        p->setBeginPointName(kTripBeginName);
        p->setOverPointName(kTripOverName);
        return p;
    };
    return entry;
}

// The plan map needs a plan: opened from the catalogue it shows the first plan
// of the sample trip, with the trip's ends stored first as the plan detail does.
Entry planMapOfDemoTrip() {
    Entry entry = page<lineMap>();
    entry.make = [] {
        const plans::PlanLists lists = demoTripPlans();
        auto listOr = [](const foundation::Value& v) { return v.isArray() ? v : foundation::Value::array(); };
        auto p = std::make_shared<lineMap>();
        p->setWalkArray(listOr(plans::entry(lists.walkArray, 0)));
        p->setBusArray(listOr(plans::entry(lists.linePointArray, 0)));
        const foundation::Value& item = plans::entry(lists.itemDict, 0);
        p->setHuanChengArray(item.isDictionary() ? item : foundation::Value::dictionary());
        PublicMethod::setObject(foundation::Value::array({kTripBegin, kTripOver, kTripBeginName, kTripOverName}),
                                "beiginOverpoint");
        return p;
    };
    return entry;
}

// The city's centre, in decimal degrees, where the nearby lists look.
std::pair<std::string, std::string> centreDegrees() {
    const std::string centre = AppConfig::current().mapCenter;
    const auto comma = centre.find(',');
    if (comma == std::string::npos) return {centre, ""};
    return {centre.substr(0, comma), centre.substr(comma + 1)};
}

// The nearby page's station list needs a search: opened from the catalogue it
// lists the bus stations within 1000 m of the city's centre, as the server answers.
Entry nearbyStationsOfDemo() {
    Entry entry = page<OtherNearByListPage>();
    entry.make = [] {
        const auto [lon, lat] = centreDegrees();
        auto reply = askJson(foundation::format("%@Longitude=%@&Latitude=%@&Range=%ld",
                                                PublicMethod::getZhouBianGongjiaoListInfo(), lon, lat, 1000L));
        auto p = std::make_shared<OtherNearByListPage>();
        p->setPoiList(reply ? std::move(*reply) : foundation::Value::array());
        p->setBusOrICOrCycle(0);
        return p;
    };
    return entry;
}

// The nearby page's place list needs a search: opened from the catalogue it
// lists the server's places for "岚湖" within 2000 m of the city's centre.
Entry nearbyPlacesOfDemo() {
    Entry entry = page<SearchListPage>();
    entry.make = [] {
        const auto [lon, lat] = centreDegrees();
        const std::string keyword = "岚湖";
        const auto reply = askJson(PublicMethod::getQueryNearInfoUrl(URLEncodedString(keyword), lon, lat, 2000));
        const foundation::Value items = NearbyItem::itemsOf(reply ? *reply : foundation::Value());
        std::vector<mapkit::MBPoiRecord> places;
        for (const auto& place : items.arrayItems()) places.push_back(NearbyItem::placeRecordOf(place));
        auto p = std::make_shared<SearchListPage>();
        p->setSearchKeyword(keyword);
        p->setPoiList(std::move(places));
        return p;
    };
    return entry;
}

// The place search needs a text: opened from the catalogue it looks for "岚湖" around the city's centre.
Entry placeSearchOfDemo() {
    Entry entry = page<LuMapMoHu>();
    entry.make = [] {
        auto p = std::make_shared<LuMapMoHu>();
        p->setStationName("岚湖");
        p->setNumuber(2);
        return p;
    };
    return entry;
}

// The station adverts need a station: opened from the catalogue they list those near 星湖新城 of the demo city.
Entry stationAdvertsOfDemo() {
    Entry entry = page<StationAdvertiseViewController>();
    entry.make = [] {
        auto p = std::make_shared<StationAdvertiseViewController>();
        p->setTitle("星湖新城");
        p->setStationID("20981");
        return p;
    };
    return entry;
}

// The advert detail needs an advert: opened from the catalogue it shows the demo city's tea house.
Entry advertDetailOfDemo() {
    Entry entry = page<AdImageDetViewController>();
    entry.make = [] {
        auto p = std::make_shared<AdImageDetViewController>();
        foundation::Value advert = foundation::Value::dictionary();
        advert.set("adid", "701");
        advert.set("title", "岚湖边茶室");
        advert.set("imgurl", ServerBase::mainAPI() + "pictures/ad-701.jpg");
        advert.set("price", "人均¥45");
        advert.set("tel", "0000-6602701");
        advert.set("address", "岚湖路12号");
        advert.set("longitude", "120.568589");
        advert.set("latitude", "31.306736");
        advert.set("type", "City");
        p->setDic(advert);
        return p;
    };
    return entry;
}

// The legal notice, as the list of further functions opens it.
Entry legalNotice() {
    Entry entry = page<CustomDetailPage>();
    entry.make = [] {
        auto p = std::make_shared<CustomDetailPage>();
        p->setUrlStr(ServerBase::mainAPI() + "BusService/user_legalnotices");
        p->setNavTitle("法律声明");
        return p;
    };
    return entry;
}

// The article list as an embedding page would set it up: the configured
// list, filling the area below the bar.
Entry configuredArticleList() {
    Entry entry = page<CustomTableView>();
    entry.make = [] {
        auto p = std::make_shared<CustomTableView>();
        const AppConfig config = AppConfig::current();
        const ui::Rect screen = ui::Screen::main().bounds();
        p->setTableviewWidth(float(screen.width()));
        p->setTableviewHeight(float(screen.height() - ui::NavigationBar::kStatusBarHeight - ui::NavigationBar::kHeight));
        p->setRequestUrl(config.articleListURL);
        std::vector<std::string> keys, values;
        for (const auto& [key, value] : config.articleFieldPairs()) {
            keys.push_back(key);
            values.push_back(value);
        }
        p->setKeyArray(keys);
        p->setValueArray(values);
        p->setTableViewCellType(0);
        return p;
    };
    return entry;
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        // shell
        page<FirstPageViewController>(),
        page<settings>(),
        page<MainViewSettingController>(),
        page<LeftMenuViewController>(),
        page<LeftMenuBottomNarbarViewController>(),
        page<MorePage>(),
        page<CustomTabBar>(),
        // lines
        page<BusPage>(),
        page<EachBusListPage>(),
        page<MyShouCangList>(),
        page<EachBusMapPage>(),
        page<EachBusInfo>(),
        page<EveryBusInZhanDianPage>(),
        page<EachBusByZhanDianPage>(),
        page<RouteSchedulePage>(),
        stationAdvertsOfDemo(),
        page<ImageViewController>(),
        // trip
        page<RoadWayPage>(),
        page<NearByBuildingPage>(),
        planListOfDemoTrip(),
        placeSearchOfDemo(),
        page<KeyWordViewController>(),
        page<SearchListViewController>(),
        page<NavigationPage>(),
        page<ChoosePointPage>(),
        page<ChoosePointByListPage>(),
        planDetailOfDemoTrip(),
        planMapOfDemoTrip(),
        nearbyPlacesOfDemo(),
        nearbyStationsOfDemo(),
        // info
        page<HomeAdvertiseViewController>(),
        advertDetailOfDemo(),
        page<AdvertisingDetail>(),
        page<ZiXunXinXi>(),
        page<ShiWuZhaoLingListPage>(),
        page<ZiXunDetail>(),
        page<ShiWuZhaoLingListDetailViewController>(),
        page<TravellingRouteTableView>(),
        page<BancheViewController>(),
        page<CheLiangTypeViewController>(),
        page<BancheCommitViewController>(),
        page<WebViewController>(),
        legalNotice(),
        configuredArticleList(),
        page<AbuoutUs>(),
        page<FanKuiXiangQing>(),
        page<GroupBooking>(),
        page<Tips>(),
        page<LiuLiangTongJiPage>(),
        page<BanBenXinXiPage>(),
    };
    return all;
}

}  // namespace

std::shared_ptr<ui::ViewController> make(const std::string& className) {
    for (const auto& e : entries()) {
        if (e.name == className) return e.make();
    }
    return nullptr;
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : entries()) out.push_back(e.name);
    return out;
}

}  // namespace PageCatalog
