/*
 * Sets up a white page with its title and a custom back button that pops it, and shows the
 * navigation bar, animated, each time the page is about to appear.
 */
#include "trip/NavigationPage.h"

#include "shell/PublicMethodChrome.h"
#include "ui/NavigationController.h"

void NavigationPage::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    setTitle(kTitle);
    PublicMethod::setWhiteBarTitle(*this);
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    back->setBackgroundImage("back.png");
    back->setBackgroundImage("back_h.png", ui::StateHighlighted);
    back->addTarget(sharedAs<NavigationPage>(), &NavigationPage::goBackBtnPressed, ui::ControlEvent::TouchUpInside);
    navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(back);
    // The controller is told the item changed, so the new left button shows; without a controller
    // it is only stored.
    if (auto nav = navigationController()) nav->navigationItemChanged(*this);
}

void NavigationPage::viewWillAppear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

void NavigationPage::goBackBtnPressed(ui::Button&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}
