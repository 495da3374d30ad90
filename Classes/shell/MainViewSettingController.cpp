#include "shell/MainViewSettingController.h"

#include "foundation/Value.h"
#include "shell/PublicMethodStore.h"
#include "ui/Screen.h"

namespace {

constexpr char kMainPage[] = "mainpage";
constexpr char kRowIdentifier[] = "pickerRow";

}  // namespace

void MainViewSettingController::loadView() {
    const double width = ui::Screen::main().bounds().width() - 20;
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, width, 249});
    v->setBackgroundColor(ui::Color::clear());
    auto picker = std::make_shared<ui::TableView>(ui::Rect{0, (249 - kPickerHeight) / 2, width, kPickerHeight});
    picker->setBackgroundColor(ui::Color::clear());
    picker->setSeparatorStyle(ui::SeparatorStyle::None);
    picker->setShowsVerticalScrollIndicator(false);
    picker->setRowHeight(kRowHeight);
    v->addSubview(picker);
    myPickerView = picker;
    setView(v);
}

void MainViewSettingController::viewDidLoad() {
    myPickerData = {"线路查询", "站点查询", "导乘", "周边", "资讯信息", "我的收藏", "失物招领", "意见反馈"};
    auto picker = myPickerView.lock();
    if (!picker) return;
    auto self = sharedAs<MainViewSettingController>();
    picker->setDataSource(self);
    picker->setTableDelegate(self);
    picker->reloadData();
    // Whatever is stored (a number, a numeric text, nothing or something
    // else) picks a row that exists.
    std::int64_t row = PublicMethod::getObjectForKey(kMainPage).intValue();
    if (row < 0 || row >= std::int64_t(myPickerData.size())) row = 0;
    picker->selectRow({0, int(row)}, false, ui::ScrollPosition::Middle);
}

int MainViewSettingController::numberOfRows(ui::TableView&, int) { return int(myPickerData.size()); }

std::shared_ptr<ui::TableViewCell> MainViewSettingController::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCell(kRowIdentifier);
    if (!cell) {
        // The row's label is made once with its cell and reused with it.
        cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, kRowIdentifier);
        cell->setBackgroundColor(ui::Color::clear());
        ui::Label& label = cell->textLabel();
        label.setTextColor(ui::Color::gray());
        label.setFont(ui::Font::boldSystem(15));
        label.setTextAlignment(ui::TextAlignment::Center);
        label.setBackgroundColor(ui::Color::clear());
        label.setAdjustsFontSizeToFitWidth(true);
        label.setMinimumFontSize(8);
    }
    const auto row = std::size_t(ip.row);
    cell->textLabel().setText(row < myPickerData.size() ? myPickerData[row] : std::string());
    return cell;
}

void MainViewSettingController::didSelectRow(ui::TableView&, ui::IndexPath ip) {
    PublicMethod::setObject(foundation::Value(ip.row), kMainPage);
}
