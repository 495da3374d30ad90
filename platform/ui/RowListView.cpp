/*
 * Keeps views only for the rows from one frame height above what is shown to one frame height
 * below it, asking the owner's maker for each row as it enters that window and removing the others
 * from the view tree. setRows resets the window and fills it; didScroll and frameSizeChanged fill
 * it again whenever the offset or the height changes. fill trims the made rows at both ends when
 * the new window overlaps the old one, or clears them and starts over when it does not, then grows
 * the window upwards and then downwards. Each new view goes in beside its nearest made neighbour,
 * so subview order follows row order.
 */
#include "ui/RowListView.h"

#include <algorithm>
#include <cmath>

namespace ui {

RowListView::RowListView(Rect frame, double rowHeight)
    : ScrollView(frame), rowHeight_(std::isfinite(rowHeight) && rowHeight > 0 ? rowHeight : 1) {}

void RowListView::setRows(std::size_t count, RowMaker maker) {
    clear();
    // Without a maker the list counts no rows, so fill computes an empty window and makes nothing.
    count_ = maker ? count : 0;
    maker_ = std::move(maker);
    fill();
}

std::shared_ptr<View> RowListView::viewForRow(std::size_t row) const {
    // Rows outside the made window, including rows past count_, give nullptr; a row inside it may
    // still give nullptr if the maker returned none.
    if (row < first_ || row >= endMadeRow()) return nullptr;
    return made_[row - first_];
}

void RowListView::didScroll() {
    // The rows of the new offset are made before the delegate hears of the scroll.
    fill();
    ScrollView::didScroll();
}

void RowListView::frameSizeChanged(Size oldSize) {
    ScrollView::frameSizeChanged(oldSize);
    fill();
}

void RowListView::clear() {
    for (const auto& v : made_) {
        if (v) v->removeFromSuperview();
    }
    made_.clear();
    first_ = 0;
}

void RowListView::fill() {
    // A nested call returns at once, and the outer fill then works from the window as it finds it
    // after the maker returns.
    if (filling_) return;  // a row being made moved the list: the fill under way goes on
    filling_ = true;
    // Done's destructor clears filling_ on every way out of fill, including the early return after
    // the trim.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{filling_};
    // The rows within a screen above and below what is shown.
    const double shown = frame().height();
    const double top = contentOffset().y - shown, bottom = contentOffset().y + 2 * shown;
    std::size_t from = 0, to = 0;
    if (count_ > 0 && std::isfinite(top) && std::isfinite(bottom) && bottom > 0) {
        const double rows = double(count_);
        // Example: frame height 500, offset 1200 and row height 50 give top 700 and bottom 2200,
        // so from is 14 and to is 44, each clamped to count_.
        from = std::size_t(std::clamp(std::floor(std::max(top, 0.0) / rowHeight_), 0.0, rows));
        to = std::size_t(std::clamp(std::ceil(bottom / rowHeight_), 0.0, rows));
    }
    // When the new window does not overlap the made one, nothing can be kept, and first_ moves
    // straight to from.
    if (to <= from || made_.empty() || endMadeRow() <= from || first_ >= to) {
        clear();
        first_ = from;
    } else {
        for (; first_ < from; ++first_) {
            if (made_.front()) made_.front()->removeFromSuperview();
            made_.pop_front();
        }
        while (endMadeRow() > to) {
            if (made_.back()) made_.back()->removeFromSuperview();
            made_.pop_back();
        }
    }
    if (to <= from) return;
    // Holds this alive while makers run, since one may drop the last owner.
    auto self = shared_from_this();  // a maker may let go of the list
    // The local copy keeps the function being called alive even if maker_ is replaced during the
    // call.
    const RowMaker maker = maker_;
    const auto place = [this](const std::shared_ptr<View>& v, bool above) {
        // Beside the nearest row that has a view, so the rows keep their order.
        if (above) {
            const auto next = std::find_if(made_.begin(), made_.end(), [](const auto& m) { return m != nullptr; });
            if (next != made_.end()) {
                insertSubviewBelow(v, *next);
                return;
            }
        } else {
            const auto last = std::find_if(made_.rbegin(), made_.rend(), [](const auto& m) { return m != nullptr; });
            if (last != made_.rend()) {
                insertSubviewAbove(v, *last);
                return;
            }
        }
        addSubview(v);
    };
    // Rows above the window are prepended one at a time, each going in below the first made view
    // that is not null.
    while (first_ > from) {
        auto v = maker(first_ - 1);
        if (v) place(v, true);
        made_.push_front(std::move(v));
        --first_;
    }
    while (endMadeRow() < to) {
        auto v = maker(endMadeRow());
        if (v) place(v, false);
        made_.push_back(std::move(v));
    }
}

}  // namespace ui
