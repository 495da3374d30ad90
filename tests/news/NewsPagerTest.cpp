// The news pager: pages built as they come into view, read marks, the shown
// item and its favourite flag, the popup menu (share, feedback, favourite),
// the article's title and body, and the links in a plain body.

#include <gtest/gtest.h>

#include "NewsFixture.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunCell.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodStore.h"
#include "support/app/ShareSheet.h"
#include "support/app/WebPages.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/TextMetrics.h"
#include "ui/TextView.h"
#include "web/WebView.h"

using namespace newstest;
using foundation::Value;

namespace {

// Adds to NewsTest the rider steps of the news pager: opening it from a list row or directly,
// swiping pages, choosing menu entries, and reading the shown article.
class NewsPagerTest : public NewsTest {
protected:
    // The list of n items from the home page.
    std::shared_ptr<ZiXunXinXi> listOf(int n) {
        // The list served here has one page of n items, with IDs n1..n<n>.
        server().reply(kNewsPath, 200, newsItems(n));
        return openNews();
    }
    // The rider taps row `row` of the list; the pager slides in.
    std::shared_ptr<AdvertisingDetail> tapRow(ZiXunXinXi& list, int row) {
        auto table = list.tableView();
        // Scrolls the row to the middle of the table first, so its cell is on screen when it is
        // looked up and tapped.
        table->scrollToRow({0, row}, ui::ScrollPosition::Middle, false);
        auto cell = table->cellForRow({0, row});
        EXPECT_TRUE(cell && testsupport::tap(cell));
        env.advance(kSlide);
        return harness.topAs<AdvertisingDetail>();
    }
    std::shared_ptr<AdvertisingDetail> openPager(const Value& items, std::uint64_t index) {
        // Seeds the pager with the selected item, the whole array, and the index, then waits out
        // the push animation.
        auto pager = std::make_shared<AdvertisingDetail>();
        pager->setContentDict(items[std::size_t(index)]);
        pager->setInfoArray(items);
        pager->setCurrentIndex(index);
        harness.stack()->pushViewController(pager, true);
        env.advance(kSlide);
        return pager;
    }
    // A sideways swipe over the article, right to left (to the next page) or back.
    void swipe(AdvertisingDetail& pager, bool toNext) {
        // Drags horizontally across the middle of the paging view, 30 points in from each edge, in
        // 8 steps. Advancing by 1 second lets the page settle.
        const ui::Rect r = pager.pagingView()->convertRectToWindow(pager.pagingView()->bounds());
        const double y = r.y() + r.height() / 2;
        if (toNext) window().drag({r.maxX() - 30, y}, {r.x() + 30, y}, 8);
        else window().drag({r.x() + 30, y}, {r.maxX() - 30, y}, 8);
        env.advance(1);
    }
    void choose(AdvertisingDetail& pager, int item) {
        // Menu entries are 0 for share, 1 for feedback and 2 for favourite. The half-second
        // advances let the menu animations finish between taps.
        ASSERT_TRUE(testsupport::tap(pager.popupMenu()->startButton()));
        env.advance(0.5);
        ASSERT_TRUE(testsupport::tap(pager.popupMenu()->item(item)));
        env.advance(0.5);
    }
    static std::shared_ptr<ZiXunCell> row(ZiXunXinXi& list, int r) {
        list.tableView()->scrollToRow({0, r}, ui::ScrollPosition::Middle, false);
        return std::dynamic_pointer_cast<ZiXunCell>(list.tableView()->cellForRow({0, r}));
    }
    // The article of the page shown.
    std::shared_ptr<ui::View> article(AdvertisingDetail& pager) {
        // Only pages the paging view has built have a view, so this returns the view of the page
        // now shown.
        return pager.pagingView()->pageView(pager.pagingView()->currentPage());
    }
};

// Content and ContentHtml are added only when the passed Value is not nil. Passing Value()
// therefore models a reply that lacks the field.
Value item(const std::string& id, const std::string& title, Value content, Value html) {
    Value v = Value::dictionary({{"ID", id}, {"Title", title}, {"RealeaseTime", "2025-06-01 08:00:00"}});
    if (!content.isNil()) v.set("Content", content);
    if (!html.isNil()) v.set("ContentHtml", html);
    return v;
}

}  // namespace

