#pragma once

// The auto-scrolling picture pager: one page per picture, with a copy of the
// last picture before the first and of the first after the last, so that
// paging wraps around; page dots; a repeating timer that turns a page every
// animationTime seconds (in the default run-loop mode, so it waits while the
// rider drags anything); and a tap callback with the picture's index.
// Only the page in sight and its neighbours have views (and load their
// pictures): a pager of tens of thousands of pictures costs what three cost.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Timer.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"

class ADView : public ui::View, public ui::ScrollViewDelegate {
public:
    using TouchBlock = std::function<void(long index)>;

    // Made with its frame, the number of pictures n, the size of one picture,
    // the paging direction and the seconds per page.
    static std::shared_ptr<ADView> initWithFrame(ui::Rect frame, long number, ui::Size imageFrame, bool horizontal,
                                                 double animationTime);

    // Fills the n + 2 pages with the app's pictures by name, scaled to fill.
    void initImageViewWithImageNames(const std::vector<std::string>& names);
    // Fills them with pictures loaded from their addresses ("noimg" until they
    // arrive), each with a caption line (blank past the end of titles). The
    // lists are kept as given: a caller with thousands hands them over by move.
    void initImageViewWithImagesURL(std::vector<std::string> urls, std::vector<std::string> titles);
    void addPageControl();
    void startAnimation(bool flag);
    void clickOneImage(TouchBlock block);

    long num() const { return num_; }
    long currentPage() const { return currentPage_; }
    bool isAnimating() const { return timer_ != nullptr; }
    std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_; }
    std::shared_ptr<ui::ScrollView> aDScrollView() const { return scrollView_; }

    // The timer's step, and the handling of the scroll reports.
    void adViewScrollAction();
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool) override;
    void clickOnImageView(int tag);

    ADView(ui::Rect frame, long number, ui::Size imageFrame, bool horizontal, double animationTime);
    ~ADView() override;

private:
    long pictureIndexAt(long position) const;
    ui::Rect pageFrame(long position) const;
    // Makes the pages near the one in sight and lets go of the others.
    void fillPages();
    void timeFire();
    void timeInvalidate();

    long num_;
    ui::Size imageSize_;
    double imageX_, imageY_;
    bool horizontal_;
    double animationTime_;
    bool startAnimation_ = true;
    std::shared_ptr<foundation::Timer> timer_;
    long currentPage_ = 1;
    TouchBlock touchBlock_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    // The view of page position k (0 .. num + 1), made as it comes near.
    std::function<std::shared_ptr<ui::View>(long position)> makePage_;
    std::map<long, std::shared_ptr<ui::View>> pages_;
};
