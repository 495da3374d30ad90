#include "lines/StationAdvertiseViewController.h"

#include "info/AdvertiseTableController.h"
#include "shell/PublicMethodChrome.h"
#include "ui/Screen.h"

void StationAdvertiseViewController::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    // An empty title keeps the station's name that the opener set.
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "");

    // The area below the title bar, to the foot of the screen.
    const double height = ui::Screen::main().bounds().height() - 64;
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, 320, height});
    container->setBackgroundColor(ui::Color::clear());
    view()->addSubview(container);

    advertiseTableController_ = std::make_shared<AdvertiseTableController>();
    advertiseTableController_->setQueryType("Station");
    advertiseTableController_->setQueryFilter({{"StationID", stationID_}});
    advertiseTableController_->setParent(shared_from_this());
    // The list fits the container, so that its last row can be reached.
    tableViewAdvertise_ = advertiseTableController_->view();
    tableViewAdvertise_->setFrame(container->bounds());
    tableViewAdvertise_->setBackgroundColor(ui::Color::clear());
    container->addSubview(tableViewAdvertise_);
}

std::vector<std::shared_ptr<ui::ViewController>> StationAdvertiseViewController::visibleChildren() const {
    if (!advertiseTableController_) return {};
    return {advertiseTableController_};
}

std::vector<std::shared_ptr<ui::ViewController>> StationAdvertiseViewController::allChildren() const {
    if (!advertiseTableController_) return {};
    return {advertiseTableController_};
}