TEST_F(NewsPagerTest, ARowOpensItsItemMarksItReadAndASwipeMarksTheNext) {
    auto list = listOf(8);
    // Row 5 starts out unread, with its mark visible.
    ASSERT_FALSE(row(*list, 5)->newImage->isHidden());
    auto pager = tapRow(*list, 5);
    ASSERT_TRUE(pager);
    // Index 5 is the sixth item, so its ID is n6, because newsItems numbers from 1.
    EXPECT_EQ(pager->currentIndex(), 5u);
    EXPECT_EQ(pager->contentDict()["ID"].stringValue(), "n6");
    EXPECT_EQ(pager->shownTitle(), "新闻6");
    // Only the page in view is built.
    EXPECT_EQ(pager->pagingView()->builtPages(), std::vector<int>{5});
    EXPECT_TRUE(PublicMethod::getNewsRead("n6"));
    EXPECT_FALSE(PublicMethod::getNewsRead("n7"));
    EXPECT_FALSE(PublicMethod::getNewsRead("n1"));

    swipe(*pager, true);
    EXPECT_EQ(pager->pagingView()->currentPage(), 6);
    EXPECT_EQ(pager->contentDict()["ID"].stringValue(), "n7");
    EXPECT_EQ(pager->pagingView()->builtPages(), std::vector<int>{6});
    EXPECT_TRUE(PublicMethod::getNewsRead("n7"));
    // n5 was never shown, so it stays unread.
    EXPECT_FALSE(PublicMethod::getNewsRead("n5"));

    // Back on the list, both rows lost their mark; the others keep it.
    harness.stack()->popViewController(false);
    env.settle();
    // Read rows hide the mark and move the date to x 10. Unread row 4 keeps kUnreadDateX. The date
    // shows only the day part of RealeaseTime.
    for (int r : {5, 6}) {
        EXPECT_TRUE(row(*list, r)->newImage->isHidden()) << r;
        EXPECT_EQ(row(*list, r)->dateLabel->frame().x(), 10) << r;
    }
    EXPECT_FALSE(row(*list, 4)->newImage->isHidden());
    EXPECT_EQ(row(*list, 4)->dateLabel->frame().x(), ZiXunCell::kUnreadDateX);
    EXPECT_EQ(row(*list, 4)->dateLabel->text(), "2025-06-01");
}

TEST_F(NewsPagerTest, FromTheNewsBarASinglePage) {
    // These two items feed the news bar, starting at index 0. They are separate from the list's
    // own rows.
    harness.app()->aryLastNews = Value::array({item("a", "甲", "内容", ""), item("b", "乙", "内容", "")});
    harness.app()->currentNewsIndex = 0;
    auto list = listOf(3);
    // Tag 3004 is the bar's strip. Tapping it opens a pager holding only the bar's current item,
    // so a swipe has nowhere to go and page 0 stays the only built page.
    auto strip = list->view()->viewWithTag(3004);
    ASSERT_TRUE(strip);
    ASSERT_TRUE(window().tap(strip->convertRectToWindow(strip->bounds()).center()));
    env.advance(kSlide);
    auto pager = harness.topAs<AdvertisingDetail>();
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->pagingView()->pageCount(), 1);
    swipe(*pager, true);
    EXPECT_EQ(pager->pagingView()->currentPage(), 0);
    EXPECT_EQ(pager->pagingView()->builtPages(), std::vector<int>{0});
}

