#pragma once

// A scroll view over a list of rows of one height, stacked from the top of
// its content, that holds views only for the rows in sight and a screen above
// and below them: a list of a hundred thousand rows costs what a screenful
// costs, however far it is scrolled. The owner gives the number of rows and
// a maker; a row's view is asked of the maker as the row comes near what is
// shown (again when it comes back after it went far out of sight) and is
// placed where the maker framed it, normally (0, row × height). The row views
// stand among the subviews in row order. The owner sets the content size.
// Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "ui/ScrollView.h"

namespace ui {

class RowListView : public ScrollView {
public:
    using RowMaker = std::function<std::shared_ptr<View>(std::size_t row)>;

    RowListView(Rect frame, double rowHeight);

    double rowHeight() const { return rowHeight_; }
    std::size_t rowCount() const { return count_; }
    // Takes away the row views made so far and shows count rows from maker,
    // which must not change the list's rows itself.
    void setRows(std::size_t count, RowMaker maker);
    // A row's view while it is made, or nullptr.
    std::shared_ptr<View> viewForRow(std::size_t row) const;
    // The rows that have views now: the first, and one past the last.
    std::size_t firstMadeRow() const { return first_; }
    std::size_t endMadeRow() const { return first_ + made_.size(); }

protected:
    void didScroll() override;
    void frameSizeChanged(Size oldSize) override;

private:
    // Makes the views of the rows near what is shown and lets go of the others.
    void fill();
    void clear();

    double rowHeight_;
    std::size_t count_ = 0;
    RowMaker maker_;
    // The views of rows first_ .. first_ + made_.size() - 1; a row the maker
    // gave nothing for holds nullptr.
    std::size_t first_ = 0;
    std::deque<std::shared_ptr<View>> made_;
    bool filling_ = false;
};

}  // namespace ui
