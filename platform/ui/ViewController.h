#pragma once

// Pages. A page is made with plain construction, given its inputs through
// setters, and pushed on a navigation stack. Its view is made on first
// access (loadView, then viewDidLoad). It hears when it is about to come on
// screen and leave it, and - once - when it leaves its navigation stack for
// good (pop, pop to root, a replaced stack, a dismissed modal): viewDidClose
// is where a page stops its timers for good and cancels its requests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace ui {

class NavigationController;

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The page's view, made on first access.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }

    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return navigationItem_; }
    const NavigationItem& navigationItem() const { return navigationItem_; }

    // The navigation controller whose stack holds this page (or its parent's).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }

    // Modal pages.
    void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                               std::function<void()> completion = {});
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // ---- Life cycle, for pages to override
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewDidClose() {}

    // ---- For containers (navigation controller, side menu, window)
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }
    bool isOnScreen() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Sends the close event to this page and every page it holds, once.
    void close();
    bool isClosed() const { return closed_; }
    void setParent(const std::shared_ptr<ViewController>& parent) { parent_ = parent; }

    // How long an animated push, pop or modal transition takes.
    static constexpr double kTransitionSeconds = 0.35;

    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

protected:
    // For loadView: the view this page shows.
    void setView(std::shared_ptr<View> v) { view_ = std::move(v); }
    // The pages a container shows now (they appear and disappear with it).
    virtual std::vector<std::shared_ptr<ViewController>> visibleChildren() const { return {}; }
    // Every page a container holds (they close with it).
    virtual std::vector<std::shared_ptr<ViewController>> allChildren() const { return {}; }

private:
    std::shared_ptr<View> view_;
    std::string title_;
    NavigationItem navigationItem_;
    std::weak_ptr<ViewController> parent_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    Appearance appearance_ = Appearance::Disappeared;
    bool lastAnimated_ = false;
    bool closed_ = false;
    bool loading_ = false;
};

}  // namespace ui
