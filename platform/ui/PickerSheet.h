#pragma once

// Picker sheets, laid over the key window as action sheets are: a veil over
// the screen and, at its bottom, a bar with "取消", the title and "完成"
// above a wheel. The date sheet picks a calendar date (year, month, day
// wheels), the list sheet one row of texts. "完成" reports the date or the
// row to the done handler, "取消" calls the cancel handler; either closes
// the sheet. A vertical drag turns the wheel under the finger, which settles
// on the row nearest the middle band; a tap on a wheel row above or below
// the band turns that wheel to it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"
#include "ui/WheelTurn.h"

namespace ui {

// The wheels of a sheet: columns of texts, each with its selected row shown
// in the middle band. The display draws them.
class PickerWheelView : public View {
public:
    static constexpr double kRowHeight = 36;

    struct Column {
        std::vector<std::string> rows;
        int selected = 0;
        double width = 0;  // points; 0 shares the rest equally
    };
    // Rows beyond the wheel's height do not show over the bar above it.
    explicit PickerWheelView(Rect frame = {}) : View(frame) { setClipsToBounds(true); }

    const std::vector<Column>& columns() const { return columns_; }
    void setColumns(std::vector<Column> columns);
    // Turns a column to a row (clamped); reports the change.
    void select(int column, int row);
    void setOnChange(std::function<void(int column, int row)> f) { onChange_ = std::move(f); }
    // The frame of each column in the wheel's bounds.
    std::vector<Rect> columnFrames() const;
    // Where a column stands now: its row (fractional) in the middle band,
    // between rows while it turns under the finger or settles.
    double position(int column) const;

    bool tapEnded(Point locationInSelf) override;

protected:
    void didMoveToWindow() override;

private:
    int columnAt(double x) const;
    void turnByFinger(PanGestureRecognizer& pan);

    std::vector<Column> columns_;
    std::function<void(int, int)> onChange_;
    WheelTurn turn_{kRowHeight};
    int turningColumn_ = -1;
    bool fingerInstalled_ = false;
};

class PickerSheet : public View {
public:
    static constexpr double kBarHeight = 44;
    static constexpr double kWheelHeight = 216;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kDoneTitle = "完成";

    const std::string& title() const { return title_; }
    std::shared_ptr<PickerWheelView> wheel() const { return wheel_; }
    std::shared_ptr<Button> cancelButton() const { return cancel_; }
    std::shared_ptr<Button> doneButton() const { return done_; }

    // Lays the sheet over the key window, its panel at the bottom; the anchor
    // is where the sheet was asked from (a phone shows it at the bottom
    // whatever the anchor). Nothing happens without a key window or when shown.
    void showFrom(const std::shared_ptr<View>& anchor);
    bool isVisible() const { return superview() != nullptr; }
    void setOnCancel(std::function<void()> f) { onCancel_ = std::move(f); }
    // The rider's "取消" and "完成".
    void cancel();
    virtual void done() = 0;

    // The sheets on the key window now, oldest first.
    static std::vector<std::shared_ptr<PickerSheet>> visibleSheets();

protected:
    explicit PickerSheet(std::string title);
    void close();
    virtual void wheelChanged(int /*column*/, int /*row*/) {}

    std::shared_ptr<PickerWheelView> wheel_;

private:
    std::string title_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Button> cancel_, done_;
    std::shared_ptr<Label> titleLabel_;
    std::function<void()> onCancel_;
};

// A calendar date: dates are seconds since the Unix epoch; the wheels show
// the year, month and day of the date in the app's time zone, and done
// reports that day's midnight there.
class DatePickerSheet : public PickerSheet {
public:
    static constexpr int kFirstYear = 1970;
    static constexpr int kLastYear = 2099;

    DatePickerSheet(std::string title, double date);
    double date() const { return date_; }
    // Turns the wheels to the day of this date.
    void setDate(double date);
    void setOnDone(std::function<void(double date)> f) { onDone_ = std::move(f); }
    void done() override;

protected:
    void wheelChanged(int column, int row) override;

private:
    void showDate();
    double date_ = 0;
    std::function<void(double)> onDone_;
};

// One row of texts; done reports the row shown (nothing when there are no rows).
class ListPickerSheet : public PickerSheet {
public:
    ListPickerSheet(std::string title, std::vector<std::string> rows, int selected);
    const std::vector<std::string>& rows() const { return rows_; }
    int selectedRow() const;
    void selectRow(int row);
    void setOnDone(std::function<void(int row)> f) { onDone_ = std::move(f); }
    void done() override;

private:
    std::vector<std::string> rows_;
    std::function<void(int)> onDone_;
};

}  // namespace ui
