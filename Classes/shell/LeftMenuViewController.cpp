/*
 * Fills a left-hand menu with a table of eight rows and the bottom bar below it. rows() gives each
 * row's text and icon, and pageForRow gives the page for the same index, so the two lists must
 * keep the same order. didSelectRow puts that page at the root of a new navigation controller,
 * makes it the side menu's content and drops the previous stack.
 */
#include "shell/LeftMenuViewController.h"

#include "info/ShiWuZhaoLingListPage.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/BusPage.h"
#include "lines/MyShouCangList.h"
#include "shell/AppDelegate.h"
#include "trip/NearByBuildingPage.h"
#include "trip/RoadWayPage.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"

const std::vector<LeftMenuViewController::Row>& LeftMenuViewController::rows() {
    // The list is built once, on the first call, and shared by every instance.
    static const std::vector<Row> all = {
        {"线路查询", "iconxianlu"}, {"站点查询", "iconzhandian"},   {"导乘", "icondaocheng"},
        {"周边", "iconzhoubian"},   {"资讯信息", "iconzixun"},      {"我的收藏", "iconshoucang"},
        {"失物招领", "iconshiwuzhaoling"}, {"意见反馈", "iconyijianfankui"},
    };
    return all;
}

std::shared_ptr<ui::ViewController> LeftMenuViewController::pageForRow(int row) {
    switch (row) {
    case 0:
    case 1: {
        auto page = std::make_shared<BusPage>();
        // Rows 0 and 1 both open the bus page, passing the row itself as its mode.
        page->setXianLuOrZhanDian(row);
        return page;
    }
    case 2: return std::make_shared<RoadWayPage>();
    case 3: return std::make_shared<NearByBuildingPage>();
    case 4: return std::make_shared<ZiXunXinXi>();
    case 5: return std::make_shared<MyShouCangList>();
    case 6: return std::make_shared<ShiWuZhaoLingListPage>();
    case 7: return std::make_shared<TravellingRouteTableView>();
    // Indexes outside 0 to 7 give null, which didSelectRow treats as no page and ignores.
    default: return nullptr;
    }
}

void LeftMenuViewController::viewDidLoad() {
    // What the container shows behind its menus.
    auto backdrop = std::make_shared<ui::ImageView>(view()->bounds());
    backdrop->setImageNamed("iconleftmenubg");
    backdrop->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(backdrop);

    const ui::Rect b = view()->bounds();
    // The table starts 20 points down and leaves 72 points below it. The bar is placed right under
    // the table's lower edge.
    table_ = std::make_shared<ui::TableView>(ui::Rect{10, 20, b.width(), b.height() - 22 - 50}, ui::TableStyle::Plain);
    // The table takes up the height the view gains or loses, so that the bar
    // below it stays in sight.
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setSeparatorStyle(ui::SeparatorStyle::None);
    table_->setBounces(false);
    auto self = sharedAs<LeftMenuViewController>();
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table_);
    table_->reloadData();

    lmbt_ = std::make_shared<LeftMenuBottomNarbarViewController>();
    const ui::Rect t = table_->frame();
    lmbt_->view()->setFrame({t.x(), t.maxY(), t.width() - 100, 40});
    // A flexible top margin keeps the bar's height fixed and lets it follow the table's lower edge
    // as the view resizes.
    lmbt_->view()->setAutoresizingMask(ui::FlexibleTopMargin);
    view()->addSubview(lmbt_->view());
}

std::shared_ptr<ui::TableViewCell> LeftMenuViewController::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "Cell");
    cell->setBackgroundColor(ui::Color::clear());
    cell->textLabel().setFont(ui::Font::named("HelveticaNeue", 21));
    cell->textLabel().setTextColor(ui::Color::white());
    // The row index is used without a check and relies on numberOfRows matching rows().
    cell->textLabel().setText(rows()[std::size_t(ip.row)].text);
    cell->imageView().setImageNamed(rows()[std::size_t(ip.row)].icon);
    return cell;
}

void LeftMenuViewController::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    auto page = pageForRow(ip.row);
    auto app = AppDelegate::shared();
    if (!page || !app || !app->sideMenu) return;
    // Replacing the content discards whatever stack was shown before, rather than pushing onto it.
    app->sideMenu->setContentViewController(ui::NavigationController::make(page), true);
    app->sideMenu->hideMenuViewController();
}
