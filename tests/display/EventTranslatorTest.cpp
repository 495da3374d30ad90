#include <gtest/gtest.h>

#include <functional>

#include "display/EventTranslator.h"
#include "support/AppEnvironment.h"
#include "ui/Button.h"
#include "ui/PickerView.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Window.h"

using namespace ui;
using display::EventTranslator;

namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int scrolled = 0;
    int count = 30;
    std::vector<IndexPath> deleted;
    int numberOfRows(TableView&, int) override { return count; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override {
        return std::make_shared<TableViewCell>();
    }
    void scrollViewDidScroll(ScrollView&) override { ++scrolled; }
    bool canEditRow(TableView&, IndexPath) override { return true; }
    void commitDelete(TableView& t, IndexPath ip) override {
        deleted.push_back(ip);
        --count;
        t.deleteRows({ip}, RowAnimation::Fade);
    }
};

class Wheel : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<int> chosen;
    int numberOfRowsInPicker(PickerView&) override { return 10; }
    std::string titleForPickerRow(PickerView&, int row) override { return std::to_string(row); }
    void pickerDidSelectRow(PickerView&, int row) override { chosen.push_back(row); }
};

}  // namespace

class EventTranslatorTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    EventTranslator input{window};
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect{20, 20, 100, 44});
    int pressed = 0;

    void SetUp() override {
        window->makeKeyAndVisible();
        button->addAction(ControlEvent::TouchUpInside, [this](Control&) { ++pressed; });
        window->addSubview(button);
    }

    // A list of rows below the button, 400 points high.
    std::shared_ptr<TableView> tableOf(const std::shared_ptr<Rows>& rows) {
        auto table = std::make_shared<TableView>(Rect{0, 100, 320, 400});
        table->setDataSource(rows);
        table->setTableDelegate(rows);
        table->reloadData();
        window->addSubview(table);
        return table;
    }

    void click(Point down, Point up) {
        input.press(down);
        input.move(up);
        input.release(up);
    }
};

TEST_F(EventTranslatorTest, APressAndReleaseInPlaceIsATapOnTheButtonThere) {
    click({30, 30}, {30, 30});
    click({30, 30}, {35, 34});  // a shaky finger is still a tap
    EXPECT_EQ(pressed, 2);
    click({200, 300}, {200, 300});  // beside the button
    EXPECT_EQ(pressed, 2);
}

TEST_F(EventTranslatorTest, TapsDoNotReachHiddenOrInertControls) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"hidden", [&] { button->setHidden(true); }},
        {"not interactive", [&] { button->setUserInteractionEnabled(false); }},
        {"transparent", [&] { button->setAlpha(0); }},
    };
    for (const auto& [name, apply] : cases) {
        SCOPED_TRACE(name);
        button->setHidden(false);
        button->setUserInteractionEnabled(true);
        button->setAlpha(1);
        apply();
        click({30, 30}, {30, 30});
        EXPECT_EQ(pressed, 0);
    }
}

TEST_F(EventTranslatorTest, ADragScrollsTheTableUnderItAndIsNoTap) {
    auto rows = std::make_shared<Rows>();
    auto table = tableOf(rows);

    input.press({160, 400});
    input.move({160, 380});
    EXPECT_TRUE(input.isDragging());
    input.move({160, 300});
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 100);  // the content follows the finger up
    input.release({160, 300});
    EXPECT_FALSE(input.isDragging());
    EXPECT_GT(rows->scrolled, 0);
    env.settle();
    EXPECT_GE(table->contentOffset().y, 100);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());  // the drag selected no row

    const double before = table->contentOffset().y;
    input.wheel({160, 300}, {0, -1});  // the wheel turned towards the rider: further down the list
    env.settle();
    EXPECT_GT(table->contentOffset().y, before);
}

TEST_F(EventTranslatorTest, AMouseDragToTheLeftOverARowShowsItsDeleteAndAClickThereDeletesIt) {
    auto rows = std::make_shared<Rows>();
    auto table = tableOf(rows);

    // Row 2 stands at 188 to 232; the mouse goes down on it and moves left.
    input.press({250, 210});
    for (double x = 240; x >= 120; x -= 20) input.move({x, 212});
    input.release({120, 212});
    auto remove = table->cellForRow({0, 2})->deleteConfirmationButton();
    ASSERT_TRUE(remove);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
    const Rect r = remove->convertRectToWindow(remove->bounds());
    click({r.midX(), r.midY()}, {r.midX(), r.midY()});
    EXPECT_EQ(rows->deleted, (std::vector<IndexPath>{IndexPath{0, 2}}));
    EXPECT_EQ(table->numberOfRows(0), 29);
}

TEST_F(EventTranslatorTest, AMouseDragTurnsAPickerWheel) {
    auto rows = std::make_shared<Wheel>();
    auto picker = std::make_shared<PickerView>(Rect{0, 200, 320, 216});
    window->addSubview(picker);
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    input.press({160, 360});
    for (double y = 350; y >= 360 - 3.2 * PickerView::kRowHeight; y -= 10) input.move({160, y});
    input.release({160, 360 - 3.2 * PickerView::kRowHeight});
    env.advance(1);
    EXPECT_EQ(picker->selectedRow(), 3);
    EXPECT_EQ(rows->chosen, std::vector<int>{3});
}

TEST_F(EventTranslatorTest, TypingAndKeysGoToTheFieldThatHasTheKeyboard) {
    EXPECT_FALSE(input.text("柯"));  // nobody has the keyboard
    auto field = std::make_shared<TextField>(Rect{20, 100, 200, 30});
    window->addSubview(field);
    click({50, 110}, {50, 110});  // a tap gives it the keyboard
    ASSERT_TRUE(field->isFirstResponder());

    EXPECT_TRUE(input.text("柯岚"));  // an input method's whole phrase at once
    EXPECT_TRUE(input.text("站"));
    EXPECT_EQ(field->text(), "柯岚站");
    EXPECT_TRUE(input.key(EventTranslator::Key::Backspace));
    EXPECT_EQ(field->text(), "柯岚");
    EXPECT_TRUE(input.text("\xff" "a"));  // bad bytes arrive as U+FFFD
    EXPECT_EQ(field->text(), "柯岚\uFFFDa");
    field->resignFirstResponder();
    EXPECT_FALSE(input.key(EventTranslator::Key::Return));
}
