// The charter-bus page: its slideshow of the vehicle types, the pictures
// opening the form with their type, the five buttons; and the type list.

#include <gtest/gtest.h>

#include "CharterFixture.h"
#include "info/CheLiangTypeCell.h"
#include "info/CheLiangTypeViewController.h"
#include "info/WebViewController.h"
#include "shell/ADView.h"

using namespace chartertest;

namespace {

// Adds finding the slideshow and tapping the picture on show to the shared charter fixture.
class CharterPageTest : public CharterTest {
protected:
    // Returns the first slideshow under the page's view, or null when the page built none.
    std::shared_ptr<ADView> slideshow(BancheViewController& page) {
        auto shows = testsupport::findAll<ADView>(*page.view());
        return shows.empty() ? nullptr : shows.front();
    }
    // Taps the middle of the slideshow, where the picture on show stands.
    void tapSlideshow(BancheViewController& page) {
        // The slideshow fills the top 320 by 125 of the scroll content sc; converted to window
        // points, its middle lies under the picture on show. The slide after the tap lets the
        // pushed form arrive.
        const ui::Rect r = page.sc->convertRectToWindow({0, 0, 320, 125});
        ASSERT_TRUE(window().tap({r.midX(), r.midY()}));
        env.advance(kSlide);
    }
};

}  // namespace

TEST_F(CharterPageTest, OneTypeShowsOneStillPictureThatOpensTheFormWithItsType) {
    // A one-entry picture reply replaces SetUp's three.
    server().reply(kPicturePath, 200, types(1));
    auto page = openCharter();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->navigationItem().title, "定制班车");
    EXPECT_EQ(page->view()->frame(), (ui::Rect{0, 0, 320, 504}));
    // The content is 568 tall inside a 504-tall view, so the page scrolls.
    EXPECT_EQ(page->sc->contentSize(), (ui::Size{320, 568}));
    const auto asked = requestsOf(kPicturePath);
    ASSERT_EQ(asked.size(), 1u);
    // The picture list request carries Timestamp as a literal value.
    EXPECT_EQ(asked[0].target, std::string(kPicturePath) + "?Timestamp=Timestamp");

    auto show = slideshow(*page);
    ASSERT_TRUE(show);
    EXPECT_EQ(show->frame(), (ui::Rect{0, 0, 320, 125}));
    EXPECT_EQ(show->num(), 1);
    // With a single picture the slideshow neither turns, scrolls nor shows its page dots.
    EXPECT_FALSE(show->isAnimating());
    EXPECT_FALSE(show->aDScrollView()->isScrollEnabled());
    EXPECT_TRUE(show->pageControl()->isHidden());

    tapSlideshow(*page);
    auto form = harness.topAs<BancheCommitViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Bustypeid, "1");
    EXPECT_EQ(form->Busvoltype, "车型1");
    // The form is pushed with the bottom bar hidden.
    EXPECT_TRUE(form->hidesBottomBarWhenPushed);
}

TEST_F(CharterPageTest, TheSecondOfThreePicturesOpensTheFormWithTheSecondType) {
    auto page = openCharter();
    auto show = slideshow(*page);
    ASSERT_TRUE(show);
    EXPECT_EQ(show->num(), 3);
    EXPECT_TRUE(show->isAnimating());
    EXPECT_FALSE(show->pageControl()->isHidden());
    // One page every 2 s.
    env.advance(2.5);
    EXPECT_EQ(show->pageControl()->currentPage(), 1);
    tapSlideshow(*page);
    auto form = harness.topAs<BancheCommitViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Bustypeid, "2");
    EXPECT_EQ(form->Busvoltype, "车型2");
}

TEST_F(CharterPageTest, APictureWithANullIdentifierOpensTheFormWithTheNameThatStillCannotBeSent) {
    // A null id reaches the form as an empty string while the name shows; sending then fails on
    // the type check before any request goes out.
    server().reply(kPicturePath, 200, R"([{"Bustypeid":null,"Busvoltype":"旅游大巴","Bustypepic":null}])");
    auto page = openCharter();
    tapSlideshow(*page);
    auto form = harness.topAs<BancheCommitViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Bustypeid, "");
    EXPECT_EQ(shownValue(*form, 5), "旅游大巴");
    fillAll(*form);
    send(*form);
    EXPECT_EQ(toasts(), std::vector<std::string>{"车辆要求不能为空！"});
    EXPECT_TRUE(requestsOf(kSubmitPath).empty());
}

