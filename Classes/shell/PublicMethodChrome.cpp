/*
 * Builds the chrome the pages share: the background colour, the navigation bars and their buttons,
 * the centred logo title, toasts, the fan-out menu and screen-class checks. The bar builders write
 * into the page's navigation item and then, when the page has a navigation controller, tell it the
 * item changed. Button actions hold the page only weakly, so a tap after the page is gone does
 * nothing.
 */
#include "shell/PublicMethodChrome.h"

#include <algorithm>
#include <cmath>

#include "info/ShiWuZhaoLingListPage.h"
#include "info/ZiXunXinXi.h"
#include "shell/AppDelegate.h"
#include "shell/Toast.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"

namespace PublicMethod {

namespace {

// The logo title view as its layout file draws it.
const ui::Rect kLogoNibFrame{0, 0, 200, 44};
// Its label, 10 points left of the view: the frame rule of the title view
// puts the view's centre 10 points right of the bar's centre, and the title
// is to read centred on the bar.
const ui::Rect kLogoLabelFrame{-10, 0, 200, 44};

// Parses the leading number of the OS version, so "7.1.2" gives 7.1; a string that does not parse
// gives 0, which setNavTitleBar treats as an older system and answers with custom-view buttons.
double systemVersion() {
    try {
        return std::stod(ui::Screen::main().systemVersion());
    } catch (...) {
        return 0;
    }
}

// Weak, so the closures on the bar buttons never keep the page alive.
std::weak_ptr<BasePage> weakPage(BasePage& page) { return page.sharedAs<BasePage>(); }

std::shared_ptr<ui::NavigationBar> barOf(BasePage& page) {
    auto nav = page.navigationController();
    return nav ? nav->navigationBar() : nullptr;
}

// 0 for a missing item, or for one without a custom view such as the image items set from 7.0 on.
double customWidth(const std::shared_ptr<ui::BarButtonItem>& item) {
    if (!item || !item->customView()) return 0;
    return item->customView()->frame().width();
}

// Steps 3 to 5 of the standard bar: the logo title view between the bar items.
void installLogoTitle(BasePage& page, const std::string& title) {
    auto& item = page.navigationItem();
    auto logo = makeLogoView(title);
    logo->setFrame(logoTitleFrame(title, customWidth(item.leftBarButtonItem), customWidth(item.rightBarButtonItem),
                                  logo->frame()));
    item.titleView = logo;
    if (auto nav = page.navigationController()) {
        nav->view()->mutableLayer().cornerRadius = 10;
        nav->navigationItemChanged(page);
    }
}

std::shared_ptr<ui::Button> smallButton(const std::string& image, double w, double h) {
    auto b = std::make_shared<ui::Button>(ui::Rect{0, 0, w, h});
    b->setImage(image);
    return b;
}

}  // namespace

void setBgImage(ui::View& view) { view.setBackgroundColor(ui::Color::rgb255(245, 245, 245)); }

std::shared_ptr<ui::View> makeLogoView(const std::string& title) {
    auto v = std::make_shared<ui::View>(kLogoNibFrame);
    v->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleWidth | ui::FlexibleRightMargin);
    v->setAutoresizesSubviews(true);
    v->setBackgroundColor(ui::Color::clear());
    auto label = std::make_shared<ui::Label>(kLogoLabelFrame);
    label->setTag(1);
    label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    label->setFont(ui::Font::boldSystem(18));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setText(title);
    v->addSubview(label);
    return v;
}

ui::Rect logoTitleFrame(const std::string& title, double leftCustomWidth, double rightCustomWidth, ui::Rect nibFrame) {
    // m is the wider bar item plus 15; w is the title's width in the 17-pt system font, wrapped by
    // characters within 280 points.
    const double m = std::max(leftCustomWidth, rightCustomWidth) + 15;
    const double w = ui::TextMetrics::measure(title, ui::Font::system(17), {280, 1e6}, ui::LineBreak::CharWrap).width;
    const double W = ui::Screen::main().bounds().width();
    // x works out to W/2 + 10 - (w + 48)/2, so m cancels and the view is always centred 10 points
    // right of the screen's centre and 48 points wider than the text: with W 320 and w 100 it is
    // 148 wide at x 96.
    return {m + (W - 2 * m - 48 - w) / 2 + 10, nibFrame.y(), w + 48, nibFrame.height()};
}

