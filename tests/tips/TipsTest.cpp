// The help tips: the rows of a key's tips, their icons and how a long tip
// pushes the rows below it down; the image bar comes and goes with the page.

#include <gtest/gtest.h>

#include <cmath>

#include "TipsFixture.h"
#include "info/Tips.h"
#include "shell/PublicMethodHelpers.h"
#include "support/Screen.h"
#include "ui/NavigationBar.h"
#include "ui/TextMetrics.h"

using tipstest::InfoPageTest;

namespace {

class TipsTest : public InfoPageTest {
protected:
    std::shared_ptr<Tips> openTips(std::optional<std::string> key) {
        auto page = std::make_shared<Tips>();
        page->setTipstype(std::move(key));
        return open(page);
    }
    std::shared_ptr<ui::View> barImage() { return harness.stack()->navigationBar()->viewWithTag(Tips::kBarImageTag); }
};

}  // namespace

TEST_F(TipsTest, WithoutAKeyTheTwelveGeneralTipsAreNumberedOneToTwelve) {
    auto page = openTips(std::nullopt);
    const foundation::Value tips = PublicMethod::getTipsList("tipsMore");
    ASSERT_EQ(page->rows().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const auto& row = page->rows()[i];
        const std::string tip = tips[i].stringValue();
        const auto bar = tip.find('|');
        EXPECT_EQ(row.number->text(), std::to_string(i + 1));
        EXPECT_EQ(row.text->text(), tip.substr(bar + 1));
        // An empty image part shows no icon and leaves the text its full width.
        EXPECT_EQ(row.text->frame().width(), 250);
        if (bar == 0) {
            EXPECT_FALSE(row.icon);
        } else {
            ASSERT_TRUE(row.icon);
            EXPECT_EQ(row.icon->imageName(), tip.substr(0, bar));
            EXPECT_EQ(row.icon->frame(), (ui::Rect{290, row.number->frame().y(), 20, 20}));
            EXPECT_TRUE(row.icon->image()) << row.icon->imageName() << " is not among the resources";
        }
    }
    EXPECT_TRUE(testsupport::shows(window(), "12"));
    EXPECT_TRUE(testsupport::shows(window(), page->rows()[0].text->text()));
}

TEST_F(TipsTest, EachRowStartsBelowTheOneBeforeSoALongTipMovesTheRestDown) {
    auto page = openTips("tipsMore");
    const auto& rows = page->rows();
    ASSERT_EQ(rows.size(), 12u);
    double y = 10;
    double g = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The whole text fits its label: no line of it is cut off.
        const double h = ui::TextMetrics::measure(rows[i].text->text(), ui::Font::system(13), {250, 0},
                                                  ui::LineBreak::WordWrap)
                             .height;
        EXPECT_EQ(rows[i].number->frame().y(), y);
        EXPECT_EQ(rows[i].text->frame(), (ui::Rect{30, y, 250, h}));
        g = std::floor(y + h + 10);
        EXPECT_EQ(rows[i].separator->frame(), (ui::Rect{0, g - 1, 320, 1}));
        y = g + 10;
    }
    // The ninth tip runs over several lines: the rows below stand lower by
    // as much as it is taller than a one-line tip.
    const double ninth = rows[8].text->frame().height();
    EXPECT_GE(ninth, 3 * ui::TextMetrics::lineHeight(ui::Font::system(13)));
    EXPECT_EQ(rows[9].number->frame().y() - rows[8].number->frame().y(),
              std::floor(rows[8].number->frame().y() + ninth + 10) + 10 - rows[8].number->frame().y());
    EXPECT_EQ(page->scrollview->contentSize(), (ui::Size{320, g + 110}));
}

TEST_F(TipsTest, EveryOpenersKeyShowsItsTipsAndAnUnknownKeyNone) {
    const struct {
        const char* key;
        std::size_t rows;
    } cases[] = {{"tipsstationlist", 4}, {"tipsstationinfo", 1}, {"tipsroudplandetail", 2},
                 {"tipsroudplan", 3},    {"tipsfavorites", 1},   {"tipsnothing", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto page = openTips(c.key);
        EXPECT_EQ(page->rows().size(), c.rows);
        if (c.rows == 0) {
            EXPECT_EQ(page->scrollview->contentSize(), (ui::Size{320, 110}));
        }
        back();
    }
}

TEST_F(TipsTest, TheImageBarShowsWhileThePageDoesAndItsBackButtonLeaves) {
    auto page = openTips("tipsroudplan");
    auto bar = barImage();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(testsupport::shows(*bar, "小贴士"));
    EXPECT_TRUE(page->navigationItem().hidesBackButton);

    auto backButton = std::dynamic_pointer_cast<ui::Button>(bar->subviews().back());
    ASSERT_TRUE(backButton);
    ASSERT_TRUE(testsupport::tap(backButton));
    env.advance(kSlide);
    EXPECT_NE(harness.top(), page);
    // The next page does not show the help page's bar.
    EXPECT_FALSE(barImage());
}

TEST(TipsSplit, ATipWithoutTheBarIsAllText) {
    const struct {
        const char* tip;
        const char* image;
        const char* text;
    } cases[] = {{"map_btn.png|看地图", "map_btn.png", "看地图"},
                 {"|只有文字", "", "只有文字"},
                 {"没有分隔", "", "没有分隔"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(Tips::split(c.tip), (std::pair<std::string, std::string>{c.image, c.text})) << c.tip;
    }
}
