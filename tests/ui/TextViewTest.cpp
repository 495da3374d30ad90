#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/TextMetrics.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// Records what the box asked and reported, and refuses what it is told to.
struct Recorder : TextViewDelegate {
    struct Change {
        TextRange range;
        std::string replacement;
    };
    std::vector<Change> asked;
    int changed = 0, began = 0, ended = 0;
    bool refuse = false;
    bool shouldChangeText(TextView&, TextRange range, const std::string& replacement) override {
        asked.push_back({range, replacement});
        return !refuse;
    }
    void textViewDidChange(TextView&) override { ++changed; }
    void textViewDidBeginEditing(TextView&) override { ++began; }
    void textViewDidEndEditing(TextView&) override { ++ended; }
};

class TextViewTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::shared_ptr<TextView> box = std::make_shared<TextView>(Rect{20, 60, 280, 60});
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(box);
        box->setFont(Font::system(14));
        box->setDelegate(delegate);
    }
};

}  // namespace

TEST_F(TextViewTest, EditsReplaceRangesCountedInUtf16UnitsThroughTheDelegate) {
    box->setText("1路\U0001F68C站");
    EXPECT_EQ(box->selectedRange(), (TextRange{5, 0}));  // text set in code: caret at the end
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(delegate->changed, 0);

    ASSERT_TRUE(box->becomeFirstResponder());
    // Replace the emoji (units 2-3) by a word: asked in units, caret after the word.
    EXPECT_TRUE(box->replace({2, 2}, "公交"));
    EXPECT_EQ(box->text(), "1路公交站");
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(delegate->asked[0].range, (TextRange{2, 2}));
    EXPECT_EQ(delegate->asked[0].replacement, "公交");
    EXPECT_EQ(box->selectedRange(), (TextRange{4, 0}));
    EXPECT_EQ(delegate->changed, 1);

    // A refused change changes nothing and reports nothing.
    delegate->refuse = true;
    EXPECT_FALSE(box->replace({0, 1}, "2"));
    EXPECT_EQ(box->text(), "1路公交站");
    EXPECT_EQ(delegate->changed, 1);
    delegate->refuse = false;

    // A selection is replaced by typing; a range past the end is no edit.
    box->setSelectedRange({1, 3});
    box->typeText("号线");
    EXPECT_EQ(box->text(), "1号线站");
    EXPECT_EQ(box->selectedRange(), (TextRange{3, 0}));
    EXPECT_FALSE(box->replace({99, 0}, "x"));
    // Half an emoji cannot be selected.
    box->setText("a\U0001F68C");
    box->setSelectedRange({2, 5});
    EXPECT_EQ(box->selectedRange(), (TextRange{1, 2}));
}

TEST_F(TextViewTest, TheRidersTypingDeleteAndReturnReachTheBoxWithTheKeyboard) {
    EXPECT_FALSE(window->typeText("x"));  // nobody has the keyboard
    ASSERT_TRUE(testsupport::tap(box));
    EXPECT_TRUE(box->isFirstResponder());
    EXPECT_EQ(Window::keyboardOwner(), box);
    EXPECT_EQ(delegate->began, 1);

    EXPECT_TRUE(window->typeText("车\U0001F68C"));
    EXPECT_EQ(box->text(), "车\U0001F68C");
    // Backspace takes the emoji whole: one change of its two units.
    EXPECT_TRUE(window->deleteBackward());
    EXPECT_EQ(box->text(), "车");
    EXPECT_EQ(delegate->asked.back().range, (TextRange{1, 2}));
    EXPECT_EQ(delegate->asked.back().replacement, "");
    // Return is a line break offered like any other change.
    EXPECT_TRUE(window->pressReturn());
    EXPECT_EQ(delegate->asked.back().replacement, "\n");
    EXPECT_EQ(box->text(), "车\n");

    // One keyboard: a text field that takes it takes it from the box, and back.
    auto field = std::make_shared<TextField>(Rect{20, 200, 280, 30});
    window->addSubview(field);
    ASSERT_TRUE(testsupport::tap(field));
    EXPECT_FALSE(box->isFirstResponder());
    EXPECT_EQ(delegate->ended, 1);
    window->typeText("a");
    EXPECT_EQ(field->text(), "a");
    EXPECT_EQ(box->text(), "车\n");
    ASSERT_TRUE(box->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());

    // The box leaves the window with its page: the keyboard goes with it.
    box->removeFromSuperview();
    EXPECT_FALSE(box->isFirstResponder());
    EXPECT_FALSE(window->typeText("x"));
}

TEST_F(TextViewTest, AReadOnlyBoxTakesNoKeyboardAndScrollsALongText) {
    box->setEditable(false);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "第" + std::to_string(i) + "行\n";
    box->setText(lines);
    EXPECT_FALSE(box->becomeFirstResponder());
    EXPECT_TRUE(testsupport::tap(box));  // taken, but no keyboard
    EXPECT_FALSE(box->isFirstResponder());
    EXPECT_FALSE(window->typeText("x"));
    EXPECT_EQ(box->text(), lines);

    EXPECT_GT(box->contentSize().height, 30 * TextMetrics::lineHeight(Font::system(14)));
    window->drag({160, 110}, {160, 70});
    env.advance(2);
    EXPECT_GT(box->contentOffset().y, 0);
    EXPECT_LE(box->contentOffset().y, box->maximumOffset().y);
}

TEST_F(TextViewTest, AFinalLineBreakOpensOneEmptyLineWhereTheCaretStands) {
    const double width = box->textRect().width();
    const double twoLines = TextMetrics::measure("一\n二", box->font(), {width, 0}, LineBreak::WordWrap).height;
    ASSERT_GT(twoLines, 1.5 * TextMetrics::lineHeight(box->font()));
    box->setText("一\n");
    EXPECT_EQ(box->textRect().height(), twoLines);
    const auto [top, bottom] = box->caretLineSpan();  // the caret stands at the end
    EXPECT_NEAR(bottom, TextView::kTextInset.top + twoLines, 0.5);
    EXPECT_NEAR(bottom - top, TextMetrics::lineHeight(box->font()), 0.5);
}

TEST_F(TextViewTest, TypingKeepsTheCaretLineInView) {
    ASSERT_TRUE(box->becomeFirstResponder());
    for (int i = 0; i < 10; ++i) window->typeText("第" + std::to_string(i) + "行\n");
    const auto [top, bottom] = box->caretLineSpan();
    EXPECT_GE(top, box->contentOffset().y);
    EXPECT_LE(bottom, box->contentOffset().y + box->frame().height());
    EXPECT_GT(box->contentOffset().y, 0);
}
