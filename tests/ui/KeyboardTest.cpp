// The drawn keyboard: its keys follow the field that has the keyboard, and a
// tap on a key types into that field as the computer's keyboard does.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/NotificationCenter.h"
#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

class FieldEvents : public TextFieldDelegate {
public:
    int returns = 0;
    std::size_t limit = 1000;  // characters the field may hold
    bool textFieldShouldReturn(TextField& field) override {
        ++returns;
        field.resignFirstResponder();
        return true;
    }
    bool shouldChangeCharacters(TextField& field, std::size_t, std::size_t length, const std::string&) override {
        return length == 1 || field.text().size() < limit;
    }
};

std::vector<std::string> labels(const Window& window) {
    std::vector<std::string> out;
    for (const auto& k : Keyboard::keys(window)) out.push_back(k.label);
    return out;
}

bool hasKey(const Window& window, const std::string& label) {
    const auto all = labels(window);
    return std::find(all.begin(), all.end(), label) != all.end();
}

}  // namespace

class KeyboardTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::shared_ptr<FieldEvents> events = std::make_shared<FieldEvents>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{20, 100, 200, 30});

    void SetUp() override {
        window->makeKeyAndVisible();
        field->setDelegate(events);
        window->addSubview(field);
    }

    // The rider taps the middle of the drawn key with that label.
    bool press(const std::string& label) {
        for (const auto& k : Keyboard::keys(*window)) {
            if (k.label == label) return window->tap(k.frame.center());
        }
        ADD_FAILURE() << "no key " << label;
        return false;
    }
    void focus(KeyboardType kind, ReturnKey returnKey = ReturnKey::Default) {
        field->resignFirstResponder();
        field->setKeyboardType(kind);
        field->setReturnKeyType(returnKey);
        ASSERT_TRUE(testsupport::tap(field));
        ASSERT_TRUE(field->isFirstResponder());
    }
};

TEST_F(KeyboardTest, EachKindOfFieldGetsItsKeysAndItsReturnKey) {
    EXPECT_TRUE(Keyboard::keys(*window).empty());  // no field has the keyboard
    struct Case {
        KeyboardType kind;
        Keyboard::Layout layout;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {KeyboardType::Default, Keyboard::Layout::Letters, "q", "1"},
        {KeyboardType::NumbersAndPunctuation, Keyboard::Layout::Digits, "1", "q"},
        {KeyboardType::NumberPad, Keyboard::Layout::NumberPad, "0", "q"},
        {KeyboardType::PhonePad, Keyboard::Layout::NumberPad, "9", "空格"},
        {KeyboardType::URL, Keyboard::Layout::Letters, "m", "0"},
    };
    const Rect band = Keyboard::band(window->bounds());
    EXPECT_EQ(band, (Rect{0, 568 - Window::kKeyboardHeight, 320, Window::kKeyboardHeight}));
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        focus(c.kind);
        EXPECT_EQ(Keyboard::layout(*window), c.layout);
        EXPECT_TRUE(hasKey(*window, c.present));
        EXPECT_FALSE(hasKey(*window, c.absent));
        EXPECT_TRUE(hasKey(*window, "删除"));
        // A number pad has no return key; the others show the plain one.
        EXPECT_EQ(hasKey(*window, "换行"), c.layout != Keyboard::Layout::NumberPad);
        for (const auto& k : Keyboard::keys(*window)) {
            EXPECT_TRUE(k.frame.x() >= band.x() && k.frame.maxX() <= band.maxX() && k.frame.y() >= band.y() &&
                        k.frame.maxY() <= band.maxY())
                << k.label;
        }
    }
    const std::pair<ReturnKey, const char*> returns[] = {
        {ReturnKey::Done, "完成"}, {ReturnKey::Search, "搜索"}, {ReturnKey::Go, "前往"},
        {ReturnKey::Next, "下一项"}, {ReturnKey::Send, "发送"}, {ReturnKey::Default, "换行"},
    };
    for (const auto& [kind, title] : returns) {
        focus(KeyboardType::Default, kind);
        EXPECT_TRUE(hasKey(*window, title)) << title;
    }
    field->resignFirstResponder();
    EXPECT_TRUE(Keyboard::keys(*window).empty());
}

