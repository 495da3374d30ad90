/*
 * Lays out the found item's detail in a scroll view from the record set before loading, then
 * installs the popup menu. Each label's height is measured before it is placed, and each next
 * label starts from the bottom of the one above, so a long description pushes the five fixed lines
 * down. The share entry asks for the kind of share through an alert, and alertViewDidDismiss
 * passes the answer to goShare(bool). The feedback entry pushes a page prefilled with a
 * lost-and-found tag.
 */
#include "info/ShiWuZhaoLingListDetailViewController.h"

#include <algorithm>

#include "foundation/Format.h"
#include "info/LostGoodsItem.h"
#include "info/TravellingRouteTableView.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"

using foundation::format;

namespace {

// Every detail label is left-aligned on a clear background; callers choose the font size and the
// line count.
std::shared_ptr<ui::Label> detailLabel(ui::Rect frame, double fontSize, int lines) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::system(fontSize));
    label->setNumberOfLines(lines);
    return label;
}

// Returns the height the text takes when wrapped at word boundaries inside width.
double measured(const std::string& text, double fontSize, double width) {
    return ui::TextMetrics::measure(text, ui::Font::system(fontSize), {width, 0}, ui::LineBreak::WordWrap).height;
}

}  // namespace

void ShiWuZhaoLingListDetailViewController::viewDidLoad() {
    BasePage::viewDidLoad();
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "失物详情");
    // setContentDict has to come before the view loads, since the layout reads the item only here.
    const auto& item = contentDict_;
    const auto field = [&item](const char* key) { return LostGoodsItem::field(item, key); };

    const double H = ui::Screen::main().bounds().height();
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, H - 64});
    scrollView->setPagingEnabled(false);
    scrollView->setBackgroundColor(ui::Color::clear());
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setScrollsToTop(false);
    view()->addSubview(scrollView);

    const std::string name = format("物品名称：%@", field("GoodsName"));
    const double h1 = measured(name, 16, 310);
    nameLabel = detailLabel({5, 5, 310, h1}, 17, 1);
    nameLabel->setText(name);
    scrollView->addSubview(nameLabel);

    // The separator sits 5 points below the name label, which ends at 5 + h1.
    auto separator = std::make_shared<ui::ImageView>(ui::Rect{0, h1 + 10, 320, 1});
    separator->setImageNamed("list_line1.png");
    scrollView->addSubview(separator);

    const std::string route = format("拾取线路：%@", field("RouteName"));
    const double h2 = measured(route, 12, 280);
    routeLabel = detailLabel({5, h1 + 15, 310, h2}, 14, 1);
    routeLabel->setText(route);
    scrollView->addSubview(routeLabel);

    const std::string describe = format("物品描述：%@", field("GoodsDescribe"));
    const double h3 = measured(describe, 14, 310);
    // The description is placed from the route label's bottom edge, so it follows the route
    // however tall the route is.
    describeLabel = detailLabel({5, routeLabel->frame().maxY() + 10, 310, h3}, 14, 0);
    describeLabel->setLineBreakMode(ui::LineBreak::WordWrap);
    describeLabel->setText(describe);
    scrollView->addSubview(describeLabel);

    const std::string texts[] = {
        format("拾取日期：%@", field("LostTime")),    format("拾取人：%@", field("ContactPerson")),
        format("联系方式：%@", field("Telephone")),   format("联系地址：%@", field("AddressInfo")),
        format("是否领取：%@", LostGoodsItem::claimText(item)),
    };
    lines.clear();
    for (int i = 0; i < 5; ++i) {
        // These rows are 30 points apart with 20-point frames. With the description ending at 200,
        // they stand at 210, 240, 270, 300 and 330.
        auto line = detailLabel({5, describeLabel->frame().maxY() + 10 + 30 * i, 310, 20}, 14, 0);
        line->setLineBreakMode(ui::LineBreak::WordWrap);
        line->setText(texts[i]);
        scrollView->addSubview(line);
        lines.push_back(line);
    }
    // The scroll range reaches the last line, however long the description.
    const double frameH = scrollView->frame().height();
    // With the last line ending at 350 and a 500-high frame, the content is 510 high. A longer
    // description gives the last line's bottom plus 10 instead.
    scrollView->setContentSize({320, std::max(frameH + 10, lines.back()->frame().maxY() + 10)});

    goSet();
}

void ShiWuZhaoLingListDetailViewController::goSet() {
    // Any menu installed earlier is removed first, so calling goSet again leaves a single menu.
    if (menu) menu->removeFromSuperview();
    menu = PublicMethod::initPopupMenu(*this, {"分享", "意见反馈"}, {"share_btn.png", "advice_btn.png"}, true);
}

// Index 0 is share and 1 is feedback, in the order the titles were passed to initPopupMenu; any
// other index does nothing.
void ShiWuZhaoLingListDetailViewController::menuDidSelectItem(ui::FanOutMenu&, int index) {
    if (index == 0) goShare();
    if (index == 1) goAdvice();
}

void ShiWuZhaoLingListDetailViewController::goShare() {
    // The page passes itself as the alert's delegate, so the choice comes back through
    // alertViewDidDismiss.
    PublicMethod::showShareChoice(std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<ShiWuZhaoLingListDetailViewController>()));
}

void ShiWuZhaoLingListDetailViewController::goShare(bool isText) {
    if (isText) {
        PublicMethod::share(LostGoodsItem::shareText(contentDict_), true);
    } else {
        PublicMethod::share(std::string(), false);
    }
}

void ShiWuZhaoLingListDetailViewController::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // When shareChoiceOf yields nothing for this dismissal, nothing is shared.
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) goShare(*isText);
}

void ShiWuZhaoLingListDetailViewController::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    page->setText(std::string("#对失物招领的意见#:"));
    // Without a navigation controller, the feedback page is made and then dropped.
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
