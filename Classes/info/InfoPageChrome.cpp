/*
 * Sets up the bar for the small information pages: a back button that returns from the page, a
 * white title, and hiding of the tab bar above the page. The button holds the page weakly, so the
 * button kept in the page's own bar does not keep the page alive.
 */
#include "info/InfoPageChrome.h"

#include "shell/CustomTabBar.h"
#include "shell/PublicMethodChrome.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"

void setPageBackButton(BasePage& page) {
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    button->setBackgroundImage("back.png");
    button->setBackgroundImage("back_h.png", ui::StateHighlighted);
    std::weak_ptr<BasePage> weak = page.sharedAs<BasePage>();
    button->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto p = weak.lock()) p->goBack();
    });
    page.navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(button);
    PublicMethod::setWhiteBarTitle(page);
}

void hideEnclosingTabBar(const ui::ViewController& page) {
    // Walks up the parent chain and stops at the nearest CustomTabBar; when there is none, nothing
    // happens.
    for (auto p = page.parentViewController(); p; p = p->parentViewController()) {
        if (auto tabs = std::dynamic_pointer_cast<CustomTabBar>(p)) {
            tabs->hideTabBar();
            return;
        }
    }
}
