/*
 * Implements the picker wheel. Reloading copies the data source's titles into titles_, selected_
 * holds the settled row, and turn_ tracks a turn under the finger. wheelPosition combines the two,
 * and rectForRow, rowAt and layoutRows all measure rows from it, so each change of selection or
 * turn is followed by layoutRows and changed. layoutRows keeps delegate views only for rows in
 * sight and hands the others to a capped spare pool that the delegate may refill. A finger turn
 * ends through turn_.release, whose callbacks find the picker again through a weak pointer and
 * report the settled row only when it differs from the starting one.
 */
#include "ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "ui/GestureRecognizer.h"

namespace ui {

PickerView::PickerView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> source) {
    source_ = std::move(source);
    reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    dropRowViews();
    layoutRows();
}

void PickerView::reloadAllComponents() {
    turn_.stop();
    titles_.clear();
    if (auto source = source_.lock()) {
        // A negative row count from the data source gives no rows.
        const int n = std::max(0, source->numberOfRowsInPicker(*this));
        titles_.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) titles_.push_back(source->titleForPickerRow(*this, i));
    }
    // The old selection stays where it still names a row: selected 7 with 5 rows after a reload
    // becomes 4, and no rows gives 0, which selectedRow reports as -1.
    selected_ = titles_.empty() ? 0 : std::clamp(selected_, 0, int(titles_.size()) - 1);
    // Views still in rowViews_ are kept by layoutRows, so dropping them first makes the delegate
    // be asked anew for every row in sight.
    dropRowViews();
    layoutRows();
    changed();
}

std::string PickerView::titleForRow(int row) const {
    if (row < 0 || row >= int(titles_.size())) return {};
    return titles_[std::size_t(row)];
}

void PickerView::selectRow(int row) {
    if (titles_.empty()) return;
    const bool wasTurning = turn_.isTurning();
    turn_.stop();
    row = std::clamp(row, 0, int(titles_.size()) - 1);
    // An interrupted turn left the wheel between rows, so it is laid out again even when the row
    // is unchanged.
    if (row == selected_ && !wasTurning) return;
    selected_ = row;
    layoutRows();
    changed();
}

double PickerView::wheelPosition() const { return turn_.isTurning() ? turn_.position() : double(selected_); }

Rect PickerView::rectForRow(int row) const {
    const double middle = bounds().height() / 2;
    // The row at the wheel position is centred in the middle band: with height 180, position 2 and
    // row 3, y = 90 - 18 + 36 = 108.
    return {0, middle - kRowHeight / 2 + (row - wheelPosition()) * kRowHeight, bounds().width(), kRowHeight};
}

int PickerView::rowAt(Point p) const {
    if (titles_.empty() || !(p.y >= 0 && p.y < bounds().height())) return -1;
    const double fromMiddle = p.y - bounds().height() / 2;
    // Rounds to the nearest row: with height 180, position 2 and p.y 140, fromMiddle is 50, and 2
    // + 50/36 ≈ 3.39 gives row 3.
    const int row = int(std::lround(wheelPosition() + fromMiddle / kRowHeight));
    return row >= 0 && row < int(titles_.size()) ? row : -1;
}

std::shared_ptr<View> PickerView::viewForRow(int row) const {
    auto it = rowViews_.find(row);
    return it == rowViews_.end() ? nullptr : it->second;
}

bool PickerView::tapEnded(Point p) {
    const int row = rowAt(p);
    if (row >= 0) chooseRow(row);
    // The tap is taken even when it falls outside every row.
    return true;
}

void PickerView::chooseRow(int row) {
    if (row < 0 || row >= int(titles_.size())) return;
    selectRow(row);
    // Unlike selectRow, this reports the row even when it was already selected.
    if (auto d = delegate_.lock()) d->pickerDidSelectRow(*this, row);
}

