/*
 * Lays out one advert row at a fixed width of 320 and fills it from an advert Value. The list
 * controller calls setQueryType and then initCell each time it hands out the row. initCell wires
 * the buttons once, keeps a copy of the advert and sets the picture and texts. The buttons pass
 * that copy and a location ("1" for "City", else "2") to AdvertItem's call and route actions. The
 * row keeps the latest click-count request they send.
 */
#include "info/AdvertiseTableCell.h"

#include "info/AdvertItem.h"
#include "services/ImageLoader.h"

namespace {

// Labels get a clear background so the row's own background shows through.
std::shared_ptr<ui::Label> rowLabel(int tag, ui::Rect frame, ui::Font font, ui::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setFont(font);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(color);
    return label;
}

std::shared_ptr<ui::Button> rowButton(int tag, ui::Rect frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTag(tag);
    button->setFont(ui::Font::system(13));
    button->setTitleColor(ui::Color::rgb255(40, 110, 190));
    button->setContentHorizontalAlignment(ui::TextAlignment::Left);
    return button;
}

}  // namespace

// The buttons are not wired here, because shared_from_this cannot work until a shared_ptr owns the
// row. connect() does the wiring later instead.
AdvertiseTableCell::AdvertiseTableCell() : ui::TableViewCell(ui::CellStyle::Default, kReuseIdentifier) {
    setFrame({0, 0, 320, kHeight});
    setSelectionStyle(ui::CellSelectionStyle::None);
    auto content = contentView();
    // The picture is 100 by 100 with a 10-point margin, which fills the 120-point height.
    ivImage = std::make_shared<ui::ImageView>(ui::Rect{10, 10, 100, 100});
    ivImage->setTag(kImageTag);
    ivImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    ivImage->setClipsToBounds(true);
    content->addSubview(ivImage);
    lbTitle = rowLabel(kTitleTag, {120, 10, 190, 22}, ui::Font::boldSystem(16), ui::Color::black());
    content->addSubview(lbTitle);
    lbPrice = rowLabel(kPriceTag, {120, 34, 190, 20}, ui::Font::system(14), ui::Color::rgb255(230, 90, 30));
    content->addSubview(lbPrice);
    btTel = rowButton(kTelTag, {120, 58, 190, 24});
    content->addSubview(btTel);
    btAddress = rowButton(kAddressTag, {120, 84, 190, 24});
    content->addSubview(btAddress);
    // Placed at kHeight - 1 = 119, this is the row's last point line.
    auto line = std::make_shared<ui::ImageView>(ui::Rect{0, kHeight - 1, 320, 1});
    line->setImageNamed("list_line1.png");
    content->addSubview(line);
}

void AdvertiseTableCell::connect() {
    // Reused rows run initCell again; this flag makes each button get its action only once.
    if (connected_) return;
    connected_ = true;
    std::weak_ptr<AdvertiseTableCell> weak = std::static_pointer_cast<AdvertiseTableCell>(shared_from_this());
    // The closures capture the row weakly so the buttons, which the row owns, do not keep it
    // alive. A tap after the row is gone does nothing.
    btTel->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->btTel_TouchUpInside(static_cast<ui::Button&>(sender));
    });
    btAddress->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->btAddress_TouchUpInside(static_cast<ui::Button&>(sender));
    });
}

void AdvertiseTableCell::initCell(const foundation::Value& item) {
    // connect() runs first because the row must already be shared by the time initCell is called.
    connect();
    // The copy means a later list reload cannot change which advert the buttons act on.
    data_ = item;
    // "placeholder.png" shows until the picture has loaded.
    services::ImageLoader::shared().load(AdvertItem::field(item, "imgurl"), ivImage, "placeholder.png");
    lbTitle->setText(AdvertItem::field(item, "title"));
    lbPrice->setText(AdvertItem::field(item, "price"));
    btTel->setTitle(AdvertItem::field(item, "tel"));
    btAddress->setTitle(AdvertItem::field(item, "address"));
}

void AdvertiseTableCell::btTel_TouchUpInside(ui::Button&) {
    std::weak_ptr<AdvertiseTableCell> weak = std::static_pointer_cast<AdvertiseTableCell>(shared_from_this());
    // The row stores the request only if it still exists when the alert's "确定" sends the count.
    AdvertItem::confirmCall(data_, location(), [weak](std::shared_ptr<net::HttpRequest> request) {
        if (auto self = weak.lock()) self->formRequest_ = std::move(request);
    });
}

void AdvertiseTableCell::btAddress_TouchUpInside(ui::Button&) {
    std::weak_ptr<AdvertiseTableCell> weak = std::static_pointer_cast<AdvertiseTableCell>(shared_from_this());
    // With no coordinates, or once the route opens, the count arrives here; in the not-located
    // case it never comes.
    AdvertItem::openRoute(data_, location(), [weak](std::shared_ptr<net::HttpRequest> request) {
        if (auto self = weak.lock()) self->formRequest_ = std::move(request);
    });
}

// Sends the count directly, with no alert or route, and replaces any request held before.
void AdvertiseTableCell::updateAdvertiseClickNum() { formRequest_ = AdvertItem::countClick(data_, location()); }