void setNavTitleBar(BasePage& page, const std::string& title) {
    // Sets the tint for every navigation bar through the shared appearance, then for this page's
    // bar when it has one.
    ui::NavigationBar::setAppearanceTintColor(ui::Color::white());
    if (auto bar = barOf(page)) {
        bar->setTintColor(ui::Color::white());
        bar->setBackgroundImageNamed("icontitlebg");
    }
    auto weak = weakPage(page);
    auto goBack = [weak] {
        if (auto p = weak.lock()) p->goBack();
    };
    // Does nothing when there is no app delegate or it has no side menu.
    auto openMenu = [] {
        if (auto app = AppDelegate::shared(); app && app->sideMenu) app->sideMenu->presentRightMenuViewController();
    };
    auto& item = page.navigationItem();
    // From 7.0 on, the items are plain images; before that they are custom buttons, a 60 by 21
    // back button titled "首页" and a 30 by 30 menu button, calling the same two closures.
    if (systemVersion() >= 7.0) {
        item.leftBarButtonItem = ui::BarButtonItem::withImage("iconbackbutton", ui::BarButtonItem::Style::Done, goBack);
        item.rightBarButtonItem =
            ui::BarButtonItem::withImage("iconrightmenu", ui::BarButtonItem::Style::Bordered, openMenu);
    } else {
        auto back = smallButton("iconbackbutton", 60, 21);
        back->setTitle("首页");
        back->setTitleColor(ui::Color::white());
        back->setFont(ui::Font::system(17));
        back->addAction(ui::ControlEvent::TouchUpInside, [goBack](ui::Control&) { goBack(); });
        auto menu = smallButton("iconrightmenu", 30, 30);
        menu->addAction(ui::ControlEvent::TouchUpInside, [openMenu](ui::Control&) { openMenu(); });
        item.leftBarButtonItem = ui::BarButtonItem::withCustomView(back);
        item.rightBarButtonItem = ui::BarButtonItem::withCustomView(menu);
    }
    installLogoTitle(page, title);
}

void setFirstNavTitleBar(BasePage& page, const std::string& title) {
    ui::NavigationBar::setAppearanceTintColor(ui::Color::white());
    if (auto bar = barOf(page)) {
        bar->setTintColor(ui::Color::white());
        bar->setBackgroundImageNamed("icontitlebg");
    }
    installLogoTitle(page, title);
}

void setWhiteBarTitle(BasePage& page) {
    auto nav = page.navigationController();
    // Without a navigation controller there is no bar to style, so nothing changes.
    if (!nav) return;
    nav->navigationBar()->setTitleTextAttributes(ui::Color::white(), ui::Font::system(17));
    nav->navigationItemChanged(page);
}

void setNavTitleBarWithLeftBTAndTitle(BasePage& page, const std::string& title) {
    if (auto bar = barOf(page)) {
        bar->setTitleTextAttributes(ui::Color::white(), ui::Font::system(17));
        bar->setBackgroundImageNamed("icontitlebg");
    }
    // An empty title leaves the page's current title as it is.
    if (!title.empty()) page.setTitle(title);
    setBackButton(page);
    setRightButton(page);
}

void setBackButton(BasePage& page) {
    auto b = smallButton("iconbackbutton", 30, 21);
    auto weak = weakPage(page);
    b->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto p = weak.lock()) p->goBack();
    });
    page.navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(b);
    if (auto nav = page.navigationController()) nav->navigationItemChanged(page);
}

void setRightButton(BasePage& page) {
    // The home button sends goIndex, where the back button sends goBack.
    auto b = smallButton("iconhome", 30, 21);
    auto weak = weakPage(page);
    b->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto p = weak.lock()) p->goIndex();
    });
    page.navigationItem().rightBarButtonItem = ui::BarButtonItem::withCustomView(b);
    if (auto nav = page.navigationController()) nav->navigationItemChanged(page);
}