TEST_F(NewsPagerTest, FavouriteTwiceSavesTheWholeItemThenRemovesIt) {
    // An item holding a field the app does not read, and a null.
    Value news = item("f1", "收藏的新闻", "正文", "");
    // A null field and a field the app never reads check that the favourite stores the whole
    // dictionary unchanged.
    news.set("Author", Value::null());
    news.set("Extra", Value::array({1, 2}));
    auto pager = openPager(Value::array({news}), 0);
    EXPECT_FALSE(pager->isFav());
    EXPECT_EQ(pager->popupMenu()->itemContentImageName(2), "favorites_btn.png");

    choose(*pager, 2);
    EXPECT_TRUE(pager->isFav());
    EXPECT_EQ(pager->popupMenu()->itemContentImageName(2), "favorites_btn_red.png");
    EXPECT_EQ(toasts(), std::vector<std::string>{"收藏成功"});
    // Reopening the store shows that the favourite was written to storage, not just held in
    // memory.
    env.reopenStore();
    const Value stored = PublicMethod::getObjectForKey("FavouriteNews");
    ASSERT_EQ(stored.count(), 1u);
    EXPECT_EQ(stored[0], news);

    clearToasts();
    // A second choice of the same entry removes the item, flips the icon back, and leaves an empty
    // list stored.
    choose(*pager, 2);
    EXPECT_FALSE(pager->isFav());
    EXPECT_EQ(pager->popupMenu()->itemContentImageName(2), "favorites_btn.png");
    EXPECT_EQ(toasts(), std::vector<std::string>{"取消收藏成功"});
    env.reopenStore();
    EXPECT_EQ(PublicMethod::getObjectForKey("FavouriteNews").count(), 0u);
}

TEST_F(NewsPagerTest, TheMenuShowsTheFavouriteOfTheItemShownAsItOpens) {
    // Item b is saved as a favourite before the pager opens, so its flag comes from storage.
    PublicMethod::saveNews(item("b", "乙", "内容", ""));
    auto pager = openPager(Value::array({item("a", "甲", "内容", ""), item("b", "乙", "内容", "")}), 0);
    // At index 0, item a is not a favourite, so the menu icon is plain.
    EXPECT_EQ(pager->popupMenu()->itemContentImageName(2), "favorites_btn.png");
    swipe(*pager, true);
    EXPECT_TRUE(pager->isFav());
    ASSERT_TRUE(testsupport::tap(pager->popupMenu()->startButton()));
    env.advance(0.5);
    // After the swipe the flag follows item b, and the menu opened afterwards shows the red icon.
    EXPECT_EQ(pager->popupMenu()->itemContentImageName(2), "favorites_btn_red.png");
}

TEST_F(NewsPagerTest, ShareSendsTheContentOrAScreenshotAndFeedbackNamesTheTitle) {
    // The Content has leading spaces and a trailing newline, and an HTML body also exists, to show
    // which text sharing uses.
    auto pager = openPager(Value::array({item("s", "分享的新闻", "  要分享的正文\n", "<p>正文</p>")}), 0);
    const auto before = shared().size();
    choose(*pager, 0);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->tag(), 800);
    EXPECT_EQ(alerts[0]->title(), "选择分享方式");
    // The button order is cancel, text, screenshot, and cancel publishes nothing.
    EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"取消", "文字分享", "截图分享"}));
    ASSERT_TRUE(harness.tapTitle("取消"));
    env.settle();
    EXPECT_EQ(shared().size(), before);

    choose(*pager, 0);
    ASSERT_TRUE(harness.tapTitle("文字分享"));
    env.settle();
    ASSERT_EQ(shared().size(), before + 1);
    // Text sharing sends Content untouched, with its spaces and newline, passed through shareText,
    // even though ContentHtml is present.
    EXPECT_EQ(shared().back().content, PublicMethod::shareText(std::string("  要分享的正文\n")));
    EXPECT_EQ(shared().back().mediaType, services::ShareMediaType::Text);
    EXPECT_TRUE(testsupport::answerShareSheet(window(), env, "QQ"));
    // Answering the sheet with QQ logs a failure with code -2.
    EXPECT_TRUE(env.logged("分享失败,错误码:-2,错误描述:无法连接到QQ"));

    choose(*pager, 0);
    ASSERT_TRUE(harness.tapTitle("截图分享"));
    env.settle();
    ASSERT_EQ(shared().size(), before + 2);
    EXPECT_EQ(shared().back().mediaType, services::ShareMediaType::Image);
    EXPECT_TRUE(testsupport::answerShareSheet(window(), env, "取消"));
    // Cancelling the screenshot sheet logs no success message.
    EXPECT_FALSE(env.logged("分享成功"));

    choose(*pager, 1);
    env.advance(kSlide);
    auto feedback = harness.topAs<TravellingRouteTableView>();
    ASSERT_TRUE(feedback);
    // The feedback page is prefilled with a tag built from the article title.
    EXPECT_EQ(feedback->text(), "#对分享的新闻的意见#:");
}

