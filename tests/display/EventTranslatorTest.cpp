/*
 * Drives a key window through EventTranslator's press, move, release, wheel, text and key calls
 * and checks what reaches the controls: a button's TouchUpInside action, a table's scrolling and
 * selection, and a text field's contents. The fixture shows one 100 by 44 button at (20, 20) whose
 * action counts into pressed, and each test adds its other views. The text and key calls return
 * false when no field has the keyboard.
 */
#include <gtest/gtest.h>

#include <functional>

#include "display/EventTranslator.h"
#include "support/AppEnvironment.h"
#include "ui/Button.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/Window.h"

using namespace ui;
using display::EventTranslator;

namespace {

// Serves 30 default cells and counts scroll callbacks, so a drag can be seen to reach the table.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int scrolled = 0;
    int numberOfRows(TableView&, int) override { return 30; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override {
        return std::make_shared<TableViewCell>();
    }
    void scrollViewDidScroll(ScrollView&) override { ++scrolled; }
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
        // Counts TouchUpInside actions; tests read pressed to see whether a tap reached the
        // button.
        button->addAction(ControlEvent::TouchUpInside, [this](Control&) { ++pressed; });
        window->addSubview(button);
    }

    // One move to the release point always comes before the release, so a click is judged by where
    // the pointer moved.
    void click(Point down, Point up) {
        input.press(down);
        input.move(up);
        input.release(up);
    }
};

TEST_F(EventTranslatorTest, APressAndReleaseInPlaceIsATapOnTheButtonThere) {
    click({30, 30}, {30, 30});
    // (35, 34) is 5 and 4 points from the press and still inside the button's 20 to 120 by 20 to
    // 64 frame.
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
        // All three properties are reset before each case, so only the one under test blocks the
        // tap, and pressed must stay 0 through all three.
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
    auto table = std::make_shared<TableView>(Rect{0, 100, 320, 400});
    table->setDataSource(rows);
    table->setTableDelegate(rows);
    table->reloadData();
    window->addSubview(table);

    // The table spans y 100 to 500; a 20-point move starts the drag, and the next move makes 100
    // points in all, the offset checked below.
    input.press({160, 400});
    input.move({160, 380});
    EXPECT_TRUE(input.isDragging());
    input.move({160, 300});
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 100);  // the content follows the finger up
    input.release({160, 300});
    EXPECT_FALSE(input.isDragging());
    EXPECT_GT(rows->scrolled, 0);
    env.settle();
    // After settling, the offset has not fallen back below where the finger left it.
    EXPECT_GE(table->contentOffset().y, 100);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());  // the drag selected no row

    const double before = table->contentOffset().y;
    input.wheel({160, 300}, {0, -1});  // the wheel turned towards the rider: further down the list
    env.settle();
    EXPECT_GT(table->contentOffset().y, before);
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
    // With no field holding the keyboard, key reports false, as text did at the start.
    EXPECT_FALSE(input.key(EventTranslator::Key::Return));
}