TEST_F(KeyboardTest, TappedKeysTypeCapitalsDigitsDeleteAndReturn) {
    focus(KeyboardType::NumbersAndPunctuation, ReturnKey::Done);
    int changes = 0;
    auto owner = std::make_shared<int>();
    foundation::NotificationCenter::defaultCenter().addObserver(TextField::textDidChangeNotification, owner,
                                                               [&](const foundation::Notification&) { ++changes; });
    // Digits first; letters one key away; the shift key makes one capital.
    ASSERT_TRUE(press("ABC"));
    EXPECT_EQ(Keyboard::layout(*window), Keyboard::Layout::Letters);
    ASSERT_TRUE(press("⇧"));
    EXPECT_TRUE(Keyboard::isShifted());
    EXPECT_TRUE(hasKey(*window, "K"));
    ASSERT_TRUE(press("K"));
    EXPECT_FALSE(Keyboard::isShifted());
    ASSERT_TRUE(press("123"));
    ASSERT_TRUE(press("2"));
    EXPECT_EQ(field->text(), "K2");
    EXPECT_EQ(changes, 2);  // each key posts the change, as typing does
    ASSERT_TRUE(press("空格"));
    ASSERT_TRUE(press("ABC"));
    ASSERT_TRUE(press("k"));
    EXPECT_EQ(field->text(), "K2 k");

    for (int i = 0; i < 4; ++i) ASSERT_TRUE(press("删除"));
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(press("删除"));  // nothing left to delete
    EXPECT_EQ(changes, 8);

    // A tap between the keys belongs to the keyboard and types nothing.
    const Rect band = Keyboard::band(window->bounds());
    EXPECT_TRUE(window->tap({band.x() + 1, band.y() + 2}));
    EXPECT_EQ(field->text(), "");

    // The return key reaches the field's delegate, which closes the keyboard.
    ASSERT_TRUE(press("完成"));
    EXPECT_EQ(events->returns, 1);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_TRUE(Keyboard::keys(*window).empty());
}

TEST_F(KeyboardTest, AFieldThatRefusesTheChangeRefusesTheDrawnKeyToo) {
    events->limit = 2;
    focus(KeyboardType::NumberPad);
    for (const char* k : {"1", "2", "3"}) ASSERT_TRUE(press(k));
    EXPECT_EQ(field->text(), "12");
    ASSERT_TRUE(press("删除"));
    EXPECT_EQ(field->text(), "1");
}

TEST_F(KeyboardTest, ANewFieldStartsOnItsFirstPageWithoutShift) {
    focus(KeyboardType::Default);
    ASSERT_TRUE(press("123"));
    EXPECT_EQ(Keyboard::layout(*window), Keyboard::Layout::Digits);
    auto other = std::make_shared<TextField>(Rect{20, 150, 200, 30});
    window->addSubview(other);
    ASSERT_TRUE(testsupport::tap(other));
    EXPECT_EQ(Keyboard::layout(*window), Keyboard::Layout::Letters);
    ASSERT_TRUE(press("⇧"));
    ASSERT_TRUE(testsupport::tap(field));
    EXPECT_FALSE(Keyboard::isShifted());
}

TEST_F(KeyboardTest, ATextViewTypesAndBreaksLinesOnItsKeys) {
    field->removeFromSuperview();
    auto box = std::make_shared<TextView>(Rect{20, 60, 280, 100});
    box->setEditable(true);
    box->setReturnKeyType(ReturnKey::Done);
    window->addSubview(box);
    ASSERT_TRUE(testsupport::tap(box));
    ASSERT_TRUE(press("a"));
    ASSERT_TRUE(press("完成"));
    ASSERT_TRUE(press("b"));
    EXPECT_EQ(box->text(), "a\nb");
}

TEST_F(KeyboardTest, TheKeyboardCoversThePageButNotWhatIsLaidOverIt) {
    int under = 0;
    auto low = std::make_shared<Button>(Rect{0, 400, 320, 60});  // wholly under the band
    low->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++under; });
    window->addSubview(low);
    int half = 0;
    auto tall = std::make_shared<Button>(Rect{240, 300, 80, 100});  // its top above the band
    tall->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++half; });
    window->addSubview(tall);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 200, 150, 368});  // beside the buttons' middles
    scroll->setContentSize({150, 2000});
    window->addSubview(scroll);
    window->addSubview(field);  // the field above them all

    EXPECT_TRUE(testsupport::tap(low));  // no keyboard yet
    focus(KeyboardType::Default);
    EXPECT_FALSE(testsupport::tap(low));
    EXPECT_TRUE(testsupport::tap(tall));  // a finger reaches what shows above the keys
    EXPECT_EQ(under, 1);
    EXPECT_EQ(half, 1);
    // A drag that starts on the keys moves nothing under them.
    window->drag({100, 500}, {100, 300});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    window->drag({100, 340}, {100, 240});
    EXPECT_EQ(scroll->contentOffset().y, 100);

    // An alert shown while the keyboard is up lies over it and takes the taps.
    std::optional<int> chosen;
    auto alert = std::make_shared<AlertView>("提示", "", std::weak_ptr<AlertViewDelegate>(), "取消",
                                             std::vector<std::string>{"一", "二", "三", "四", "五", "六"});
    alert->setOnDismiss([&](int i) { chosen = i; });
    alert->show();
    EXPECT_TRUE(hasKey(*window, "q"));  // the field keeps the keyboard beneath
    auto six = testsupport::findButton(*window, "六");
    ASSERT_TRUE(six);
    ASSERT_GT(six->convertRectToWindow(six->bounds()).y(), Keyboard::band(window->bounds()).y());
    ASSERT_TRUE(testsupport::tap(six));
    EXPECT_EQ(chosen, 6);
    EXPECT_EQ(field->text(), "");
}
