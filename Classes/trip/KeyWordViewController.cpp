/*
 * Runs keyword place search over a map. viewDidLoad builds the control bar, the city picker and
 * the zoom buttons, and puts the map beneath them. It then takes the shared MBPoiQuery, starts it
 * in kStartRegionId and fills the picker with the leaf regions of the region tree. The page takes
 * the query again on each appearance, and on close or destruction releases it only if it still
 * holds it. Search asks for the keyword around the map centre. searching_ lets only the answer to
 * this page's own search raise an alert or push the result list.
 */
#include "trip/KeyWordViewController.h"

#include <utility>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/DemoPoiObject.h"
#include "lines/MapZoomButton.h"
#include "shell/PublicMethodChrome.h"
#include "trip/ResultListParts.h"
#include "trip/SearchListViewController.h"
#include "ui/NavigationController.h"

namespace {

const ui::Color kBlue = ui::Color::rgb255(40, 110, 190);
// The picker is placed at y 50, directly under the bar, and is 180 tall.
constexpr double kBarHeight = 50;
constexpr double kPickerHeight = 180;

}  // namespace

KeyWordViewController::~KeyWordViewController() {
    // The delegate is cleared only while this page still holds the query, so a result list that
    // has taken the query keeps it.
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

void KeyWordViewController::viewDidLoad() {
    buildScene();
    // Emptied before the tree walk, so a second load does not list each city twice.
    citys_.clear();
    mapView_ = std::make_shared<mapkit::MBMapView>(view()->bounds());
    mapView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Inserted at index 0, so the map lies beneath the bar, the picker and the zoom buttons built
    // above.
    view()->insertSubview(mapView_, 0);

    takeQuery();
    mapkit::MBPoiQuery::sharedInstance().setRegionId(kStartRegionId);

    // The picker starts hidden; the city button toggles it.
    pv_citys_->setHidden(true);
    collectCitys();
    pv_citys_->reloadAllComponents();
}

// The scene: the bar of controls at the top, the picker below it, the zoom
// buttons at the lower right; the map goes beneath them all.
void KeyWordViewController::buildScene() {
    auto self = sharedAs<KeyWordViewController>();
    setTitle("关键字搜索");
    PublicMethod::setWhiteBarTitle(*this);
    view()->setBackgroundColor(ui::Color::white());
    const ui::Rect bounds = view()->bounds();
    const double W = bounds.width(), H = bounds.height();

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, W, kBarHeight});
    bar->setBackgroundColor(ui::Color::white());
    bar->setAutoresizingMask(ui::FlexibleWidth);
    bar->mutableLayer().shadowOpacity = 0.15;
    bar->mutableLayer().shadowOffset = {0, 1};
    bar->mutableLayer().shadowRadius = 2;
    view()->addSubview(bar);

    btn_city_ = std::make_shared<ui::Button>(ui::Rect{8, 8, 80, 34});
    btn_city_->setTitle(kCityTitle);
    btn_city_->setTitleColor(kBlue);
    btn_city_->setFont(ui::Font::system(15));
    btn_city_->setBackgroundColor(ui::Color::white());
    btn_city_->mutableLayer().borderColor = kBlue;
    btn_city_->mutableLayer().borderWidth = 1;
    btn_city_->mutableLayer().cornerRadius = 4;
    btn_city_->addTarget(self, &KeyWordViewController::pv_Selected, ui::ControlEvent::TouchUpInside);
    bar->addSubview(btn_city_);

    // On a 320-wide view the field spans x 96 to 248 (width 320 − 96 − 72 = 152), leaving room for
    // the search button at 254 to 312.
    lbl_keyWord_ = std::make_shared<ui::TextField>(ui::Rect{96, 8, W - 96 - 72, 34});
    lbl_keyWord_->setPlaceholder(kKeywordHint);
    lbl_keyWord_->setFont(ui::Font::system(15));
    lbl_keyWord_->setBackgroundColor(ui::Color::white());
    lbl_keyWord_->setReturnKeyType(ui::ReturnKey::Search);
    lbl_keyWord_->setClearButton(true);
    lbl_keyWord_->mutableLayer().borderColor = ui::Color::white(0.75);
    lbl_keyWord_->mutableLayer().borderWidth = 1;
    lbl_keyWord_->mutableLayer().cornerRadius = 4;
    lbl_keyWord_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    bar->addSubview(lbl_keyWord_);

    search_ = std::make_shared<ui::Button>(ui::Rect{W - 66, 8, 58, 34});
    search_->setTitle(kSearchTitle);
    search_->setTitleColor(ui::Color::white());
    search_->setFont(ui::Font::boldSystem(15));
    search_->setBackgroundColor(kBlue);
    search_->mutableLayer().cornerRadius = 4;
    search_->addTarget(self, &KeyWordViewController::Search, ui::ControlEvent::TouchUpInside);
    bar->addSubview(search_);

    pv_citys_ = std::make_shared<ui::PickerView>(ui::Rect{0, kBarHeight, W, kPickerHeight});
    pv_citys_->setAutoresizingMask(ui::FlexibleWidth);
    pv_citys_->mutableLayer().shadowOpacity = 0.2;
    pv_citys_->mutableLayer().shadowOffset = {0, 2};
    pv_citys_->setDataSource(std::static_pointer_cast<ui::PickerViewDataSource>(self));
    pv_citys_->setDelegate(std::static_pointer_cast<ui::PickerViewDelegate>(self));
    view()->addSubview(pv_citys_);

    // For a 320 × 568 view, the buttons sit at x 267, with zoom in at y 444 and zoom out at y 496.
    zoomIn_ = lines::addZoomButton(*view(), W - 53, H - 124, "zoom_in", self, &KeyWordViewController::ZoomIn);
    zoomOut_ = lines::addZoomButton(*view(), W - 53, H - 72, "zoom_out", self, &KeyWordViewController::ZoomOut);
    // The view is sized to the area below the bar only once it is shown: the buttons keep to its lower right.
    for (const auto& b : {zoomIn_, zoomOut_}) b->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleTopMargin);
}