TEST_F(CharterPageTest, TheFiveButtonsOpenTheirPages) {
    // An empty JSON string as the document reply lets the three web pages open without loading a
    // document.
    server().reply(kDocPath, 200, "\"\"");
    struct Case {
        int tag;
        std::function<bool(ui::ViewController*)> is;
        std::string title;
    };
    const Case cases[] = {
        {10, [](ui::ViewController* p) { return dynamic_cast<CheLiangTypeViewController*>(p); }, "车辆类型"},
        {11, [](ui::ViewController* p) { return dynamic_cast<BancheCommitViewController*>(p); }, "提交班车需求"},
        {12, [](ui::ViewController* p) { return dynamic_cast<WebViewController*>(p); }, "业务简介"},
        {13, [](ui::ViewController* p) { return dynamic_cast<WebViewController*>(p); }, "班车特点"},
        {14, [](ui::ViewController* p) { return dynamic_cast<WebViewController*>(p); }, "联系方式"},
    };
    auto page = openCharter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(harness.tapTag(c.tag));
        env.advance(kSlide);
        EXPECT_TRUE(c.is(harness.top().get()));
        EXPECT_EQ(harness.top()->navigationItem().title, c.title);
        harness.stack()->popViewController(false);
        env.settle();
        // Each pushed page is popped before the next tap, so every case starts from the charter
        // page.
        ASSERT_EQ(harness.top(), page);
    }
    // Button 11's form takes the first type of its own list.
    ASSERT_TRUE(harness.tapTag(11));
    env.advance(kSlide);
    auto form = harness.topAs<BancheCommitViewController>();
    EXPECT_EQ(form->Bustypeid, "1");
    EXPECT_EQ(form->Busvoltype, "车型1");
}

TEST_F(CharterPageTest, AFailedOrEmptyPictureReplyShowsNoSlideshow) {
    const std::pair<int, std::string> replies[] = {
        {200, "[]"}, {200, "{}"}, {200, "null"}, {200, "不是JSON"}, {500, "error"},
    };
    for (const auto& [status, body] : replies) {
        SCOPED_TRACE(body);
        server().reply(kPicturePath, status, body);
        auto page = openCharter();
        EXPECT_FALSE(slideshow(*page));
        // Button 10 is still on the page without a slideshow.
        EXPECT_TRUE(testsupport::findTag(*page->view(), 10));
        EXPECT_TRUE(toasts().empty());
        harness.stack()->popViewController(false);
        env.settle();
    }
    // No answer within 20 s.
    server().hold(kPicturePath);
    auto page = openCharter();
    // The held reply stays out past 21 seconds; the page gives up quietly, with no slideshow and
    // no toast.
    env.advance(21);
    EXPECT_FALSE(slideshow(*page));
    EXPECT_TRUE(toasts().empty());
    server().release(kPicturePath);
}

TEST_F(CharterPageTest, TheTypeListShowsEachTypeAndARowOpensTheFormWithIt) {
    // The second entry carries only a name, so its row and the form it opens get an empty id.
    server().reply(kTypePath, 200,
                   R"([{"Bustypeid":"7","Busvoltype":"大型客车","Bustypepic":null,"Buslength":"12米","Chairenum":"49",)"
                   R"("Facility":"空调、行李舱"},{"Busvoltype":"商务车"}])");
    openCharter();
    ASSERT_TRUE(harness.tapTag(10));
    env.advance(kSlide);
    auto list = harness.topAs<CheLiangTypeViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(requestsOf(kTypePath).back().target, std::string(kTypePath) + "?Timestamp=Timestamp");
    ASSERT_EQ(list->aTableView->numberOfRows(0), 2);
    auto cell = std::dynamic_pointer_cast<CheLiangTypeCell>(list->aTableView->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->l1->text(), "车辆类型：大型客车");
    EXPECT_EQ(cell->l2->text(), "车长：12米");
    EXPECT_EQ(cell->l3->text(), "座椅（座）：49");
    EXPECT_EQ(cell->l4->text(), "设施配备：空调、行李舱");
    // A null picture falls back to the placeholder image.
    ASSERT_TRUE(cell->img->image());
    EXPECT_EQ(cell->img->image(), ui::Image::named("image_no.png"));

    ASSERT_TRUE(testsupport::tapText(window(), "车辆类型：商务车"));
    env.advance(kSlide);
    auto form = harness.topAs<BancheCommitViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Bustypeid, "");
    EXPECT_EQ(form->Busvoltype, "商务车");
}

