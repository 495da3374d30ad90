// The feedback page: the form, sending, the length rule, the list of this
// phone's messages with the operator's answers, and the device code.

#include <gtest/gtest.h>


#include "FeedbackFixture.h"
#include "info/FanKuiXiangQing.h"
#include "services/DeviceIdentifier.h"
#include "shell/AppConfig.h"
#include "support/LoopbackServer.h"
#include "ui/AlertView.h"

using namespace infotest;
using testsupport::Reply;

namespace {

// Extends the feedback fixture with the rider's typing, sending and a readout of the send requests
// that arrived.
class FeedbackPageTest : public FeedbackTest {
protected:
    // Types into the box as the rider does (a tap on it brings the keyboard).
    void type(TravellingRouteTableView& page, const std::string& text) {
        // The box is tapped only when it is not already first responder, so text typed earlier
        // keeps its focus and caret.
        if (!page.textBox->isFirstResponder()) {
            ASSERT_TRUE(testsupport::tap(page.textBox));
        }
        window().typeText(text);
    }
    void send(TravellingRouteTableView& page) { ASSERT_TRUE(testsupport::tap(page.submitButton)); }
    // Every request that reached the send path, with its full target, used to decode what was
    // sent.
    std::vector<testsupport::ReceivedRequest> sent() { return server().requestsTo(kSendPath); }
};

}  // namespace

// The latest news is set before opening, so the page can show it in its news bar.
TEST_F(FeedbackPageTest, FromTheHomePageTheFormTheHotlineAndTheNewsBarButNoRequest) {
    harness.app()->aryLastNews = foundation::Value::array({foundation::Value::dictionary({{"Title", "新闻一"}})});
    auto page = openFromHome();
    ASSERT_TRUE(page);
    auto& v = *page->view();
    EXPECT_EQ(v.frame(), (ui::Rect{0, 0, 320, 504}));
    EXPECT_EQ(page->typeButton->currentTitle(), "建议");
    EXPECT_EQ(testsupport::findTag(v, 127), page->typeButton);
    EXPECT_EQ(page->textBox->text(), "");
    EXPECT_FALSE(page->textBox->isFirstResponder());
    EXPECT_EQ(testsupport::findTag<ui::Label>(v, 1024)->text(), "请输入留言内容");
    EXPECT_TRUE(testsupport::shows(v, "公交客服热线：0000-12345678"));
    EXPECT_EQ(page->hotlineLabel->frame(), (ui::Rect{0, 354, 320, 44}));
    EXPECT_EQ(testsupport::findButton(v, "提   交"), page->submitButton);
    // The news bar and its timer; the menu button of a main page.
    EXPECT_TRUE(testsupport::findTag(v, 3003));
    EXPECT_TRUE(testsupport::shows(v, "新闻一"));
    ASSERT_TRUE(page->newsTimer());
    EXPECT_TRUE(page->newsTimer()->isValid());
    EXPECT_LT(page->newsTimer()->fireDate(), foundation::AppClock::now() + std::chrono::seconds(11));
    EXPECT_EQ(page->navigationItem().rightBarButtonItem->imageName(), "iconrightmenu");
    // The list ends at the view's bottom and stays empty until pulled down.
    EXPECT_EQ(page->tableView()->frame(), (ui::Rect{0, 166, 320, 338}));
    EXPECT_EQ(page->tableView()->numberOfRows(0), 0);
    env.advance(30);
    EXPECT_EQ(listTargets().size(), 0u);
    EXPECT_EQ(sent().size(), 0u);
}

