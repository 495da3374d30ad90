// The keyboard's reports: "did show" with its height when a field or a box
// takes the keyboard, "will hide" after the one that gives it up has ended
// editing, and the window's end-editing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Renderer.h"
#include "foundation/NotificationCenter.h"
#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// Everything heard, in order: the reports and the fields' ends of editing.
struct Journal : TextFieldDelegate, TextViewDelegate {
    // Each report and each end of editing is appended to this one vector, so the tests can check
    // their order against each other.
    std::vector<std::string> lines;
    void textFieldDidEndEditing(TextField&) override { lines.push_back("field ended"); }
    void textViewDidEndEditing(TextView&) override { lines.push_back("box ended"); }
};

// Each test gets its own window, sized to the main screen, with a text field and a text box on it,
// and both report to one journal.
class KeyboardReportsTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{20, 60, 280, 30});
    std::shared_ptr<TextView> box = std::make_shared<TextView>(Rect{20, 120, 280, 60});
    // The field and the box hold this journal as their delegate. The notification centre holds it
    // as the observer key for both reports.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(field);
        window->addSubview(box);
        field->setDelegate(journal);
        box->setDelegate(journal);
        auto& centre = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {Window::keyboardDidShowNotification, Window::keyboardWillHideNotification}) {
            // The callback captures a raw pointer, not a copy of the shared pointer. It writes the
            // report's name and the height from its user info, for example "KeyboardDidShow 216".
            centre.addObserver(name, journal, [j = journal.get()](const foundation::Notification& n) {
                j->lines.push_back(n.name + " " + n.userInfo[Window::kKeyboardHeightKey].description());
            });
        }
    }
    // Window::isKeyboardShown is static, so ending editing here keeps a keyboard left up by one
    // test from showing in the next.
    void TearDown() override { window->endEditing(); }
};

}  // namespace

TEST_F(KeyboardReportsTest, TakingAndGivingUpTheKeyboardIsReportedAfterEndEditing) {
    // Tapping the field gives it the keyboard, which yields the first "did show".
    ASSERT_TRUE(testsupport::tap(field));
    EXPECT_TRUE(Window::isKeyboardShown());
    // The box takes the keyboard from the field. The journal must show this as the field ending
    // editing, then "will hide", then a fresh "did show", not as one move.
    ASSERT_TRUE(testsupport::tap(box));
    // This returns true because the box held the keyboard. It logs "box ended" and then the last
    // "will hide".
    EXPECT_TRUE(window->endEditing());
    EXPECT_FALSE(window->endEditing());  // nobody has it now
    EXPECT_FALSE(Window::isKeyboardShown());
    // Each "will hide" must come after the end of editing that caused it, and every report carries
    // the height 216.
    const std::vector<std::string> expected = {
        "KeyboardDidShow 216", "field ended", "KeyboardWillHide 216", "KeyboardDidShow 216",
        "box ended",           "KeyboardWillHide 216",
    };
    EXPECT_EQ(journal->lines, expected);
}

TEST_F(KeyboardReportsTest, TheDisplayDrawsTheKeyboardBandOverTheBottom) {
    window->setBackgroundColor(Color::white());
    const std::string before = display::Renderer::renderPNG(*window, 1);
    // The type is set before the field becomes first responder, so the first keyboard drawn is the
    // number pad.
    field->setKeyboardType(KeyboardType::NumberPad);
    ASSERT_TRUE(field->becomeFirstResponder());
    const std::string withPad = display::Renderer::renderPNG(*window, 1);
    // Changing the type while the field holds the keyboard must redraw the band, because
    // withLetters has to differ from withPad.
    field->setKeyboardType(KeyboardType::Default);
    const std::string withLetters = display::Renderer::renderPNG(*window, 1);
    EXPECT_NE(before, withPad);
    EXPECT_NE(withPad, withLetters);
    // Off the window, the field's keyboard is not drawn on it.
    auto bare = std::make_shared<Window>(Screen::main().bounds());
    bare->setBackgroundColor(Color::white());
    // Once both views are removed, the window holds only its white background, like the bare
    // window.
    field->removeFromSuperview();
    box->removeFromSuperview();
    // The field is still first responder, so the equal images below show that the band follows the
    // field being on the window, not the keyboard merely being up.
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(display::Renderer::renderPNG(*window, 1), display::Renderer::renderPNG(*bare, 1));
}
