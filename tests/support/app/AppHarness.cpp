/*
 * Builds the app under test against its own LoopbackServer. The constructor resets the map engine,
 * gives the launch requests default replies and points every configured address at the server.
 * launch creates the delegate and starts the application; the destructor tears this down. stack
 * and top read the navigation stack inside the side menu.
 */
#include "support/app/AppHarness.h"

#include "mapkit/MBEngine.h"
#include "shell/AppConfig.h"
#include "ui/Application.h"

namespace testsupport {

AppHarness::AppHarness(AppEnvironment& env) : env_(env) {
    mapkit::MBEngine::reset();
    // Replies a launch asks for, unless a test sets others.
    server_.reply("/BusService/Require_AllRouteData/", 200, R"({"RouteList":[]})");
    server_.reply("/BusService/UpdateIOS/", 200, R"({"EditionNum":"1.0.0","UrlStr":""})");
    server_.reply("/BusService/Query_ByNewInfoPartNP/", 200, "[]");
    const std::string base = server_.base();
    AppConfig::load(env.root(), {"--main-base=" + base, "--plan-base=" + base, "--coordinate-base=" + base,
                                 "--advert-base=" + base + "o2o/adService/", "--map-base=" + base + "mapdata/",
                                 "--article-list-url=" + base + "BusService/Query_ArticleList/",
                                 "--article-page-url=" + base + "docs/riding.html"});
}

AppHarness::~AppHarness() {
    // Settling first lets pending work finish while the app still exists. The second settle runs
    // work that the teardown queued. The member app_ is destroyed before server_.
    env_.settle();
    ui::Application::shared().reset();
    app_.reset();
    mapkit::MBEngine::reset();
    AppConfig::reset();
    env_.settle();
}

void AppHarness::launch() {
    app_ = std::make_shared<AppDelegate>();
    ui::Application::shared().setDelegate(app_);
    ui::Application::shared().launch();
    env_.settle();
}

void AppHarness::launchToHome() {
    launch();
    // The test clock moves 2 s plus one transition, so the start page's hand-over to the home page
    // completes.
    env_.advance(2.0 + ui::ViewController::kTransitionSeconds);
}

std::shared_ptr<ui::NavigationController> AppHarness::stack() const {
    // This gives null before launch, without a side menu, or when the content controller is not a
    // NavigationController.
    if (!app_ || !app_->sideMenu) return nullptr;
    return std::dynamic_pointer_cast<ui::NavigationController>(app_->sideMenu->contentViewController());
}

std::shared_ptr<ui::ViewController> AppHarness::top() const {
    auto s = stack();
    return s ? s->topViewController() : nullptr;
}

bool AppHarness::tapTitle(const std::string& title) {
    auto b = findButton(window(), title);
    return b && tap(*b);
}

bool AppHarness::tapTag(int tag) {
    auto v = findTag(window(), tag);
    return v && tap(*v);
}

}  // namespace testsupport
