/*
 * Builds one advert's detail card from dic_. dic_ must be set before the view loads, because
 * viewDidLoad reads it once and never again. Every field is read through AdvertItem::field, so a
 * missing or null field shows as empty text. The phone and address buttons hand the advert and a
 * location to AdvertItem's shared call and route actions. Through a weak pointer, the page keeps
 * the latest click-count request those actions send.
 */
#include "info/AdImageDetViewController.h"

#include "foundation/Format.h"
#include "info/AdvertItem.h"
#include "services/ImageLoader.h"
#include "shell/PublicMethodChrome.h"

void AdImageDetViewController::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "广告详情");

    headerView = std::make_shared<ui::View>(ui::Rect{10, 10, 300, 330});
    headerView->setBackgroundColor(ui::Color::white());
    view()->addSubview(headerView);

    ivImage = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 280, 180});
    ivImage->setTag(kImageTag);
    ivImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    ivImage->setClipsToBounds(true);
    headerView->addSubview(ivImage);

    lbName = std::make_shared<ui::Label>(ui::Rect{10, 200, 280, 24});
    lbName->setTag(kNameTag);
    lbName->setFont(ui::Font::boldSystem(17));
    headerView->addSubview(lbName);

    lbMoney = std::make_shared<ui::Label>(ui::Rect{10, 226, 280, 20});
    lbMoney->setTag(kMoneyTag);
    lbMoney->setFont(ui::Font::system(15));
    lbMoney->setTextColor(ui::Color::rgb255(230, 90, 30));
    headerView->addSubview(lbMoney);

    // Gives both buttons the same blue, left-aligned 15-point style and adds each to the header
    // card. The lambda captures by reference, so it is only used during this call.
    auto button = [&](int tag, ui::Rect frame) {
        auto b = std::make_shared<ui::Button>(frame);
        b->setTag(tag);
        b->setFont(ui::Font::system(15));
        b->setTitleColor(ui::Color::rgb255(40, 110, 190));
        b->setContentHorizontalAlignment(ui::TextAlignment::Left);
        headerView->addSubview(b);
        return b;
    };
    btPhone = button(kPhoneTag, {10, 250, 280, 26});
    // The address button is 44 high and wraps to two lines, because the route hint makes its title
    // long.
    btAddress = button(kAddressTag, {10, 280, 280, 44});
    btAddress->titleLabel().setNumberOfLines(2);
    btAddress->titleLabel().setTextAlignment(ui::TextAlignment::Left);

    const auto text = [this](const char* key) { return AdvertItem::field(dic_, key); };
    // The empty placeholder name means nothing is shown until the picture arrives.
    services::ImageLoader::shared().load(text("imgurl"), ivImage, "");
    lbName->setText(text("title"));
    lbMoney->setText(text("price"));
    btPhone->setTitle(text("tel"));
    // The "%@" takes the address, so a missing address leaves only the hint.
    btAddress->setTitle(foundation::format("%@ (点击查看导乘方案)", text("address")));

    auto self = sharedAs<AdImageDetViewController>();
    btPhone->addTarget(self, &AdImageDetViewController::btPhone_TouchUpInside, ui::ControlEvent::TouchUpInside);
    btAddress->addTarget(self, &AdImageDetViewController::btAddress_TouchUpInside, ui::ControlEvent::TouchUpInside);
}

std::string AdImageDetViewController::location() const {
    // The location comes from the advert's own "type": "City" gives "1", while "Station", another
    // value or no type at all gives "2".
    return AdvertItem::field(dic_, "type") == "City" ? "1" : "2";
}

void AdImageDetViewController::btPhone_TouchUpInside(ui::Button&) {
    // The callback holds the page weakly, so a pending alert does not keep a closed page alive. If
    // the page is gone when the click is counted, the request is simply not stored.
    std::weak_ptr<AdImageDetViewController> weak = sharedAs<AdImageDetViewController>();
    AdvertItem::confirmCall(dic_, location(), [weak](std::shared_ptr<net::HttpRequest> request) {
        if (auto self = weak.lock()) self->formRequest_ = std::move(request);
    });
}

void AdImageDetViewController::btAddress_TouchUpInside(ui::Button&) {
    std::weak_ptr<AdImageDetViewController> weak = sharedAs<AdImageDetViewController>();
    // The same storing rule applies to the route action; without coordinates it only counts the
    // click.
    AdvertItem::openRoute(dic_, location(), [weak](std::shared_ptr<net::HttpRequest> request) {
        if (auto self = weak.lock()) self->formRequest_ = std::move(request);
    });
}