// Thousands of types, each with a picture: the slideshow holds (and loads)
// the picture on show and its neighbours only, turning on through them; the
// type list scrolls to any row, which opens the form with its own type.
TEST_F(CharterPageTest, ThousandsOfTypesOpenAndScroll) {
    // Each of the 5000 entries points its picture at /pictures/busN.png on the loopback server, so
    // picture loads can be counted.
    constexpr int kTypes = 5000;
    std::string body = "[";
    for (int i = 1; i <= kTypes; ++i) {
        const std::string k = std::to_string(i);
        body += (i > 1 ? "," : "") + std::string(R"({"Bustypeid":")") + k + R"(","Busvoltype":"车型)" + k +
                R"(","Bustypepic":")" + server().base() + "pictures/bus" + k + R"(.png","Buslength":"12米"})";
    }
    body += "]";
    server().reply(kPicturePath, 200, body);
    server().reply(kTypePath, 200, body);
    // Counts every request so far whose target begins with /pictures/.
    const auto pictureRequests = [&] {
        std::size_t n = 0;
        for (const auto& target : server().targets()) n += target.starts_with("/pictures/") ? 1 : 0;
        return n;
    };

    auto page = openCharter();
    env.settle();
    auto show = slideshow(*page);
    ASSERT_TRUE(show);
    EXPECT_EQ(show->num(), kTypes);
    // Four views and four picture loads at most, however many types there are.
    EXPECT_LE(show->aDScrollView()->subviews().size(), 4u);
    EXPECT_LE(pictureRequests(), 4u);
    env.advance(3 * 2.0 + 0.5);  // three pages on
    EXPECT_EQ(show->pageControl()->currentPage(), 3);
    EXPECT_LE(show->aDScrollView()->subviews().size(), 4u);
    // Three turns bring in at most three new pictures: 4 + 3 = 7.
    EXPECT_LE(pictureRequests(), 7u);
    tapSlideshow(*page);
    auto form = harness.topAs<BancheCommitViewController>();
    ASSERT_TRUE(form);
    // Page 3 is the fourth picture, so the form gets id 4.
    EXPECT_EQ(form->Bustypeid, "4");
    harness.stack()->popViewController(false);
    env.settle();

    ASSERT_TRUE(harness.tapTag(10));
    env.advance(kSlide);
    auto list = harness.topAs<CheLiangTypeViewController>();
    ASSERT_TRUE(list);
    auto& table = *list->aTableView;
    ASSERT_EQ(table.numberOfRows(0), kTypes);
    // The table builds cells only for what is near the screen, at most 20 of the 5000.
    EXPECT_LE(table.visibleCells().size(), 20u);
    // Forty rows down, a drag through the window at a time.
    for (int i = 0; i < 10; ++i) {
        const ui::Rect r = table.convertRectToWindow(table.bounds());
        // Each drag starts 20 points above the table's bottom and moves up four cell heights; ten
        // drags move 40 rows.
        window().drag({160, r.maxY() - 20}, {160, r.maxY() - 20 - 4 * CheLiangTypeCell::kHeight});
        env.advance(1);
        EXPECT_LE(table.visibleCells().size(), 20u);
    }
    EXPECT_EQ(table.contentOffset().y, 40 * CheLiangTypeCell::kHeight);
    // With 40 rows scrolled away, row index 40, the 41st type, sits at the top and can be tapped.
    ASSERT_TRUE(testsupport::tapText(window(), "车辆类型：车型41"));
    env.advance(kSlide);
    form = harness.topAs<BancheCommitViewController>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Bustypeid, "41");
    EXPECT_EQ(form->Busvoltype, "车型41");
    // The pictures of the rows that came by, not those of all the types.
    EXPECT_LE(pictureRequests(), 7u + 40u + 20u);
}
