#pragma once

// What a page shows in its navigation bar: a title or a title view, and a
// left and a right bar item (an image, a title or a view of the page's own).

#include <functional>
#include <memory>
#include <string>

#include "ui/View.h"

namespace ui {

class BarButtonItem {
public:
    enum class Style { Plain, Bordered, Done };
    using Action = std::function<void()>;

    static std::shared_ptr<BarButtonItem> withImage(const std::string& imageName, Style style, Action action);
    static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, Style style, Action action);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    const std::string& imageName() const { return imageName_; }
    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    std::shared_ptr<View> customView() const { return customView_; }
    const Action& action() const { return action_; }
    // The button the bar made for an image or title item (nullptr for a custom view).
    std::shared_ptr<View> barView() const { return barView_.lock(); }
    void setBarView(std::shared_ptr<View> v) { barView_ = v; }

private:
    std::string imageName_;
    std::string title_;
    Style style_ = Style::Plain;
    std::shared_ptr<View> customView_;
    Action action_;
    std::weak_ptr<View> barView_;
};

struct NavigationItem {
    std::string title;
    std::shared_ptr<View> titleView;
    std::shared_ptr<BarButtonItem> leftBarButtonItem;
    std::shared_ptr<BarButtonItem> rightBarButtonItem;
    bool hidesBackButton = false;
};

}  // namespace ui
