/*
 * Builds the home page: a 125-point header holding a picture pager, a grid of eleven captioned
 * buttons and a bottom image, and opens the matching page when a button is tapped. loadView
 * creates the views and tags each button, and viewDidLoad finds the buttons again by those tags to
 * wire btnAction. The appear, disappear and close hooks start and stop the pager. getInfoList
 * fetches advert pictures; its finish handler stacks a second pager over the first, and both of
 * its handlers remove a tagged overlay. The request is held in request_ and cancelled on close and
 * on destruction.
 */
#include "shell/FirstPageViewController.h"

#include "foundation/Format.h"
#include "info/BancheViewController.h"
#include "info/ReplyRecords.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/BusPage.h"
#include "lines/MyShouCangList.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/ServerBase.h"
#include "shell/settings.h"
#include "trip/NearByBuildingPage.h"
#include "trip/RoadWayPage.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace {

// btnAction maps each tag back to a page, and viewDidLoad finds each button by its tag, so tags
// must be unique within the view.
struct HomeButton {
    int tag;
    const char* caption;
    const char* image;
};

// The layout of the function buttons: four to a row below the pager.
const HomeButton kButtons[] = {
    {100, "线路查询", "home_line.png"},     {101, "站点查询", "home_station.png"}, {102, "车辆查询", "home_bus.png"},
    {103, "出行导乘", "home_trip.png"},     {104, "周边查询", "home_nearby.png"},  {105, "资讯消息", "home_news.png"},
    {106, "我的收藏", "home_favorite.png"}, {107, "失物招领", "home_lost.png"},    {108, "意见反馈", "home_advice.png"},
    {109, "定制班车", "home_charter.png"},  {110, "系统设置", "home_settings.png"},
};

}  // namespace

FirstPageViewController::~FirstPageViewController() {
    // An unfinished advert request is cancelled when the page goes away.
    if (request_) request_->cancel();
}

void FirstPageViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    // The view is 64 points shorter than the screen; the bottom image fills what is left below y =
    // 360.
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - 64});
    PublicMethod::setBgImage(*v);
    headerView = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), 125});
    v->addSubview(headerView);
    bottomView = std::make_shared<ui::ImageView>(ui::Rect{0, 360, screen.width(), screen.height() - 360 - 64});
    bottomView->setImageNamed("home_bottom.png");
    v->addSubview(bottomView);
    const double cell = screen.width() / 4;
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const auto& b = kButtons[i];
        // On a 320-wide screen each cell is 80 wide. Button 5 sits in column 1, row 1, at x 80, y
        // 208. Eleven buttons fill rows of 4, 4 and 3; the last row starts at y 283 and ends at
        // 355, just above the bottom image.
        const double x = double(i % 4) * cell, y = 133 + double(i / 4) * 75;
        auto button = std::make_shared<ui::Button>(ui::Rect{x, y, cell, 72});
        button->setTag(b.tag);
        button->setImage(b.image);
        // The 20-point bottom inset lifts the image clear of the caption, which sits at y 52
        // inside the button.
        button->setImageEdgeInsets({0, 0, 20, 0});
        auto caption = std::make_shared<ui::Label>(ui::Rect{0, 52, cell, 18});
        caption->setText(b.caption);
        caption->setFont(ui::Font::system(13));
        caption->setTextColor(ui::Color::rgb255(60, 60, 60));
        caption->setTextAlignment(ui::TextAlignment::Center);
        button->addSubview(caption);
        v->addSubview(button);
    }
    setView(v);
}

void FirstPageViewController::viewDidLoad() {
    PublicMethod::setFirstNavTitleBar(*this, "智慧城市.柯岚公交");
    const ui::Rect screen = ui::Screen::main().bounds();
    // The bottom image is resized to the loaded view's width, which loadView took from the screen.
    bottomView->setFrame({0, 360, view()->frame().width(), screen.height() - 360 - 64});
    adArr = foundation::Value::array();
    pager_ = ADView::initWithFrame({0, 0, screen.width(), 125}, 4, {screen.width(), 125}, true, 2.0);
    const std::vector<std::string> names = {"index01.png", "index02", "index03", "index04"};
    if (!names.empty()) {
        pager_->initImageViewWithImageNames(names);
        pager_->startAnimation(true);
        pager_->clickOneImage([](long) {});
        pager_->addPageControl();
        headerView->addSubview(pager_);
    }
    auto self = sharedAs<FirstPageViewController>();
    for (const auto& b : kButtons) {
        // This runs after loadView, so every tag in kButtons is found; a tag with no view is
        // skipped.
        if (auto button = view()->viewWithTag<ui::Button>(b.tag)) {
            button->addTarget(self, &FirstPageViewController::btnAction, ui::ControlEvent::TouchUpInside);
        }
    }
}