TEST_F(NewsPagerTest, TheBodyIsHtmlWhenThereIsOneElseTheTrimmedContent) {
    struct Case {
        const char* name;
        Value content, html;
        bool web;
        std::string shown;
    };
    const Case cases[] = {
        {"HTML", "正文", "<p>网页正文</p>", true, "<p>网页正文</p>"},
        {"System.Byte[]", "\n  第一行\n第二行  \n\n", "System.Byte[]", false, "      第一行\n第二行"},
        {"empty HTML", "正文", "", false, "      正文"},
        {"no HTML field", "正文", Value(), false, "      正文"},
        {"null HTML", "正文", Value::null(), false, "      正文"},
        {"no Content either", Value(), Value(), false, "      "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pager = openPager(Value::array({item("x", "标题", c.content, c.html)}), 0);
        auto page = article(*pager);
        ASSERT_TRUE(page);
        auto web = testsupport::findAll<ui::WebView>(*page);
        auto text = testsupport::findAll<ui::TextView>(*page);
        ASSERT_EQ(web.size(), c.web ? 1u : 0u);
        // Each article holds exactly one body view: a web view for real HTML, or a read-only text
        // view otherwise.
        ASSERT_EQ(text.size(), c.web ? 0u : 1u);
        if (c.web) {
            EXPECT_EQ(web[0]->content(), c.shown);
            EXPECT_EQ(web[0]->source(), ui::WebView::Source::Html);
            // The web view is loaded from the raw HTML string, and its visible text has the tags
            // stripped.
            EXPECT_EQ(testsupport::shownText(*web[0]), "网页正文");
        } else {
            EXPECT_EQ(text[0]->text(), c.shown);
            EXPECT_FALSE(text[0]->isEditable());
        }
        harness.stack()->popViewController(false);
        env.settle();
    }
}

TEST_F(NewsPagerTest, ALongTitleShowsOnOneLineAndTheBodyStartsBelowAllOfIt) {
    const std::string title = "关于夏季高温期间全市公交线路调整首末班车时间并加开夜间班次的通知";
    auto pager = openPager(Value::array({item("t", title, "正文", "")}), 0);
    auto page = article(*pager);
    ASSERT_TRUE(page);
    auto label = std::dynamic_pointer_cast<ui::Label>(page->viewWithTag(1111));
    ASSERT_TRUE(label);
    // The title is measured at 14 points in a 310-point width. There it takes more than one line
    // height.
    const double h = ui::TextMetrics::measure(title, ui::Font::system(14), {310, 0}).height;
    EXPECT_GT(h, ui::TextMetrics::lineHeight(ui::Font::system(14)));  // two lines at 14 points
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->font().size, 15);
    // The label shows one line at 15 points, yet its frame at x 10, width 300 keeps the full
    // 14-point measured height h.
    EXPECT_EQ(label->frame(), (ui::Rect{10, 10, 300, h}));
    auto body = testsupport::findAll<ui::TextView>(*page);
    ASSERT_EQ(body.size(), 1u);
    // The body starts 10 points below the label's bottom: 10 + h + 10 = h + 20.
    EXPECT_EQ(body[0]->frame().y(), h + 20);
}

