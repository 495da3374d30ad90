/*
 * Lays out a web page piece by piece at the view's width as the scroll position nears it, and asks
 * for pictures as each piece is laid out. show resets everything and bumps generation_, so that
 * any callback still pending for an earlier page finds a different generation and is dropped.
 * layOutTo appends pieces below the last one and, when its per-call cap stops it short, posts a
 * continuation. An arriving picture queues the pieces that name it, and layOutAgain lays them out
 * again in one later turn of the main run loop, moving the pieces below them. The lines, links and
 * pictures queries turn piece-local frames into content coordinates by adding each piece's top.
 */
#include "ui/WebPageView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Dispatch.h"

namespace ui {

namespace {

// A function-local static, so every WebPageView shares one source; until setPictureSource runs it
// is empty, and askForPictures then only marks addresses as asked.
WebPageView::PictureSource& pictureSource() {
    static WebPageView::PictureSource source;
    return source;
}

// How far below the view pieces are laid out ahead of the rider, in views.
constexpr double kViewsAhead = 2;
// The most pieces laid out in one go, and the pause before more.
constexpr std::size_t kPiecesAtOnce = 4;
constexpr double kContinueSeconds = 0.001;

}  // namespace

void WebPageView::setPictureSource(PictureSource source) { pictureSource() = std::move(source); }

WebPageView::WebPageView(Rect frame) : ScrollView(frame) {}

WebPageView::~WebPageView() = default;

// The layout engine looks pictures up in pictures_, so a piece laid out after its picture arrived
// gets the picture's room, while a nullptr entry gives it none. The first layout reaches three
// view heights: for a 600-point view, down to 1800.
void WebPageView::show(std::shared_ptr<const WebSource> source, const std::string& base) {
    ++generation_;
    source_ = std::move(source);
    base_ = base;
    pictures_.clear();
    waitingRelayout_.clear();
    laidOut_.clear();
    // The lambda captures this; the view owns engine_, so the engine never outlives the view it
    // reads from.
    engine_ = std::make_unique<WebLayoutEngine>(source_ ? source_->styles : std::string(), base_,
                                                [this](const std::string& url) -> std::shared_ptr<Image> {
                                                    auto it = pictures_.find(url);
                                                    return it == pictures_.end() ? nullptr : it->second;
                                                });
    setContentOffset({0, 0});
    updateContentSize();
    layOutTo(frame().height() * (1 + kViewsAhead));
    changed();
}

void WebPageView::clear() { show(nullptr, {}); }

std::size_t WebPageView::pieceCount() const { return source_ ? source_->pieces.size() : 0; }

// Pieces are stacked with no gaps, each starting at the previous one's bottom, so the last piece's
// bottom is the height of the content.
double WebPageView::laidOutBottom() const {
    return laidOut_.empty() ? 0 : laidOut_.back().top + laidOut_.back().layout.height;
}

// When the content shrinks (after clear, to zero height), the offset is pulled back so it never
// points past the end.
void WebPageView::updateContentSize() {
    setContentSize({frame().width(), laidOutBottom()});
    const Point hi = maximumOffset();
    if (contentOffset().y > hi.y) setContentOffset({contentOffset().x, hi.y});
}

void WebPageView::layOutTo(double bottom) {
    // layingOut_ makes any call that arrives while the loop runs return at once, so pieces are
    // only ever appended in order.
    if (!source_ || !engine_ || layingOut_) return;
    layingOut_ = true;
    // Every piece is laid out at this one width; frameSizeChanged compares it with the new width
    // to decide whether to start over.
    laidWidth_ = frame().width();
    std::size_t laid = 0;
    // Stops at the last piece, at the requested bottom, or after four pieces. With a bottom of
    // 1800 and 500-point pieces, the fourth piece ends at 2000 and the loop stops there.
    while (laidOut_.size() < source_->pieces.size() && laidOutBottom() < bottom && laid < kPiecesAtOnce) {
        Piece piece;
        piece.top = laidOutBottom();
        piece.layout = engine_->layout(source_->pieces[laidOut_.size()], laidWidth_);
        laidOut_.push_back(std::move(piece));
        askForPictures(laidOut_.back().layout);
        ++laid;
    }
    layingOut_ = false;
    if (laid > 0) {
        updateContentSize();
        changed();
    }
    // Pieces that show little or nothing (hidden, blank) could make one call
    // lay out the whole page: the rest comes after the window had its turn.
    if (laid == kPiecesAtOnce && laidOut_.size() < source_->pieces.size() && laidOutBottom() < bottom &&
        !continuing_) {
        // Only the cap schedules a continuation, and continuing_ keeps at most one pending. When
        // it runs, it recomputes the bottom from the current scroll offset rather than reusing
        // this call's bottom.
        continuing_ = true;
        std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
        const std::uint64_t generation = generation_;
        foundation::dispatchMainAfter(kContinueSeconds, [weak, generation] {
            // The weak pointer keeps a pending task from holding the view alive. continuing_ is
            // reset even for a stale generation, so the new page can post its own continuation.
            auto page = weak.lock();
            if (!page) return;
            page->continuing_ = false;
            if (page->generation_ == generation) {
                page->layOutTo(page->contentOffset().y + page->frame().height() * (1 + kViewsAhead));
            }
        });
    }
}

void WebPageView::askForPictures(const WebPieceLayout& layout) {
    const auto& source = pictureSource();
    for (const auto& url : layout.pictures) {
        // Each address is asked for at most once per page. The nullptr entry marks it as asked,
        // and show clears the map for the next page.
        if (pictures_.count(url)) continue;
        pictures_[url] = nullptr;
        if (!source) continue;
        std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
        const std::uint64_t generation = generation_;
        source(url, [weak, generation, url](std::shared_ptr<Image> image) {
            auto page = weak.lock();
            if (page && page->generation_ == generation) page->pictureArrived(url, std::move(image));
        });
    }
}

void WebPageView::pictureArrived(const std::string& url, std::shared_ptr<Image> image) {
    auto it = pictures_.find(url);
    // Addresses this page never asked for are ignored.
    if (it == pictures_.end()) return;
    // A picture that cannot be had takes no room: nothing changes.
    if (!image || !(image->size().width > 0) || !(image->size().height > 0)) return;
    it->second = std::move(image);
    // Every laid-out piece that names the address is queued, each index at most once.
    for (std::size_t i = 0; i < laidOut_.size(); ++i) {
        const auto& wanted = laidOut_[i].layout.pictures;
        if (std::find(wanted.begin(), wanted.end(), url) != wanted.end() &&
            std::find(waitingRelayout_.begin(), waitingRelayout_.end(), i) == waitingRelayout_.end()) {
            waitingRelayout_.push_back(i);
        }
    }
    // relayoutPosted_ keeps a single relayout pending, so pictures that arrive before it runs
    // share one pass.
    if (waitingRelayout_.empty() || relayoutPosted_) return;
    // Pictures that arrive together lay their pieces out once.
    relayoutPosted_ = true;
    std::weak_ptr<WebPageView> weak = std::static_pointer_cast<WebPageView>(weak_from_this().lock());
    const std::uint64_t generation = generation_;
    foundation::dispatchMain([weak, generation] {
        auto page = weak.lock();
        if (!page) return;
        page->relayoutPosted_ = false;
        if (page->generation_ == generation) page->layOutAgain();
    });
}

// Goes through the pieces top to bottom, moving each by the growth of the queued pieces above it.
// If a queued piece that lay wholly above the offset grows by 100, the offset grows by 100 as
// well, so the rider's text stays put.
void WebPageView::layOutAgain() {
    std::vector<std::size_t> pieces;
    pieces.swap(waitingRelayout_);
    std::sort(pieces.begin(), pieces.end());
    double shift = 0;        // how far the pieces below the last one laid out moved
    double aboveSight = 0;   // how much of that opened above what the rider sees
    std::size_t next = 0;
    for (std::size_t i = 0; i < laidOut_.size(); ++i) {
        Piece& piece = laidOut_[i];
        piece.top += shift;
        if (next >= pieces.size() || pieces[next] != i) continue;
        ++next;
        const double oldHeight = piece.layout.height;
        // Wholly above what the rider sees (in the places before this pass)?
        const bool above = piece.top - shift + oldHeight <= contentOffset().y;
        piece.layout = engine_->layout(source_->pieces[i], laidWidth_);
        askForPictures(piece.layout);
        // Pictures the new layout names are asked for above, then the growth is added to shift,
        // which moves every piece below this one.
        const double delta = piece.layout.height - oldHeight;
        shift += delta;
        if (above) aboveSight += delta;
    }
    updateContentSize();
    // The offset is clamped at zero in case the pieces above shrank.
    if (aboveSight != 0) setContentOffset({contentOffset().x, std::max(0.0, contentOffset().y + aboveSight)});
    // Changed heights may leave the lookahead short of three view heights, so more pieces may be
    // laid out.
    layOutTo(contentOffset().y + frame().height() * (1 + kViewsAhead));
    changed();
}

void WebPageView::didScroll() {
    layOutTo(contentOffset().y + frame().height() * (1 + kViewsAhead));
    ScrollView::didScroll();
}

void WebPageView::frameSizeChanged(Size oldSize) {
    ScrollView::frameSizeChanged(oldSize);
    if (!source_) return;
    // Text wraps differently at another width, so every piece is dropped. A change of height alone
    // keeps the pieces and only lays out further. pictures_ is kept, so images that already
    // arrived are reused.
    if (frame().width() != laidWidth_ && !laidOut_.empty()) {
        // Another width: the page is laid out anew, from its top.
        laidOut_.clear();
        waitingRelayout_.clear();
        setContentOffset({0, 0});
    }
    updateContentSize();
    layOutTo(contentOffset().y + frame().height() * (1 + kViewsAhead));
}

std::vector<WebPageView::Line> WebPageView::lines(Rect area) const {
    std::vector<Line> out;
    for (const auto& piece : laidOut_) {
        if (piece.top > area.maxY() || piece.top + piece.layout.height < area.y()) continue;
        // The baseline is reset for each piece, so a line is never joined across two pieces.
        double baseline = -1;
        for (const auto& paint : piece.layout.paints) {
            if (paint.kind != WebPaint::Kind::Text) continue;
            const Rect frame{paint.frame.x(), paint.frame.y() + piece.top, paint.frame.width(), paint.frame.height()};
            if (!frame.intersects(area)) continue;
            // A text paint joins the previous line when it shares its baseline and starts no more
            // than half a point left of that line's right edge. Its text is appended as it stands,
            // and the line's frame grows to cover both.
            if (!out.empty() && paint.baseline == baseline && frame.x() >= out.back().frame.maxX() - 0.5) {
                Line& line = out.back();
                line.text += paint.text;
                const double top = std::min(line.frame.y(), frame.y());
                const double bottom = std::max(line.frame.maxY(), frame.maxY());
                line.frame = {line.frame.x(), top, frame.maxX() - line.frame.x(), bottom - top};
            } else {
                out.push_back({paint.text, frame});
            }
            baseline = paint.baseline;
        }
    }
    return out;
}

std::vector<WebLink> WebPageView::links(Rect area) const {
    std::vector<WebLink> out;
    for (const auto& piece : laidOut_) {
        if (piece.top > area.maxY() || piece.top + piece.layout.height < area.y()) continue;
        for (const auto& link : piece.layout.links) {
            const Rect frame{link.frame.x(), link.frame.y() + piece.top, link.frame.width(), link.frame.height()};
            if (frame.intersects(area)) out.push_back({link.url, frame});
        }
    }
    return out;
}

std::vector<WebPaint> WebPageView::pictures(Rect area) const {
    std::vector<WebPaint> out;
    for (const auto& piece : laidOut_) {
        if (piece.top > area.maxY() || piece.top + piece.layout.height < area.y()) continue;
        for (const auto& paint : piece.layout.paints) {
            if (paint.kind != WebPaint::Kind::Picture) continue;
            WebPaint p = paint;
            p.frame.origin.y += piece.top;
            if (p.frame.intersects(area)) out.push_back(std::move(p));
        }
    }
    return out;
}

std::string WebPageView::linkAt(Point p) const {
    // Only links touching a 2×2 box around the point are gathered, then the first whose frame
    // holds the point is chosen.
    for (const auto& link : links({p.x - 1, p.y - 1, 2, 2})) {
        if (link.frame.contains(p)) return link.url;
    }
    return {};
}

bool WebPageView::tapEnded(Point locationInSelf) {
    // The page keeps the tap: it is something to read, not the page behind.
    const std::string url = linkAt(locationInSelf);
    if (!url.empty() && linkHandler_) {
        // keep holds the view alive while the handler runs. The method returns true whether or not
        // a link was hit.
        auto keep = shared_from_this();  // following the link may replace the page
        linkHandler_(url);
    }
    return true;
}

}  // namespace ui