void KeyWordViewController::takeQuery() {
    ResultList::takePlaceQuery(std::static_pointer_cast<mapkit::MBPoiQueryDelegate>(sharedAs<KeyWordViewController>()));
}

// Depth first from the root: each child is logged, kept when it is a leaf,
// then walked into before its next sibling.
void KeyWordViewController::collectCitys() {
    const auto root = mapkit::MBRegionTree::root();
    if (!root) return;
    // A stack of frames, each holding one node's children and the index of the next child to
    // visit.
    std::vector<std::pair<std::vector<mapkit::MBRegionNode>, std::size_t>> path;
    path.emplace_back(mapkit::MBRegionTree::children(root->nodeId), 0);
    while (!path.empty()) {
        auto& [siblings, next] = path.back();
        if (next >= siblings.size()) {
            path.pop_back();
            continue;
        }
        // node is copied and next advanced before the push below. That push may move the vector
        // and leave siblings and next dangling, so the loop binds them again on each round.
        const mapkit::MBRegionNode node = siblings[next++];
        foundation::log(node.chineseName);
        foundation::logf("num:%d", node.childCount);
        if (node.childCount == 0) citys_.push_back(node);
        // Every node gets a frame, a leaf's included. A frame with no siblings left is popped on
        // the next round.
        path.emplace_back(mapkit::MBRegionTree::children(node.nodeId), 0);
    }
}

void KeyWordViewController::viewDidAppear(bool) {
    // A result list pushed from here may have taken the query, so the page takes it back each time
    // it appears.
    takeQuery();
    showFavorite();
}

