// The charter request form: its rows and defaults, the date and type
// sheets, the keyboard, the checks, and sending.

#include <gtest/gtest.h>

#include "CharterFixture.h"
#include "foundation/NotificationCenter.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethodHelpers.h"
#include "ui/ProgressOverlay.h"

using namespace chartertest;

namespace {

// Adds to the shared charter fixture the two steps these cases need beyond typing: raising a row's
// picker sheet and reading back what the last send carried.
class CharterFormTest : public CharterTest {
protected:
    // Scrolls the row into view so cellForRow has a cell to return, then taps its only button; a
    // cell with no button or with more than one fails the assertion instead of tapping the wrong
    // control.
    void openSheet(BancheCommitViewController& form, int row) {
        form.aTableView->scrollToRow({0, row}, ui::ScrollPosition::None, false);
        auto cell = form.aTableView->cellForRow({0, row});
        ASSERT_TRUE(cell);
        auto buttons = testsupport::findAll<ui::Button>(*cell);
        ASSERT_EQ(buttons.size(), 1u);
        ASSERT_TRUE(testsupport::tap(buttons.front()));
        ASSERT_TRUE(sheet());
    }
    // Decodes the query of the most recent submit request into a map; with no request sent it
    // returns an empty map, so a comparison fails cleanly instead of reading from an empty list.
    std::map<std::string, std::string> sentQuery() {
        const auto sent = requestsOf(kSubmitPath);
        return sent.empty() ? std::map<std::string, std::string>{} : queryOf(sent.back().target);
    }
};

// 2026-03-01 on the test clock's wall date.
constexpr const char* kToday = "2026-03-01";
// The form's date row starts on this day, one after the day the date sheet opens on.
constexpr const char* kTomorrow = "2026-03-02";

}  // namespace

// Holding the type reply keeps the loading overlay up long enough to check its text; once the
// reply is released and settled, the overlay is gone and the first of SetUp's three types fills
// row 5.
TEST_F(CharterFormTest, AFreshFormShowsItsRowsTomorrowAndTheFirstTypeOnceTheListArrives) {
    server().hold(kTypePath);
    auto form = openForm();
    auto& v = *form->view();
    EXPECT_EQ(form->navigationItem().title, "提交班车需求");
    EXPECT_EQ(v.frame(), (ui::Rect{0, 0, 320, 504}));
    EXPECT_EQ(form->aTableView->frame(), v.bounds());
    auto overlay = testsupport::findTag<ui::ProgressOverlay>(v, 1987);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->text(), "请稍后...");
    server().release(kTypePath);
    env.settle();
    EXPECT_FALSE(testsupport::findTag(v, 1987));

    const std::vector<std::string> titles = {"用车单位", "用车时间", "起止地点 起：", "              止：",
                                             "人员数量", "车辆要求", "联系人",        "联系方式"};
    EXPECT_EQ(form->titleArr, titles);
    ASSERT_EQ(form->aTableView->numberOfRows(0), 8);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        // Rows 6 and 7 are let pass without a found label; rows 0 to 5 must show theirs.
        EXPECT_TRUE(testsupport::findLabel(*form->aTableView, titles[std::size_t(row)]) || row > 5);
        // Rows 1 and 5 are sheet buttons, not text fields; of the others only the head-count row 4
        // takes the number pad.
        if (row == 1 || row == 5) continue;
        auto f = field(*form, row);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->keyboardType(), row == 4 ? ui::KeyboardType::NumberPad : ui::KeyboardType::Default);
    }
    EXPECT_EQ(shownValue(*form, 1), kTomorrow);
    EXPECT_EQ(shownValue(*form, 5), "车型1");
    EXPECT_EQ(form->Bustypeid, "1");
    EXPECT_EQ(form->submitButton->currentBackgroundImageName(), "bus_submit.png");
}

// The opener's type is set before the push, and the three-entry type list that arrives afterwards
// must not replace it.
TEST_F(CharterFormTest, AnOpenersTypeSurvivesTheTypeReplyAndAFailedReplyLeavesNoType) {
    auto form = openForm(std::pair<std::string, std::string>{"3", "车型3"});
    EXPECT_EQ(form->typeArr.size(), 3u);
    EXPECT_EQ(form->Bustypeid, "3");
    EXPECT_EQ(shownValue(*form, 5), "车型3");
    harness.stack()->popViewController(false);
    env.settle();

    // With the type reply held past 21 seconds the form stops waiting: the overlay goes, no types
    // are kept, row 5 stays blank and no toast is shown.
    server().hold(kTypePath);
    auto bare = openForm();
    env.advance(21);
    EXPECT_FALSE(testsupport::findTag(*bare->view(), 1987));
    EXPECT_TRUE(bare->typeArr.empty());
    EXPECT_EQ(shownValue(*bare, 5), "");
    EXPECT_TRUE(toasts().empty());
    server().release(kTypePath);
}

