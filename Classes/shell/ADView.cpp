/*
 * Builds a paging scroll view of num + 2 page positions. Position 0 shows the last picture and
 * position num + 1 the first, so scrollViewDidScroll can jump from either copy to the real page
 * without a visible change. One of the two init methods sets makePage_, and fillPages calls it
 * only for positions near the current offset, keeping them in pages_. A repeating timer drives
 * adViewScrollAction, which advances currentPage_ with animation; a drag stops the timer and the
 * end of the drag restarts it when startAnimation was on. Taps reach clickOnImageView through the
 * tag 800 + position.
 */
#include "shell/ADView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Log.h"
#include "services/ImageLoader.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"

std::shared_ptr<ADView> ADView::initWithFrame(ui::Rect frame, long number, ui::Size imageFrame, bool horizontal,
                                              double animationTime) {
    auto view = std::make_shared<ADView>(frame, number, imageFrame, horizontal, animationTime);
    // The delegate is set here, not in the constructor, because it needs a shared_ptr to the
    // finished object.
    view->scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(view));
    return view;
}

ADView::ADView(ui::Rect frame, long number, ui::Size imageFrame, bool horizontal, double animationTime)
    : ui::View(frame),
      num_(std::max(1L, number)),
      imageSize_(imageFrame),
      imageX_((frame.width() - imageFrame.width) / 2),
      imageY_((frame.height() - imageFrame.height) / 2),
      horizontal_(horizontal),
      animationTime_(animationTime) {
    scrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, imageFrame.width, imageFrame.height});
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBackgroundColor(ui::Color::white());
    scrollView_->setPagingEnabled(true);
    const double w = frame.width(), h = frame.height();
    if (horizontal) {
        scrollView_->setContentSize({w * double(num_ + 2), h});
        // Starts on position 1, the first real picture, not on the copy at 0.
        scrollView_->setContentOffset({w, 0});
    } else {
        scrollView_->setContentSize({w, h * double(num_ + 2)});
        scrollView_->setContentOffset({0, h});
    }
    addSubview(scrollView_);
}

ADView::~ADView() {
    if (timer_) timer_->invalidate();
}

// With num_ 3, positions 0 to 4 map to pictures 2, 0, 1, 2, 0.
long ADView::pictureIndexAt(long position) const {
    if (position == 0) return num_ - 1;
    if (position == num_ + 1) return 0;
    return position - 1;
}

ui::Rect ADView::pageFrame(long position) const {
    const double k = double(position);
    // Positions step by the pager's frame size: with frame width 320 and imageX_ 10, position 2
    // starts at x 650.
    if (horizontal_) return {imageX_ + k * frame().width(), imageY_, imageSize_.width, imageSize_.height};
    return {imageX_, imageY_ + k * frame().height(), imageSize_.width, imageSize_.height};
}

namespace {

std::shared_ptr<ui::ImageView> tappablePicture(ADView& pager, int tag, ui::Rect frame) {
    auto picture = std::make_shared<ui::ImageView>(frame);
    picture->setTag(tag);
    picture->setUserInteractionEnabled(true);
    picture->setContentMode(ui::ContentMode::ScaleToFill);
    // The tap closure lives in a subview, so it holds the pager weakly; once the pager is gone, a
    // tap does nothing.
    std::weak_ptr<ui::View> weak = pager.shared_from_this();
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tag](ui::TapGestureRecognizer&) {
        if (auto p = std::dynamic_pointer_cast<ADView>(weak.lock())) p->clickOnImageView(tag);
    }));
    return picture;
}

}  // namespace

void ADView::initImageViewWithImageNames(const std::vector<std::string>& names) {
    // Captures this raw. The closure is stored in makePage_ and is called only by this object.
    makePage_ = [this, names](long k) -> std::shared_ptr<ui::View> {
        auto picture = tappablePicture(*this, int(800 + k), pageFrame(k));
        const long index = pictureIndexAt(k);
        // A list shorter than num_ leaves the extra pages without a picture.
        if (index >= 0 && std::size_t(index) < names.size()) picture->setImageNamed(names[std::size_t(index)]);
        return picture;
    };
    fillPages();
}

void ADView::initImageViewWithImagesURL(std::vector<std::string> urls, std::vector<std::string> titles) {
    makePage_ = [this, urls = std::move(urls), titles = std::move(titles)](long k) -> std::shared_ptr<ui::View> {
        auto picture = tappablePicture(*this, int(800 + k), pageFrame(k));
        const long index = pictureIndexAt(k);
        if (index >= 0 && std::size_t(index) < urls.size()) {
            // Shows "noimg" until the download arrives, and asks the loader to retry earlier
            // failures.
            services::ImageLoader::shared().load(urls[std::size_t(index)], picture, "noimg",
                                                 services::ImageLoader::Options::RetryFailed);
        } else {
            picture->setImageNamed("noimg");
        }
        auto caption = std::make_shared<ui::Label>(
            ui::Rect{0, imageSize_.height - 20, scrollView_->frame().width(), 21});
        const std::string title =
            index >= 0 && std::size_t(index) < titles.size() ? titles[std::size_t(index)] : std::string();
        caption->setText("  " + title);
        caption->setTextAlignment(ui::TextAlignment::Left);
        caption->setBackgroundColor(ui::Color::clear());
        caption->setTextColor(ui::Color::black());
        caption->setFont(ui::Font::system(13));
        picture->addSubview(caption);
        return picture;
    };
    fillPages();
}

