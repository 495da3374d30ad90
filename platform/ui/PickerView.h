#pragma once

// A one-column picker wheel that lies in a page like any other control: its
// rows are titled by a data source (or shown by views the delegate gives),
// the row in the middle band is the selected one. A vertical drag turns the
// wheel and it settles on the row nearest the band, which is then reported
// to the delegate when it is another row than before; a tap on a row
// chooses it: the picker turns to that row and reports it (the row already
// selected included, so that the first row can be chosen too). Hidden and
// shown as views are. The display draws the band and the titles. Main
// thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"
#include "ui/WheelTurn.h"

namespace ui {

class PanGestureRecognizer;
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
    // A view that shows a row in place of its title (a label of the page's
    // own look), or nullptr for the title. reusing is a view of a row that
    // went out of sight, for the page to fill anew, or nullptr. The picker
    // asks for the rows in sight and frames the views in their rows.
    virtual std::shared_ptr<View> viewForPickerRow(PickerView& /*picker*/, int /*row*/,
                                                   std::shared_ptr<View> /*reusing*/) {
        return nullptr;
    }
};

class PickerView : public View {
public:
    static constexpr double kRowHeight = 36;

    explicit PickerView(Rect frame = {});

    void setDataSource(std::weak_ptr<PickerViewDataSource> source);
    // Asks the row views anew.
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }

    // Asks the data source (and the delegate's row views) again; the selection stays where it can.
    void reloadAllComponents();
    int numberOfRows() const { return int(titles_.size()); }
    // The title of a row; "" outside the rows.
    std::string titleForRow(int row) const;
    // The row in the middle band; -1 without rows. While the wheel turns it
    // is the row it turned from, until it settles.
    int selectedRow() const { return titles_.empty() ? -1 : selected_; }
    // Turns to a row (clamped) without reporting it.
    void selectRow(int row);
    // Where the wheel stands now: the row (fractional) in the middle band,
    // between rows while it turns under the finger or settles.
    double wheelPosition() const;
    bool isTurning() const { return turn_.isTurning(); }

    // The row under a point of the picker, or -1.
    int rowAt(Point locationInSelf) const;
    // Where a row lies in the picker's bounds (above or below it when out of sight).
    Rect rectForRow(int row) const;
    // The delegate's view of a row in sight, or nullptr.
    std::shared_ptr<View> viewForRow(int row) const;

    // The rider taps a row: it is chosen.
    bool tapEnded(Point locationInSelf) override;
    // The rider chooses a row, as a tap on it would.
    void chooseRow(int row);

protected:
    void didMoveToWindow() override;
    void frameSizeChanged(Size oldSize) override;

private:
    void turnByFinger(PanGestureRecognizer& pan);
    void spareRowView(const std::shared_ptr<View>& v);
    void dropRowViews();
    void layoutRows();

    static constexpr std::size_t kMaxSpareRowViews = 16;

    std::weak_ptr<PickerViewDataSource> source_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<std::string> titles_;
    int selected_ = 0;
    WheelTurn turn_{kRowHeight};
    bool fingerInstalled_ = false;
    std::map<int, std::shared_ptr<View>> rowViews_;
    std::vector<std::shared_ptr<View>> spareRowViews_;
};

}  // namespace ui