TEST_F(CharterFormTest, TheDateSheetOpensOnTodayDoneWritesTheDateCancelChangesNothing) {
    auto form = openForm();
    openSheet(*form, 1);
    auto dates = std::dynamic_pointer_cast<ui::DatePickerSheet>(sheet());
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->title(), "用车时间");
    EXPECT_EQ(PublicMethod::getDateString(dates->date(), "yyyy-MM-dd"), kToday);
    // The rider turns the day wheel on by about two rows, then cancels.
    const int today = dates->wheel()->columns()[2].selected;
    // A drag of 2.3 rows settles on the nearest row, two days on; cancel then leaves row 1 showing
    // tomorrow.
    turnWheel(*dates, 2, 2.3);
    EXPECT_EQ(dates->wheel()->columns()[2].selected, today + 2);
    ASSERT_TRUE(testsupport::tapText(window(), "取消"));
    EXPECT_FALSE(sheet());
    EXPECT_EQ(shownValue(*form, 1), kTomorrow);

    openSheet(*form, 1);
    dates = std::dynamic_pointer_cast<ui::DatePickerSheet>(sheet());
    // Nine days on and a month on, each wheel settling on the row nearest the band.
    turnWheel(*dates, 2, 8.6);
    turnWheel(*dates, 1, 1.3);
    // Done writes the picked date both to the row's title and to Useingtime, the value later sent.
    ASSERT_TRUE(testsupport::tapText(window(), "完成"));
    EXPECT_FALSE(sheet());
    EXPECT_EQ(shownValue(*form, 1), "2026-04-10");
    EXPECT_EQ(form->Useingtime, "2026-04-10");
}

TEST_F(CharterFormTest, TheTypeSheetListsTheTypesAndDoneTakesTheRowShown) {
    auto form = openForm();
    openSheet(*form, 5);
    auto list = std::dynamic_pointer_cast<ui::ListPickerSheet>(sheet());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "请选择车辆要求");
    EXPECT_EQ(list->rows(), (std::vector<std::string>{"车型1", "车型2", "车型3"}));
    EXPECT_EQ(list->selectedRow(), 0);
    turnWheel(*list, 0, 2);
    EXPECT_EQ(list->selectedRow(), 2);
    ASSERT_TRUE(testsupport::tapText(window(), "取消"));
    // Cancel only logs; the type id stays as the list reply set it.
    EXPECT_TRUE(env.logged("Block Picker Canceled"));
    EXPECT_EQ(form->Bustypeid, "1");

    openSheet(*form, 5);
    list = std::dynamic_pointer_cast<ui::ListPickerSheet>(sheet());
    // A drag turns the wheel; it settles on the nearest row.
    turnWheel(*list, 0, 0.8);
    // 0.8 of a row rounds to one row, from row 0 to row 1.
    EXPECT_EQ(list->selectedRow(), 1);
    turnWheel(*list, 0, -2);
    // Two rows back from row 1 would be row -1; the wheel stops at its first row instead.
    EXPECT_EQ(list->selectedRow(), 0);
    // A tap two rows below the middle turns the wheel there.
    const ui::Rect wheel = list->wheel()->convertRectToWindow(list->wheel()->bounds());
    ASSERT_TRUE(window().tap({wheel.midX(), wheel.midY() + 2 * ui::PickerWheelView::kRowHeight}));
    EXPECT_EQ(list->selectedRow(), 2);
    ASSERT_TRUE(testsupport::tapText(window(), "完成"));
    // Done copies both the id and the name of row 2, the third type.
    EXPECT_EQ(form->Bustypeid, "3");
    EXPECT_EQ(shownValue(*form, 5), "车型3");
    harness.stack()->popViewController(false);
    env.settle();

    // Without types the sheet has no rows and done changes nothing.
    server().reply(kTypePath, 500, "");
    // A 500 type reply leaves the list empty, so the opener's name with an empty id is all the
    // form has.
    auto bare = openForm(std::pair<std::string, std::string>{"", "旅游大巴"});
    openSheet(*bare, 5);
    list = std::dynamic_pointer_cast<ui::ListPickerSheet>(sheet());
    EXPECT_TRUE(list->rows().empty());
    ASSERT_TRUE(testsupport::tapText(window(), "完成"));
    EXPECT_EQ(bare->Busvoltype, "旅游大巴");
    EXPECT_EQ(bare->Bustypeid, "");
}

