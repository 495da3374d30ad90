/*
 * Shows a picker of eight page names and stores the chosen row under "mainpage". loadView makes
 * the wheel and keeps only a weak pointer to it. viewDidLoad fills in the names, attaches this
 * controller as source and delegate, and selects the stored row. Each later selection writes its
 * index back.
 */
#include "shell/MainViewSettingController.h"

#include "foundation/Value.h"
#include "shell/PublicMethodStore.h"
#include "ui/Label.h"
#include "ui/Screen.h"

namespace {

constexpr char kMainPage[] = "mainpage";

}  // namespace

void MainViewSettingController::loadView() {
    const double width = ui::Screen::main().bounds().width() - 20;
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, width, 249});
    v->setBackgroundColor(ui::Color::clear());
    // The 216-point wheel is centred in the 249-point view, with its top at 16.5.
    auto picker = std::make_shared<ui::PickerView>(ui::Rect{0, (249 - kPickerHeight) / 2, width, kPickerHeight});
    picker->setBackgroundColor(ui::Color::clear());
    v->addSubview(picker);
    myPickerView = picker;
    setView(v);
}

void MainViewSettingController::viewDidLoad() {
    myPickerData = {"线路查询", "站点查询", "导乘", "周边", "资讯信息", "我的收藏", "失物招领", "意见反馈"};
    auto picker = myPickerView.lock();
    // If the view has already released the wheel, nothing is wired and no row is selected.
    if (!picker) return;
    auto self = sharedAs<MainViewSettingController>();
    picker->setDataSource(self);
    picker->setDelegate(self);
    // Whatever is stored (a number, a numeric text, nothing or something
    // else) picks a row that exists.
    std::int64_t row = PublicMethod::getObjectForKey(kMainPage).intValue();
    // For example, a stored 9 or -1 falls back to row 0, the first name.
    if (row < 0 || row >= std::int64_t(myPickerData.size())) row = 0;
    picker->selectRow(int(row));
}

int MainViewSettingController::numberOfRowsInPicker(ui::PickerView&) { return int(myPickerData.size()); }

std::string MainViewSettingController::titleForPickerRow(ui::PickerView&, int row) {
    // Rows outside the list give empty text, which viewForPickerRow shows as a blank label.
    return row >= 0 && std::size_t(row) < myPickerData.size() ? myPickerData[std::size_t(row)] : std::string();
}

std::shared_ptr<ui::View> MainViewSettingController::viewForPickerRow(ui::PickerView& picker, int row,
                                                                      std::shared_ptr<ui::View> reusing) {
    // A row's label is made once and reused as rows come into sight.
    auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setTextColor(ui::Color::gray());
        label->setFont(ui::Font::boldSystem(15));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(8);
    }
    label->setText(titleForPickerRow(picker, row));
    return label;
}

void MainViewSettingController::pickerDidSelectRow(ui::PickerView&, int row) {
    // The row is stored as a number, which viewDidLoad reads back with intValue.
    PublicMethod::setObject(foundation::Value(row), kMainPage);
}
