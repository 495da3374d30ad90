/*
 * Builds the result list of the keyword place search and keeps it in step with the kit's shared
 * place query. viewDidLoad takes the query's delegate role through ResultList::takePlaceQuery,
 * logs the place names and adds a table that fills the view. The table has one row per place plus
 * a last "更多" row. Tapping that row asks the query for its next page, and the answer arrives later
 * in onPoiSearchResult, which replaces poiList_ and reloads. A row's map button is traced back to
 * its row, and that place goes to DemoPoiObject before the page pops. Both the destructor and
 * viewDidClose give the query up only if this page still holds it.
 */
#include "trip/SearchListViewController.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/DemoPoiObject.h"
#include "shell/PublicMethodChrome.h"
#include "trip/ResultListParts.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace {

// The one blue used for the number, the category, the map button's background and the "更多" text.
const ui::Color kBlue = ui::Color::rgb255(40, 110, 190);

// Builds a label with a clear background and the given tag, font and colour; the caller adds it to
// the cell.
std::shared_ptr<ui::Label> rowLabel(int tag, ui::Rect frame, ui::Font font, ui::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

// The scene's prototype "Cell": number, name over address, category and
// distance, and the map button at the right.
class PlaceCell : public ui::TableViewCell {
public:
    // Laid out for a 320-wide row of kPlaceRowHeight (64). The tags match the header's constants,
    // so each label can also be found by its tag. With no selection style, tapping a place row
    // shows no highlight.
    PlaceCell() : ui::TableViewCell(ui::CellStyle::Default, SearchListViewController::kCellIdentifier) {
        setFrame({0, 0, 320, SearchListViewController::kPlaceRowHeight});
        setSelectionStyle(ui::CellSelectionStyle::None);
        auto content = contentView();
        number = rowLabel(SearchListViewController::kNumberTag, {4, 0, 32, 64}, ui::Font::boldSystem(16), kBlue);
        number->setTextAlignment(ui::TextAlignment::Center);
        content->addSubview(number);
        name = rowLabel(SearchListViewController::kNameTag, {40, 7, 222, 20}, ui::Font::boldSystem(15),
                        ui::Color::black());
        content->addSubview(name);
        address = rowLabel(SearchListViewController::kAddressTag, {40, 27, 222, 17}, ui::Font::system(12),
                           ui::Color::white(0.4));
        content->addSubview(address);
        category = rowLabel(SearchListViewController::kCategoryTag, {40, 44, 120, 15}, ui::Font::system(11), kBlue);
        content->addSubview(category);
        distance = rowLabel(SearchListViewController::kDistanceTag, {160, 44, 102, 15}, ui::Font::system(11),
                            ui::Color::white(0.4));
        distance->setTextAlignment(ui::TextAlignment::Right);
        content->addSubview(distance);
        // The map button's target is not set here; placeCell sets it when the cell is created,
        // since only the page can receive it.
        dot = std::make_shared<ui::Button>(ui::Rect{268, 16, 44, 32});
        dot->setTitle("地图");
        dot->setTitleColor(ui::Color::white());
        dot->setFont(ui::Font::system(14));
        dot->setBackgroundColor(kBlue);
        dot->mutableLayer().cornerRadius = 4;
        content->addSubview(dot);
    }

    // A reused row starts again as the scene made it, so that no label keeps
    // the text of the place it showed before.
    void prepareForReuse() override {
        // A place with no category name never sets the category label, so clearing here keeps such
        // a row's category blank.
        for (const auto& label : {number, name, address, category, distance}) label->setText("");
    }

    std::shared_ptr<ui::Label> number, name, address, category, distance;
    std::shared_ptr<ui::Button> dot;
};

}  // namespace

std::shared_ptr<SearchListViewController> SearchListViewController::SearchList() {
    return std::make_shared<SearchListViewController>();
}

SearchListViewController::~SearchListViewController() {
    // Gives the query up even if viewDidClose never ran; a delegate taken since by another page
    // stays.
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

void SearchListViewController::viewDidLoad() {
    // This page, as a shared pointer, becomes the query's delegate and the table's data source and
    // delegate.
    auto self = sharedAs<SearchListViewController>();
    ResultList::takePlaceQuery(std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(self));
    std::string names;
    // Joins the names with ", ", e.g. "A, B, C"; no places give an empty list.
    for (const auto& place : poiList_) names += (names.empty() ? "" : ", ") + place.name;
    foundation::log(foundation::format("SearchListViewController poiList: %d places: ", poiList_.size()) +
                    foundation::replyForLog(names));

    setTitle("搜索结果");
    PublicMethod::setWhiteBarTitle(*this);
    view()->setBackgroundColor(ui::Color::white());
    // The table covers the view's bounds and resizes with it.
    table_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableStyle::Plain);
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table_->setBackgroundColor(ui::Color::white());
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table_);
    table_->reloadData();
}