void KeyWordViewController::showFavorite() {
    const auto place = DemoPoiObject::sharedDemoPoiObject().poiFavorite();
    // With no favourite place stored, or before the map exists, nothing is marked.
    if (!place || !mapView_) return;
    auto marker = std::make_shared<mapkit::MBAnnotation>(kFavoriteZLevel, place->position, kFavoriteIcon,
                                                         ui::Point{0, 0});
    mapView_->addAnnotation(marker);
    mapView_->setWorldCenter(place->position);
    auto style = marker->calloutStyle();
    style.anchor = ui::Point{0.5, 0.0};
    marker->setCalloutStyle(style);
    marker->setTitle(place->name);
    // A place without an address shows an empty subtitle.
    marker->setSubTitle(place->address.value_or(""));
    marker->showCallout(true);
}

void KeyWordViewController::viewDidClose() {
    mapkit::MBPoiQuery::sharedInstance().clearDelegateIfHeldBy(weak_from_this());
}

// ---- Actions

void KeyWordViewController::Search(ui::Button&) {
    const std::string keyword = lbl_keyWord_->text();
    // An empty keyword is ignored and the keyboard stays up.
    if (keyword.empty()) return;
    lbl_keyWord_->resignFirstResponder();
    // The keyboard is dismissed first. Text equal to the hint then sends no query.
    if (keyword == kKeywordHint) return;
    // Set before the query so that its answer passes takeAnswer.
    searching_ = true;
    mapkit::MBPoiQuery::sharedInstance().queryNearbyKeyword(keyword, mapView_->worldCenter());
}

void KeyWordViewController::pv_Selected(ui::Button&) { pv_citys_->setHidden(!pv_citys_->isHidden()); }

void KeyWordViewController::ZoomIn(ui::Button&) { lines::zoomBy(mapView_.get(), 1.0); }
void KeyWordViewController::ZoomOut(ui::Button&) { lines::zoomBy(mapView_.get(), -1.0); }

void KeyWordViewController::textFiledReturnEditing(ui::TextField& sender) { sender.resignFirstResponder(); }

bool KeyWordViewController::textFieldShouldReturn(ui::TextField& field) {
    textFiledReturnEditing(field);
    return true;
}

// ---- The picker

int KeyWordViewController::numberOfRowsInPicker(ui::PickerView&) { return int(citys_.size()); }

std::string KeyWordViewController::titleForPickerRow(ui::PickerView&, int row) {
    // A row outside citys_ gets an empty title.
    if (row < 0 || std::size_t(row) >= citys_.size()) return {};
    return citys_[std::size_t(row)].chineseName;
}

void KeyWordViewController::pickerDidSelectRow(ui::PickerView&, int row) {
    if (row < 0 || std::size_t(row) >= citys_.size()) return;
    const mapkit::MBRegionNode& city = citys_[std::size_t(row)];
    btn_city_->setTitle(city.chineseName);
    pv_citys_->setHidden(true);
    // Later searches run in the chosen city, whose name now shows on the city button.
    mapkit::MBPoiQuery::sharedInstance().setRegionId(city.nodeId);
}

// ---- Answers

// The result list's next pages go to the list while it holds the query; one
// still on its way when the list closes must not open a list here.
bool KeyWordViewController::takeAnswer() {
    // Each search is answered at most once. After the first answer clears searching_, a second
    // one, or any answer after close, returns false.
    if (isClosed() || !searching_) return false;
    searching_ = false;
    return true;
}

void KeyWordViewController::onPoiSearchFailed(mapkit::MBPoiQuery&) {
    if (takeAnswer()) PublicMethod::setAlertInfo("网络连接不畅", *view());
}

void KeyWordViewController::onPoiSearchNoResult(mapkit::MBPoiQuery&) {
    if (takeAnswer()) PublicMethod::setAlertInfo("无搜索结果", *view());
}

void KeyWordViewController::onPoiSearchResult(mapkit::MBPoiQuery&, const std::vector<mapkit::MBPoiRecord>& page) {
    if (!takeAnswer()) return;
    auto list = SearchListViewController::SearchList();
    list->setPoiList(page);
    // The result list is opened with this first page of results.
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}
