/*
 * Lays out a list of sections from a data source and a delegate, and draws only what is near the
 * screen. measure computes the position of every header, row and footer in advance and sets the
 * content size. layoutVisible then keeps cells and header views only for what lies within one
 * frame height above and below what is shown, taking cells from and returning them to pools keyed
 * by reuse identifier. reloadData, and each row and section edit, recycles everything, measures
 * again, keeps the offset within the new content and lays out again. A leftward swipe on an
 * editable row, through the scroll view's swipe hooks, shows a delete button on that cell; a weak
 * pointer at file scope lets only one table show such a button. Cells lay out their lazily made
 * labels and image, and report taps to their table.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace ui {

namespace {

// More than a screen and its neighbours can hold of the shortest headers.
constexpr std::size_t kMaxPooledHeaders = 256;

// The one table whose row shows its "删除".
std::weak_ptr<TableView> gShowingDelete;

}  // namespace

// ---- Cell

TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : View({0, 0, 320, 44}), reuseIdentifier_(std::move(reuseIdentifier)), style_(style) {
    // The content view fills the cell and resizes with it, so the labels, which resize with it,
    // follow the cell's size.
    contentView_ = std::make_shared<View>(Rect{0, 0, 320, 44});
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(contentView_);
    setBackgroundColor(Color::white());
}

Label& TableViewCell::textLabel() {
    if (!textLabel_) {
        // The text label starts inset by 15 points from each side and takes the cell's full
        // height.
        textLabel_ = std::make_shared<Label>(Rect{15, 0, frame().width() - 30, frame().height()});
        textLabel_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        textLabel_->setFont(Font::boldSystem(17));
        contentView_->addSubview(textLabel_);
        // Each newly made part has layoutSubviews place all parts again, since a new image or
        // detail label shifts or splits the others.
        layoutSubviews();
    }
    return *textLabel_;
}

Label& TableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        // Subtitle cells use a smaller detail font, and Value1 cells a gray detail colour.
        detailTextLabel_->setFont(Font::system(style_ == CellStyle::Subtitle ? 14 : 17));
        detailTextLabel_->setTextColor(style_ == CellStyle::Value1 ? Color::gray() : Color::black());
        contentView_->addSubview(detailTextLabel_);
        layoutSubviews();
    }
    return *detailTextLabel_;
}

ImageView& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        layoutSubviews();
    }
    return *imageView_;
}

// Example: in a 320 by 44 Subtitle cell with a 30 by 30 image, the image sits at (15, 7), x
// becomes 60, the text label is {60, 4, 245, 18} and the detail label is {60, 22, 245, 18}.
void TableViewCell::layoutSubviews() {
    const double w = frame().width(), h = frame().height();
    double x = 15;
    // An image view with no image takes no room.
    if (imageView_ && imageView_->image()) {
        const Size s = imageView_->image()->size();
        imageView_->setFrame({x, (h - s.height) / 2, s.width, s.height});
        x += s.width + 15;
    }
    if (textLabel_) {
        if (style_ == CellStyle::Subtitle && detailTextLabel_) {
            textLabel_->setFrame({x, 4, w - x - 15, h / 2 - 4});
            detailTextLabel_->setFrame({x, h / 2, w - x - 15, h / 2 - 4});
        } else if (style_ == CellStyle::Value1 && detailTextLabel_) {
            textLabel_->setFrame({x, 0, (w - x) / 2, h});
            detailTextLabel_->setFrame({x + (w - x) / 2, 0, (w - x) / 2 - 15, h});
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
        } else {
            textLabel_->setFrame({x, 0, w - x - 15, h});
        }
    }
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) {
        const Rect f = accessoryView_->frame();
        // The accessory view keeps its size and is centred vertically, 10 points from the right.
        // Example: a 20 by 20 view in a 320 by 44 cell goes to (290, 12).
        accessoryView_->setFrame({frame().width() - f.width() - 10, (frame().height() - f.height()) / 2, f.width(),
                                  f.height()});
        addSubview(accessoryView_);
    }
}

void TableViewCell::setSelected(bool on, bool) {
    selected_ = on;
    changed();
}

// A cell not placed by a table does not take the tap.
bool TableViewCell::tapEnded(Point) {
    if (auto table = table_.lock()) {
        table->tapCell(*this);
        return true;
    }
    return false;
}

// ---- Table

TableView::TableView(Rect frame, TableStyle style) : ScrollView(frame), style_(style) {
    if (style == TableStyle::Grouped) {
        headerHeight_ = 10;
        footerHeight_ = 10;
        setBackgroundColor(Color::white(0.94));
    } else {
        setBackgroundColor(Color::white());
    }
}

void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> d) {
    tableDelegate_ = d;
    // The table delegate also serves as the scroll delegate; if it has already expired, the scroll
    // delegate is set to none.
    setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 keeps the background behind every row, which layoutVisible inserts above it.
        insertSubview(backgroundView_, 0);
    }
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(v);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // Before the first layout nothing is measured yet, and the next reloadData measures.
    if (laidOut_) {
        measure();
        layoutVisible();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(v);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (laidOut_) {
        measure();
        layoutVisible();
    }
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= int(sections_.size())) return 0;
    return int(sections_[std::size_t(section)].rows.size());
}

bool TableView::valid(IndexPath ip) const {
    return ip.section >= 0 && ip.section < int(sections_.size()) && ip.row >= 0 &&
           ip.row < int(sections_[std::size_t(ip.section)].rows.size());
}

void TableView::measure() {
    auto ds = dataSource_.lock();
    auto del = tableDelegate_.lock();
    sections_.clear();
    // Sections start below the table header view, which always sits at the top, full width.
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    if (tableHeaderView_) tableHeaderView_->setFrame({0, 0, frame().width(), tableHeaderView_->frame().height()});
    // No data source, or a negative section count, means no sections; the data source is used
    // below only when count is above zero, so it is present there.
    const int count = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    for (int s = 0; s < count; ++s) {
        Section sec;
        sec.top = y;
        // A height below zero from the delegate, or no delegate, means the default height.
        double hh = del ? del->heightForHeader(*this, s) : -1;
        // A plain table shows a header only where the page gives a title or a height.
        if (hh < 0) hh = (style_ == TableStyle::Plain && ds->titleForHeader(*this, s).empty()) ? 0 : headerHeight_;
        sec.header = hh;
        y += hh;
        const int rows = std::max(0, ds->numberOfRows(*this, s));
        const std::vector<double>* given = del ? del->rowHeights(*this, s) : nullptr;
        // A heights vector of the wrong length is ignored, and the heights come per row from the
        // delegate.
        if (given && given->size() != std::size_t(rows)) given = nullptr;
        sec.rowTops.reserve(std::size_t(rows));
        sec.rows.reserve(std::size_t(rows));
        for (int r = 0; r < rows; ++r) {
            double h = given ? (*given)[std::size_t(r)] : del ? del->heightForRow(*this, {s, r}) : -1;
            // The negated test catches both negative heights and NaN, which fall back to
            // rowHeight_.
            if (!(h >= 0)) h = rowHeight_;
            sec.rowTops.push_back(y);
            sec.rows.push_back(h);
            y += h;
        }
        double fh = del ? del->heightForFooter(*this, s) : -1;
        if (fh < 0) fh = style_ == TableStyle::Grouped ? footerHeight_ : 0;
        sec.footer = fh;
        y += fh;
        sections_.push_back(std::move(sec));
    }
    // The table footer view follows the last section, and its height ends the content.
    if (tableFooterView_) {
        tableFooterView_->setFrame({0, y, frame().width(), tableFooterView_->frame().height()});
        y += tableFooterView_->frame().height();
    }
    // The content is as wide as the frame, so the table does not scroll sideways.
    setContentSize({frame().width(), y});
}

Rect TableView::rectForRow(IndexPath ip) const {
    // An index path outside the measured sections gives an empty rect.
    if (!valid(ip)) return {};
    const auto& sec = sections_[std::size_t(ip.section)];
    return {0, sec.rowTops[std::size_t(ip.row)], frame().width(), sec.rows[std::size_t(ip.row)]};
}

Rect TableView::rectForHeader(int section) const {
    if (section < 0 || section >= int(sections_.size())) return {};
    const auto& sec = sections_[std::size_t(section)];
    return {0, sec.top, frame().width(), sec.header};
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // A reused cell must not bring the button of the row it showed before.
    if (cell->deleteButton_) {
        cell->deleteButton_->removeFromSuperview();
        cell->deleteButton_.reset();
    }
    cell->setSelected(false);
    // A cell with no reuse identifier is not pooled and is dropped once nothing else holds it.
    if (!cell->reuseIdentifier().empty()) reusable_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleHeader(const std::shared_ptr<View>& view) {
    auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
    if (reusable && !reusable->reuseIdentifier().empty()) {
        auto& pool = reusableHeaders_[reusable->reuseIdentifier()];
        // A pooled header stays a subview of the table until dropStaleHeaders, so a header
        // dequeued again during the same layout need not be added again.
        pool.push_back(reusable);
        // A delegate that never dequeues must not grow the pool without end.
        if (pool.size() > kMaxPooledHeaders) {
            pool.front()->removeFromSuperview();
            pool.pop_front();
        }
    } else {
        view->removeFromSuperview();
    }
}

void TableView::dropStaleHeaders() {
    for (auto& [id, pool] : reusableHeaders_) {
        for (auto& v : pool) {
            // Run at the end of layoutVisible, this removes the pooled headers no section took
            // back in this pass.
            if (v->superviewPointer() == this) v->removeFromSuperview();
        }
    }
}

void TableView::recycleAll() {
    for (auto& [ip, cell] : cells_) recycle(cell);
    cells_.clear();
    // In section order, so that each section gets its own header view back.
    for (auto& [s, v] : headers_) recycleHeader(v);
    headers_.clear();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    footers_.clear();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    // Cells come back last in, first out.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
    auto it = reusableHeaders_.find(identifier);
    if (it == reusableHeaders_.end() || it->second.empty()) return nullptr;
    // Header views come back first in, first out, in the order recycleAll returned them.
    auto view = it->second.front();
    it->second.pop_front();
    view->prepareForReuse();
    return view;
}

void TableView::layoutVisible() {
    // A data source or delegate call that scrolls the table does not start a nested layout; the
    // outer pass works on.
    if (inLayout_) return;
    inLayout_ = true;
    auto ds = dataSource_.lock();
    auto del = tableDelegate_.lock();
    const double top = contentOffset().y - frame().height();
    const double bottom = contentOffset().y + 2 * frame().height();
    // A span counts if any part of it lies in the window, from one frame height above the offset
    // to two below it.
    auto inRange = [&](double y, double h) { return y + h > top && y < bottom; };

    // Rows that left the range go back to the pool.
    for (auto it = cells_.begin(); it != cells_.end();) {
        const Rect r = rectForRow(it->first);
        // A cell whose row no longer exists after a measure is recycled as well.
        if (!valid(it->first) || !inRange(r.y(), r.height())) {
            recycle(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    for (int s = 0; s < int(sections_.size()); ++s) {
        const auto& sec = sections_[std::size_t(s)];
        // The section's header view.
        const bool headerIn = sec.header > 0 && inRange(sec.top, sec.header);
        auto h = headers_.find(s);
        if (headerIn && h == headers_.end() && del) {
            if (auto view = del->viewForHeader(*this, s)) {
                view->setFrame({0, sec.top, frame().width(), sec.header});
                // A reused header view may still stand where it stood before the reload.
                if (view->superviewPointer() != this) addSubview(view);
                headers_[s] = view;
            }
        } else if (!headerIn && h != headers_.end()) {
            recycleHeader(h->second);
            headers_.erase(h);
        }
        // Rows lie in order: the first that reaches into the range is found
        // by halving, so a frame costs what its rows in sight do, however
        // long the table.
        const auto first = std::partition_point(sec.rowTops.begin(), sec.rowTops.end(), [&](const double& y) {
            // The predicate gets a reference into rowTops, and its offset from the start gives the
            // row's index into rows.
            const std::size_t r = std::size_t(&y - sec.rowTops.data());
            return y + sec.rows[r] <= top;
        });
        for (int r = int(first - sec.rowTops.begin()); r < int(sec.rows.size()); ++r) {
            // The first row that starts at or below the bottom ends the section's scan.
            if (sec.rowTops[std::size_t(r)] >= bottom) break;
            const IndexPath ip{s, r};
            // Rows that already have a cell keep it; without a data source no rows are made.
            if (!inRange(sec.rowTops[std::size_t(r)], sec.rows[std::size_t(r)]) || cells_.count(ip) || !ds) continue;
            auto cell = ds->cellForRow(*this, ip);
            if (!cell) continue;
            // The cell is given this table so that its taps reach tapCell.
            cell->table_ = std::static_pointer_cast<TableView>(shared_from_this());
            // The cell's frame comes from the measured rows, not from the size the data source
            // gave it.
            cell->setFrame(rectForRow(ip));
            // Its picture and labels take their places for what it shows now
            // (a reused cell keeps its size, so setFrame does not lay it out).
            cell->layoutSubviews();
            // A cell shows as selected only if its row is the selected one, so a reused cell does
            // not bring an old selection along.
            cell->setSelected(selected_ && *selected_ == ip);
            // New cells go just above the background, below every header view.
            insertSubview(cell, backgroundView_ ? 1 : 0);
            cells_[ip] = cell;
        }
    }
    dropStaleHeaders();
    // Header views stand above the rows (rows go in below them, so this is
    // needed only when something else went on top).
    const auto& subs = subviews();
    // The header views count as on top when the last headers_.size() subviews are all shown header
    // views. Example: with 2 headers among 10 subviews, subviews 8 and 9 must both be header
    // views.
    bool onTop = subs.size() >= headers_.size();
    if (onTop && !headers_.empty()) {
        std::vector<const View*> shown;
        shown.reserve(headers_.size());
        for (const auto& [s, v] : headers_) shown.push_back(v.get());
        // Sorting the pointers lets each subview be checked with a binary search.
        std::sort(shown.begin(), shown.end(), std::less<const View*>());
        for (std::size_t i = subs.size() - headers_.size(); onTop && i < subs.size(); ++i) {
            onTop = std::binary_search(shown.begin(), shown.end(), static_cast<const View*>(subs[i].get()),
                                       std::less<const View*>());
        }
    }
    if (!onTop) {
        for (auto& [s, v] : headers_) bringSubviewToFront(v);
    }
    laidOut_ = true;
    inLayout_ = false;
}

void TableView::reloadData() {
    ++reloads_;
    recycleAll();
    measure();
    // A selection whose row no longer exists is dropped.
    if (selected_ && !valid(*selected_)) selected_.reset();
    // Keep the offset within the new content.
    const Point lo = minimumOffset(), hi = maximumOffset();
    const Point o = contentOffset();
    const Point clamped{std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    // A finger still on the content keeps the offset where it is.
    if (clamped != o && !isDragging()) setBoundsOrigin(clamped);
    layoutVisible();
}

void TableView::deleteRows(const std::vector<IndexPath>&, RowAnimation animation) {
    // The animation kind is kept and the whole table reloads.
    lastAnimation_ = animation;
    reloadData();
}

void TableView::insertRows(const std::vector<IndexPath>&, RowAnimation animation) {
    lastAnimation_ = animation;
    reloadData();
}

void TableView::reloadSections(const std::vector<int>&, RowAnimation animation) {
    lastAnimation_ = animation;
    reloadData();
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath ip) const {
    auto it = cells_.find(ip);
    return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [ip, c] : cells_) {
        const Rect r = rectForRow(ip);
        // Only cells that show at least partly in the frame count, not all those made in the wider
        // window.
        if (r.maxY() > contentOffset().y && r.y() < contentOffset().y + frame().height()) out.push_back(c);
    }
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [ip, c] : cells_) {
        const Rect r = rectForRow(ip);
        if (r.maxY() > contentOffset().y && r.y() < contentOffset().y + frame().height()) out.push_back(ip);
    }
    return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [ip, c] : cells_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerView(int section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

void TableView::scrollToRow(IndexPath ip, ScrollPosition position, bool animated) {
    if (!valid(ip)) return;
    const Rect r = rectForRow(ip);
    double y = contentOffset().y;
    const double h = frame().height();
    switch (position) {
    case ScrollPosition::Top: y = r.y(); break;
    // Example: a row at y 1000, 44 tall, in a 568-point frame gives y = 1022 - 284 = 738 before
    // clamping.
    case ScrollPosition::Middle: y = r.midY() - h / 2; break;
    case ScrollPosition::Bottom: y = r.maxY() - h; break;
    case ScrollPosition::None:
        // With no position the table scrolls the least distance that shows the whole row, or not
        // at all if it is already fully shown.
        if (r.y() < y) y = r.y();
        else if (r.maxY() > y + h) y = r.maxY() - h;
        break;
    }
    // The target is clamped so that scrolling to a last row does not move past the content's end.
    y = std::clamp(y, minimumOffset().y, maximumOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

void TableView::selectRow(IndexPath ip, bool animated, ScrollPosition position) {
    if (!valid(ip)) return;
    if (selected_) {
        // The previously selected row's cell, if it is made, shows as unselected before the new
        // one is marked.
        if (auto c = cellForRow(*selected_)) c->setSelected(false);
    }
    selected_ = ip;
    if (auto c = cellForRow(ip)) c->setSelected(true, animated);
    if (position != ScrollPosition::None) scrollToRow(ip, position, animated);
}

void TableView::deselectRow(IndexPath ip, bool animated) {
    if (auto c = cellForRow(ip)) c->setSelected(false, animated);
    if (selected_ && *selected_ == ip) selected_.reset();
}

void TableView::setEditing(bool on, bool) {
    editing_ = on;
    changed();
}

std::shared_ptr<TableView> TableView::showingDeleteConfirmation() {
    // A reload or a scroll may have taken the row, and its button, away.
    auto table = gShowingDelete.lock();
    // Gives null once no made cell of that table still holds a button.
    return table && table->shownDeleteButton() ? table : nullptr;
}

std::shared_ptr<Button> TableView::shownDeleteButton() const {
    for (const auto& [ip, c] : cells_) {
        if (c->deleteButton_) return c->deleteButton_;
    }
    return nullptr;
}

void TableView::hideDeleteConfirmation() {
    for (auto& [ip, c] : cells_) {
        if (c->deleteButton_) {
            c->deleteButton_->removeFromSuperview();
            c->deleteButton_.reset();
        }
    }
    // The global is cleared only when it points at this table.
    if (gShowingDelete.lock().get() == this) gShowingDelete.reset();
}

bool TableView::showDeleteConfirmation(IndexPath ip) {
    auto ds = dataSource_.lock();
    auto cell = cellForRow(ip);
    // Only a made cell on a row the data source lets be edited can show the button.
    if (!ds || !cell || !ds->canEditRow(*this, ip)) return false;
    // One row at a time shows its button.
    if (auto other = gShowingDelete.lock()) other->hideDeleteConfirmation();
    auto del = tableDelegate_.lock();
    // Without a delegate the default title string is used.
    const std::string title = del ? del->titleForDeleteConfirmation(*this, ip) : std::string("删除");
    auto button = std::make_shared<Button>(
        Rect{cell->frame().width() - kDeleteButtonWidth, 0, kDeleteButtonWidth, cell->frame().height()});
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->setBackgroundColor(Color::rgb255(255, 59, 48));
    std::weak_ptr<TableView> weakTable = std::static_pointer_cast<TableView>(shared_from_this());
    std::weak_ptr<TableViewCell> weakCell = cell;
    // The action holds the table and cell weakly and looks the row up at tap time, since the cell
    // may have been reused for another row.
    button->addAction(ControlEvent::TouchUpInside, [weakTable, weakCell](Control&) {
        auto table = weakTable.lock();
        auto c = weakCell.lock();
        if (!table || !c) return;
        auto where = table->indexPathForCell(*c);
        // The button goes before commitDelete, so a reload that follows finds no button left.
        table->hideDeleteConfirmation();
        if (!where) return;
        if (auto source = table->dataSource_.lock()) source->commitDelete(*table, *where);
    });
    cell->deleteButton_ = button;
    cell->addSubview(button);
    gShowingDelete = std::static_pointer_cast<TableView>(shared_from_this());
    return true;
}

bool TableView::beginSwipe(Point start, Point finger) {
    swipeRow_.reset();
    // A finger.x at or above zero, a move to the right, turns down the swipe, and the drag then
    // goes on as usual.
    if (finger.x >= 0) return false;  // a swipe to the right is no delete
    auto ds = dataSource_.lock();
    if (!ds) return false;
    for (const auto& [ip, c] : cells_) {
        if (!rectForRow(ip).contains(start)) continue;
        // A swipe that starts on a row that cannot be edited is turned down.
        if (!ds->canEditRow(*this, ip)) return false;
        swipeRow_ = ip;
        return true;
    }
    return false;
}

void TableView::swipeMoved(Point travel) {
    if (!swipeRow_) return;
    auto cell = cellForRow(*swipeRow_);
    const bool shown = cell && cell->deleteButton_;
    // The button shows once the finger has travelled left by half its width, and hides again if
    // the finger comes back short of that.
    const bool far = travel.x <= -kDeleteButtonWidth / 2;
    if (far && !shown) {
        showDeleteConfirmation(*swipeRow_);
    } else if (!far && shown) {
        // The finger came back before lifting: the row closes again.
        hideDeleteConfirmation();
    }
}

void TableView::tapCell(TableViewCell& cell) {
    auto ip = indexPathForCell(cell);
    if (!ip) return;
    // Keeps the table alive through the delegate's didSelectRow, which may drop it.
    auto self = shared_from_this();
    selectRow(*ip, false);
    if (auto del = tableDelegate_.lock()) del->didSelectRow(*this, *ip);
}

void TableView::didScroll() {
    // Rows are laid out for the new offset before the delegate hears of the scroll.
    if (laidOut_) layoutVisible();
    ScrollView::didScroll();
}

void TableView::frameSizeChanged(Size oldSize) {
    ScrollView::frameSizeChanged(oldSize);
    // The background view keeps covering the bounds as the frame changes size.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (laidOut_) {
        // A new width changes every row's frame, so everything is measured again.
        measure();
        layoutVisible();
    }
}

}  // namespace ui
