/*
 * Builds a plan's step list once, in viewDidLoad, into one vertical scroll view. Helper methods
 * add labels, images and buttons to scrollView_. A loop walks the walk records and the transfer
 * records side by side, stacking a 30-point walk row and a 120-point ride block for each step
 * while y tracks the next free row. Button titles are measured with textWidth to size and place
 * the buttons, and a tap goes to the delegate only if it still exists.
 */
#include "trip/subView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Format.h"
#include "trip/BusroutesPageDetail.h"
#include "trip/PlanReply.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"

using foundation::Value;

namespace {

// Width the text takes in the button font, capped at kMaxTextWidth; it sizes buttons and also
// places a station button right after its walk text.
double textWidth(const std::string& text) {
    return ui::TextMetrics::measure(text, ui::Font::system(subView::kTextFontSize), {subView::kMaxTextWidth, 0})
        .width;
}

// Name of the leg's first station, or of its last when last is true; an empty string when
// plans::legStation finds none, which gives a button with no title.
std::string nameOf(const Value& item, std::size_t leg, bool last) {
    const auto station = plans::legStation(item, leg, last);
    return station ? station->name : std::string();
}

}  // namespace

void subView::addLabel(const std::string& text, ui::Rect frame, bool systemFont15) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setBackgroundColor(ui::Color::clear());
    if (systemFont15) label->setFont(ui::Font::system(kTextFontSize));
    scrollView_->addSubview(label);
}

void subView::addImage(const char* name, ui::Rect frame, bool aspectFit) {
    auto image = std::make_shared<ui::ImageView>(frame);
    image->setImageNamed(name);
    if (aspectFit) image->setContentMode(ui::ContentMode::ScaleAspectFit);
    scrollView_->addSubview(image);
}

void subView::addButton(int tag, const std::string& title, double x, double y, bool station) {
    // The button is as wide as its title, but stays on screen: a long line
    // name shrinks its title to the room left rather than run off the edge.
    const double room = 320 - kRightMargin - x;
    // Example: at x 90 the room is 320 - 5 - 90 = 225, so a 260-point title gets a 225-point
    // button whose text shrinks toward 11 points and is then cut.
    const double width = textWidth(title);
    auto button = std::make_shared<ui::Button>(ui::Rect{x, y, std::min(width, room), 30});
    if (width > room) {
        button->titleLabel().setAdjustsFontSizeToFitWidth(true);
        button->titleLabel().setMinimumFontSize(kMinimumFontSize);
        button->titleLabel().setLineBreakMode(ui::LineBreak::TruncateTail);
    }
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(ui::Color::rgb(1.0, 120.0 / 255, 0));
    button->setFont(ui::Font::system(kTextFontSize));
    button->setBackgroundColor(ui::Color::clear());
    // Without a live delegate the button is still shown, but no tap handler is attached.
    if (auto detail = delegate_.lock()) {
        button->addTarget(detail, station ? &BusroutesPageDetail::btnStation_Pressed : &BusroutesPageDetail::btnRoute_Pressed,
                          ui::ControlEvent::TouchUpInside);
    }
    scrollView_->addSubview(button);
}

void subView::viewDidLoad() {
    const Value& item = in_foItemDict_;
    info_HaoMarry_ = plans::stationGroups(item);
    view()->setBackgroundColor(ui::Color::clear());

    // Screen height less 64, and 40 more when the tab header shows; a 568-point screen gives 504,
    // or 464 with the header.
    double h = std::floor(ui::Screen::main().bounds().height() - 64);
    if (isShowTabHeader_) h -= 40;
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, view()->bounds().width(), h});
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->setShowsVerticalScrollIndicator(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setUserInteractionEnabled(true);

    addLabel(plans::legsText(item, false), {15, 0, 300, 40}, false);
    addImage("begin_point.png", {15, 40, 20, 28});
    addLabel(beginPointName_, {45, 40, 270, 28}, false);
    addImage("list_line1.png", {0, 68, 320, 1});

    const auto lineParts = plans::lineParts(item, false);
    const auto& walks = in_foArray_.arrayItems();
    const std::size_t W = walks.size();
    const std::size_t L = info_HuanchengArray_.count();
    double y = 70;
    // The loop runs to the longer of W walks and L rides, so a walk record at index L, after the
    // last ride, is still drawn, with the 到达目的地 text.
    for (std::size_t k = 0; k < std::max(W, L); ++k) {
        const int tagOffset = int(k);
        if (k < W) {
            const auto d = walks[k]["distance"].intValue();
            // A walk of zero or negative distance adds no row and leaves y unchanged.
            if (d > 0) {
                addImage("buxing.png", {15, y + 7, 20, 16}, true);
                if (k < L) {
                    const std::string text = foundation::format("步行%d米，到达", d);
                    addLabel(text, {45, y, 270, 30}, true);
                    // The station button starts right after the measured walk text; text 100
                    // points wide puts it at x 145.
                    addButton(1000 + tagOffset, nameOf(item, k, false), 45 + textWidth(text), y, true);
                } else {
                    addLabel(foundation::format("步行%d米，到达目的地", d), {45, y, 270, 30}, true);
                }
                addImage("list_line1.png", {0, y + 30, 320, 1});
                y += 30;
            }
        }
        if (k < L) {
            addImage("vforward.png", {20, y, 10, 50});
            addImage("gongjiao.png", {15, y + 50, 20, 16}, true);
            addImage("vforward.png", {20, y + 70, 10, 50});
            addLabel("乘坐：", {45, y, 45, 30}, true);
            addButton(1300 + tagOffset, k < lineParts.size() ? lineParts[k] : std::string(), 90, y, false);
            addLabel("上车：", {45, y + 30, 45, 30}, true);
            addButton(1100 + tagOffset, nameOf(item, k, false), 90, y + 30, true);
            // Stops passed is the group's station-token count less one, so five tokens give 途经：4站;
            // with no group for k it is 0.
            const std::size_t ridden =
                k < info_HaoMarry_.size() ? plans::stationTokens(info_HaoMarry_[k]).size() - 1 : 0;
            addLabel(foundation::format("途经：%d站", ridden), {45, y + 60, 300, 30}, true);
            addLabel("下车：", {45, y + 90, 45, 30}, true);
            addButton(1200 + tagOffset, nameOf(item, k, true), 90, y + 90, true);
            addImage("list_line1.png", {0, y + 120, 320, 1});
            y += 120;
        }
    }

    addImage("end_point.png", {15, y, 20, 28});
    addLabel(overPointName_, {45, y, 270, 28}, false);
    scrollView_->setContentSize({320, y + 60});
    view()->addSubview(scrollView_);
}
