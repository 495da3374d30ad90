/*
 * Shows the bytes used since the last reset: the interface counters plus a stored added offset,
 * minus a stored subtracted offset, never below 0. Resetting stores the current counter sum as the
 * subtracted offset and sets the added offset to 0, so usage starts again from 0. The table has
 * two sections, the usage row and the reset row, built from infoArray_. The reset is confirmed in
 * an alert before it happens.
 */
#include "info/LiuLiangTongJiPage.h"

#include <algorithm>
#include <cstdio>

#include "info/InfoPageChrome.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodStore.h"
#include "ui/Screen.h"

namespace {

// A stored offset in bytes: a number or a numeric text; anything else, and
// a negative count, is 0.
std::int64_t storedBytes(const char* key) {
    return std::max<std::int64_t>(0, PublicMethod::getObjectForKey(key).intValue());
}

}  // namespace

const std::string& LiuLiangTongJiPage::resetRowText() {
    // Both the first load and resetStatistics use this text, so the reset row reads the same after
    // a reset.
    static const std::string text = std::string(20, ' ') + "还原统计数据";
    return text;
}

std::string LiuLiangTongJiPage::bytesToAvaiUnit(std::int64_t n) {
    char out[64];
    // Example: 1023 gives "1023B", 1536 gives "1.5KB", and 1048576 gives "1.00MB".
    if (n < 1024) {
        std::snprintf(out, sizeof out, "%lldB", static_cast<long long>(n));
    } else if (n < 1048576) {
        std::snprintf(out, sizeof out, "%.1fKB", double(n) / 1024);
    } else if (n < 1073741824) {
        std::snprintf(out, sizeof out, "%.2fMB", double(n) / 1048576);
    } else {
        std::snprintf(out, sizeof out, "%.3fGB", double(n) / 1073741824);
    }
    return out;
}

std::int64_t LiuLiangTongJiPage::counterSum() {
    // The cellular interface is one of "every interface but loopback":
    // adding its own counter as well would count its bytes twice.
    return static_cast<std::int64_t>(PublicMethod::getInterfaceBytes() & 0xFFFFFFFFu);
}

std::int64_t LiuLiangTongJiPage::currentUsage() {
    const std::int64_t sum = counterSum();
    std::int64_t subtracted = storedBytes(kSubtractedKey);
    // Example: a stored 3000 and a sum of 1000 reset the stored offset to 0, and usage becomes
    // 1000 plus the added offset.
    if (sum < subtracted) {
        // The counters started again from 0 (the machine restarted).
        PublicMethod::setObject(foundation::Value(0), kSubtractedKey);
        subtracted = 0;
    }
    return std::max<std::int64_t>(0, sum + storedBytes(kAddedKey) - subtracted);
}

void LiuLiangTongJiPage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    setTitle("流量统计");
    setPageBackButton(*this);

    // Section 0 holds the usage text and section 1 holds the reset row, one row each.
    infoArray_ = {{bytesToAvaiUnit(currentUsage())}, {resetRowText()}};

    const double height = ui::Screen::main().bounds().height() - 20 - 44;
    tableview = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, height}, ui::TableStyle::Grouped);
    tableview->setBackgroundColor(ui::Color::clear());
    tableview->setSeparatorStyle(ui::SeparatorStyle::None);
    tableview->setBackgroundView(nullptr);
    auto self = sharedAs<LiuLiangTongJiPage>();
    tableview->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableview->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableview);
    tableview->reloadData();
}

void LiuLiangTongJiPage::viewWillAppear(bool) { hideEnclosingTabBar(*this); }

int LiuLiangTongJiPage::numberOfRows(ui::TableView&, int section) {
    // A section outside infoArray_ has no rows.
    return section >= 0 && std::size_t(section) < infoArray_.size() ? int(infoArray_[std::size_t(section)].size())
                                                                      : 0;
}

std::shared_ptr<ui::TableViewCell> LiuLiangTongJiPage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    // The reset row has no detail: a cell of its own, whose title then takes
    // the whole width instead of the left half.
    const std::string identifier = ip.section == 0 ? "CellIdentifier" : "ResetCellIdentifier";
    auto cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Value1, identifier);
    const std::string& text = infoArray_[std::size_t(ip.section)][std::size_t(ip.row)];
    if (ip.section == 0) {
        cell->textLabel().setText("当前使用流量");
        cell->detailTextLabel().setText(text);
    } else {
        cell->textLabel().setText(text);
    }
    return cell;
}

void LiuLiangTongJiPage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    // Only the reset row, in section 1, does anything; the usage row is just deselected.
    if (ip.section == 1) askReset();
}

void LiuLiangTongJiPage::askReset() {
    auto alert = std::make_shared<ui::AlertView>(
        "", "您确定要还原流量统计数据吗？", std::weak_ptr<ui::AlertViewDelegate>(sharedAs<LiuLiangTongJiPage>()), "取消",
        std::vector<std::string>{"还原统计数据"});
    alert->show();
}

void LiuLiangTongJiPage::alertViewDidDismiss(ui::AlertView&, int index) {
    // Only index 1 resets the data; any other index, including cancel, leaves it as it was.
    if (index == 1) resetStatistics();
}

void LiuLiangTongJiPage::resetStatistics() {
    // Subtracting the current sum makes the next currentUsage start from 0, because sum plus 0
    // minus sum is 0.
    PublicMethod::setObject(foundation::Value(counterSum()), kSubtractedKey);
    PublicMethod::setObject(foundation::Value(0), kAddedKey);
    // Shows "0KB" without measuring again; the next load of the page recomputes the usage from the
    // counters.
    infoArray_ = {{"0KB"}, {resetRowText()}};
    if (tableview) tableview->reloadData();
}
