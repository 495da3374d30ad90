#include "ui/PickerView.h"

#include <algorithm>
#include <cmath>

namespace ui {

PickerView::PickerView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> source) {
    source_ = std::move(source);
    reloadAllComponents();
}

void PickerView::reloadAllComponents() {
    titles_.clear();
    if (auto source = source_.lock()) {
        const int n = std::max(0, source->numberOfRowsInPicker(*this));
        titles_.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) titles_.push_back(source->titleForPickerRow(*this, i));
    }
    selected_ = titles_.empty() ? 0 : std::clamp(selected_, 0, int(titles_.size()) - 1);
    changed();
}

std::string PickerView::titleForRow(int row) const {
    if (row < 0 || row >= int(titles_.size())) return {};
    return titles_[std::size_t(row)];
}

void PickerView::selectRow(int row) {
    if (titles_.empty()) return;
    row = std::clamp(row, 0, int(titles_.size()) - 1);
    if (row == selected_) return;
    selected_ = row;
    changed();
}

Rect PickerView::rectForRow(int row) const {
    const double middle = bounds().height() / 2;
    return {0, middle - kRowHeight / 2 + (row - selected_) * kRowHeight, bounds().width(), kRowHeight};
}

int PickerView::rowAt(Point p) const {
    if (titles_.empty() || !(p.y >= 0 && p.y < bounds().height())) return -1;
    const double fromMiddle = p.y - bounds().height() / 2;
    const int row = selected_ + int(std::lround(fromMiddle / kRowHeight));
    return row >= 0 && row < int(titles_.size()) ? row : -1;
}

bool PickerView::tapEnded(Point p) {
    const int row = rowAt(p);
    if (row >= 0) chooseRow(row);
    return true;
}

void PickerView::chooseRow(int row) {
    if (row < 0 || row >= int(titles_.size())) return;
    selectRow(row);
    if (auto d = delegate_.lock()) d->pickerDidSelectRow(*this, row);
}

}  // namespace ui
