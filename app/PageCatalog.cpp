#include "PageCatalog.h"

#include "foundation/TypeName.h"
#include "info/AbuoutUs.h"
#include "info/AdvertisingDetail.h"
#include "info/BancheCommitViewController.h"
#include "info/BancheViewController.h"
#include "info/CheLiangTypeViewController.h"
#include "info/FanKuiXiangQing.h"
#include "info/GroupBooking.h"
#include "info/HomeAdvertiseViewController.h"
#include "info/ShiWuZhaoLingListDetailViewController.h"
#include "info/ShiWuZhaoLingListPage.h"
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
#include "shell/CustomTabBar.h"
#include "shell/FirstPageViewController.h"
#include "shell/LeftMenuBottomNarbarViewController.h"
#include "shell/LeftMenuViewController.h"
#include "shell/MainViewSettingController.h"
#include "shell/MorePage.h"
#include "shell/settings.h"
#include "trip/NearByBuildingPage.h"
#include "trip/BusroutesPage.h"
#include "trip/RoadWayPage.h"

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

// The plan list needs a trip: opened from the catalogue it plans 柯岚火车站 -> 科技园 of the demo city.
Entry planListOfDemoTrip() {
    Entry entry = page<BusroutesPage>();
    entry.make = [] {
        auto p = std::make_shared<BusroutesPage>();
        p->setBeginPoint("120.555602,31.312049");
        p->setOverPoint("120.597731,31.318418");
        p->setBeginPointName("柯岚火车站");
        p->setOverPointName("科技园");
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
        page<StationAdvertiseViewController>(),
        page<ImageViewController>(),
        // trip
        page<RoadWayPage>(),
        page<NearByBuildingPage>(),
        planListOfDemoTrip(),
        // info
        page<HomeAdvertiseViewController>(),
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
        page<AbuoutUs>(),
        page<FanKuiXiangQing>(),
        page<GroupBooking>(),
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
