// The one-column picker view of the platform: rows from its data source (or
// views from its delegate), a tap on a row chooses it and tells the
// delegate, a drag turns the wheel and it settles on the nearest row,
// hidden it takes no taps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Label.h"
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
    // The finger goes down on the wheel and moves `rows` rows' height up (down when negative).
    void dragUp(double rows) {
        const ui::Rect r = picker->convertRectToWindow(picker->bounds());
        const double y = r.midY() + (rows > 0 ? 60 : -60);
        window.drag({r.midX(), y}, {r.midX(), y - rows * ui::PickerView::kRowHeight});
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


// A page's labels in place of the titles, reused as rows come into sight.
class LabelRows : public Rows {
public:
    int made = 0;
    std::shared_ptr<ui::View> viewForPickerRow(ui::PickerView& p, int row, std::shared_ptr<ui::View> reusing) override {
        auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
        if (!label) {
            label = std::make_shared<ui::Label>();
            ++made;
        }
        label->setText(titleForPickerRow(p, row));
        return label;
    }
};

}  // namespace

TEST_F(PickerViewTest, ADragTurnsTheWheelAndItSettlesOnTheNearestRow) {
    struct Case {
        const char* name;
        double from, rows;  // where the wheel stands, how far the finger moves up
        int settles;
        std::vector<int> told;
    };
    const Case cases[] = {
        {"two rows up", 0, 2, 2, {2}},
        {"a little past one and a half", 1, 1.6, 3, {3}},
        {"a little short of one and a half", 1, 1.4, 2, {2}},
        {"down again", 4, -2.7, 1, {1}},
        {"not far enough to leave its row", 3, 0.3, 3, {}},
        {"beyond the last row", 2, 12, 6, {6}},
        {"beyond the first row", 5, -12, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker->selectRow(int(c.from));
        rows->chosen.clear();
        dragUp(c.rows);
        env.advance(1);
        EXPECT_FALSE(picker->isTurning());
        EXPECT_EQ(picker->selectedRow(), c.settles);
        EXPECT_EQ(picker->wheelPosition(), c.settles);
        EXPECT_EQ(rows->chosen, c.told);
    }
}

TEST_F(PickerViewTest, WhileItTurnsTheRowsStandWhereTheFingerHasThem) {
    const ui::Rect r = picker->convertRectToWindow(picker->bounds());
    window.beginDrag({r.midX(), r.midY() + 40});
    window.moveDrag({r.midX(), r.midY() + 40 - 1.25 * ui::PickerView::kRowHeight});
    EXPECT_TRUE(picker->isTurning());
    EXPECT_DOUBLE_EQ(picker->wheelPosition(), 1.25);
    EXPECT_EQ(picker->selectedRow(), 0);
    // A row is drawn, and taken by a tap, where the turn has it.
    EXPECT_DOUBLE_EQ(picker->rectForRow(1).midY(), r.height() / 2 + 0.25 * -ui::PickerView::kRowHeight);
    window.endDrag();
    env.advance(0.1);  // settling: still between rows
    EXPECT_GT(picker->wheelPosition(), 1.0);
    EXPECT_LT(picker->wheelPosition(), 1.25);
    // A tap while it settles chooses the tapped row at once.
    ASSERT_TRUE(tapRow(3));
    EXPECT_FALSE(picker->isTurning());
    EXPECT_EQ(picker->selectedRow(), 3);
    env.advance(1);
    EXPECT_EQ(picker->selectedRow(), 3);
    EXPECT_EQ(rows->chosen, std::vector<int>{3});
}

TEST_F(PickerViewTest, TheDelegatesViewsShowTheRowsInSightAndTurnWithThem) {
    auto labels = std::make_shared<LabelRows>();
    labels->titles = rows->titles;
    picker->setDataSource(labels);
    picker->setDelegate(labels);
    // 180 points show five rows and parts of two more: the rows in sight have views, in their rows.
    for (int row : {0, 1, 2, 3}) {
        auto label = std::dynamic_pointer_cast<ui::Label>(picker->viewForRow(row));
        ASSERT_TRUE(label) << row;
        EXPECT_EQ(label->text(), labels->titles[std::size_t(row)]);
        EXPECT_EQ(label->frame().midY(), picker->rectForRow(row).midY());
    }
    EXPECT_FALSE(picker->viewForRow(5));

    dragUp(4);
    env.advance(1);
    EXPECT_EQ(picker->selectedRow(), 4);
    auto label = std::dynamic_pointer_cast<ui::Label>(picker->viewForRow(6));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "庚");
    EXPECT_EQ(label->frame().midY(), picker->rectForRow(6).midY());
    EXPECT_FALSE(picker->viewForRow(0));
    // The labels of rows that leave serve the rows that come: never more than fit at once.
    dragUp(-4);
    env.advance(1);
    dragUp(4);
    env.advance(1);
    EXPECT_LE(labels->made, 7);
    // A tap where a label shows chooses its row.
    ASSERT_TRUE(tapRow(6));
    EXPECT_EQ(labels->chosen, (std::vector<int>{4, 0, 4, 6}));
}
