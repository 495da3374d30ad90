/*
 * Checks the view layer inside a test app environment: tag lookup, tap routing, change counting,
 * autoresizing, animations, scrolling with timers, text-change notifications, alerts and sheets,
 * and local notifications. Each test gets a window the size of the main screen, made key and
 * visible in SetUp, so taps and typing sent through it reach the views added to it. Time moves
 * only through env.advance and env.settle. Animations, scroll steps, timers and scheduled
 * notifications therefore happen at the points where a test moves the clock, which lets each check
 * read a known state.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/NotificationCenter.h"
#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/Window.h"

using namespace ui;

class ViewTreeTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    void SetUp() override { window->makeKeyAndVisible(); }
};

TEST_F(ViewTreeTest, TagsAreFoundSelfFirstThenDepthFirstInSubviewOrder) {
    auto root = View::make(Rect{0, 0, 100, 100});
    auto a = View::make(), a1 = View::make(), b = View::make();
    a->addSubview(a1);
    root->addSubview(a);
    root->addSubview(b);
    a1->setTag(7);
    b->setTag(7);
    // root is not tagged 7 here, so the search descends into a, its first subview, and finds a1
    // before it reaches b.
    EXPECT_EQ(root->viewWithTag(7), a1);
    root->setTag(7);
    // The view itself is checked before its subviews, so a tagged root wins over any descendant.
    EXPECT_EQ(root->viewWithTag(7), root);
    // Bringing a to the front moves it last in subview order, so once root is untagged, b is
    // searched before a and is found ahead of a1.
    root->bringSubviewToFront(a);
    root->setTag(0);
    EXPECT_EQ(root->viewWithTag(7), b);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTreeTest, TapsGoToControlsThenRecognisersAndNeverToHiddenOrInertViews) {
    auto panel = View::make(Rect{0, 100, 320, 200});
    window->addSubview(panel);
    int recognised = 0, pressed = 0;
    panel->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](TapGestureRecognizer&) { ++recognised; }));
    auto button = std::make_shared<Button>(Rect{10, 10, 100, 40});
    button->setTitle("搜索");
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++pressed; });
    panel->addSubview(button);

    EXPECT_TRUE(testsupport::tap(button));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(recognised, 0);  // the button wins over its parent's recogniser
    // The point (200,250) lies inside the panel (y 100 to 300) but outside the button, so only the
    // panel's recogniser fires.
    window->tap({200, 250});
    EXPECT_EQ(recognised, 1);

    // Hidden, zero alpha and interaction disabled must each stop the tap on its own. All three are
    // reset at the top of each pass so that only one cause is active at a time.
    for (auto hide : std::vector<std::function<void()>>{[&] { button->setHidden(true); },
                                                        [&] { button->setAlpha(0); },
                                                        [&] { button->setUserInteractionEnabled(false); }}) {
        button->setHidden(false);
        button->setAlpha(1);
        button->setUserInteractionEnabled(true);
        hide();
        // The point (60,135) is inside the button: the panel's origin y of 100 plus the frame
        // {10,10,100,40} covers x 10 to 110 and y 110 to 150.
        window->tap({60, 135});
        EXPECT_EQ(pressed, 1);
    }
    button->setUserInteractionEnabled(true);
    // Interaction is back on, so only the disabled state can be what keeps the press count at 1.
    button->setEnabled(false);
    window->tap({60, 135});
    EXPECT_EQ(pressed, 1);
}

// The display redraws a window when its change count grew: what changes off
// every window (a covered page, one being built) costs no frame.
TEST_F(ViewTreeTest, OnlyChangesOfViewsInAWindowAreChangesOnScreen) {
    auto page = View::make(Rect{0, 0, 320, 480});
    auto label = std::make_shared<Button>(Rect{0, 0, 100, 40});
    page->addSubview(label);
    // The count is global and keeps growing, so every check compares before and after a step
    // rather than against a fixed value.
    auto count = View::changeCount();
    label->setTitle("看不见");
    label->setFrame({10, 10, 100, 40});
    page->setHidden(true);
    page->addSubview(View::make());
    EXPECT_EQ(View::changeCount(), count) << "a tree in no window";

    // Joining the window counts even though page is still hidden at this point.
    window->addSubview(page);
    EXPECT_GT(View::changeCount(), count) << "coming on screen";
    // Order matters here: removeAllSubviews drops label, and it has to be added back before
    // removeFromSuperview has anything to remove.
    for (const std::function<void()>& change : std::vector<std::function<void()>>{
             [&] { page->setHidden(false); }, [&] { label->setTitle("看得见"); },
             [&] { label->setBackgroundColor(Color::redColor()); }, [&] { page->removeAllSubviews(); },
             [&] { page->addSubview(label); }, [&] { label->removeFromSuperview(); }}) {
        // Each change is measured alone against a fresh count taken while page is in the window.
        count = View::changeCount();
        change();
        EXPECT_GT(View::changeCount(), count);
    }
    count = View::changeCount();
    page->removeFromSuperview();
    EXPECT_GT(View::changeCount(), count) << "leaving the screen";
    count = View::changeCount();
    // page is off every window again, so neither hiding it nor retitling label counts.
    page->setHidden(true);
    label->setTitle("又看不见");
    EXPECT_EQ(View::changeCount(), count);
}

TEST_F(ViewTreeTest, AutoresizingSpreadsTheChangeOverFlexibleParts) {
    auto parent = View::make(Rect{0, 0, 320, 480});
    auto stretch = View::make(Rect{10, 10, 300, 40});
    stretch->setAutoresizingMask(FlexibleWidth);
    auto bottom = View::make(Rect{0, 440, 320, 40});
    bottom->setAutoresizingMask(FlexibleTopMargin | FlexibleWidth);
    parent->addSubview(stretch);
    parent->addSubview(bottom);
    // The parent grows by 55 wide and 88 tall. stretch is flexible only in width, so its width
    // takes all 55 (300 becomes 355). bottom takes all 88 in its top margin (y 440 becomes 528)
    // and all 55 in width (320 becomes 375).
    parent->setFrame({0, 0, 375, 568});
    EXPECT_EQ(stretch->frame(), (Rect{10, 10, 355, 40}));
    EXPECT_EQ(bottom->frame(), (Rect{0, 528, 375, 40}));
    // parent sits at origin 0,0, so converting bottom's bounds through it gives back bottom's
    // frame.
    EXPECT_EQ(bottom->convertRectToWindow(bottom->bounds()), (Rect{0, 528, 375, 40}));
}

TEST_F(ViewTreeTest, AnimationsEaseTheDisplayAndCompleteOnTheClock) {
    auto v = View::make(Rect{0, 0, 100, 100});
    window->addSubview(v);
    bool done = false;
    // The timings below show a 1.0 second motion after a 0.5 second delay. Advancing 1.0 is 0.5
    // seconds into the motion: alpha 1 to 0 shows 0.5 and x 0 to 100 shows 50. Completion comes at
    // 1.5.
    Animation::animate(1.0, 0.5, [&] {
        v->setAlpha(0);
        v->setFrame({100, 0, 100, 100});
    }, [&](bool) { done = true; });
    // The model holds the new values at once.
    EXPECT_DOUBLE_EQ(v->alpha(), 0);
    EXPECT_DOUBLE_EQ(v->frame().x(), 100);
    // The presentation values move only with the clock, so before any advance they still show the
    // old alpha.
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1);
    env.advance(1.0);  // half way, after the delay
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-9);
    EXPECT_NEAR(v->presentationFrame().x(), 50, 1e-9);
    EXPECT_FALSE(done);
    env.advance(0.5);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 0);
}

TEST_F(ViewTreeTest, ScrollingReportsEveryOffsetAndTrackingHoldsDefaultTimers) {
    struct Log : ScrollViewDelegate {
        std::vector<double> offsets;
        int ended = 0, began = 0;
        void scrollViewDidScroll(ScrollView& s) override { offsets.push_back(s.contentOffset().y); }
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { ++ended; }
        void scrollViewWillBeginDragging(ScrollView&) override { ++began; }
    };
    auto log = std::make_shared<Log>();
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
    scroll->setContentSize({320, 2000});
    scroll->setDelegate(log);
    window->addSubview(scroll);
    // The animated scroll reports at least three intermediate offsets, ends exactly at 300, and
    // sends one end-of-animation call.
    scroll->setContentOffset({0, 300}, true);
    env.advance(0.3);
    ASSERT_GE(log->offsets.size(), 3u);
    EXPECT_DOUBLE_EQ(log->offsets.back(), 300);
    EXPECT_LT(log->offsets.front(), 300);
    EXPECT_EQ(log->ended, 1);

    int ticks = 0;
    // A repeating one-second timer scheduled the default way, used to show that a drag holds it.
    auto timer = foundation::Timer::scheduled(1, true, [&](foundation::Timer&) { ++ticks; });
    window->beginDrag({160, 200});
    // Dragging the finger up 100 points from offset 300 moves the content to 400.
    window->moveDrag({160, 100});
    EXPECT_EQ(log->began, 1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 400);
    // Three seconds pass during the drag without a tick, because tracking holds the timer.
    env.advance(3);
    EXPECT_EQ(ticks, 0);
    window->endDrag();
    env.settle();
    // Once the drag ends, the held timer fires once, not once for each second it missed.
    EXPECT_EQ(ticks, 1);
    // The repeating timer captures the local ticks by reference, so it is stopped before that
    // local goes away.
    timer->invalidate();
}

TEST_F(ViewTreeTest, OnlyTheRidersTypingPostsTheTextChange) {
    struct Veto : TextFieldDelegate {
        bool shouldChangeCharacters(TextField&, std::size_t, std::size_t, const std::string& r) override {
            // Refuses only a replacement that is exactly "!".
            return r != "!";
        }
    };
    auto veto = std::make_shared<Veto>();
    auto field = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    field->setDelegate(veto);
    window->addSubview(field);
    int posted = 0;
    auto owner = std::make_shared<int>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        TextField::textDidChangeNotification, owner, [&](const foundation::Notification&) { ++posted; }, field.get());

    // Text set in code posts nothing; only typing through the keyboard does.
    field->setText("code");
    EXPECT_EQ(posted, 0);
    ASSERT_TRUE(testsupport::tap(field));
    EXPECT_TRUE(field->isFirstResponder());
    window->typeText("1路");
    window->typeText("!");
    field->deleteBackward();
    // "1路" posts once, "!" is refused and posts nothing, and deleteBackward removes 路 and posts
    // the second time, which leaves code1.
    EXPECT_EQ(field->text(), "code1");
    EXPECT_EQ(posted, 2);
}

TEST_F(ViewTreeTest, AlertsAndSheetsReportTheirButtonIndexes) {
    struct Heard : AlertViewDelegate, ActionSheetDelegate {
        int alert = -1, sheet = -1;
        void alertViewDidDismiss(AlertView&, int i) override { alert = i; }
        void actionSheetClickedButton(ActionSheet&, int i) override { sheet = i; }
    };
    auto heard = std::make_shared<Heard>();
    auto alert = std::make_shared<AlertView>("选择分享方式", "", heard, "取消", std::vector<std::string>{"文字分享", "截图分享"});
    alert->show();
    // The cancel title comes first in the alert's buttonTitles, so the other titles take indexes 1
    // and 2.
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*window, "截图分享")));
    EXPECT_EQ(heard->alert, 2);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());

    auto sheet = std::make_shared<ActionSheet>("刷新频率", heard, "取消", "", std::vector<std::string>{"5秒", "10秒"});
    sheet->showInView(window);
    // In a sheet, cancel follows the two other buttons, so its index is 2, whereas in the alert it
    // sat at 0.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    ASSERT_TRUE(testsupport::tap(testsupport::findButton(*window, "取消")));
    EXPECT_EQ(heard->sheet, 2);
}

TEST_F(ViewTreeTest, LocalNotificationsComeAtTheirTimeUnlessCancelled) {
    struct Delegate : ApplicationDelegate {
        std::vector<std::string> received;
        void didReceiveLocalNotification(const LocalNotification& n) override { received.push_back(n.alertBody); }
    };
    auto d = std::make_shared<Delegate>();
    auto& app = Application::shared();
    app.setDelegate(d);
    LocalNotification later;
    later.alertBody = "later";
    later.fireDate = foundation::wallNow() + 60;
    app.scheduleLocalNotification(later);
    LocalNotification now;
    now.alertBody = "now";
    // now is scheduled with no fire date set and is delivered at the next settle, while later
    // stays scheduled.
    app.scheduleLocalNotification(now);
    env.settle();
    EXPECT_EQ(d->received, std::vector<std::string>{"now"});
    EXPECT_EQ(app.scheduledLocalNotifications().size(), 1u);
    // Sixty seconds of the test clock reach later's fire date.
    env.advance(60);
    EXPECT_EQ(d->received, (std::vector<std::string>{"now", "later"}));
    // later is rescheduled for 10 seconds ahead and then cancelled, so advancing 20 seconds must
    // deliver nothing new.
    later.fireDate = foundation::wallNow() + 10;
    app.scheduleLocalNotification(later);
    app.cancelAllLocalNotifications();
    env.advance(20);
    EXPECT_EQ(d->received.size(), 2u);
}
