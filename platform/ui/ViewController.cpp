/*
 * Makes pages' views on first use, runs their appearance state machine, sends the close event
 * once, and shows and dismisses modal pages; it also builds bar button items. Appearance changes
 * come in begin and end pairs, and each half is passed on to visibleChildren after the page's own
 * callback. close passes on to a presented page and then to allChildren. A modal page's view is
 * added straight to the key window at screen size, and the end of its transition waits
 * kTransitionSeconds when animated.
 */
#include "ui/ViewController.h"

#include "foundation/Dispatch.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(const std::string& imageName, Style style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->imageName_ = imageName;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, Style style, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

// Style and action are left at their defaults; only the view is set.
std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    // loading_ guards against re-entry: a loadView that calls view() gets nullptr instead of
    // recursing.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // If an overriding loadView sets no view, a screen-sized plain view is used, without the
        // white background the default gives.
        if (!view_) view_ = std::make_shared<View>(Rect({0, 0}, Screen::main().bounds().size));
        loading_ = false;
        // loading_ is cleared first, so viewDidLoad can use view().
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    view_ = std::make_shared<View>(Rect({0, 0}, Screen::main().bounds().size));
    view_->setBackgroundColor(Color::white());
}

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem_.title = title;
    // The navigation item's title is set too, and the navigation controller is told so that it can
    // update its bar.
    if (auto nav = navigationController()) nav->navigationItemChanged(*this);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Only ancestors are checked, never the page itself.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A repeated begin in the same direction is ignored; a begin in the other direction during a
    // transition turns it around.
    if (appearing && (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing)) return;
    if (!appearing && (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing)) return;
    // Holds the page alive while overrides run, in case one of them drops the last other
    // reference.
    auto self = shared_from_this();
    lastAnimated_ = animated;
    // Loads the view, so will-appear overrides can use it.
    view();
    appearance_ = appearing ? Appearance::Appearing : Appearance::Disappearing;
    if (appearing) {
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (auto& child : visibleChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto self = shared_from_this();
    // Only a transition in progress ends; otherwise there are no callbacks and nothing is passed
    // to children.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(lastAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(lastAnimated_);
    } else {
        return;
    }
    for (auto& child : visibleChildren()) child->endAppearanceTransition();
}

void ViewController::close() {
    if (closed_) return;
    // Set before anything else, so a close that comes back here during the cascade returns at
    // once.
    closed_ = true;
    auto self = shared_from_this();
    // The presented page leaves the screen and closes before this page's own viewDidClose; held
    // children close after.
    if (presented_) {
        auto p = presented_;
        presented_.reset();
        if (p->isViewLoaded()) p->view()->removeFromSuperview();
        p->close();
    }
    viewDidClose();
    for (auto& child : allChildren()) child->close();
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    // Only one modal at a time: a second present while one is shown is ignored, its completion
    // included.
    if (!vc || presented_) return;
    // Without a key window the page is not put on screen, yet it still gets its appearance
    // callbacks.
    Window* window = Window::keyWindow();
    presented_ = vc;
    vc->presenting_ = shared_from_this();
    vc->view()->setFrame(Rect({0, 0}, Screen::main().bounds().size));
    if (window) window->addSubview(vc->view());
    vc->beginAppearanceTransition(true, animated);
    // finish holds vc strongly, so the page stays alive until a delayed end runs.
    auto finish = [vc, completion = std::move(completion)] {
        vc->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated) {
        foundation::dispatchMainAfter(kTransitionSeconds, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    // Called on the presented page or on its presenter.
    auto presenter = presented_ ? shared_from_this() : presenting_.lock();
    if (!presenter || !presenter->presented_) return;
    auto vc = presenter->presented_;
    // Cleared at once, so a second dismiss is ignored and a new present may start before this
    // finish has run.
    presenter->presented_.reset();
    vc->beginAppearanceTransition(false, animated);
    auto finish = [vc, completion = std::move(completion)] {
        // Order: off screen, then didDisappear, then close, then the caller's completion.
        if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
        vc->endAppearanceTransition();
        vc->close();
        if (completion) completion();
    };
    if (animated) {
        foundation::dispatchMainAfter(kTransitionSeconds, std::move(finish));
    } else {
        finish();
    }
}

}  // namespace ui
