// The paging view (pages built only in view, swipes settling on a page, the
// report of a page change) and the marked addresses and numbers of a
// read-only text view.

#include <gtest/gtest.h>

#include "support/AppEnvironment.h"
#include "ui/PagingView.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace {

class Pages : public ui::PagingViewDataSource, public ui::PagingViewDelegate {
public:
    int count = 5;
    std::vector<int> asked, reported;
    int numberOfPages(ui::PagingView&) override { return count; }
    std::shared_ptr<ui::View> viewForPage(ui::PagingView&, int index) override {
        asked.push_back(index);
        auto v = std::make_shared<ui::View>();
        v->setTag(100 + index);
        return v;
    }
    void pagingViewDidChangePage(ui::PagingView&, int index) override { reported.push_back(index); }
};

class PagingViewTest : public testsupport::AppTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
    std::shared_ptr<ui::PagingView> pager = std::make_shared<ui::PagingView>(ui::Rect{0, 64, 320, 504});
    std::shared_ptr<Pages> pages = std::make_shared<Pages>();

    void SetUp() override {
        window->addSubview(pager);
        pager->setDataSource(pages);
        pager->setPagingDelegate(pages);
    }
    // A finger from x0 to x1 across the middle of the pager.
    void drag(double x0, double x1) {
        window->beginDrag({x0, 300});
        window->moveDrag({(x0 + x1) / 2, 300});
        window->moveDrag({x1, 300});
    }
};

}  // namespace

TEST_F(PagingViewTest, PagesAreBuiltOnlyInViewAndASwipeSettlesOnTheNext) {
    pager->reloadData();
    pager->setCurrentPage(2);
    EXPECT_EQ(pager->builtPages(), std::vector<int>{2});
    EXPECT_EQ(pages->asked, (std::vector<int>{0, 2}));  // the first page showed before the move
    EXPECT_TRUE(pages->reported.empty());
    EXPECT_EQ(pager->pageView(2)->frame(), (ui::Rect{640, 0, 320, 504}));

    // Half way: both pages in view.
    pages->asked.clear();
    drag(300, 130);
    EXPECT_EQ(pager->builtPages(), (std::vector<int>{2, 3}));
    window->endDrag();
    env.advance(1);
    EXPECT_EQ(pager->currentPage(), 3);
    EXPECT_EQ(pager->builtPages(), std::vector<int>{3});
    EXPECT_EQ(pages->asked, std::vector<int>{3});
    EXPECT_EQ(pages->reported, std::vector<int>{3});

    // A short drag springs back: no report, page 2 built again on the way and let go.
    pages->asked.clear();
    drag(100, 150);
    window->endDrag();
    env.advance(1);
    EXPECT_EQ(pager->currentPage(), 3);
    EXPECT_EQ(pages->asked, std::vector<int>{2});
    EXPECT_EQ(pager->builtPages(), std::vector<int>{3});
    EXPECT_EQ(pages->reported, std::vector<int>{3});
}

TEST_F(PagingViewTest, TheEndsStayAndReloadClampsTheCurrentPage) {
    pages->count = 2;
    pager->reloadData();
    drag(100, 300);  // before the first page
    window->endDrag();
    env.advance(1);
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_TRUE(pages->reported.empty());
    pager->setCurrentPage(9);
    EXPECT_EQ(pager->currentPage(), 1);

    pages->count = 1;
    pages->asked.clear();
    pager->reloadData();
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_EQ(pager->builtPages(), std::vector<int>{0});
    EXPECT_EQ(pages->asked, std::vector<int>{0});

    pages->count = 0;
    pager->reloadData();
    EXPECT_EQ(pager->pageCount(), 0);
    EXPECT_TRUE(pager->builtPages().empty());
}

TEST_F(PagingViewTest, ASidewaysDragOnAnUpAndDownListInsideMovesThePager) {
    pager->reloadData();
    auto inner = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, 504});
    inner->setContentSize({320, 2000});
    pager->pageView(0)->addSubview(inner);
    drag(300, 100);
    window->endDrag();
    env.advance(1);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(inner->contentOffset(), (ui::Point{0, 0}));
}

TEST(TextLinksTest, WebAddressesAndTelephoneNumbersAreMarked) {
    using ui::TextView;
    struct Case {
        std::string text;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"详见 http://a.example/x?y=1 。", {"http://a.example/x?y=1"}},
        {"HTTPS://A.example/path, 以及 https://b.example.", {"HTTPS://A.example/path", "https://b.example"}},
        // A number keeps its hyphens and spaces: the call screen shows it as written.
        {"热线0000-96000，手机13812345678", {"tel://0000-96000", "tel://13812345678"}},
        {"拨打 400-123-4567 或 +8613812345678", {"tel://400-123-4567", "tel://+8613812345678"}},
        {"服务电话:0000 6602701。", {"tel://0000 6602701"}},
        // Dates, times, short numbers, runs of more than 15 digits, words and other schemes stay plain.
        {"2025-06-01 08:15 第12345号 ftp://x.example mailto:a@b.example abc1234567", {}},
        {"1234567890123456 与 123 456 789 012 345 6", {}},
        {"http:// 与 https:", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> urls;
        for (const auto& link : TextView::detectLinks(c.text, ui::DataDetectorAll)) urls.push_back(link.url);
        EXPECT_EQ(urls, c.urls);
    }
    // Only what the types ask.
    const std::string both = "https://a.example 0000-96000";
    ASSERT_EQ(TextView::detectLinks(both, ui::DataDetectorLink).size(), 1u);
    ASSERT_EQ(TextView::detectLinks(both, ui::DataDetectorPhoneNumber).size(), 1u);
    EXPECT_EQ(TextView::detectLinks(both, ui::DataDetectorPhoneNumber)[0].begin, both.find('0'));

    // An editable view marks nothing.
    TextView box({0, 0, 300, 100});
    box.setDataDetectorTypes(ui::DataDetectorAll);
    box.setText(both);
    EXPECT_TRUE(box.links().empty());
    box.setEditable(false);
    EXPECT_EQ(box.links().size(), 2u);
}
