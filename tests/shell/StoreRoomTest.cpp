// A new route list arrives at start-up and the disk has no room for it (here
// a 1.2 MB limit on file sizes): the setting the rider chooses next is saved
// all the same, and a restart finds it beside the route list of before,
// whole. Once there is room, the app going to the background writes the new
// list.

#include <gtest/gtest.h>

#if __has_include(<SDL.h>)
#include <SDL.h>

#include "display/EventTranslator.h"
#endif

#include "SettingsPage.h"
#include "foundation/UserDefaults.h"
#include "shell/PublicMethodStore.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

using foundation::Value;

namespace {

// A route list of about 3 MB that tells n apart.
std::string routeList(int n) {
    std::string s = "{\"RouteList\":[";
    for (int i = 1; s.size() < (3 << 20); ++i) {
        s += "{\"RouteID\":" + std::to_string(n * 100000 + i) + ",\"RouteName\":\"" + std::to_string(i) + "路\"},";
    }
    s.back() = ']';
    return s + "}";
}

}  // namespace

class StoreRoomTest : public SettingsPageTest {
public:
    void SetUp() override {}  // the test launches the app

    void choose(int button, const std::string& entry) {
        tapButton(button);
        auto sheets = ui::ActionSheet::visibleSheets();
        ASSERT_FALSE(sheets.empty());
        ASSERT_TRUE(testsupport::tap(testsupport::findButton(*sheets.back(), entry))) << entry;
        env.settle();
    }
    // The rider minimises the program's window and brings it back.
    void minimiseAndRestore() {
#if __has_include(<SDL.h>)
        display::EventTranslator input(harness.app()->window);
        for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                            SDL_WINDOWEVENT_FOCUS_GAINED}) {
            SDL_WindowEvent e{};
            e.type = SDL_WINDOWEVENT;
            e.event = event;
            input.windowEvent(e);
        }
#else
        ui::Application::shared().enterBackground();
        ui::Application::shared().enterForeground();
#endif
        env.settle();
    }
};

TEST_F(StoreRoomTest, ARouteListWithoutRoomCostsTheRiderNoSetting) {
    const std::string before = routeList(1), arrived = routeList(2);
    auto store = foundation::UserDefaults::standard();
    store->setObject(Value(before), "allBusInfo");
    ASSERT_TRUE(store->synchronize());
    harness.server().reply("/BusService/Require_AllRouteData/", 200, arrived);
    const std::string path = store->path();
    store.reset();

    FileSizeLimit limit(1200 * 1024);
    harness.launchToHome();
    EXPECT_EQ(PublicMethod::getObjectForKey("allBusInfo").stringValue(), arrived);
    open();
    choose(settings::kRefreshButton, "15秒");
    choose(settings::kRadiusButton, "500米");
    leave();

    // What a restart reads: both choices, and the route list of before, whole.
    const Value onDisk = foundation::UserDefaults::read(path);
    EXPECT_EQ(onDisk["RefreshInterval"], Value(15));
    EXPECT_EQ(onDisk["set_faiwei"], Value(500));
    EXPECT_EQ(onDisk["allBusInfo"].stringValue(), before);

    // Room again: the app going to the background writes the new list.
    limit.lift();
    minimiseAndRestore();
    env.reopenStore();
    EXPECT_EQ(PublicMethod::getObjectForKey("allBusInfo").stringValue(), arrived);
    EXPECT_EQ(PublicMethod::getObjectForKey("RefreshInterval"), Value(15));
    EXPECT_EQ(PublicMethod::getObjectForKey("set_faiwei"), Value(500));
}