// A page opened with a subject gets a home button and no news bar or timer, unlike the one opened
// from home.
TEST_F(FeedbackPageTest, WithASubjectTheBoxHoldsItTheKeyboardIsUpAndNoNewsBarRuns) {
    auto page = openWithSubject("#对1路车的意见#:");
    EXPECT_EQ(page->textBox->text(), "#对1路车的意见#:");
    EXPECT_EQ(ui::TextView::firstResponder(), page->textBox);
    // The subject "#对1路车的意见#:" has 10 characters, so the caret sits right after it. The range
    // counts characters, not the subject's UTF-8 bytes.
    EXPECT_EQ(page->textBox->selectedRange(), (ui::TextRange{10, 0}));
    EXPECT_EQ(page->placeholderLabel->text(), "");
    EXPECT_TRUE(page->navigationItem().leftBarButtonItem);
    auto home = std::dynamic_pointer_cast<ui::Button>(page->navigationItem().rightBarButtonItem->customView());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->currentImageName(), "iconhome");
    EXPECT_FALSE(testsupport::findTag(*page->view(), 3003));
    EXPECT_FALSE(page->newsTimer());

    // The rider types on at the caret; a tap on the page itself (above the
    // keyboard) closes the keyboard.
    window().typeText("太挤");
    EXPECT_EQ(page->textBox->text(), "#对1路车的意见#:太挤");
    // The point is given in page coordinates and converted, so the tap lands on the page above the
    // keyboard.
    const ui::Point blank = page->view()->convertPointToWindow({160, 250});
    EXPECT_TRUE(window().tap(blank));
    EXPECT_FALSE(page->textBox->isFirstResponder());

    // Sent unchanged, the box is the message, prefix included.
    server().reply(kSendPath, 200, "true");
    send(*page);
    env.settle();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(queryOf(sent()[0].target)["Content"], "#对1路车的意见#:太挤");
    EXPECT_EQ(page->textBox->text(), "");
}

// Default type "建议" sends pType 2, "投诉" sends 0, and "其他" sends 4. The message has edge spaces, a
// newline and the characters &=#+% that query syntax uses, and it must decode back unchanged.
TEST_F(FeedbackPageTest, TheTypeChosenIsSentAndTheWholeUntrimmedTextArrives) {
    server().reply(kSendPath, 200, "true");
    const std::string message = " 车上&=#+%太挤\n第二行 意见 ";
    const struct {
        const char* choice;  // nullptr: the default
        const char* pType;
    } cases[] = {{nullptr, "2"}, {"投诉", "0"}, {"其他", "4"}};
    auto page = openFromHome();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pType);
        server().clearRequests();
        if (c.choice) {
            ASSERT_TRUE(testsupport::tap(page->typeButton));
            env.advance(0.3);
            // Tapping the type button shows exactly one action sheet with the five types in this
            // order.
            ASSERT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
            EXPECT_EQ(ui::ActionSheet::visibleSheets()[0]->buttonTitles(),
                      (std::vector<std::string>{"投诉", "表扬", "建议", "资讯", "其他"}));
            ASSERT_TRUE(harness.tapTitle(c.choice));
            env.advance(0.3);
            EXPECT_EQ(page->typeButton->currentTitle(), c.choice);
        }
        page->textBox->setText(message);
        send(*page);
        env.settle();
        ASSERT_EQ(sent().size(), 1u);
        auto q = queryOf(sent()[0].target);
        EXPECT_EQ(q["pType"], c.pType);
        EXPECT_EQ(q["Content"], message);
        // These five query fields are always present in the send but empty.
        for (const char* empty : {"ContactInfo", "Caption", "pName", "MailInfo", "ParentID"}) EXPECT_EQ(q[empty], "");
        // The code goes as it is: 40 lower-case hexadecimal digits.
        EXPECT_EQ(q["UniqueCode"].size(), 40u);
        EXPECT_EQ(q["UniqueCode"].find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(q["UniqueCode"], services::DeviceIdentifier::hexCode());
    }
    // The choice stays after a send.
    EXPECT_EQ(page->typeButton->currentTitle(), "其他");
}

