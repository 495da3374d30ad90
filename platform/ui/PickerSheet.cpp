/*
 * Builds the picker sheets and their wheel. A sheet covers the key window with a veil and a bottom
 * panel holding the bar and a PickerWheelView. showFrom links the buttons and the wheel back to
 * the sheet through weak pointers, and close takes the sheet off the window. The wheel keeps each
 * column's selected row and drives one WheelTurn for the column under the finger. A settled turn
 * or a tap ends in select, whose change callback lets DatePickerSheet rebuild its day column for
 * the month chosen.
 */
#include "ui/PickerSheet.h"

#include <algorithm>
#include <cmath>

#include "foundation/Date.h"
#include "foundation/Format.h"
#include "ui/GestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace ui {

namespace {

const Color kTint = Color::rgb255(0, 122, 255);

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    // A month outside 1 to 12 is clamped rather than read past the table.
    return days[std::clamp(month, 1, 12) - 1];
}

// Reads one field of a date as a number. A result that does not parse gives 0, which callers clamp
// into range.
int part(double date, const char* pattern) {
    try {
        return std::stoi(foundation::formatDate(date, pattern));
    } catch (...) {
        return 0;
    }
}

}  // namespace

// ---- The wheels

void PickerWheelView::setColumns(std::vector<Column> columns) {
    // A turn in progress belongs to the old columns, so it is stopped before they are replaced.
    turn_.stop();
    columns_ = std::move(columns);
    for (auto& c : columns_) {
        // Selections are clamped without a change report; a column with no rows holds 0.
        c.selected = c.rows.empty() ? 0 : std::clamp(c.selected, 0, int(c.rows.size()) - 1);
    }
    changed();
}

void PickerWheelView::select(int column, int row) {
    if (column < 0 || column >= int(columns_.size())) return;
    auto& c = columns_[std::size_t(column)];
    if (c.rows.empty()) return;
    row = std::clamp(row, 0, int(c.rows.size()) - 1);
    // Selecting in the column that is turning stops the turn and redraws even when the row stays
    // the same, so the wheel comes to rest on it.
    if (column == turningColumn_ && turn_.isTurning()) {
        turn_.stop();
        changed();
    }
    // Only a real change reaches onChange_.
    if (row == c.selected) return;
    c.selected = row;
    changed();
    if (onChange_) onChange_(column, row);
}

std::vector<Rect> PickerWheelView::columnFrames() const {
    const double width = bounds().width(), inset = 10;
    double fixed = 0;
    int shared = 0;
    for (const auto& c : columns_) {
        if (c.width > 0) {
            fixed += c.width;
        } else {
            ++shared;
        }
    }
    // Width 320, insets of 10 and the date sheet's year column fixed at 120 leave 180 points: 90
    // each for month and day, at x 10, 130 and 220. If the fixed widths exceed the wheel, the
    // shared columns get 0.
    const double rest = std::max(0.0, width - 2 * inset - fixed);
    std::vector<Rect> out;
    double x = inset;
    for (const auto& c : columns_) {
        const double w = c.width > 0 ? c.width : (shared ? rest / shared : 0);
        out.push_back({x, 0, w, bounds().height()});
        x += w;
    }
    return out;
}

double PickerWheelView::position(int column) const {
    if (column < 0 || column >= int(columns_.size())) return 0;
    if (column == turningColumn_ && turn_.isTurning()) return turn_.position();
    return columns_[std::size_t(column)].selected;
}

int PickerWheelView::columnAt(double x) const {
    const auto frames = columnFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The spans are half-open, so an x on a boundary belongs to the right-hand column. The
        // insets give -1.
        if (x >= frames[i].x() && x < frames[i].maxX()) return int(i);
    }
    return -1;
}

bool PickerWheelView::tapEnded(Point p) {
    const int column = columnAt(p.x);
    // A tap beside the columns is still taken, with no effect.
    if (column < 0) return true;
    // The distance from the middle band, in rows. With the wheel 216 high, a tap at y 180 is 72
    // below the middle, so the column moves to its position plus 2. Taps above the middle give
    // lower rows.
    const double fromMiddle = p.y - bounds().height() / 2;
    select(column, int(std::lround(position(column) + fromMiddle / kRowHeight)));
    return true;
}

void PickerWheelView::didMoveToWindow() {
    if (fingerInstalled_) return;
    // The result is stored, so if installing does not succeed, a later move to a window tries
    // again.
    fingerInstalled_ = addTurningPan(
        *this, [](View& wheel, PanGestureRecognizer& pan) { static_cast<PickerWheelView&>(wheel).turnByFinger(pan); });
}