TEST_F(NewsPagerTest, AListReplyLandingWhileThePagerShowsChangesNothingInIt) {
    auto list = listOf(5);
    auto pager = tapRow(*list, 4);
    ASSERT_TRUE(pager);
    // A refresh of the list answers with other items while the pager shows.
    server().reply(kNewsPath, 200, newsItems(2, 100));
    // Resetting currentPage to 1 before calling getInfoList makes this a page-1 refresh, which
    // replaces the list's items.
    list->currentPage = 1;
    list->getInfoList();
    env.settle();
    ASSERT_EQ(list->items.count(), 2u);
    // The pager keeps its own five items. Swiping back reaches n4, and the favourite saves that
    // item, not anything from the new reply.
    EXPECT_EQ(pager->pagingView()->pageCount(), 5);
    EXPECT_EQ(pager->contentDict()["ID"].stringValue(), "n5");
    swipe(*pager, false);
    EXPECT_EQ(pager->contentDict()["ID"].stringValue(), "n4");
    choose(*pager, 2);
    EXPECT_TRUE(PublicMethod::isFavouriteNews("n4"));
}

TEST_F(NewsPagerTest, AnIndexBeyondTheItemsShowsTheLastAndNoItemsAnEmptyPager) {
    auto beyond = std::make_shared<AdvertisingDetail>();
    beyond->setInfoArray(Value::array({item("a", "甲", "", ""), item("b", "乙", "", "")}));
    // Index 7 lies beyond the two items, so the pager shows the last one, at index 1.
    beyond->setCurrentIndex(7);
    harness.stack()->pushViewController(beyond, false);
    env.settle();
    EXPECT_EQ(beyond->pagingView()->currentPage(), 1);
    EXPECT_EQ(beyond->contentDict()["ID"].stringValue(), "b");

    // A pager given no items has no pages and builds none. The favourite entry then does nothing
    // and shows no toast.
    auto empty = std::make_shared<AdvertisingDetail>();
    harness.stack()->pushViewController(empty, false);
    env.settle();
    EXPECT_EQ(empty->pagingView()->pageCount(), 0);
    EXPECT_TRUE(empty->pagingView()->builtPages().empty());
    choose(*empty, 2);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(NewsPagerTest, ATappedAddressGoesToTheWebBrowserAndATappedNumberShowsAsWritten) {
    // The window hands web addresses to the desktop's browser; here the test stands in for it.
    std::vector<std::string> browser;
    // Records each web address the application hands to the browser, so the test can check what
    // would have opened.
    ui::Application::shared().setWebAddressHandler([&](const std::string& url) { browser.push_back(url); });
    const std::string address = "https://bus.kelan.example/app";
    auto pager = openPager(
        Value::array({item("p", "新版上线", "下载地址：" + address + " 热线 0000-6602701，日期2025-06-01。", "")}), 0);
    auto page = article(*pager);
    ASSERT_TRUE(page);
    auto text = testsupport::findAll<ui::TextView>(*page);
    ASSERT_EQ(text.size(), 1u);
    const auto links = text[0]->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, address);
    EXPECT_EQ(links[1].url, "tel://0000-6602701");

    // The rider taps the middle of each as the screen shows it: try points along the text's lines.
    const ui::Rect area = text[0]->textRect();
    // Scans a 6-point grid over the text area until linkAt reports the wanted link, then taps that
    // point in window coordinates. It returns false if no point of the link is found.
    const auto tapOn = [&](const std::string& url) {
        for (double y = area.y() + 5; y < area.maxY(); y += 6) {
            for (double x = area.x() + 2; x < area.maxX(); x += 6) {
                if (text[0]->linkAt({x, y}) == std::optional<std::string>(url)) {
                    return window().tap(text[0]->convertPointToWindow({x, y}));
                }
            }
        }
        return false;
    };
    const auto before = ui::Application::shared().openedURLs().size();
    ASSERT_TRUE(tapOn(address));
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), address);
    EXPECT_EQ(browser, std::vector<std::string>{address});
    // A web address opens without any alert.
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    ASSERT_TRUE(tapOn("tel://0000-6602701"));
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 2);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://0000-6602701");
    EXPECT_EQ(browser.size(), 1u);  // a number never goes to the browser
    // Nothing can dial here: an alert in place of the call screen shows the number as written.
    auto callScreen = ui::AlertView::visibleAlerts();
    ASSERT_EQ(callScreen.size(), 1u);
    EXPECT_EQ(callScreen[0]->title(), "0000-6602701");
    EXPECT_EQ(callScreen[0]->message(), ui::Application::kNoCallsMessage);
    ASSERT_TRUE(harness.tapTitle("确定"));
    env.settle();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // A tap on plain text opens nothing.
    ASSERT_TRUE(window().tap(text[0]->convertPointToWindow({area.x() + 3, area.y() + 5})));
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), before + 2);
    EXPECT_EQ(browser.size(), 1u);
}