void PickerView::didMoveToWindow() {
    if (fingerInstalled_) return;
    fingerInstalled_ = addTurningPan(
        *this, [](View& picker, PanGestureRecognizer& pan) { static_cast<PickerView&>(picker).turnByFinger(pan); });
}

void PickerView::frameSizeChanged(Size oldSize) {
    View::frameSizeChanged(oldSize);
    layoutRows();
}

void PickerView::turnByFinger(PanGestureRecognizer& pan) {
    switch (pan.state()) {
        case GestureState::Began:
            // The turn starts from wherever the wheel stands, including in the middle of a settle.
            turn_.begin(wheelPosition(), numberOfRows());
            break;
        case GestureState::Changed:
            // Changed events for a turn that never began are ignored.
            if (!turn_.isTurning()) return;
            turn_.follow(pan.translation().y);
            layoutRows();
            changed();
            break;
        case GestureState::Ended:
        case GestureState::Cancelled: {
            std::weak_ptr<View> weak = weak_from_this();
            const int from = selected_;
            turn_.release(
                [weak] {
                    // Runs as the wheel settles, so that the rows follow each step.
                    if (auto picker = std::dynamic_pointer_cast<PickerView>(weak.lock())) {
                        picker->layoutRows();
                        picker->changed();
                    }
                },
                [weak, from](int row) {
                    auto picker = std::dynamic_pointer_cast<PickerView>(weak.lock());
                    // A reload during the settle may have left fewer rows than the settled one.
                    if (!picker || row >= picker->numberOfRows()) return;
                    picker->selected_ = row;
                    picker->layoutRows();
                    picker->changed();
                    // Settling back onto the starting row is laid out but not reported.
                    if (row == from) return;
                    if (auto d = picker->delegate_.lock()) d->pickerDidSelectRow(*picker, row);
                });
            break;
        }
    }
}

void PickerView::spareRowView(const std::shared_ptr<View>& v) {
    // The view leaves the picker whether or not the pool has room for it.
    v->removeFromSuperview();
    // A delegate that never reuses must not grow the pool without end.
    if (spareRowViews_.size() < kMaxSpareRowViews) spareRowViews_.push_back(v);
}

void PickerView::dropRowViews() {
    for (auto& [row, v] : rowViews_) spareRowView(v);
    rowViews_.clear();
}

void PickerView::layoutRows() {
    auto d = delegate_.lock();
    const int n = numberOfRows();
    const double pos = wheelPosition();
    // The rows that reach into the bounds.
    const double half = bounds().height() / 2 / kRowHeight + 0.5;
    const int first = std::max(0, int(std::floor(pos - half)));
    const int last = std::min(n - 1, int(std::ceil(pos + half)));
    // Rows out of sight give their views back for others.
    for (auto it = rowViews_.begin(); it != rowViews_.end();) {
        // Without a delegate, every row view is given back.
        if (!d || it->first < first || it->first > last) {
            spareRowView(it->second);
            it = rowViews_.erase(it);
        } else {
            ++it;
        }
    }
    if (!d) return;
    auto self = weak_from_this().lock();  // the delegate may let the picker go
    for (int row = first; row <= last; ++row) {
        auto& v = rowViews_[row];
        if (!v) {
            // The most recently spared view is the one offered for reuse.
            auto reusing = spareRowViews_.empty() ? nullptr : spareRowViews_.back();
            v = d->viewForPickerRow(*this, row, reusing);
            if (!v) {
                // The delegate wants the title here; operator[] made an empty slot, which is
                // erased.
                rowViews_.erase(row);
                continue;
            }
            // The spare is taken from the pool only when the delegate returned that same view.
            if (v == reusing) spareRowViews_.pop_back();
            if (v->superviewPointer() != this) addSubview(v);
        }
        const Rect r = rectForRow(row);
        // Inset 8 points on each side within the row.
        v->setFrame({8, r.y(), std::max(0.0, r.width() - 16), r.height()});
    }
}

}  // namespace ui