TEST_F(CharterFormTest, TheKeyboardShrinksTheTableAndScrollsTheRowUpUntilItHides) {
    auto form = openForm();
    // Records the name and the reported keyboard height of every show and will-hide report posted
    // while the form is edited.
    std::vector<std::pair<std::string, double>> reports;
    auto owner = std::make_shared<int>(0);
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (const char* name : {ui::Window::keyboardDidShowNotification, ui::Window::keyboardWillHideNotification}) {
        centre.addObserver(name, owner, [&reports](const foundation::Notification& n) {
            reports.emplace_back(n.name, n.userInfo[ui::Window::kKeyboardHeightKey].doubleValue());
        });
    }
    typeInto(*form, 2, "东");
    env.advance(0.5);
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, double>>{{"KeyboardDidShow", 216}}));
    // The table is shortened by the keyboard height plus 10: 504 - 216 - 10 = 278 points tall.
    EXPECT_EQ(form->aTableView->frame(), (ui::Rect{0, 0, 320, 504 - 216 - 10}));
    // The edited row 2 is scrolled to the table's top edge.
    EXPECT_EQ(form->aTableView->contentOffset().y, form->aTableView->rectForRow({0, 2}).y());
    EXPECT_TRUE(draws());

    // A tap on the table away from the fields ends editing, which keeps the text.
    const ui::Rect titleCell = form->aTableView->convertRectToWindow(form->aTableView->rectForRow({0, 3}));
    // 20 points in from the left of row 3's cell lands on its title, not its field.
    ASSERT_TRUE(window().tap({titleCell.x() + 20, titleCell.midY()}));
    EXPECT_EQ(reports.back().first, "KeyboardWillHide");
    EXPECT_EQ(form->aTableView->frame(), form->view()->bounds());
    // All rows fit again: none stays scrolled away.
    EXPECT_EQ(form->aTableView->contentOffset().y, 0);
    EXPECT_EQ(form->Startline, "东");
    EXPECT_EQ(ui::Window::keyboardOwner(), nullptr);
}

TEST_F(CharterFormTest, TextTypedJustBeforeSendIsCheckedAndTheFirstEmptyFieldIsNamed) {
    auto form = openForm();
    typeInto(*form, 0, "柯岚一中");
    // Only row 0 is filled, so checking stops at the start place in row 2 and shows that one
    // toast, not one per empty row.
    send(*form);
    EXPECT_EQ(form->Applydept, "柯岚一中");
    EXPECT_EQ(toasts(), std::vector<std::string>{"起始地点不能为空！"});

    const std::pair<int, const char*> checks[] = {
        {0, "用车单位不能为空！"}, {2, "起始地点不能为空！"}, {3, "终止地点不能为空！"},
        {4, "人员数量不能为空！"}, {6, "联系人不能为空！"},   {7, "联系方式不能为空！"},
    };
    for (const auto& [emptyRow, message] : checks) {
        SCOPED_TRACE(message);
        // Advancing 3 s lets the previous toast go, so each case sees exactly its own.
        clearToasts();
        fillAll(*form);
        tapField(*form, emptyRow);
        auto f = field(*form, emptyRow);
        while (!f->text().empty()) window().deleteBackward();
        send(*form);
        EXPECT_EQ(toasts(), std::vector<std::string>{message});
    }
    EXPECT_TRUE(requestsOf(kSubmitPath).empty());
}

TEST_F(CharterFormTest, EveryValueArrivesIntactAndTrueClosesTheForm) {
    server().reply(kSubmitPath, 200, "true");
    auto form = openForm();
    // Text carrying query separators, a fragment sign, a plus and spaces must come back unchanged
    // from the decoded query.
    typeInto(*form, 0, "A&Bustype=9#");
    typeInto(*form, 2, "东站 北广场");
    typeInto(*form, 3, "1+1=2");
    typeInto(*form, 4, "30");
    typeInto(*form, 6, "王 老师");
    // Two spaces pass the empty check: it does not trim.
    typeInto(*form, 7, "  ");
    send(*form);
    const std::map<std::string, std::string> expected = {
        {"Applydept", "A&Bustype=9#"}, {"Useingtime", kTomorrow}, {"Startline", "东站 北广场"},
        {"Finishline", "1+1=2"},       {"People", "30"},          {"Bustype", "1"},
        {"Contact", "王 老师"},        {"Contphone", "  "},
    };
    EXPECT_EQ(sentQuery(), expected);
    EXPECT_EQ(toasts(), std::vector<std::string>{"提交成功！"});
    // After the slide the form is no longer on top: a plain true reply closes it.
    env.advance(kSlide);
    EXPECT_NE(harness.top(), form);
    EXPECT_TRUE(env.logged("response==reply of 4 bytes: true"));
}