TEST_F(NewsPagerTest, ALongArticleIsReadToItsLastParagraphByDragsAndASidewaysDragStillTurnsThePage) {
    // The first item has 59 numbered HTML paragraphs, and the last one holds a phone number. The
    // second item has no HTML, so it gives the pager a page to turn to.
    auto pager = openPager(Value::array({item("long", "长文", "正文", testsupport::numberedParagraphs(59)),
                                         item("next", "下一篇", "第二篇正文", Value())}),
                           0);
    auto page = article(*pager);
    ASSERT_TRUE(page);
    auto web = testsupport::findAll<ui::WebView>(*page);
    ASSERT_EQ(web.size(), 1u);
    // At first only the opening paragraphs are in sight. Paragraph 18 and the number in the last
    // paragraph are not.
    EXPECT_TRUE(testsupport::paragraphInSight(*web[0], "第1段"));
    EXPECT_FALSE(testsupport::paragraphInSight(*web[0], "第18段"));
    EXPECT_FALSE(testsupport::paragraphInSight(*web[0], "0000-9659"));

    // dragToEnd must report a count above 3, so reaching the end takes several vertical drags.
    EXPECT_GT(testsupport::dragToEnd(env, *web[0]), 3);
    auto shown = web[0]->page();
    EXPECT_EQ(shown->contentOffset(), shown->maximumOffset());
    EXPECT_TRUE(testsupport::paragraphInSight(*web[0], "0000-9659"));
    EXPECT_FALSE(testsupport::paragraphInSight(*web[0], "第1段"));
    // Vertical drags scroll the article but never turn the pager page.
    EXPECT_EQ(pager->pagingView()->currentPage(), 0);

    // The number in the last paragraph opens where it is drawn now.
    const auto before = ui::Application::shared().openedURLs().size();
    // The link is tapped where it is drawn after scrolling, not where it sat before.
    ASSERT_TRUE(testsupport::tapLink(*web[0], "tel://0000-9659"));
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel://0000-9659");
    auto callScreen = ui::AlertView::visibleAlerts();
    ASSERT_EQ(callScreen.size(), 1u);
    EXPECT_EQ(callScreen[0]->title(), "0000-9659");
    ASSERT_TRUE(harness.tapTitle("确定"));
    env.settle();

    // Sideways over the page: the pager turns.
    const ui::Rect r = ui::visibleRectInWindow(*web[0]);
    window().drag({r.maxX() - 30, r.midY()}, {r.x() + 30, r.midY()}, 8);
    env.advance(1);
    EXPECT_EQ(pager->pagingView()->currentPage(), 1);
}