// The query keeps answering whoever holds it; a closed list no longer listens.
void SearchListViewController::viewDidClose() {
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

// ---- Rows

int SearchListViewController::numberOfRows(ui::TableView&, int) { return int(poiList_.size()) + 1; }

double SearchListViewController::heightForRow(ui::TableView&, ui::IndexPath ip) {
    // Any index past the places is the "更多" row: with 3 places, rows 0–2 are 64 high and row 3 is
    // 44.
    return std::size_t(ip.row) < poiList_.size() ? kPlaceRowHeight : kMoreRowHeight;
}

std::shared_ptr<ui::TableViewCell> SearchListViewController::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    // Any index that is negative or past the places gets the "更多" cell.
    if (ip.row >= 0 && std::size_t(ip.row) < poiList_.size()) return placeCell(table, std::size_t(ip.row));
    return moreCell(table);
}

std::shared_ptr<ui::TableViewCell> SearchListViewController::placeCell(ui::TableView& table, std::size_t row) {
    // A reused cell of another class casts to null, and a new PlaceCell is made.
    auto cell = std::dynamic_pointer_cast<PlaceCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) {
        cell = std::make_shared<PlaceCell>();
        // The target is added only when a cell is made, so a reused cell keeps a single target.
        cell->dot->addTarget(sharedAs<SearchListViewController>(), &SearchListViewController::Dot,
                             ui::ControlEvent::TouchUpInside);
    }
    const auto& place = poiList_[row];
    // The shown number is the row index, so the first place reads "0".
    cell->number->setText(foundation::format("%ld", row));
    cell->name->setText(place.name);
    cell->address->setText(place.address.value_or(""));
    if (const auto category = mapkit::MBPoiQuery::categoryName(place.categoryIndex)) cell->category->setText(*category);
    // Whole metres, e.g. a distance of 350 shows "350米".
    cell->distance->setText(foundation::format("%ld米", place.distance));
    return cell;
}

std::shared_ptr<ui::TableViewCell> SearchListViewController::moreCell(ui::TableView& table) {
    auto cell = table.dequeueReusableCell(kMoreCellIdentifier);
    if (!cell) {
        // Colour and font are set once, when the cell is made; text and alignment are set on every
        // call.
        cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, kMoreCellIdentifier);
        cell->textLabel().setTextColor(kBlue);
        cell->textLabel().setFont(ui::Font::system(16));
    }
    cell->textLabel().setText(kMoreTitle);
    cell->textLabel().setTextAlignment(ui::TextAlignment::Center);
    return cell;
}

void SearchListViewController::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    // Only the last row acts. Tapping a place row only deselects it.
    if (ip.row == int(poiList_.size())) mapkit::MBPoiQuery::sharedInstance().nextPage();
}

void SearchListViewController::onPoiSearchResult(mapkit::MBPoiQuery&, const std::vector<mapkit::MBPoiRecord>& page) {
    // A closed page ignores late answers. The new page replaces the whole list, so the "更多" row
    // follows the new rows.
    if (isClosed()) return;
    poiList_ = page;
    if (table_) table_->reloadData();
}

// ---- The map button

void SearchListViewController::Dot(ui::Button& sender) {
    if (isClosed() || !table_) return;
    // The row whose cell holds the button.
    const ui::TableViewCell* cell = nullptr;
    // Walks up from the button until a table cell is found; the button sits in the cell's content
    // view.
    for (ui::View* at = sender.superviewPointer(); at && !cell; at = at->superviewPointer()) {
        cell = dynamic_cast<const ui::TableViewCell*>(at);
    }
    if (!cell) return;
    // The index is checked against the current poiList_, because a next page may have replaced the
    // rows since the cell was filled.
    const auto ip = table_->indexPathForCell(*cell);
    if (!ip || ip->row < 0 || std::size_t(ip->row) >= poiList_.size()) return;
    // The chosen record is wrapped in a shared MapPlace for the search page, and the list then
    // pops back to it.
    DemoPoiObject::sharedDemoPoiObject().setPoiFavorite(std::make_shared<MapPlace>(poiList_[std::size_t(ip->row)]));
    if (auto nav = navigationController()) nav->popViewController(true);
}