void PickerWheelView::turnByFinger(PanGestureRecognizer& pan) {
    switch (pan.state()) {
        case GestureState::Began: {
            // The column under the finger turns, alone, from where it stands.
            const int column = columnAt(pan.locationIn(*this).x);
            // All columns share one WheelTurn, so a column still settling is ended on its nearest
            // row before another column takes the turn.
            if (turn_.isTurning() && turningColumn_ != column) {
                // Another column still settling rests on its nearest row at once.
                const int other = turningColumn_;
                const int row = int(std::lround(turn_.position()));
                turn_.stop();
                select(other, row);
            }
            // Read before stop: a column caught while still settling goes on from its fractional
            // position instead of jumping to its selected row.
            const double from = position(column);
            turn_.stop();
            turningColumn_ = column;
            // Outside every column turningColumn_ is -1 and the turn is stopped, so Changed events
            // are ignored until the next Began.
            if (column < 0) return;
            turn_.begin(from, int(columns_[std::size_t(column)].rows.size()));
            changed();
            break;
        }
        case GestureState::Changed:
            if (!turn_.isTurning()) return;
            turn_.follow(pan.translation().y);
            changed();
            break;
        case GestureState::Ended:
        case GestureState::Cancelled: {
            // The release callbacks outlive this call. They hold the wheel weakly and do nothing
            // once it is gone.
            std::weak_ptr<View> weak = weak_from_this();
            // Captured now, because a later Began may point turningColumn_ at another column
            // before this turn settles.
            const int column = turningColumn_;
            // The first callback redraws the wheel; the second selects the row it is given, which
            // reports the change.
            turn_.release(
                          [weak] {
                              if (auto wheel = weak.lock()) static_cast<PickerWheelView&>(*wheel).changed();
                          },
                          [weak, column](int row) {
                              if (auto wheel = std::dynamic_pointer_cast<PickerWheelView>(weak.lock())) {
                                  wheel->select(column, row);
                              }
                          });
            break;
        }
    }
}

// ---- The sheet

PickerSheet::PickerSheet(std::string title) : View(Screen::main().bounds()), title_(std::move(title)) {
    // The sheet starts at screen size with the panel at its top. showFrom resizes it to the window
    // and moves the panel down.
    setBackgroundColor(Color::black().withAlpha(0.4));
    const double W = bounds().width();
    panel_ = std::make_shared<View>(Rect{0, 0, W, kBarHeight + kWheelHeight});
    panel_->setBackgroundColor(Color::white());
    auto bar = std::make_shared<View>(Rect{0, 0, W, kBarHeight});
    bar->setBackgroundColor(Color::white(0.94));
    panel_->addSubview(bar);

    const auto makeButton = [&](const char* text, double x, bool bold) {
        auto b = std::make_shared<Button>(Rect{x, 0, 64, kBarHeight});
        b->setTitle(text);
        b->setTitleColor(kTint);
        b->setFont(bold ? Font::boldSystem(16) : Font::system(16));
        bar->addSubview(b);
        return b;
    };
    cancel_ = makeButton(kCancelTitle, 4, false);
    // Both buttons are 64 wide and 4 in from their side. The title spans x 72 to W - 72, leaving 4
    // points beside each button.
    done_ = makeButton(kDoneTitle, W - 68, true);
    titleLabel_ = std::make_shared<Label>(Rect{72, 0, W - 144, kBarHeight});
    titleLabel_->setText(title_);
    titleLabel_->setFont(Font::boldSystem(16));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    bar->addSubview(titleLabel_);

    wheel_ = std::make_shared<PickerWheelView>(Rect{0, kBarHeight, W, kWheelHeight});
    wheel_->setBackgroundColor(Color::white());
    panel_->addSubview(wheel_);
    addSubview(panel_);
}

void PickerSheet::showFrom(const std::shared_ptr<View>&) {
    Window* w = Window::keyWindow();
    // A sheet already on a window is left as it is.
    if (!w || isVisible()) return;
    setFrame(w->bounds());
    Rect f = panel_->frame();
    // A window 568 high puts the 260-high panel at y 308.
    f.origin.y = bounds().height() - f.height();
    panel_->setFrame(f);
    // The buttons and the wheel reach the sheet through weak links, so that a
    // sheet nobody holds any more goes away with the window.
    std::weak_ptr<View> weak = shared_from_this();
    cancel_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto s = std::dynamic_pointer_cast<PickerSheet>(weak.lock())) s->cancel();
    });
    done_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto s = std::dynamic_pointer_cast<PickerSheet>(weak.lock())) s->done();
    });
    wheel_->setOnChange([weak](int column, int row) {
        if (auto s = std::dynamic_pointer_cast<PickerSheet>(weak.lock())) s->wheelChanged(column, row);
    });
    // From here the window holds the sheet; close is what releases it.
    w->addSubview(shared_from_this());
}

