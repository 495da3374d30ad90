#pragma once

// A one-column picker that lies in a page like any other control: its rows
// are titled by a data source, the row in the middle band is the selected
// one, and a tap on a row chooses it: the picker turns to that row and
// reports it to the delegate (the row already selected included, so that
// the first row can be chosen too). Rows beyond the picker's height are
// reached by tapping the rows at its edges. Hidden and shown as views are.
// The display draws the rows. Main thread only.

#include <memory>
#include <string>

#include "ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfRowsInPicker(PickerView& picker) = 0;
    virtual std::string titleForPickerRow(PickerView& picker, int row) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual void pickerDidSelectRow(PickerView& /*picker*/, int /*row*/) {}
};

class PickerView : public View {
public:
    static constexpr double kRowHeight = 36;

    explicit PickerView(Rect frame = {});

    void setDataSource(std::weak_ptr<PickerViewDataSource> source);
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }

    // Asks the data source again; the selection stays where it can.
    void reloadAllComponents();
    int numberOfRows() const { return int(titles_.size()); }
    // The title of a row; "" outside the rows.
    std::string titleForRow(int row) const;
    // The row in the middle band; -1 without rows.
    int selectedRow() const { return titles_.empty() ? -1 : selected_; }
    // Turns to a row (clamped) without reporting it.
    void selectRow(int row);

    // The row under a point of the picker, or -1.
    int rowAt(Point locationInSelf) const;
    // Where a row lies in the picker's bounds (above or below it when out of sight).
    Rect rectForRow(int row) const;

    // The rider taps a row: it is chosen.
    bool tapEnded(Point locationInSelf) override;
    // The rider chooses a row, as a tap on it would.
    void chooseRow(int row);

private:
    std::weak_ptr<PickerViewDataSource> source_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<std::string> titles_;
    int selected_ = 0;
};

}  // namespace ui
