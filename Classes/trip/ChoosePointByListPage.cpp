/*
 * Builds the favourite-station picker. viewDidLoad adds the back button and a plain table 64
 * points shorter than the screen, and fills infoArray_ from the stored favourite stations when the
 * opener gave none. The table takes its row count and titles from infoArray_. A tap hands that
 * row's entry to the weak delegate and pops the page.
 */
#include "trip/ChoosePointByListPage.h"

#include "lines/BusShouCangCell.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodStore.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

using foundation::Value;

void ChoosePointByListPage::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    setTitle("收藏选点");
    auto self = sharedAs<ChoosePointByListPage>();
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 0, 44, 44});
    back->setBackgroundImage("back.png");
    back->setBackgroundImage("back_h.png", ui::StateHighlighted);
    back->addTarget(self, &ChoosePointByListPage::goBackBtnPressed, ui::ControlEvent::TouchUpInside);
    navigationItem().leftBarButtonItem = ui::BarButtonItem::withCustomView(back);
    PublicMethod::setWhiteBarTitle(*this);

    // Entries set by the opener win. A stored value that is not an array leaves the list empty, so
    // the table shows no rows.
    if (infoArray_.empty()) {
        const Value stored = PublicMethod::getFavouriteStation();
        if (stored.isArray()) infoArray_ = stored.arrayItems();
    }

    const double H = ui::Screen::main().bounds().height();
    tableview_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, H - 64}, ui::TableStyle::Plain);
    tableview_->setBackgroundColor(ui::Color::clear());
    tableview_->setSeparatorStyle(ui::SeparatorStyle::None);
    tableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableview_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableview_);
    tableview_->reloadData();
}

void ChoosePointByListPage::goBackBtnPressed(ui::Button&) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

int ChoosePointByListPage::numberOfRows(ui::TableView&, int) { return int(infoArray_.size()); }

std::shared_ptr<ui::TableViewCell> ChoosePointByListPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<BusShouCangCell>(table.dequeueReusableCell(BusShouCangCell::kReuseIdentifier));
    if (!cell) cell = BusShouCangCell::initWithStyle(ui::CellStyle::Default, BusShouCangCell::kReuseIdentifier);
    // A row outside infoArray_ gets its cell back without a new title, so a reused cell keeps
    // whatever it showed before.
    if (ip.row >= 0 && std::size_t(ip.row) < infoArray_.size())
        cell->setTitle(infoArray_[std::size_t(ip.row)]["name"].description());
    return cell;
}

void ChoosePointByListPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    auto delegate = delegate_.lock();
    // If the delegate is gone or the row is out of range, the tap only deselects and the page
    // stays open.
    if (!delegate || ip.row < 0 || std::size_t(ip.row) >= infoArray_.size()) return;
    const Value entry = infoArray_[std::size_t(ip.row)];
    delegate->setShouCangPoiToField(entry);
    if (auto nav = navigationController()) nav->popViewController(true);
}
