/*
 * Builds a full-screen view with a background image view at the bottom and a holder for the
 * content page above it, and owns the content controller and two optional menu controllers as its
 * children. showMenu puts a menu's full-screen view at subview index 1, between the background and
 * the holder, and slides the holder aside by 60 percent of its width. hideMenuViewController
 * slides the holder back and removes the menu's view. Both send will and did delegate calls around
 * the change, and appearance calls while on screen. setContentViewController swaps the content,
 * fading the new one in when animated, and closes the old one. A pan from the right edge asks for
 * the right-hand menu through a virtual method a subclass may override.
 */
#include "ui/SideMenuContainer.h"

#include "foundation/Dispatch.h"
#include "ui/Screen.h"

namespace ui {

SideMenuContainer::SideMenuContainer(std::shared_ptr<ViewController> content, std::shared_ptr<ViewController> leftMenu,
                                     std::shared_ptr<ViewController> rightMenu)
    : content_(std::move(content)), left_(std::move(leftMenu)), right_(std::move(rightMenu)) {}

void SideMenuContainer::loadView() {
    const Rect screen = Screen::main().bounds();
    auto v = std::make_shared<View>(screen);
    v->setBackgroundColor(Color::white());
    background_ = std::make_shared<ImageView>(screen);
    background_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // A name set before the view loaded is applied here; setBackgroundImageNamed applies later
    // names directly.
    if (!backgroundName_.empty()) background_->setImageNamed(backgroundName_);
    v->addSubview(background_);
    contentHolder_ = std::make_shared<View>(screen);
    contentHolder_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    v->addSubview(contentHolder_);
    setView(v);
    auto self = std::static_pointer_cast<SideMenuContainer>(shared_from_this());
    // All three controllers get this container as parent on load, even the menus whose views are
    // not shown yet.
    for (auto& child : {content_, left_, right_}) {
        if (child) child->setParent(self);
    }
    if (content_) {
        // The content fills the screen inside the holder; the holder's frame is what moves when a
        // menu shows.
        content_->view()->setFrame(screen);
        contentHolder_->addSubview(content_->view());
    }
    std::weak_ptr<SideMenuContainer> weak = self;
    edgePan_ = std::make_shared<PanGestureRecognizer>(
        [weak](PanGestureRecognizer& pan) {
            if (auto c = weak.lock()) c->onEdgePan(pan);
        },
        PanGestureRecognizer::Edge::Right);
    // An enabled state set before the view loaded is applied here.
    edgePan_->setEnabled(panEnabled_);
    v->addGestureRecognizer(edgePan_);
    applyShadow();
}

std::vector<std::shared_ptr<ViewController>> SideMenuContainer::visibleChildren() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (content_) out.push_back(content_);
    if (visibleMenu_) out.push_back(visibleMenu_);
    return out;
}

std::vector<std::shared_ptr<ViewController>> SideMenuContainer::allChildren() const {
    std::vector<std::shared_ptr<ViewController>> out;
    for (auto& c : {content_, left_, right_}) {
        if (c) out.push_back(c);
    }
    return out;
}

void SideMenuContainer::setContentViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    // Setting the same controller again does nothing and closes nothing.
    if (vc == content_) return;
    auto old = content_;
    content_ = vc;
    if (vc) vc->setParent(shared_from_this());
    // Before the view loads, the old content only closes; loadView adds the new content's view
    // later.
    if (!isViewLoaded()) {
        if (old) old->close();
        return;
    }
    const bool onScreen = isOnScreen();
    // Appearance calls go out only while the container is on screen, paired begin and end around
    // the swap.
    if (onScreen && old) old->beginAppearanceTransition(false, animated);
    if (vc) {
        vc->view()->setFrame(Screen::main().bounds());
        contentHolder_->addSubview(vc->view());
        if (onScreen) vc->beginAppearanceTransition(true, animated);
    }
    applyShadow();
    // finish holds shared pointers to both controllers, so they stay alive until the delayed call
    // runs.
    auto finish = [old, vc, onScreen] {
        if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
        if (onScreen && old) old->endAppearanceTransition();
        if (onScreen && vc) vc->endAppearanceTransition();
        if (old) old->close();
    };
    if (animated && onScreen) {
        // The new content fades in over the old one.
        if (vc) {
            vc->view()->setAlpha(0);
            Animation::animate(kTransitionSeconds, [vc] { vc->view()->setAlpha(1); });
        }
        // The old view is removed, and the appearance calls end, only once the fade has had its
        // time.
        foundation::dispatchMainAfter(kTransitionSeconds, std::move(finish));
    } else {
        finish();
    }
}

void SideMenuContainer::showMenu(const std::shared_ptr<ViewController>& menu) {
    // Only one menu shows at a time; while one is shown, asking for the other does nothing.
    if (!menu || visibleMenu_) return;
    // Keeps this alive across delegate calls that may drop the last owner.
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->willShowMenu(*this, *menu);
    visibleMenu_ = menu;
    menu->view()->setFrame(Screen::main().bounds());
    // Index 1 puts the menu above the background image and below the content holder added after it
    // in loadView.
    view()->insertSubview(menu->view(), 1);
    // The content slides aside to show the menu.
    const double shift = menu == left_ ? 0.6 : -0.6;
    Rect f = contentHolder_->frame();
    f.origin.x = f.width() * shift;
    contentHolder_->setFrame(f);
    if (isOnScreen()) {
        menu->beginAppearanceTransition(true, false);
        menu->endAppearanceTransition();
    }
    if (auto d = delegate_.lock()) d->didShowMenu(*this, *menu);
}

void SideMenuContainer::presentLeftMenuViewController() { showMenu(left_); }

void SideMenuContainer::presentRightMenuViewController() { showMenu(right_); }

void SideMenuContainer::hideMenuViewController() {
    auto menu = visibleMenu_;
    if (!menu) return;
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->willHideMenu(*this, *menu);
    // The menu counts as hidden before the holder moves back and its view goes.
    visibleMenu_.reset();
    Rect f = contentHolder_->frame();
    f.origin.x = 0;
    contentHolder_->setFrame(f);
    if (isOnScreen()) {
        menu->beginAppearanceTransition(false, false);
        menu->endAppearanceTransition();
    }
    if (menu->isViewLoaded()) menu->view()->removeFromSuperview();
    if (auto d = delegate_.lock()) d->didHideMenu(*this, *menu);
}

void SideMenuContainer::onEdgePan(PanGestureRecognizer& pan) {
    // A pan from the right edge towards the left asks for the right-hand menu once it begins.
    if (pan.state() == GestureState::Began && pan.edge() == PanGestureRecognizer::Edge::Right) {
        presentRightMenuViewController();
    }
}

void SideMenuContainer::setBackgroundImageNamed(const std::string& name) {
    backgroundName_ = name;
    if (background_) background_->setImageNamed(name);
}

void SideMenuContainer::setContentViewShadow(const ContentShadow& s) {
    shadow_ = s;
    applyShadow();
}

void SideMenuContainer::applyShadow() {
    if (!contentHolder_) return;
    auto& layer = contentHolder_->mutableLayer();
    layer.shadowColor = shadow_.color;
    layer.shadowOffset = shadow_.offset;
    // A disabled shadow keeps its other values but draws nothing, having zero opacity.
    layer.shadowOpacity = shadow_.enabled ? shadow_.opacity : 0;
    layer.shadowRadius = shadow_.radius;
}

void SideMenuContainer::setPanGestureEnabled(bool on) {
    panEnabled_ = on;
    if (edgePan_) edgePan_->setEnabled(on);
}

}  // namespace ui
