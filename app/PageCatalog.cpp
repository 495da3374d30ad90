#include "PageCatalog.h"

#include "foundation/TypeName.h"
#include "info/AbuoutUs.h"
#include "info/AdvertisingDetail.h"
#include "info/BancheViewController.h"
#include "info/FanKuiXiangQing.h"
#include "info/GroupBooking.h"
#include "info/HomeAdvertiseViewController.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/BusPage.h"
#include "lines/EachBusListPage.h"
#include "lines/EachBusMapPage.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "lines/ImageViewController.h"
#include "lines/MyShouCangList.h"
#include "lines/RouteSchedulePage.h"
#include "lines/StationAdvertiseViewController.h"
#include "shell/FirstPageViewController.h"
#include "shell/MainViewSettingController.h"
#include "shell/settings.h"
#include "trip/NearByBuildingPage.h"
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

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        // shell
        page<FirstPageViewController>(),
        page<settings>(),
        page<MainViewSettingController>(),
        // lines
        page<BusPage>(),
        page<EachBusListPage>(),
        page<MyShouCangList>(),
        page<EachBusMapPage>(),
        page<EveryBusInZhanDianPage>(),
        page<RouteSchedulePage>(),
        page<StationAdvertiseViewController>(),
        page<ImageViewController>(),
        // trip
        page<RoadWayPage>(),
        page<NearByBuildingPage>(),
        // info
        page<HomeAdvertiseViewController>(),
        page<AdvertisingDetail>(),
        page<ZiXunXinXi>(),
        page<ShiWuZhaoLingListPage>(),
        page<TravellingRouteTableView>(),
        page<BancheViewController>(),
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
