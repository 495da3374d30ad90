#pragma once

// Tables: sections with reusable header views and heights, rows with reusable cells,
// reload, row deletion with an animation kind, scrolling to a row,
// selection and swipe-to-delete. On every reload the table asks the number
// of sections and rows and the height of every row, in order, and then the
// cells of the rows in view (and a screen above and below), each after its
// height; scrolling asks the cells that come into view.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableStyle { Plain, Grouped };
enum class RowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
enum class ScrollPosition { None, Top, Middle, Bottom };
enum class CellStyle { Default, Value1, Value2, Subtitle };
enum class CellSelectionStyle { None, Blue, Gray, Default };
enum class CellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class SeparatorStyle { None, SingleLine };

class TableView;

class TableViewCell : public View {
public:
    explicit TableViewCell(CellStyle style = CellStyle::Default, std::string reuseIdentifier = "");

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    CellStyle style() const { return style_; }
    std::shared_ptr<View> contentView() const { return contentView_; }
    // Made on first use, inside the content view.
    Label& textLabel();
    Label& detailTextLabel();
    ImageView& imageView();
    bool hasTextLabel() const { return textLabel_ != nullptr; }

    CellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(CellSelectionStyle s) { selectionStyle_ = s; }
    CellAccessory accessoryType() const { return accessory_; }
    void setAccessoryType(CellAccessory a) { accessory_ = a; }
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> v);
    bool isSelected() const { return selected_; }
    void setSelected(bool on, bool animated = false);

    // The "删除" button of a swipe, while it shows.
    std::shared_ptr<Button> deleteConfirmationButton() const { return deleteButton_; }

    virtual void prepareForReuse() {}
    bool tapEnded(Point locationInSelf) override;

protected:
    void layoutSubviews() override;

private:
    friend class TableView;
    std::string reuseIdentifier_;
    CellStyle style_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<Button> deleteButton_;
    CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
    CellAccessory accessory_ = CellAccessory::None;
    bool selected_ = false;
    std::weak_ptr<TableView> table_;
};

// A section header (or footer) view that the table keeps for reuse, as it
// keeps cells: a reload or a scroll hands it back through
// dequeueReusableHeaderFooterView for the delegate to configure anew.
class TableViewHeaderFooterView : public View {
public:
    explicit TableViewHeaderFooterView(Rect frame = {}, std::string reuseIdentifier = "")
        : View(frame), reuseIdentifier_(std::move(reuseIdentifier)) {}
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) = 0;
    virtual std::string titleForHeader(TableView&, int /*section*/) { return {}; }
    // Rows that may be deleted with a swipe.
    virtual bool canEditRow(TableView&, IndexPath) { return false; }
    virtual void commitDelete(TableView&, IndexPath) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A negative height means the table's own height.
    virtual double heightForRow(TableView&, IndexPath) { return -1; }
    // The heights of all rows of a section at once, in place of heightForRow
    // (nullptr: ask row by row; a list of another length is not taken): for
    // a long list whose heights were worked out with its rows, off the main
    // thread.
    virtual const std::vector<double>* rowHeights(TableView&, int /*section*/) { return nullptr; }
    virtual double heightForHeader(TableView&, int /*section*/) { return -1; }
    virtual double heightForFooter(TableView&, int /*section*/) { return -1; }
    virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooter(TableView&, int /*section*/) { return nullptr; }
    virtual void didSelectRow(TableView&, IndexPath) {}
    virtual void didDeselectRow(TableView&, IndexPath) {}
    virtual std::string titleForDeleteConfirmation(TableView&, IndexPath) { return "删除"; }
};

class TableView : public ScrollView {
public:
    explicit TableView(Rect frame = {}, TableStyle style = TableStyle::Plain);

    TableStyle style() const { return style_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> ds) { dataSource_ = std::move(ds); }
    void setTableDelegate(std::weak_ptr<TableViewDelegate> d);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double h) { headerHeight_ = h; }
    double sectionFooterHeight() const { return footerHeight_; }
    void setSectionFooterHeight(double h) { footerHeight_ = h; }
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle s) { separatorStyle_ = s; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color c) { separatorColor_ = c; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> v);

    void reloadData();
    void deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation);
    void insertRows(const std::vector<IndexPath>& rows, RowAnimation animation);
    void reloadSections(const std::vector<int>& sections, RowAnimation animation);
    // The animation kind of the last row or section change.
    std::optional<RowAnimation> lastRowAnimation() const { return lastAnimation_; }
    // How many reloads (of any kind) the table has done.
    int reloadCount() const { return reloads_; }

    int numberOfSections() const { return int(sections_.size()); }
    int numberOfRows(int section) const;
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // A header view of that identifier that left the screen or the last
    // reload, or nullptr. A reload hands a section's header back first to
    // the same section, so a table reloaded in place keeps its header views.
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);
    // The cell of a row in view, or nullptr.
    std::shared_ptr<TableViewCell> cellForRow(IndexPath ip) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The header view of a section in view, or nullptr.
    std::shared_ptr<View> headerView(int section) const;
    Rect rectForRow(IndexPath ip) const;
    Rect rectForHeader(int section) const;

    void scrollToRow(IndexPath ip, ScrollPosition position, bool animated);
    void selectRow(IndexPath ip, bool animated, ScrollPosition position = ScrollPosition::None);
    void deselectRow(IndexPath ip, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

    bool isEditing() const { return editing_; }
    void setEditing(bool on, bool animated = false);

    // Swipe to delete: a leftward drag over a row that the data source lets
    // delete shows the row's "删除" button at its right end once the finger
    // has gone half the button's width; a tap on it deletes the row through
    // the data source. One row of one table shows it at a time, until the
    // rider's next touch: the window hides it on any other tap (a tap in
    // its table does nothing more) and at the start of any drag.
    static constexpr double kDeleteButtonWidth = 82;
    // The table whose row shows its "删除" now, or nullptr.
    static std::shared_ptr<TableView> showingDeleteConfirmation();
    // That row's button, or nullptr.
    std::shared_ptr<Button> shownDeleteButton() const;
    void hideDeleteConfirmation();

    // A tap of the rider on a cell.
    void tapCell(TableViewCell& cell);

protected:
    void didScroll() override;
    void frameSizeChanged(Size oldSize) override;
    bool beginSwipe(Point start, Point finger) override;
    void swipeMoved(Point travel) override;

private:
    bool showDeleteConfirmation(IndexPath ip);
    struct Section {
        double header = 0, footer = 0, top = 0;
        std::vector<double> rows;
        std::vector<double> rowTops;
    };
    void measure();
    void layoutVisible();
    void recycleAll();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    // Leaves a header view to the pool (still on screen until dropStaleHeaders).
    void recycleHeader(const std::shared_ptr<View>& view);
    // Takes off the screen the pooled header views the last layout did not use.
    void dropStaleHeaders();
    bool valid(IndexPath ip) const;

    TableStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44;
    double headerHeight_ = 22;
    double footerHeight_ = 0;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_ = Color::white(0.88);
    std::shared_ptr<View> backgroundView_, tableHeaderView_, tableFooterView_;

    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
    std::map<int, std::shared_ptr<View>> headers_, footers_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusable_;
    std::map<std::string, std::deque<std::shared_ptr<TableViewHeaderFooterView>>> reusableHeaders_;
    std::optional<IndexPath> selected_;
    std::optional<RowAnimation> lastAnimation_;
    bool editing_ = false;
    bool laidOut_ = false;
    int reloads_ = 0;
    bool inLayout_ = false;
    std::optional<IndexPath> swipeRow_;
};

}  // namespace ui
