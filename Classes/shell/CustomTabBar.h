#pragma once

// A tab page with a bar of its own: a background picture, one picture button
// per child page (at most five) with a label under the first four, and a
// sliding marker. The selected child's view fills the space above the bar.
// Nothing opens it but a scripted run; without children set it holds the
// four pages its labels name (公交, 导乘, 周边, 更多).

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/ViewController.h"

class CustomTabBar : public ui::ViewController {
public:
    static constexpr std::size_t kMaxTabs = 5;
    static constexpr double kBarHeight = 49;

    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> children);
    const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const { return children_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    std::int32_t currentSelectedIndex() const { return currentSelectedIndex_; }
    std::shared_ptr<ui::ImageView> marker() const { return marker_; }
    std::shared_ptr<ui::View> bar() const { return bar_; }

    void viewWillAppear(bool animated) override;
    void selectedTab(ui::Button& button);
    // Shows or hides the bar, sliding it in from the bottom or out to it.
    void showTabBar();
    void hideTabBar();

    std::vector<std::shared_ptr<ui::ViewController>> visibleChildren() const override;
    std::vector<std::shared_ptr<ui::ViewController>> allChildren() const override { return children_; }

private:
    void buildBar();
    void showChild(std::size_t index);

    std::vector<std::shared_ptr<ui::ViewController>> children_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::shared_ptr<ui::View> bar_;
    std::shared_ptr<ui::ImageView> marker_;
    std::shared_ptr<ui::ViewController> shown_;
    std::int32_t currentSelectedIndex_ = 0;
    int firstLoad_ = 0;
};
