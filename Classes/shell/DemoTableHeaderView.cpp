/*
 * Builds a pull-to-refresh header from two labels, an arrow image and a spinner, and switches them
 * between the pulling, refreshing and refreshed looks. showPulled uses the title's current text to
 * tell whether the last pull was beyond the header's height. showRefreshing hides the arrow, and
 * showPulled shows it again. showRefreshed stamps the time line with the current wall-clock
 * moment.
 */
#include "shell/DemoTableHeaderView.h"

#include <cmath>
#include <string>

#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "foundation/Format.h"

namespace {

const char* const kPullText = "下拉即可刷新...";
const char* const kReleaseText = "松开即可更新...";

// Both header labels share this styling and differ only in frame and font size.
std::shared_ptr<ui::Label> headerLabel(ui::Rect frame, double fontSize) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setAutoresizingMask(ui::FlexibleWidth);
    label->setFont(ui::Font::boldSystem(fontSize));
    label->setTextColor(ui::Color::rgb(87 / 255.0, 108 / 255.0, 137 / 255.0));
    label->setShadow(ui::Color::white(0.9), {0, 1});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

// The moment in the pattern "yyyy/MM/dd hh:mm:ss a": a 12-hour clock (12, 1
// ... 11) and the symbols "AM" and "PM".
std::string refreshMoment(double epochSeconds) {
    // The hour is read from the 24-hour field and remapped by hand: 0 gives 12 AM, 9 gives 09 AM,
    // 12 gives 12 PM and 13 gives 01 PM. So a time of 13:05:09 ends in "01:05:09 PM".
    const int hour = std::stoi(foundation::formatDate(epochSeconds, "HH"));
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    std::string moment = foundation::formatDate(epochSeconds, "yyyy/MM/dd ");
    if (hour12 < 10) moment += '0';
    moment += std::to_string(hour12);
    moment += foundation::formatDate(epochSeconds, ":mm:ss ");
    moment += hour < 12 ? "AM" : "PM";
    return moment;
}

}  // namespace

DemoTableHeaderView::DemoTableHeaderView() : ui::View({0, 0, 320, 52}) {
    setBackgroundColor(ui::Color::clear());
    setAutoresizingMask(ui::FlexibleWidth);

    activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::Gray);
    activityIndicator_->setFrame({95, 16, 20, 20});
    addSubview(activityIndicator_);

    title_ = headerLabel({0, 10, 320, 20}, 13);
    addSubview(title_);
    time_ = headerLabel({0, 30, 320, 20}, 10);
    addSubview(time_);

    arrowImage_ = std::make_shared<ui::ImageView>(ui::Rect{95, 5, 20, 25});
    arrowImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    arrowImage_->setImageNamed("blueArrow.png");
    addSubview(arrowImage_);
}

void DemoTableHeaderView::showPulled(bool beyondHeight) {
    auto arrow = arrowImage_;
    if (beyondHeight) {
        if (title_) title_->setText(kReleaseText);
        if (arrow) {
            // A turn of pi flips the arrow to point the other way. The lambda holds its own copy
            // of the pointer, so the view lives as long as the animation needs it.
            ui::Animation::animate(kArrowTurnSeconds, [arrow] { arrow->setTransform(ui::Transform::rotation(M_PI)); });
        }
        return;
    }
    // Coming back from beyond, the arrow turns back rather than jumping.
    if (arrow && title_ && title_->text() == kReleaseText) {
        ui::Animation::animate(kArrowTurnSeconds, [arrow] { arrow->setTransform(ui::Transform::identity()); });
    }
    if (title_) title_->setText(kPullText);
    if (arrow) {
        arrow->setHidden(false);
        arrow->setTransform(ui::Transform::identity());
    }
}

void DemoTableHeaderView::showRefreshing() {
    if (title_) title_->setText("加载中...");
    if (arrowImage_) arrowImage_->setHidden(true);
    if (activityIndicator_) activityIndicator_->startAnimating();
}

void DemoTableHeaderView::showRefreshed() {
    // The %@ placeholder takes the text built by refreshMoment from the current wall-clock time.
    if (time_) time_->setText(foundation::format("最后更新: %@", refreshMoment(foundation::wallNow())));
    if (activityIndicator_) activityIndicator_->stopAnimating();
}
