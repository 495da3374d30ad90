#pragma once

// The traffic statistics page "流量统计": how many bytes the machine's
// network interfaces have moved since the statistics were last reset, and a
// row that resets them after asking. The interface counters run from the
// machine's start; a reset keeps their sum at that moment under
// "liuLiang_linshi" (subtracted from then on) and 0 under "liuLiang_yongJiu"
// (added), so the usage starts again at 0, also on the next opening.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/BasePage.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"

class LiuLiangTongJiPage : public BasePage,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::AlertViewDelegate {
public:
    // The reset row's text, set off from the left edge by twenty spaces.
    static const std::string& resetRowText();
    static constexpr const char* kAddedKey = "liuLiang_yongJiu";
    static constexpr const char* kSubtractedKey = "liuLiang_linshi";

    // A byte count in readable units: "1023B", "1.0KB", "1.00MB", "1.000GB".
    static std::string bytesToAvaiUnit(std::int64_t bytes);
    // The bytes of every interface but loopback, in 64 bits.
    static std::int64_t counterSum();
    // The usage since the last reset, never negative. A counter sum below the
    // stored one means the machine started again: that offset becomes 0.
    static std::int64_t currentUsage();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The reset alert; its "还原统计数据" resets the statistics.
    void askReset();
    void resetStatistics();

    const std::vector<std::vector<std::string>>& infoArray() const { return infoArray_; }
    std::shared_ptr<ui::TableView> tableview;

    int numberOfSections(ui::TableView&) override { return int(infoArray_.size()); }
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

private:
    std::vector<std::vector<std::string>> infoArray_;
};