void ADView::fillPages() {
    if (!makePage_) return;
    // Works out the range to keep from the offset. With length 320, offset 500 and num_ 3, floor
    // gives page 1, so positions 0 to 3 are kept. Zero length or a non-finite offset keeps every
    // position. A far-off offset is clamped before the cast, so the long conversion cannot
    // overflow.
    const double length = horizontal_ ? frame().width() : frame().height();
    const double at = horizontal_ ? scrollView_->contentOffset().x : scrollView_->contentOffset().y;
    // The pages in sight (two while the rider drags between them) and one on either side.
    long first = 0, last = num_ + 1;
    if (length > 0 && std::isfinite(at)) {
        const double page = std::clamp(std::floor(at / length), -1.0, double(num_ + 2));
        first = std::max(0L, long(page) - 1);
        last = std::min(num_ + 1, long(page) + 2);
    }
    // Pages outside the range leave the scroll view and are released from the map.
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->first >= first && it->first <= last) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        it = pages_.erase(it);
    }
    for (long k = first; k <= last; ++k) {
        // A page already made is kept as it is; only the missing positions are built.
        if (pages_.count(k)) continue;
        auto picture = makePage_(k);
        pages_[k] = picture;
        scrollView_->addSubview(picture);
    }
}

void ADView::addPageControl() {
    pageControl_ = std::make_shared<ui::PageControl>(ui::Rect{120, imageSize_.height - 20, 80, 20});
    pageControl_->setHidesForSinglePage(true);
    // One picture hides the dots here, and scrolling is switched off below.
    pageControl_->setHidden(num_ <= 1);
    pageControl_->setUserInteractionEnabled(false);
    pageControl_->setNumberOfPages(int(num_));
    pageControl_->setBackgroundColor(ui::Color::clear());
    double version = 0;
    try {
        // stod reads the leading number, so "6.1.2" gives 6.1. Text that does not start with a
        // number throws, which leaves 0, and then the tints are not set.
        version = std::stod(ui::Screen::main().systemVersion());
    } catch (...) {
    }
    if (version >= 6.0) {
        pageControl_->setPageIndicatorTintColor(ui::Color::gray());
        pageControl_->setCurrentPageIndicatorTintColor(ui::Color::orange());
    }
    if (num_ <= 1) scrollView_->setScrollEnabled(false);
    addSubview(pageControl_);
}

void ADView::startAnimation(bool flag) {
    startAnimation_ = flag;
    // With one picture the flag is stored but no timer starts.
    if (num_ <= 1) return;
    if (flag) {
        timeFire();
    } else {
        timeInvalidate();
    }
}

void ADView::clickOneImage(TouchBlock block) { touchBlock_ = std::move(block); }

void ADView::timeFire() {
    // At most one timer: a second start while one runs does nothing.
    if (timer_) return;
    auto self = std::static_pointer_cast<ADView>(shared_from_this());
    // The timer holds the pager weakly and invalidates itself on the first tick after the pager is
    // gone.
    timer_ = foundation::Timer::scheduled(animationTime_, true, [weak = std::weak_ptr<ADView>(self)](foundation::Timer& t) {
        if (auto pager = weak.lock()) {
            pager->adViewScrollAction();
        } else {
            t.invalidate();
        }
    });
}

void ADView::timeInvalidate() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void ADView::adViewScrollAction() {
    // Usually one step forward. When currentPage_ is still num_ + 1, the copy of the first
    // picture, the step goes to 2, because position 1 shows the same picture. With num_ 3, page 4
    // goes to 2.
    const long next = currentPage_ == num_ + 1 ? 2 : currentPage_ + 1;
    currentPage_ = next;
    if (horizontal_) {
        scrollView_->setContentOffset({double(next) * frame().width(), 0}, true);
    } else {
        scrollView_->setContentOffset({0, double(next) * frame().height()}, true);
    }
}

void ADView::scrollViewDidScroll(ui::ScrollView& scroll) {
    const double w = horizontal_ ? scroll.frame().width() : scroll.frame().height();
    const double x = horizontal_ ? scroll.contentOffset().x : scroll.contentOffset().y;
    if (w <= 0) return;
    auto jump = [&](double to) {
        scroll.setContentOffset(horizontal_ ? ui::Point{to, 0} : ui::Point{0, to});
    };
    // With num_ 3 and w 320, an offset of 1280 or more jumps back to 320, and an offset of 0 or
    // less jumps to 960, the real last picture.
    if (x >= double(num_ + 1) * w) {
        jump(w);  // the copy of the first picture: on to the real one
    } else if (x <= 0) {
        jump(double(num_) * w);  // the copy of the last picture
    } else {
        // An offset of 700 gives long(2.19) - 1 = 1, so dot 1 is shown and currentPage_ becomes 2.
        long index = long(x / w) - 1;
        if (index < 0) index = 0;
        if (pageControl_) pageControl_->setCurrentPage(int(index));
        currentPage_ = index + 1;
    }
    // Runs after any jump, so the pages follow the new offset.
    fillPages();
}

// A drag stops the timer, so an automatic step does not fight the finger.
void ADView::scrollViewWillBeginDragging(ui::ScrollView&) { timeInvalidate(); }

void ADView::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    // The timer restarts only if it was asked for and there is more than one picture.
    if (startAnimation_ && num_ > 1) timeFire();
}

void ADView::clickOnImageView(int tag) {
    // The tag holds the position. Position 0, the copy of the last picture, reports num_ - 1, the
    // same index as the real last page.
    const long k = tag - 800;
    const long index = pictureIndexAt(k);
    foundation::logf("%d", k);
    foundation::logf("%d", num_);
    foundation::logf("%d", index);
    if (touchBlock_) touchBlock_(index);
}
