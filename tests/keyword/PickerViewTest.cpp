// The one-column picker view of the platform: rows from its data source, a
// tap on a row chooses it and tells the delegate, hidden it takes no taps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/PickerView.h"
#include "ui/Window.h"

namespace {

class Rows : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    std::vector<std::string> titles;
    std::vector<int> chosen;
    int numberOfRowsInPicker(ui::PickerView&) override { return int(titles.size()); }
    std::string titleForPickerRow(ui::PickerView&, int row) override { return titles.at(std::size_t(row)); }
    void pickerDidSelectRow(ui::PickerView&, int row) override { chosen.push_back(row); }
};

class PickerViewTest : public testsupport::AppTest {
protected:
    ui::Window window{{0, 0, 320, 480}};
    std::shared_ptr<ui::PickerView> picker = std::make_shared<ui::PickerView>(ui::Rect{0, 100, 320, 180});
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();

    void SetUp() override {
        window.makeKeyAndVisible();
        window.addSubview(picker);
        rows->titles = {"甲", "乙", "丙", "丁", "戊", "己", "庚"};
        picker->setDataSource(rows);
        picker->setDelegate(rows);
    }
    // The rider taps the row where it stands now.
    bool tapRow(int row) {
        const ui::Rect r = picker->convertRectToWindow(picker->rectForRow(row));
        return window.tap({r.midX(), r.midY()});
    }
};

TEST_F(PickerViewTest, RowsComeFromTheDataSource) {
    EXPECT_EQ(picker->numberOfRows(), 7);
    EXPECT_EQ(picker->titleForRow(2), "丙");
    EXPECT_EQ(picker->titleForRow(7), "");
    EXPECT_EQ(picker->titleForRow(-1), "");
    EXPECT_EQ(picker->selectedRow(), 0);
}

TEST_F(PickerViewTest, ATapOnARowChoosesItTheSelectedOneIncluded) {
    ASSERT_TRUE(tapRow(2));
    EXPECT_EQ(picker->selectedRow(), 2);
    ASSERT_TRUE(tapRow(2));
    ASSERT_TRUE(tapRow(0));  // two rows above the middle now
    EXPECT_EQ(rows->chosen, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(picker->selectedRow(), 0);
    // Rows out of sight are reached step by step from the edge.
    ASSERT_TRUE(tapRow(2));
    ASSERT_TRUE(tapRow(4));
    ASSERT_TRUE(tapRow(6));
    EXPECT_EQ(picker->selectedRow(), 6);
    // Below the last row nothing is chosen.
    const ui::Rect below = picker->convertRectToWindow(picker->rectForRow(7));
    window.tap({below.midX(), below.midY()});
    EXPECT_EQ(rows->chosen.back(), 6);
    EXPECT_EQ(rows->chosen.size(), 6u);
}

TEST_F(PickerViewTest, SelectingInCodeTellsNoOneAndIsClamped) {
    picker->selectRow(40);
    EXPECT_EQ(picker->selectedRow(), 6);
    picker->selectRow(-3);
    EXPECT_EQ(picker->selectedRow(), 0);
    EXPECT_TRUE(rows->chosen.empty());
}

TEST_F(PickerViewTest, HiddenItTakesNoTaps) {
    picker->setHidden(true);
    EXPECT_FALSE(testsupport::tap(picker));
    picker->setHidden(false);
    EXPECT_TRUE(testsupport::tap(picker));
    EXPECT_EQ(rows->chosen, std::vector<int>{0});
}

TEST_F(PickerViewTest, AReloadKeepsTheSelectionWithinTheRows) {
    picker->selectRow(5);
    rows->titles = {"子", "丑"};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRows(), 2);
    EXPECT_EQ(picker->selectedRow(), 1);
    rows->titles.clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRow(), -1);
    EXPECT_TRUE(testsupport::tap(picker));
    EXPECT_TRUE(rows->chosen.empty());
    picker->chooseRow(0);
    EXPECT_TRUE(rows->chosen.empty());
}

TEST_F(PickerViewTest, WithoutDataSourceOrDelegateItStaysEmptyAndQuiet) {
    rows.reset();  // both were weak
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRows(), 0);
    auto other = std::make_shared<Rows>();
    other->titles = {"甲"};
    picker->setDataSource(other);
    EXPECT_TRUE(testsupport::tap(picker));  // no delegate: nothing to tell
    EXPECT_EQ(picker->selectedRow(), 0);
}

}  // namespace