void PickerSheet::close() {
    // Holds the sheet, since removing it from the window may drop its last owner while
    // removeFromSuperview still runs.
    auto self = shared_from_this();
    removeFromSuperview();
}

void PickerSheet::cancel() {
    // A second cancel, or one after done, finds the sheet off the window and does nothing.
    if (!isVisible()) return;
    close();
    // The handler is moved out and the member cleared before the call, so it runs at most once and
    // may install a new handler while it runs.
    auto handler = std::move(onCancel_);
    onCancel_ = nullptr;
    if (handler) handler();
}

std::vector<std::shared_ptr<PickerSheet>> PickerSheet::visibleSheets() {
    std::vector<std::shared_ptr<PickerSheet>> out;
    if (Window* w = Window::keyWindow()) {
        for (const auto& v : w->subviews()) {
            // Only direct subviews of the key window count, in their subview order.
            if (auto s = std::dynamic_pointer_cast<PickerSheet>(v)) out.push_back(s);
        }
    }
    return out;
}

// ---- Date

DatePickerSheet::DatePickerSheet(std::string title, double date) : PickerSheet(std::move(title)) { setDate(date); }

void DatePickerSheet::setDate(double date) {
    // Each field is clamped to what the wheels can show: 29 February 2104 becomes 28 February
    // 2099. The date is rebuilt as that day's midnight, or kept as given if parsing fails.
    const int year = std::clamp(part(date, "yyyy"), kFirstYear, kLastYear);
    const int month = std::clamp(part(date, "MM"), 1, 12);
    const int day = std::clamp(part(date, "dd"), 1, daysInMonth(year, month));
    date_ = foundation::parseDate(foundation::format("%04d-%02d-%02d", year, month, day), "yyyy-MM-dd").value_or(date);
    showDate();
}

void DatePickerSheet::showDate() {
    const int year = part(date_, "yyyy"), month = part(date_, "MM"), day = part(date_, "dd");
    PickerWheelView::Column years, months, days;
    for (int y = kFirstYear; y <= kLastYear; ++y) years.rows.push_back(foundation::format("%d年", y));
    for (int m = 1; m <= 12; ++m) months.rows.push_back(foundation::format("%d月", m));
    // The day column's length follows the month and year, so every change rebuilds it.
    for (int d = 1; d <= daysInMonth(year, month); ++d) days.rows.push_back(foundation::format("%d日", d));
    years.selected = year - kFirstYear;
    months.selected = month - 1;
    days.selected = day - 1;
    // Only the year column has a fixed width; month and day share the rest.
    years.width = 120;
    // setColumns sends no change report, so rebuilding from wheelChanged does not call
    // wheelChanged again.
    wheel_->setColumns({years, months, days});
}

void DatePickerSheet::wheelChanged(int, int) {
    const auto& c = wheel_->columns();
    if (c.size() != 3) return;
    const int year = kFirstYear + c[0].selected, month = c[1].selected + 1;
    // The day is clamped to the new month: 31 January, then February 2023, gives 28 February, and
    // showDate then rebuilds the day column with 28 rows.
    const int day = std::min(c[2].selected + 1, daysInMonth(year, month));
    // If parsing fails, date_ is kept and the wheels go back to it.
    if (auto d = foundation::parseDate(foundation::format("%04d-%02d-%02d", year, month, day), "yyyy-MM-dd")) {
        date_ = *d;
    }
    showDate();
}

void DatePickerSheet::done() {
    if (!isVisible()) return;
    close();
    auto handler = std::move(onDone_);
    onDone_ = nullptr;
    if (handler) handler(date_);
}

// ---- List

ListPickerSheet::ListPickerSheet(std::string title, std::vector<std::string> rows, int selected)
    : PickerSheet(std::move(title)), rows_(std::move(rows)) {
    PickerWheelView::Column column;
    column.rows = rows_;
    // An out-of-range selection is clamped by setColumns.
    column.selected = selected;
    wheel_->setColumns({column});
}

int ListPickerSheet::selectedRow() const {
    if (rows_.empty()) return -1;
    return wheel_->columns().front().selected;
}

// Goes through select, so the row is clamped and a change runs the wheel's change callback.
void ListPickerSheet::selectRow(int row) { wheel_->select(0, row); }

void ListPickerSheet::done() {
    if (!isVisible()) return;
    close();
    // Read after close. With no rows it is -1, and the handler is cleared without being called.
    const int row = selectedRow();
    auto handler = std::move(onDone_);
    onDone_ = nullptr;
    if (handler && row >= 0) handler(row);
}

}  // namespace ui
