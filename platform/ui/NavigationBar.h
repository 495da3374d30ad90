#pragma once

// The bar at the top of a navigation stack: its background image and tint,
// and the top page's title (or title view) and left and right items. Pages
// may add views of their own to it (found again by tag).

#include <memory>
#include <string>

#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace ui {

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kStatusBarHeight = 20;

    explicit NavigationBar(Rect frame = {});

    void setBackgroundImageNamed(const std::string& name);
    const std::string& backgroundImageName() const { return backgroundName_; }
    std::shared_ptr<Image> backgroundImage() const { return background_; }
    Color tintColor() const { return tint_; }
    void setTintColor(Color c) { tint_ = c; changed(); }
    Color barTintColor() const { return barTint_; }
    void setBarTintColor(Color c) { barTint_ = c; changed(); }
    Color titleColor() const { return titleColor_; }
    Font titleFont() const { return titleFont_; }
    void setTitleTextAttributes(Color color, Font font) {
        titleColor_ = color;
        titleFont_ = std::move(font);
        changed();
    }
    // The tint every bar gets (the bar's own tint wins once set).
    static void setAppearanceTintColor(Color c);
    static Color appearanceTintColor();

    // Shows this page's item; back: the action of a back item when the page
    // sets no left item (nullptr for the root page).
    void showItem(NavigationItem& item, std::function<void()> back, const std::string& backTitle);

    // What the bar shows now.
    std::shared_ptr<View> leftView() const { return left_; }
    std::shared_ptr<View> rightView() const { return right_; }
    std::shared_ptr<View> titleView() const { return title_; }
    std::string titleText() const;

private:
    std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);

    std::string backgroundName_;
    std::shared_ptr<Image> background_;
    Color tint_;
    bool tintSet_ = false;
    Color barTint_ = Color::white(0.97);
    Color titleColor_ = Color::black();
    Font titleFont_ = Font::boldSystem(17);
    std::shared_ptr<View> left_, right_, title_;
};

}  // namespace ui
