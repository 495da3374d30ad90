/*
 * Runs the start-up page: it shows the start picture and hands over to the home page through
 * goMainWindow. Hand-overs can be scheduled from several places (after 2 s on load, after an
 * advert picture loads, on a reply, on a failure), and isStartAD_ makes sure only the first one
 * that runs takes effect. The advert request runs asynchronously with a 20 s timeout. Its reply
 * stores the first advert's picture URL in the preferences, and the picture is loaded only while
 * no URL has been stored before.
 */
#include "info/HomeAdvertiseViewController.h"

#include "foundation/Dispatch.h"
#include "info/ReplyRecords.h"
#include "net/Json.h"
#include "services/ImageLoader.h"
#include "shell/AppDelegate.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/PublicMethodStore.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

HomeAdvertiseViewController::~HomeAdvertiseViewController() { cancelRequest(); }

void HomeAdvertiseViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto v = std::make_shared<ui::View>(screen);
    v->setBackgroundColor(ui::Color::white());
    ivAdvertise = std::make_shared<ui::ImageView>(screen);
    ivAdvertise->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    ivAdvertise->setContentMode(ui::ContentMode::ScaleAspectFill);
    ivAdvertise->setImageNamed("start_picture.png");
    v->addSubview(ivAdvertise);
    ivLogo = std::make_shared<ui::ImageView>(ui::Rect{(screen.width() - 200) / 2, screen.height() - 130, 200, 60});
    ivLogo->setImageNamed("start_logo.png");
    v->addSubview(ivLogo);
    // The back button stays hidden on the start page: there is nothing to go back to.
    btBack = std::make_shared<ui::Button>(ui::Rect{10, 26, 44, 44});
    btBack->setBackgroundImage("back.png");
    btBack->setHidden(true);
    v->addSubview(btBack);
    setView(v);
}

void HomeAdvertiseViewController::viewDidLoad() {
    btBack->addTarget(sharedAs<HomeAdvertiseViewController>(), &HomeAdvertiseViewController::btBack_OnTouchUpInside,
                      ui::ControlEvent::TouchUpInside);
    PublicMethod::setNavTitleBar(*this, "公交");
    isStartAD_ = true;
    scheduleGoMainWindow(2.0);
}

void HomeAdvertiseViewController::scheduleGoMainWindow(double seconds) {
    foundation::dispatchMainAfter(seconds, [self = sharedAs<HomeAdvertiseViewController>()] { self->goMainWindow(); });
}

void HomeAdvertiseViewController::viewWillAppear(bool) {
    // The bar is hidden only while this page is showing; viewWillDisappear shows it again.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void HomeAdvertiseViewController::viewWillDisappear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void HomeAdvertiseViewController::viewDidClose() { cancelRequest(); }

void HomeAdvertiseViewController::cancelRequest() {
    if (formRequest) {
        formRequest->clearCallbacks();
        formRequest->cancel();
    }
}

void HomeAdvertiseViewController::goMainWindow() {
    // Later scheduled hand-overs return here once the first one has cleared the flag.
    if (!isStartAD_) return;
    if (auto app = AppDelegate::shared()) app->toFirst();
    isStartAD_ = false;
}

void HomeAdvertiseViewController::refresh() {
    cancelRequest();
    getInfoList();
}

void HomeAdvertiseViewController::getInfoList() {
    cancelRequest();
    formRequest = net::HttpRequest::make(PublicMethod::getHomePageAdvertise());
    formRequest->setTimeout(20);
    // The adverts are made where the reply is read.
    formRequest->setRowMaker([](std::optional<foundation::Value> reply) {
        Adverts adverts;
        // A reply without a "success" member leaves counts false, and requestFinished then keeps
        // aryData as it is.
        if (!reply || !reply->contains("success")) return adverts;
        adverts.counts = true;
        adverts.records = net::records(std::move(reply->mutableDictionary()["data"]));
        return adverts;
    });
    std::weak_ptr<HomeAdvertiseViewController> weak = sharedAs<HomeAdvertiseViewController>();
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFinished(r);
    });
    formRequest->setOnFailure([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFailed(r);
    });
    formRequest->startAsynchronous();
}

void HomeAdvertiseViewController::requestFinished(net::HttpRequest& request) {
    Adverts adverts = request.takeRows<Adverts>().value_or(Adverts{});
    if (adverts.counts) {
        info::replaceRows(aryData, std::move(adverts.records));
        if (aryData.count() > 0) {
            const std::string url = aryData[0]["imgurl"].stringValue();
            const std::string known = PublicMethod::getObjectForKey("HomeADimgurl").stringValue();
            // Example: on the first run nothing is stored, so the picture loads and a 3 s
            // hand-over follows it; on later runs the URL is only stored again and nothing is
            // loaded.
            if (known.empty()) {
                std::weak_ptr<HomeAdvertiseViewController> weak = sharedAs<HomeAdvertiseViewController>();
                services::ImageLoader::shared().load(url, ivAdvertise, "", services::ImageLoader::Options::None,
                                                     [weak](bool) {
                                                         auto s = weak.lock();
                                                         if (s && s->isStartAD_) s->scheduleGoMainWindow(3.0);
                                                     });
            }
            PublicMethod::setObject(url, "HomeADimgurl");
        }
    }
    // This 10 s fallback is scheduled after every reply while the page is still the start page, so
    // the hand-over happens even when the picture never loads.
    if (isStartAD_) scheduleGoMainWindow(10.0);
}

void HomeAdvertiseViewController::requestFailed(net::HttpRequest&) {
    if (isStartAD_) scheduleGoMainWindow(3.0);
}

void HomeAdvertiseViewController::btBack_OnTouchUpInside(ui::Button&) {
    // Pops this page first, then opens the side menu's left panel when the app has a side menu.
    if (auto nav = navigationController()) nav->popViewController(true);
    if (auto app = AppDelegate::shared(); app && app->sideMenu) app->sideMenu->presentLeftMenuViewController();
}
