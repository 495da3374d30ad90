#include <gtest/gtest.h>

#include "shell/ADView.h"
#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/Window.h"

class ADViewTest : public testsupport::AppTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::vector<long> taps;

    std::shared_ptr<ADView> pager(long n) {
        auto p = ADView::initWithFrame({0, 0, 320, 125}, n, {320, 125}, true, 2.0);
        std::vector<std::string> names;
        for (long i = 0; i < n; ++i) names.push_back("index0" + std::to_string(i + 1));
        p->initImageViewWithImageNames(names);
        p->startAnimation(true);
        p->clickOneImage([this](long index) { taps.push_back(index); });
        p->addPageControl();
        window->addSubview(p);
        return p;
    }
    // The picture the pager shows now.
    std::shared_ptr<ui::View> shownPicture(ADView& p) {
        const long position = long(p.aDScrollView()->contentOffset().x / 320);
        return p.aDScrollView()->viewWithTag(int(800 + position));
    }
    void SetUp() override { window->makeKeyAndVisible(); }
};

TEST_F(ADViewTest, FourPicturesWrapAround) {
    auto p = pager(4);
    EXPECT_EQ(p->pageControl()->currentPage(), 0);
    EXPECT_DOUBLE_EQ(p->aDScrollView()->contentOffset().x, 320);
    std::vector<int> dots;
    env.advance(0.3);  // each step's scrolling takes 0.3 s
    for (int i = 0; i < 6; ++i) {
        env.advance(2.0);
        dots.push_back(p->pageControl()->currentPage());
    }
    EXPECT_EQ(dots, (std::vector<int>{1, 2, 3, 0, 1, 2}));

    // Right after the jump from the copy of picture 0 to the real one, a tap reports picture 0.
    auto q = pager(4);
    q->setFrame({0, 200, 320, 125});
    env.advance(2.0 * 4 + 0.3);
    EXPECT_DOUBLE_EQ(q->aDScrollView()->contentOffset().x, 320);
    ASSERT_TRUE(testsupport::tap(shownPicture(*q)));
    EXPECT_EQ(taps.back(), 0);
    EXPECT_TRUE(env.logged("4"));
}

TEST_F(ADViewTest, OnePictureNeitherScrollsNorShowsDots) {
    auto p = pager(1);
    EXPECT_FALSE(p->isAnimating());
    EXPECT_TRUE(p->pageControl()->isHidden());
    EXPECT_FALSE(p->aDScrollView()->isScrollEnabled());
    env.advance(10);
    EXPECT_DOUBLE_EQ(p->aDScrollView()->contentOffset().x, 320);
}

TEST_F(ADViewTest, DraggingHoldsTheTimerAndTheCopiesLandOnRealPictures) {
    auto p = pager(4);
    window->beginDrag({100, 60});
    env.advance(6);  // no automatic step while the rider holds the pager
    EXPECT_EQ(p->pageControl()->currentPage(), 0);
    // Dragged backward from picture 0 onto the copy of the last picture.
    window->moveDrag({300, 60});
    window->moveDrag({440, 60});
    window->endDrag();
    env.advance(0.3);
    EXPECT_DOUBLE_EQ(p->aDScrollView()->contentOffset().x, 4 * 320);
    EXPECT_EQ(p->pageControl()->currentPage(), 3);
    // The next step comes one full period after the rider let go.
    env.advance(1.6);
    EXPECT_EQ(p->pageControl()->currentPage(), 3);
    env.advance(0.4 + 0.3);
    EXPECT_EQ(p->pageControl()->currentPage(), 0);
}

TEST_F(ADViewTest, AReleasedPagerStopsItsTimer) {
    std::weak_ptr<ADView> weak;
    {
        auto p = pager(4);
        weak = p;
        p->removeFromSuperview();
    }
    EXPECT_TRUE(weak.expired());
    env.advance(10);
}
