/*
 * Builds, rotates and removes the news strip at the bottom of NewsBarPage pages. addNewsBar lays
 * out the strip with a scrolling title, a clear tap button over the title and a close button; both
 * buttons call back into the page through a weak reference, and the page forwards to the free
 * functions here. The item list, the shown index and the hide switch live on the AppDelegate
 * singleton, so every page reads and advances the same state. Each page owns a repeating 10-second
 * timer that is parked in viewDidLoad, runs while the page is shown and is invalidated in
 * viewDidClose; each tick advances the title.
 */
#include "shell/PublicMethodNewsBar.h"

#include "info/AdvertisingDetail.h"
#include "shell/AppDelegate.h"
#include "ui/Button.h"
#include "ui/MarqueeLabel.h"

namespace {
// removeStrip and refreshNewsBarInfo find the strip and the label again only through these tags.
constexpr int kStripTag = 3003;
constexpr int kTitleTag = 3004;
// The strip sits at y = H - 40 and the close button is a 40 x 40 square, so both depend on this
// height.
constexpr double kHeight = 40;

// Does nothing when the view holds no strip.
void removeStrip(ui::View& view) {
    // viewWithTag looks at the view itself first: never remove the page's own view.
    if (auto strip = view.viewWithTag(kStripTag); strip && strip.get() != &view) strip->removeFromSuperview();
}
}  // namespace

namespace PublicMethod {

// Removing the old strip first means repeated viewWillAppear calls never stack strips on one page.
void addNewsBar(NewsBarPage& page) {
    auto app = AppDelegate::shared();
    if (!app || app->isHideNewsBar) return;
    auto view = page.view();
    removeStrip(*view);
    // Example: a 320 x 480 view puts the strip at y 440; the title spans x 10 to 280 (width 270),
    // and the close button starts at x 280, where the title ends.
    const double W = view->frame().width(), H = view->frame().height();
    auto strip = std::make_shared<ui::View>(ui::Rect{0, H - kHeight, W, kHeight});
    strip->setTag(kStripTag);
    strip->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    // Keeps the strip pinned to the bottom and stretched to full width when the page's view is
    // resized.
    strip->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);

    auto title = std::make_shared<ui::MarqueeLabel>(ui::Rect{10, 0, W - 50, kHeight});
    title->setTag(kTitleTag);
    title->setRate(100);
    title->setFadeLength(5);
    title->setNumberOfLines(1);
    title->setFont(ui::Font::system(14));
    title->setTextColor(ui::Color::white());
    title->setTextAlignment(ui::TextAlignment::Left);
    title->setBackgroundColor(ui::Color::clear());
    strip->addSubview(title);

    // Page, view, strip, button and action form a chain of ownership, so a strong capture of the
    // page would make a cycle.
    std::weak_ptr<NewsBarPage> weak = page.sharedAs<NewsBarPage>();
    // The button takes the title's frame and covers it; its clear background leaves the scrolling
    // text visible.
    auto tap = std::make_shared<ui::Button>(title->frame());
    tap->setBackgroundColor(ui::Color::clear());
    tap->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto p = weak.lock()) p->clickNewsBar();
    });
    strip->addSubview(tap);

    auto close = std::make_shared<ui::Button>(ui::Rect{W - 40, 0, 40, 40});
    close->setImage("news_bar_close.png");
    close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto p = weak.lock()) p->goCloseNews();
    });
    strip->addSubview(close);

    view->addSubview(strip);
    // Shows a title at once instead of waiting for the first tick, and also advances the shared
    // index on every appearance.
    refreshNewsBarInfo(*view);
}

void refreshNewsBarInfo(ui::View& view) {
    auto app = AppDelegate::shared();
    if (!app || app->isHideNewsBar) return;
    auto label = view.viewWithTag<ui::Label>(kTitleTag);
    const auto count = std::int64_t(app->aryLastNews.count());
    if (!label || count == 0) return;
    // A refill to fewer items restarts at 0, so the index never points past the list.
    std::int64_t index = app->currentNewsIndex;
    // Example: with 3 items, index 1 becomes 2 and index 2 wraps to 0.
    if (index < 0 || index >= count) index = count - 1;
    index = (index + 1) % count;
    app->currentNewsIndex = index;
    label->setText(app->aryLastNews[std::size_t(index)]["Title"].stringValue());
}

void clickNewsBar(ui::NavigationController* nav) {
    auto app = AppDelegate::shared();
    if (!app || !nav || app->aryLastNews.count() == 0) return;
    const auto count = std::int64_t(app->aryLastNews.count());
    // An index outside the list falls back to the first item instead of failing.
    const std::int64_t index = app->currentNewsIndex >= 0 && app->currentNewsIndex < count ? app->currentNewsIndex : 0;
    const foundation::Value item = app->aryLastNews[std::size_t(index)];
    auto detail = std::make_shared<AdvertisingDetail>();
    detail->setContentDict(item);
    // The detail is given a list holding only this item, starting at position 0.
    detail->setInfoArray(foundation::Value::array({item}));
    detail->setCurrentIndex(0);
    nav->pushViewController(detail, true);
}

// Only the runtime flag is set: the page's timer keeps firing, but refreshNewsBarInfo and
// addNewsBar return early from now on.
void closeNewBar(ui::View& view) {
    if (auto app = AppDelegate::shared()) app->isHideNewsBar = true;
    removeStrip(view);
}

}  // namespace PublicMethod

void NewsBarPage::viewDidLoad() {
    BasePage::viewDidLoad();
    if (!showsNewsBar_) return;
    // Repeats every 10 seconds. Moving the fire date to the far future parks the timer until
    // viewWillAppear.
    newsTimer_ = foundation::Timer::scheduled(10, true, sharedAs<NewsBarPage>(), &NewsBarPage::tick);
    newsTimer_->setFireDate(foundation::distantFuture());
}

void NewsBarPage::tick(foundation::Timer&) { refreshNewsBar(); }

void NewsBarPage::viewWillAppear(bool animated) {
    BasePage::viewWillAppear(animated);
    if (!showsNewsBar_) return;
    PublicMethod::addNewsBar(*this);
    // Moving the fire date into the past resumes the parked timer; viewDidDisappear parks it
    // again.
    if (newsTimer_) newsTimer_->setFireDate(foundation::distantPast());
}

void NewsBarPage::viewDidDisappear(bool animated) {
    BasePage::viewDidDisappear(animated);
    if (newsTimer_) newsTimer_->setFireDate(foundation::distantFuture());
}

// After this, newsTimer_ is null, and the null checks in the appear and disappear handlers skip
// the timer.
void NewsBarPage::viewDidClose() {
    BasePage::viewDidClose();
    if (newsTimer_) newsTimer_->invalidate();
    newsTimer_.reset();
}

void NewsBarPage::refreshNewsBar() { PublicMethod::refreshNewsBarInfo(*view()); }

// navigationController() may be null; clickNewsBar then returns without pushing.
void NewsBarPage::clickNewsBar() { PublicMethod::clickNewsBar(navigationController().get()); }

void NewsBarPage::goCloseNews() { PublicMethod::closeNewBar(*view()); }