void setNavBar(BasePage& page, const std::string& title, bool isHideBack) {
    auto bar = barOf(page);
    if (!bar) return;
    // A 320 by 45 overlay added as a subview on top of the bar itself; each call adds another.
    auto image = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 45});
    image->setImageNamed("icontitlebg");
    image->setTag(1111);
    image->setUserInteractionEnabled(true);
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 45});
    label->setText(title);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    image->addSubview(label);
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    back->setBackgroundImage("back.png");
    back->setBackgroundImage("back_h.png", ui::StateHighlighted);
    auto weak = weakPage(page);
    back->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto p = weak.lock()) p->buttonPressed();
    });
    back->setHidden(isHideBack);
    image->addSubview(back);
    bar->addSubview(image);
}

void removeNavigationBarWithBackgroundImage(ui::NavigationBar& bar) {
    // Removes at most one view tagged 1111; the check keeps the bar itself from being removed when
    // viewWithTag answers with the bar.
    if (auto v = bar.viewWithTag(1111); v && v.get() != &bar) v->removeFromSuperview();
}

void setAlertInfo(const std::string& text, const ui::View& view) { Toast::show(text, view); }

std::shared_ptr<ui::FanOutMenu> initPopupMenu(BasePage& page, const std::vector<std::string>&,
                                              const std::vector<std::string>& aryImage, bool) {
    // Each item uses the shared menu-item backgrounds, its image name as content and no
    // highlighted content image.
    std::vector<ui::FanOutMenuItemImages> items;
    for (const auto& name : aryImage) {
        items.push_back({"bg-menuitem.png", "bg-menuitem-highlighted.png", name, ""});
    }
    auto view = page.view();
    auto menu = std::make_shared<ui::FanOutMenu>(
        view->bounds(), ui::FanOutMenuItemImages{"bg-addbutton.png", "bg-addbutton.png", "icon-plus.png", "icon-plus-highlighted.png"},
        items);
    // The cast gives null when the page is not a FanOutMenuDelegate.
    menu->setDelegate(std::dynamic_pointer_cast<ui::FanOutMenuDelegate>(page.shared_from_this()));
    menu->setMenuWholeAngle(M_PI / 2);
    menu->setNearRadius(100);
    menu->setEndRadius(150);
    menu->setFarRadius(150);
    menu->setAnimationDuration(0.3);
    // The two list pages keep their menu clear of their news bar.
    const bool raised = dynamic_cast<ZiXunXinXi*>(&page) || dynamic_cast<ShiWuZhaoLingListPage*>(&page);
    // 64 plus 50 points up from the screen's bottom, and 30 more on the two list pages: on a
    // 568-point-high screen the start point is (50, 454), or (50, 424) when raised.
    const double y = ui::Screen::main().bounds().height() - 64 - 50 - (raised ? 30 : 0);
    menu->setStartPoint({50, y});
    view->addSubview(menu);
    return menu;
}

void setPopupMenuItemImage(ui::FanOutMenu& menu, int index, bool isFavourite) {
    menu.setItemContentImage(index, isFavourite ? "favorites_btn_red.png" : "favorites_btn.png");
}

// Phones are graded by pixel height: 480 points at scale 1 gives 1, at scale 2 gives 960 and so 2,
// and 568 at scale 2 gives 1136 and so 3.
unsigned currentResolution() {
    const auto& screen = ui::Screen::main();
    const bool phone = screen.idiom() != ui::DeviceIdiom::Pad;
    const double scale = screen.scale();
    if (phone) {
        if (scale <= 0) return 1;
        const double pixels = screen.bounds().height() * scale;
        if (pixels <= 480) return 1;
        if (pixels <= 960) return 2;
        return 3;
    }
    return scale > 0 ? 5 : 4;
}

// True only for class 3, a phone taller than 960 pixels.
bool isRunningOniPhone5() { return currentResolution() == 3; }

bool isRunningOniPhone() { return ui::Screen::main().idiom() != ui::DeviceIdiom::Pad; }

}  // namespace PublicMethod
