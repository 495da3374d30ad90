/*
 * Shows the charter bus menu: a scroll view with five buttons under a slideshow of vehicle-type
 * pictures loaded from the server. loadView places the buttons, viewDidLoad wires them and starts
 * the request, and requestFinished builds the slideshow. A tap on a picture opens the request form
 * with that picture's type preset. The buttons open the type list, a blank form, or a web page
 * with the button's title. The request is cancelled when the page closes or is destroyed.
 */
#include "info/BancheViewController.h"

#include "info/BancheCommitViewController.h"
#include "info/CheLiangTypeViewController.h"
#include "info/WebViewController.h"
#include "shell/PublicMethodChrome.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace {

// Each tag is what btnAction switches on; the list runs from top to bottom.
struct ButtonSpec {
    int tag;
    const char* title;
};
constexpr ButtonSpec kButtons[] = {
    {10, "车辆类型"}, {11, "提交班车需求"}, {12, "业务简介"}, {13, "班车特点"}, {14, "联系方式"},
};

}  // namespace

BancheViewController::~BancheViewController() { cancelRequest(); }

void BancheViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    const double top = ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight;
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - top});
    sc = std::make_shared<ui::ScrollView>(v->bounds());
    // The scroll view resizes with the page's view.
    sc->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    v->addSubview(sc);
    // The buttons below the slideshow's place.
    double y = kSlideshowHeight + 24;
    // Each button is 44 tall with tops 60 apart: the first sits at kSlideshowHeight + 24, the
    // fifth at kSlideshowHeight + 264.
    for (const auto& spec : kButtons) {
        auto button = std::make_shared<ui::Button>(ui::Rect{20, y, screen.width() - 40, 44});
        button->setTag(spec.tag);
        button->setBackgroundImage("btn_bg.png");
        button->setTitle(spec.title);
        button->setTitleColor(ui::Color::white());
        button->setFont(ui::Font::system(17));
        button->mutableLayer().cornerRadius = 6;
        button->mutableLayer().masksToBounds = true;
        sc->addSubview(button);
        y += 60;
    }
    // The buttons get no target here; viewDidLoad finds them by tag and wires them.
    setView(v);
}

void BancheViewController::viewDidLoad() {
    auto page = view();
    PublicMethod::setBgImage(*page);
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "定制班车");
    // With no types, openForm ignores picture taps until a reply arrives.
    dataArr.clear();
    const ui::Rect screen = ui::Screen::main().bounds();
    sc->setFrame(page->bounds());
    sc->setContentSize({screen.width(), kContentHeight});

    auto self = sharedAs<BancheViewController>();
    for (const auto& spec : kButtons) {
        // A tag with no button is skipped.
        if (auto button = sc->viewWithTag<ui::Button>(spec.tag)) {
            button->addTarget(self, &BancheViewController::btnAction, ui::ControlEvent::TouchUpInside);
        }
    }

    formRequest = net::HttpRequest::make(CharterBusType::defaultPicURL());
    formRequest->setTimeout(CharterBusType::kTimeout);
    // The types and their pictures are made where the reply is read.
    formRequest->setRowMaker([](std::optional<foundation::Value> reply) {
        Slides slides;
        slides.types = CharterBusType::listOf(std::move(reply));
        slides.pictures.reserve(slides.types.size());
        for (const auto& type : slides.types) slides.pictures.push_back(type.Bustypepic);
        return slides;
    });
    std::weak_ptr<BancheViewController> weak = self;
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        if (auto page = weak.lock()) page->requestFinished(r);
    });
    formRequest->setOnFailure([weak](net::HttpRequest& r) {
        if (auto page = weak.lock()) page->requestFailed(r);
    });
    formRequest->startAsynchronous();
}

void BancheViewController::viewDidClose() {
    cancelRequest();
    // The slideshow stops animating when the page closes.
    if (slideshow) slideshow->startAnimation(false);
}

// Callbacks are cleared before cancel, so neither handler runs afterwards.
void BancheViewController::cancelRequest() {
    if (!formRequest) return;
    formRequest->clearCallbacks();
    formRequest->cancel();
}

void BancheViewController::requestFinished(net::HttpRequest& request) {
    // A reply with no rows gives empty Slides.
    Slides slides = request.takeRows<Slides>().value_or(Slides{});
    dataArr = std::move(slides.types);
    // An empty list leaves any earlier slideshow in place.
    if (dataArr.empty()) return;
    // An earlier slideshow is stopped and removed first, so slideshows never pile up.
    if (slideshow) {
        slideshow->startAnimation(false);
        slideshow->removeFromSuperview();
    }
    const long pictures = long(slides.pictures.size());
    slideshow = ADView::initWithFrame({0, 0, 320, kSlideshowHeight}, pictures, {320, kSlideshowHeight}, true,
                                      kSecondsPerPicture);
    // No captions: every picture's line is blank.
    slideshow->initImageViewWithImagesURL(std::move(slides.pictures), {});
    slideshow->setBackgroundColor(ui::Color::redColor());
    slideshow->startAnimation(true);
    std::weak_ptr<BancheViewController> weak = sharedAs<BancheViewController>();
    // A tapped picture's index opens the form for the type at that index.
    slideshow->clickOneImage([weak](long index) {
        if (auto page = weak.lock()) page->openForm(index);
    });
    slideshow->addPageControl();
    sc->addSubview(slideshow);
}

// On failure the page shows no slideshow, and the buttons still work.
void BancheViewController::requestFailed(net::HttpRequest&) {}

// The preset type makes the form's typeRequestFinished keep it instead of the first listed type.
void BancheViewController::openForm(long index) {
    if (index < 0 || index >= long(dataArr.size())) return;
    const auto& type = dataArr[std::size_t(index)];
    auto form = std::make_shared<BancheCommitViewController>();
    form->setBustypeid(type.Bustypeid);
    form->setBusvoltype(type.Busvoltype);
    form->hidesBottomBarWhenPushed = true;
    if (auto nav = navigationController()) nav->pushViewController(form, true);
}

void BancheViewController::btnAction(ui::Control& sender) {
    std::shared_ptr<ui::ViewController> next;
    switch (sender.tag()) {
    case 10: next = std::make_shared<CheLiangTypeViewController>(); break;
    // A blank form starts on the first type the server lists.
    case 11: next = std::make_shared<BancheCommitViewController>(); break;
    case 12:
    case 13:
    case 14: {
        static const char* kTitles[] = {"业务简介", "班车特点", "联系方式"};
        auto web = std::make_shared<WebViewController>();
        // The title is picked by tag − 12, for example tag 13 gives "班车特点".
        web->setTitleStr(kTitles[sender.tag() - 12]);
        next = web;
        break;
    }
    // An unknown tag pushes nothing.
    default: return;
    }
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}
