/*
 * Builds the right-hand drop-down menu and acts on a choice only once the menu has closed. A tap
 * writes the item's key to the store. The close handler then reads that key, pushes the matching
 * page onto the side menu's content navigation stack, and resets the key to "none".
 */
#include "shell/RightMenuViewController.h"

#include "info/AbuoutUs.h"
#include "shell/AppDelegate.h"
#include "shell/PublicMethodStore.h"
#include "shell/settings.h"
#include "ui/NavigationController.h"

void RightMenuViewController::viewDidLoad() {
    // Each item's action only records its choice; the page is pushed later, from closeCompletion,
    // after the menu has gone away.
    auto remember = [](const char* value) {
        return [value](const ui::DropDownMenuItem&) { PublicMethod::setObject(value, "lastselectedrightmenu"); };
    };
    std::vector<ui::DropDownMenuItem> items;
    items.push_back({"设置", "", "iconsettings", "", 0, remember("settings")});
    items.push_back({"关于", "", "iconaboutus", "", 1, remember("aboutus")});
    menu_ = std::make_unique<ui::DropDownMenu>(std::move(items));
    menu_->setLiveBlur(true);
    menu_->setBlurStyle(ui::DropDownMenu::BlurStyle::Dark);
    menu_->setImageOffset({5, -1});
    menu_->setWaitUntilAnimationIsComplete(false);
    menu_->setClosePreparationBlock([] {});
    // The handler holds a weak reference, so the menu does not keep this page alive; once the page
    // is gone, a close does nothing.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    menu_->setCloseCompletionHandler([weak] {
        if (auto self = std::dynamic_pointer_cast<RightMenuViewController>(weak.lock())) self->closeCompletion();
    });
}

void RightMenuViewController::closeCompletion() {
    const std::string choice = PublicMethod::getObjectForKey("lastselectedrightmenu").stringValue();
    std::shared_ptr<ui::ViewController> page;
    if (choice == "settings") page = std::make_shared<settings>();
    if (choice == "aboutus") page = std::make_shared<AbuoutUs>();
    if (page) {
        auto app = AppDelegate::shared();
        // Nothing is pushed when there is no side menu or when its content is not a navigation
        // controller.
        auto nav = app && app->sideMenu
                       ? std::dynamic_pointer_cast<ui::NavigationController>(app->sideMenu->contentViewController())
                       : nullptr;
        if (nav) nav->pushViewController(page, true);
    }
    // Resetting to "none" means a later close without a tap pushes nothing, since "none" matches
    // neither page.
    PublicMethod::setObject("none", "lastselectedrightmenu");
}