// Only a 200 status whose body is exactly "true" counts as stored. A leading space, "false", an
// empty body, or a 500 status even with "true" all give "提交失败" and keep the text.
TEST_F(FeedbackPageTest, OnlyTrueClearsTheBoxEveryOtherOutcomeKeepsTheText) {
    const struct {
        int status;
        const char* body;
        const char* toast;
    } cases[] = {
        {200, "true", "提交成功"}, {200, " true", "提交失败"}, {200, "false", "提交失败"},
        {200, "", "提交失败"},     {500, "true", "提交失败"},  {500, "error", "提交失败"},
    };
    auto page = openFromHome();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        server().reply(kSendPath, c.status, c.body);
        type(*page, "意见");
        const std::string before = page->textBox->text();
        // Holding the reply lets the test see the button while the request is still running.
        server().hold(kSendPath);
        send(*page);
        env.settle();
        // Disabled while it runs: a second tap sends nothing more.
        EXPECT_FALSE(page->submitButton->isEnabled());
        server().release(kSendPath);
        env.settle();
        EXPECT_TRUE(page->submitButton->isEnabled());
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        const bool stored = std::string(c.toast) == "提交成功";
        EXPECT_EQ(page->textBox->text(), stored ? "" : before);
        // The placeholder shows again only when the box was cleared by a stored send.
        EXPECT_EQ(page->placeholderLabel->text(), stored ? "请输入留言内容" : "");
        clearToasts();
        // Emptied so the next case's typing starts from an empty box.
        page->textBox->setText("");
    }
}

TEST_F(FeedbackPageTest, ATimedOutOrRefusedSendSaysSoAndKeepsTheText) {
    auto page = openFromHome();
    type(*page, "车太挤");
    server().hold(kSendPath);
    send(*page);
    // At 4.9 s there is still no toast and the button is still disabled. At 5.1 s the time limit
    // has passed, the toast shows, the button is enabled and the text stays.
    env.advance(4.9);
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(page->submitButton->isEnabled());
    env.advance(0.2);
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_TRUE(page->submitButton->isEnabled());
    EXPECT_EQ(page->textBox->text(), "车太挤");
    server().release(kSendPath);
    clearToasts();

    // Nobody listens at the operator's address any more.
    const std::string deadBase = testsupport::LoopbackServer::refusingBase();
    // Reloading the config points later sends at a base where connections are refused. That
    // failure gets the same toast as a timeout.
    AppConfig::load(env.root(), {"--main-base=" + deadBase});
    send(*page);
    env.settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"网络连接不畅"});
    EXPECT_TRUE(page->submitButton->isEnabled());
    EXPECT_EQ(page->textBox->text(), "车太挤");
}

