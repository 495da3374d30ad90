// A read-only text view of a big text, laid out in parts: its lines break as
// one layout of the whole text would, the text moves with the finger while
// the parts coming into sight are laid out, and the rider reaches its end.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/TextUtil.h"
#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

std::string repeated(const std::string& unit, std::size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

std::vector<std::string> linesOf(const std::string& joined) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        const auto end = joined.find('\n', at);
        out.push_back(joined.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) return out;
        at = end + 1;
    }
}

class LongTextTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::shared_ptr<TextView> box = std::make_shared<TextView>(Rect{10, 60, 300, 400});

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(box);
        box->setFont(Font::system(14));
        box->setEditable(false);
        box->setDataDetectorTypes(DataDetectorAll);
    }
    // The rider turns the wheel over the view towards the end of the text until it moves no more.
    void wheelToEnd() {
        for (int i = 0; i < 100; ++i) {
            const double before = box->contentOffset().y;
            window->wheel({160, 260}, {0, -500});
            env.advance(1);
            if (box->contentOffset().y == before) return;
        }
        ADD_FAILURE() << "the end was never reached";
    }
    // Taps the link where it is drawn now (on the line where it starts);
    // false when that line is not in sight.
    bool tapLink(const std::string& url) {
        for (const auto& link : box->links()) {
            if (link.url != url) continue;
            box->setSelectedRange({foundation::utf16Length(box->text().substr(0, link.begin)), 0});
            const auto [top, bottom] = box->caretLineSpan();
            const double y = (top + bottom) / 2, shownTop = box->contentOffset().y;
            if (y < shownTop || y > shownTop + box->frame().height()) continue;
            for (double x = box->textRect().x() + 2; x < box->textRect().maxX(); x += 4) {
                if (box->linkAt({x, y}) == std::optional<std::string>(url)) {
                    return window->tap(box->convertPointToWindow({x, y}));
                }
            }
        }
        return false;
    }
};

}  // namespace

TEST_F(LongTextTest, PartsBreakLinesAsOneLayoutOfTheWholeText) {
    std::string paragraphs;
    for (int i = 1; i <= 700; ++i) paragraphs += "第" + std::to_string(i) + "段：柯岚公交提醒乘客文明乘车。" + (i % 7 ? "\n" : "\r\n\n");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"letters without a break point", std::string(5000, 'a')},
        {"a long Chinese paragraph", repeated("柯岚公交提醒乘客文明乘车，先下后上。", 150)},
        {"a long paragraph of words", repeated("Bus 10 leaves at 06:30 from the station, ", 200)},
        {"short paragraphs, blank lines and CR LF", paragraphs},
        {"long and short paragraphs", repeated("岚", 2000) + "\n短\n\n" + std::string(3000, '&') + "\n末"},
        {"a last line break", "一\n二\n"},
        {"nothing", ""},
    };
    // Views taller than any of them, so all is in sight; an editable view lays its text out whole.
    box->setFrame({10, 60, 300, 200000});
    auto whole = std::make_shared<TextView>(box->frame());
    whole->setFont(box->font());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText(c.text);
        whole->setText(c.text);
        EXPECT_EQ(linesOf(box->textInSight()), linesOf(whole->textInSight()));
        EXPECT_EQ(box->textRect(), whole->textRect());
    }
}

TEST_F(LongTextTest, ABigTextShowsItsBeginningMovesWithTheFingerAndReachesItsEnd) {
    const std::string number = "0000-6602701";
    const std::string address = "https://bus.kelan.example/end";
    std::string paragraphs;
    for (int i = 1; i <= 3000; ++i) paragraphs += "第" + std::to_string(i) + "段：请乘客排队候车，先下后上。\n";
    const struct {
        const char* name;
        std::string text, beginning, url;
    } cases[] = {
        {"letters without a break point", std::string(30000, 'a') + " 热线 " + number + " 。", "aaaa", "tel://" + number},
        {"paragraphs", paragraphs + "详见 " + address, "第1段：", address},
        {"a Chinese paragraph", repeated("柯岚公交提醒乘客文明乘车，先下后上。", 600) + number, "柯岚公交", "tel://" + number},
    };
    const double line = TextMetrics::lineHeight(box->font());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText(c.text);
        box->setContentOffset({0, 0});
        ASSERT_EQ(box->textInSight().rfind(c.beginning, 0), 0u);

        // Drags of whole lines: what was below comes up by as many lines.
        window->drag({160, 420}, {160, 420 - 3 * line});
        env.advance(1);
        for (int i = 0; i < 4; ++i) {
            const auto before = linesOf(box->textInSight());
            window->drag({160, 420}, {160, 420 - 10 * line});
            env.advance(1);
            const auto after = linesOf(box->textInSight());
            ASSERT_GT(before.size(), 10u);
            EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + std::ptrdiff_t(before.size() - 10)),
                      std::vector<std::string>(before.begin() + 10, before.end()));
        }

        // The end: the last line in sight ends the text, and its link opens where it is drawn.
        wheelToEnd();
        EXPECT_EQ(box->contentOffset(), box->maximumOffset());
        const auto shown = linesOf(box->textInSight());
        EXPECT_EQ(c.text.substr(c.text.size() - shown.back().size()), shown.back());
        const auto opened = Application::shared().openedURLs().size();
        ASSERT_TRUE(tapLink(c.url));
        ASSERT_EQ(Application::shared().openedURLs().size(), opened + 1);
        EXPECT_EQ(Application::shared().openedURLs().back(), c.url);
        if (c.url.rfind("tel:", 0) == 0) {
            // The call screen's stand-in shows the number as written.
            ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
            EXPECT_EQ(AlertView::visibleAlerts()[0]->title(), number);
            ASSERT_TRUE(testsupport::tapText(*window, "确定"));
        }
        env.settle();

        // Back up from there, over parts that were only estimated when the
        // wheel passed them: what was above comes down by as many lines.
        for (int i = 0; i < 4; ++i) {
            const auto before = linesOf(box->textInSight());
            window->drag({160, 100}, {160, 100 + 10 * line});
            env.advance(1);
            const auto after = linesOf(box->textInSight());
            ASSERT_GT(after.size(), 10u);
            EXPECT_EQ(std::vector<std::string>(after.begin() + 10, after.end()),
                      std::vector<std::string>(before.begin(), before.begin() + std::ptrdiff_t(after.size() - 10)));
        }

        // And back to the beginning, where it was.
        for (int i = 0; i < 100 && box->contentOffset().y > box->minimumOffset().y; ++i) {
            window->wheel({160, 260}, {0, 500});
            env.advance(1);
        }
        EXPECT_EQ(box->textInSight().rfind(c.beginning, 0), 0u);
        EXPECT_EQ(box->textRect().y(), TextView::kTextInset.top);
    }
}