void FirstPageViewController::viewWillAppear(bool animated) {
    BasePage::viewWillAppear(animated);
    if (pager_) pager_->startAnimation(true);
}

void FirstPageViewController::viewWillDisappear(bool animated) {
    BasePage::viewWillDisappear(animated);
    if (pager_) pager_->startAnimation(false);
}

void FirstPageViewController::viewDidClose() {
    if (pager_) pager_->startAnimation(false);
    // Callbacks are cleared before the cancel, so neither handler set in getInfoList can reach
    // this page after it closes.
    if (request_) {
        request_->clearCallbacks();
        request_->cancel();
    }
}

void FirstPageViewController::btnAction(ui::Button& sender) {
    std::shared_ptr<ui::ViewController> page;
    switch (sender.tag()) {
    case 100:
    case 101:
    case 102: {
        auto bus = std::make_shared<BusPage>();
        // Tags 100, 101 and 102 give the bus page the values 0, 1 and 2.
        bus->setXianLuOrZhanDian(sender.tag() - 100);
        page = bus;
        break;
    }
    case 103: page = std::make_shared<RoadWayPage>(); break;
    case 104: page = std::make_shared<NearByBuildingPage>(); break;
    case 105: page = std::make_shared<ZiXunXinXi>(); break;
    case 106: page = std::make_shared<MyShouCangList>(); break;
    case 107: page = std::make_shared<ShiWuZhaoLingListPage>(); break;
    case 108: page = std::make_shared<TravellingRouteTableView>(); break;
    case 109: page = std::make_shared<BancheViewController>(); break;
    case 110: page = std::make_shared<settings>(); break;
    // Any other tag pushes nothing.
    default: return;
    }
    // Without a navigation controller, the new page is dropped.
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void FirstPageViewController::getInfoList() {
    request_ = net::HttpRequest::make(ServerBase::advert() + "getLBData.xhtml?page=1&rows=5");
    request_->setTimeout(20);
    // The pictures' addresses are taken where the reply is read.
    request_->setRowMaker([](std::optional<foundation::Value> reply) {
        Adverts adverts;
        // A missing reply, or one without a "success" key, yields no adverts. Only the key's
        // presence is checked, not its value.
        if (!reply || !reply->contains("success")) return adverts;
        for (const auto& item : (*reply)["data"].arrayItems()) {
            // Each item's "imgurl" is turned into text and kept twice: once as an address for the
            // pager and once for adArr.
            adverts.urls.push_back(foundation::format("%@", item["imgurl"]));
            adverts.texts.emplace_back(adverts.urls.back());
        }
        return adverts;
    });
    // The handlers hold the page weakly, so the request does not keep a closed page alive.
    std::weak_ptr<FirstPageViewController> weak = sharedAs<FirstPageViewController>();
    request_->setOnFinish([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFinished(r);
    });
    request_->setOnFailure([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFailed(r);
    });
    request_->startAsynchronous();
}

void FirstPageViewController::requestFinished(net::HttpRequest& request) {
    // No rows, or rows without addresses, leave adArr and the header as they are.
    Adverts adverts = request.takeRows<Adverts>().value_or(Adverts{});
    if (!adverts.urls.empty()) {
        info::appendRows(adArr, std::move(adverts.texts));
        const long pictures = long(adverts.urls.size());
        // The picture count follows the reply. The new pager is added last to the header, so it
        // lies above the pictures pager_ shows.
        auto remote = ADView::initWithFrame({0, 0, 320, 125}, pictures, {320, 125}, true, 2.0);
        // No captions: every picture's line is blank.
        remote->initImageViewWithImagesURL(std::move(adverts.urls), {});
        remote->setBackgroundColor(ui::Color::redColor());
        remote->startAnimation(true);
        remote->clickOneImage([](long) {});
        remote->addPageControl();
        headerView->addSubview(remote);
    }
    // The view tagged 1987 is removed on success and failure alike. The check stops the page's own
    // view from being removed if the lookup returns it.
    if (auto overlay = view()->viewWithTag(1987); overlay && overlay != view()) overlay->removeFromSuperview();
}

void FirstPageViewController::requestFailed(net::HttpRequest&) {
    if (auto overlay = view()->viewWithTag(1987); overlay && overlay != view()) overlay->removeFromSuperview();
}