TEST_F(FeedbackPageTest, LeavingDuringASendCancelsItNoToastFollows) {
    auto page = openFromHome();
    type(*page, "意见");
    server().reply(kSendPath, 200, "true");
    server().hold(kSendPath);
    send(*page);
    env.settle();
    page->goBack();
    env.advance(kSlide);
    EXPECT_TRUE(page->isClosed());
    server().release(kSendPath);
    // Six seconds is past the 5 s limit, so any toast from the cancelled send or from its timeout
    // would have shown by now.
    env.advance(6);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(FeedbackPageTest, ABlankMessageIsNotSent) {
    auto page = openFromHome();
    // The cases are an empty string, ASCII spaces, and two ideographic spaces with a space and a
    // tab. Each trims to nothing, so each is refused before any request is made.
    for (const char* blank : {"", "   ", "\u3000\u3000 \t"}) {
        SCOPED_TRACE(blank);
        page->textBox->setText(blank);
        send(*page);
        env.settle();
        EXPECT_EQ(toasts(), std::vector<std::string>{"请输入内容"});
        EXPECT_TRUE(page->submitButton->isEnabled());
        clearToasts();
    }
    EXPECT_EQ(sent().size(), 0u);
}

TEST_F(FeedbackPageTest, TheLengthRuleLooksAtTheTrimmedTextBeforeEachChange) {
    auto page = openFromHome();
    auto& box = *page->textBox;
    const std::string ninetyNine(99, 'a');
    const struct {
        const char* what;
        std::string before;
        std::function<void(ui::TextView&)> edit;
        std::string after;
    } cases[] = {
        {"typing at 100", ninetyNine + "b", [](ui::TextView& b) { b.typeText("c"); }, ninetyNine + "b"},
        {"deleting one at 100", ninetyNine + "b", [](ui::TextView& b) { b.deleteBackward(); }, ninetyNine},
        {"two selected at 100", ninetyNine + "b", [](ui::TextView& b) { b.replace({0, 2}, ""); }, ninetyNine + "b"},
        {"one replaced at 100", ninetyNine + "b", [](ui::TextView& b) { b.replace({0, 1}, "xy"); },
         "xy" + std::string(98, 'a') + "b"},
        {"a paste of 20 at 99", ninetyNine, [](ui::TextView& b) { b.paste(std::string(20, 'p')); },
         ninetyNine + std::string(20, 'p')},
        {"spaces around 99 do not count", "  " + ninetyNine + "\u3000", [](ui::TextView& b) { b.typeText("c"); },
         "  " + ninetyNine + "\u3000c"},
        {"line breaks count", std::string(50, 'a') + "\n" + std::string(49, 'a'),
         [](ui::TextView& b) { b.typeText("c"); }, std::string(50, 'a') + "\n" + std::string(49, 'a')},
        {"an emoji counts two", std::string(98, 'a') + "\U0001F68C", [](ui::TextView& b) { b.typeText("c"); },
         std::string(98, 'a') + "\U0001F68C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.setText(c.before);
        ASSERT_TRUE(box.becomeFirstResponder());
        c.edit(box);
        EXPECT_EQ(box.text(), c.after);
    }
    // A line break inserts nothing and closes the keyboard.
    box.setText("意见");
    ASSERT_TRUE(box.becomeFirstResponder());
    // Return inserts no newline but resigns the keyboard.
    window().pressReturn();
    EXPECT_EQ(box.text(), "意见");
    EXPECT_FALSE(box.isFirstResponder());
    // The placeholder follows every change.
    box.setText("a");
    ASSERT_TRUE(box.becomeFirstResponder());
    window().deleteBackward();
    EXPECT_EQ(page->placeholderLabel->text(), "请输入留言内容");
    window().typeText("b");
    EXPECT_EQ(page->placeholderLabel->text(), "");
}

// The text is 1000 repeats of five characters, 5000 in all, pasted into an empty box. It is sent
// escaped in full, but only its first 500 escaped characters appear in the log. No log line may
// pass 1200 characters, and the send fails.
TEST_F(FeedbackPageTest, AHugePasteIsSentEscapedWithoutHarm) {
    server().reply(kSendPath, 200, "true");
    auto page = openFromHome();
    std::string huge;
    for (int i = 0; i < 1000; ++i) huge += "意&=#+";
    // Typing nothing just taps the box to give it focus.
    type(*page, "");
    page->textBox->paste(huge);
    ASSERT_EQ(page->textBox->text(), huge);
    send(*page);
    env.settle();
    // Asked for whole, escaped, and logged as an excerpt; this server takes
    // no address that long, and the rider keeps the text to shorten it.
    ASSERT_TRUE(page->formRequest);
    // The escaped content is followed directly by "&pName=", so the whole text fits between its
    // delimiters without truncation.
    EXPECT_NE(page->formRequest->url().find("Content=" + URLEncodedString(huge) + "&pName="), std::string::npos);
    EXPECT_TRUE(env.logged("Content=" + URLEncodedString(huge).substr(0, 500)));
    for (const auto& line : env.logLines()) EXPECT_LE(line.size(), 1200u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"提交失败"});
    EXPECT_EQ(page->textBox->text(), huge);
    EXPECT_TRUE(page->submitButton->isEnabled());
}

// The device code goes in the list request's query, but the log shows "(hidden)" in its place, and
// no log line holds the code itself.
TEST_F(FeedbackPageTest, TheDeviceCodeIsSentButNeverLogged) {
    server().reply(kSendPath, 200, "true");
    server().reply(kListPath, 200, records(3));
    auto page = openFromHome();
    type(*page, "意见");
    send(*page);
    env.settle();
    pullDown(*page);
    const std::string code = services::DeviceIdentifier::hexCode();
    ASSERT_EQ(listTargets().size(), 1u);
    EXPECT_NE(listTargets()[0].find("UniqueCode=" + code), std::string::npos);
    EXPECT_TRUE(env.logged("BusService/FeedBackInfoNP/?"));
    EXPECT_TRUE(env.logged("BusService/Query_FeedBackInfoNP/?Index=1&UniqueCode=(hidden)"));
    for (const auto& line : env.logLines()) EXPECT_EQ(line.find(code), std::string::npos) << line;
}