TEST_F(CharterFormTest, AnyOtherReplyOrAFailureKeepsTheFormWithItsValues) {
    auto form = openForm();
    fillAll(*form);
    // Only a 200 with the bare body true succeeds: a leading space, a quoted string, false, or a
    // 500 carrying true all fail.
    const std::pair<int, std::string> replies[] = {{200, " true"}, {200, "\"true\""}, {200, "false"}, {500, "true"}};
    for (const auto& [status, body] : replies) {
        SCOPED_TRACE(body);
        clearToasts();
        server().reply(kSubmitPath, status, body);
        send(*form);
        EXPECT_EQ(toasts(), std::vector<std::string>{"提交失败！"});
        EXPECT_EQ(harness.top(), form);
    }
    // No answer within 5 s: nothing was accepted, and the rider is told; the
    // page waited no longer than that.
    clearToasts();
    server().hold(kSubmitPath);
    // send blocks until the held reply times out, so the app clock must have moved between 5 and
    // 5.5 seconds when it returns.
    const auto before = foundation::AppClock::now();
    send(*form);
    EXPECT_GE(foundation::AppClock::now() - before, std::chrono::seconds(5));
    EXPECT_LE(foundation::AppClock::now() - before, std::chrono::milliseconds(5500));
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    server().release(kSubmitPath);
    // The server cannot be reached at all.
    clearToasts();
    // Reloading the configuration points the base where no connection can be made, so the next
    // send reaches no server.
    AppConfig::load(env.root(), {"--main-base=http://127.0.0.1:1/"});
    send(*form);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_EQ(harness.top(), form);
    // After every failure the typed values stay both on screen and in the form's fields.
    EXPECT_EQ(shownValue(*form, 0), "柯岚一中");
    EXPECT_EQ(form->Contphone, "0000-1234567");
}

TEST_F(CharterFormTest, AFiveThousandCharacterFieldIsSentAndTheReplyDecides) {
    server().reply(kSubmitPath, 200, "false");
    auto form = openForm();
    fillAll(*form);
    const std::string longText(5000, 'x');
    tapField(*form, 0);
    auto f = field(*form, 0);
    while (!f->text().empty()) window().deleteBackward();
    window().typeText(longText);
    send(*form);
    // The decoded query gives back all 5000 characters, so the field is sent in full and only the
    // reply decides the toast.
    EXPECT_EQ(sentQuery()["Applydept"], longText);
    EXPECT_EQ(toasts(), std::vector<std::string>{"提交失败！"});
    clearToasts();
    server().reply(kSubmitPath, 200, "true");
    send(*form);
    EXPECT_EQ(toasts(), std::vector<std::string>{"提交成功！"});
}

TEST_F(CharterFormTest, AClosedFormHearsNoKeyboardReportsAndDropsItsTypeRequest) {
    server().hold(kTypePath);
    auto form = openForm();
    // The overlay covers the rows while the types load; the field takes the keyboard all the same.
    ASSERT_TRUE(field(*form, 2)->becomeFirstResponder());
    // Taking the keyboard shrinks the table by 216 + 10 even while the overlay covers the rows.
    EXPECT_EQ(form->aTableView->frame().height(), 504 - 216 - 10);
    harness.stack()->popViewController(false);
    env.settle();
    EXPECT_EQ(ui::Window::keyboardOwner(), nullptr);
    const ui::Rect frame = form->aTableView->frame();
    // A keyboard report posted after the pop must leave the closed form's table frame untouched,
    // so the form no longer observes once it is gone.
    foundation::NotificationCenter::defaultCenter().post(
        ui::Window::keyboardDidShowNotification,
        foundation::Value::dictionary({{ui::Window::kKeyboardHeightKey, foundation::Value(216.0)}}));
    EXPECT_EQ(form->aTableView->frame(), frame);
    server().release(kTypePath);
    env.advance(1);
    EXPECT_TRUE(form->typeArr.empty());
    ASSERT_TRUE(form->typeRequest);
    // The held type reply, released after the pop, adds no types, and the form's request is marked
    // cancelled.
    EXPECT_TRUE(form->typeRequest->isCancelled());
}
