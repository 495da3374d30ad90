/*
 * Keeps a stack of view controllers whose top view shows in content_, below the navigation bar.
 * Push, pop and set change the stack first and then call transition(), which swaps the top view at
 * once, refreshes the bar, and runs the end of the appearance callbacks and closes the controllers
 * that left, right away or after kTransitionSeconds when animated on screen. The bar is made on
 * first use and shows the top page's item, with a back action while more than one page is stacked.
 * Before the view loads, changes only update the stack and close the controllers that leave.
 */
#include "ui/NavigationController.h"

#include <algorithm>

#include "foundation/Dispatch.h"
#include "ui/Screen.h"

namespace ui {

std::shared_ptr<NavigationController> NavigationController::make(const std::shared_ptr<ViewController>& root) {
    auto nav = std::make_shared<NavigationController>();
    // A null root leaves the stack empty; the root's parent is this controller.
    if (root) {
        root->setParent(nav);
        nav->stack_.push_back(root);
    }
    return nav;
}

// Made on first use, under the status bar and as wide as the screen, stretching with its
// superview's width.
std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        const Rect screen = Screen::main().bounds();
        bar_ = std::make_shared<NavigationBar>(
            Rect{0, NavigationBar::kStatusBarHeight, screen.width(), NavigationBar::kHeight});
        bar_->setAutoresizingMask(FlexibleWidth);
    }
    return bar_;
}

void NavigationController::loadView() {
    const Rect screen = Screen::main().bounds();
    auto v = std::make_shared<View>(screen);
    v->setBackgroundColor(Color::white());
    content_ = std::make_shared<View>(screen);
    // content_ is added before the bar, so the bar draws over the pages.
    v->addSubview(content_);
    v->addSubview(navigationBar());
    setView(v);
    if (auto top = topViewController()) {
        content_->addSubview(top->view());
        layoutContent();
        refreshBar();
    }
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

std::vector<std::shared_ptr<ViewController>> NavigationController::allChildren() const { return stack_; }

void NavigationController::layoutContent() {
    if (!content_) return;
    const Rect screen = view()->bounds();
    // An opaque bar: pages lie below it; with the bar hidden they take the whole screen.
    const double top = barHidden_ ? 0 : NavigationBar::kStatusBarHeight + NavigationBar::kHeight;
    content_->setFrame({0, top, screen.width(), screen.height() - top});
    // The page's frame is in content_'s points, so it starts at 0,0.
    if (auto page = topViewController()) page->view()->setFrame({0, 0, screen.width(), screen.height() - top});
    if (bar_) bar_->setHidden(barHidden_);
}

void NavigationController::refreshBar() {
    auto top = topViewController();
    if (!top || !bar_) return;
    std::function<void()> back;
    std::string backTitle;
    if (stack_.size() > 1) {
        // A weak pointer: the controller owns the bar, the bar the button and the button this
        // action, so a strong one would keep the controller alive.
        std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
        back = [weak] {
            if (auto nav = weak.lock()) nav->popViewController(true);
        };
        // The back item takes the title of the page below the top.
        backTitle = stack_[stack_.size() - 2]->title();
    }
    bar_->showItem(top->navigationItem(), std::move(back), backTitle);
}

void NavigationController::navigationItemChanged(ViewController& vc) {
    // Only the top page's item is on the bar, and only once the view is loaded.
    if (topViewController().get() == &vc && isViewLoaded()) refreshBar();
}

// The animated flag is not used: the bar shows or hides at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (isViewLoaded()) layoutContent();
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to,
                                      std::vector<std::shared_ptr<ViewController>> leaving, bool animated) {
    // Taken before anything changes; the deferred finish uses this value.
    const bool onScreen = isOnScreen();
    if (!isViewLoaded()) {
        // Not shown yet: the pages that left still close.
        for (auto& vc : leaving) vc->close();
        return;
    }
    // When the top stays the same, only the bar is refreshed and the leaving controllers closed.
    if (from != to) {
        if (onScreen && from) from->beginAppearanceTransition(false, animated);
        if (to) {
            // Loads to's view before its appearance callback begins.
            to->view();
            if (onScreen) to->beginAppearanceTransition(true, animated);
        }
        if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
        if (to) content_->addSubview(to->view());
        layoutContent();
    }
    refreshBar();
    // Holds the controllers by shared pointer, so they live until finish runs.
    auto finish = [from, to, leaving = std::move(leaving), onScreen] {
        if (onScreen && from && from != to) from->endAppearanceTransition();
        if (onScreen && to && from != to) to->endAppearanceTransition();
        for (auto& vc : leaving) vc->close();
    };
    // Animation only delays the end callbacks and the closing; the views have already swapped.
    if (animated && onScreen) {
        foundation::dispatchMainAfter(kTransitionSeconds, std::move(finish));
    } else {
        finish();
    }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    // A null controller or one already on the stack is ignored.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    auto from = topViewController();
    vc->setParent(shared_from_this());
    stack_.push_back(vc);
    transition(from, vc, {}, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root page is never popped: nullptr then.
    if (stack_.size() <= 1) return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    transition(from, topViewController(), {from}, animated);
    return from;
}

void NavigationController::popToRootViewController(bool animated) {
    if (stack_.size() <= 1) return;
    auto from = stack_.back();
    // Every page above the root leaves; pages between the root and the top get no appearance
    // callbacks, only close().
    std::vector<std::shared_ptr<ViewController>> leaving(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    transition(from, topViewController(), std::move(leaving), animated);
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& vcs,
                                              bool animated) {
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    // Controllers missing from the new list leave and are closed; those kept stay open whatever
    // their new place.
    for (auto& old : stack_) {
        if (std::find(vcs.begin(), vcs.end(), old) == vcs.end()) leaving.push_back(old);
    }
    stack_ = vcs;
    for (auto& vc : stack_) vc->setParent(shared_from_this());
    // An empty list leaves no top: the old top's view is removed and nothing takes its place.
    transition(from, topViewController(), std::move(leaving), animated);
}

}  // namespace ui
