#pragma once

// The side-menu container: a content page (a navigation stack) with an
// optional menu page on each side, a background image, a shadow on the
// content, and a pan from the screen's edge that asks for a menu. How a menu
// is presented is the container's to decide; a subclass may present it its
// own way (override presentRightMenuViewController, and hideMenuViewController
// to hide it again).

#include <memory>
#include <string>

#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/ViewController.h"

namespace ui {

class SideMenuContainer;

class SideMenuDelegate {
public:
    virtual ~SideMenuDelegate() = default;
    virtual void willShowMenu(SideMenuContainer&, ViewController& /*menu*/) {}
    virtual void didShowMenu(SideMenuContainer&, ViewController& /*menu*/) {}
    virtual void willHideMenu(SideMenuContainer&, ViewController& /*menu*/) {}
    virtual void didHideMenu(SideMenuContainer&, ViewController& /*menu*/) {}
};

class SideMenuContainer : public ViewController {
public:
    SideMenuContainer(std::shared_ptr<ViewController> content, std::shared_ptr<ViewController> leftMenu,
                      std::shared_ptr<ViewController> rightMenu);

    std::shared_ptr<ViewController> contentViewController() const { return content_; }
    std::shared_ptr<ViewController> leftMenuViewController() const { return left_; }
    std::shared_ptr<ViewController> rightMenuViewController() const { return right_; }
    // The old content leaves for good (its pages close).
    void setContentViewController(const std::shared_ptr<ViewController>& vc, bool animated);

    virtual void presentLeftMenuViewController();
    virtual void presentRightMenuViewController();
    virtual void hideMenuViewController();
    bool isMenuVisible() const { return visibleMenu_ != nullptr; }

    void setDelegate(std::weak_ptr<SideMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<SideMenuDelegate> delegate() const { return delegate_.lock(); }

    void setBackgroundImageNamed(const std::string& name);
    const std::string& backgroundImageName() const { return backgroundName_; }
    int menuPreferredStatusBarStyle() const { return statusBarStyle_; }
    void setMenuPreferredStatusBarStyle(int style) { statusBarStyle_ = style; }
    struct ContentShadow {
        Color color = Color::black();
        Size offset{0, 0};
        double opacity = 0.4;
        double radius = 8;
        bool enabled = false;
    };
    const ContentShadow& contentViewShadow() const { return shadow_; }
    void setContentViewShadow(const ContentShadow& s);
    bool panGestureEnabled() const { return panEnabled_; }
    void setPanGestureEnabled(bool on);

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;
    std::vector<std::shared_ptr<ViewController>> allChildren() const override;
    void showMenu(const std::shared_ptr<ViewController>& menu);

private:
    void onEdgePan(PanGestureRecognizer& pan);
    void applyShadow();

    std::shared_ptr<ViewController> content_, left_, right_;
    std::shared_ptr<ViewController> visibleMenu_;
    std::weak_ptr<SideMenuDelegate> delegate_;
    std::string backgroundName_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<View> contentHolder_;
    int statusBarStyle_ = 0;
    ContentShadow shadow_;
    bool panEnabled_ = true;
    std::shared_ptr<PanGestureRecognizer> edgePan_;
};

}  // namespace ui
