#pragma once

// A navigation stack of pages with its bar. Push and pop may be animated:
// the pages then hear viewDidAppear / viewDidDisappear when the transition
// ends on the application clock. A page that leaves the stack for good
// receives its close event after it has disappeared.

#include <memory>
#include <vector>

#include "ui/NavigationBar.h"
#include "ui/ViewController.h"

namespace ui {

class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> make(const std::shared_ptr<ViewController>& root);

    void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& vcs, bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // A page changed its title or bar items: show them again if it is on top.
    void navigationItemChanged(ViewController& vc);
    // Shows the top page's item in the bar now.
    void refreshBar();

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;
    std::vector<std::shared_ptr<ViewController>> allChildren() const override;

private:
    // Replaces the page on screen, running the appearance events and closing
    // the pages that left for good.
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    std::vector<std::shared_ptr<ViewController>> leaving, bool animated);
    void layoutContent();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<View> content_;
    bool barHidden_ = false;
};

}  // namespace ui
