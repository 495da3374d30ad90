#pragma once

// The keyword place search: a map with, above it, a city button, a keyword
// field and a search button, a picker of cities below them (hidden until the
// city button asks for it) and two zoom buttons. The cities are the leaves
// of the map kit's region tree in depth-first order; choosing one names the
// button and holds the next searches to that region (region 1 until then).
// A search looks for the keyword around the map's centre with the kit's
// shared place query; a page of results opens the result list (the scene
// "SearchList"), a failure shows "网络连接不畅" and no result "无搜索结果".
// An empty keyword, or the field's hint "关键字", searches nothing.
//
// Each time the page comes on screen it takes the shared query's delegate
// back from the result list and, when a place was chosen there
// (DemoPoiObject::poiFavorite), marks it on the map with its name and
// address and centres the map on it: each return adds one more marker.
// The page acts only on the answers to its own searches, and gives the
// delegate up when it closes (unless another page has taken it since).
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "mapkit/MBMapView.h"
#include "mapkit/MBPoiQuery.h"
#include "mapkit/MBRegionTree.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/PickerView.h"
#include "ui/TextField.h"

class KeyWordViewController : public BasePage,
                              public mapkit::MBPoiQueryDelegate,
                              public ui::PickerViewDataSource,
                              public ui::PickerViewDelegate,
                              public ui::TextFieldDelegate {
public:
    static constexpr int kStartRegionId = 1;
    static constexpr const char* kKeywordHint = "关键字";
    static constexpr const char* kCityTitle = "选择城市";
    static constexpr const char* kSearchTitle = "搜索";
    // The chosen place's marker.
    static constexpr int kFavoriteZLevel = 2;
    static constexpr int kFavoriteIcon = 1001;

    ~KeyWordViewController() override;

    // ---- The scene's controls and state, as the tests see them
    std::shared_ptr<mapkit::MBMapView> mapView() const { return mapView_; }
    std::shared_ptr<ui::Button> btn_city() const { return btn_city_; }
    std::shared_ptr<ui::PickerView> pv_citys() const { return pv_citys_; }
    std::shared_ptr<ui::TextField> lbl_keyWord() const { return lbl_keyWord_; }
    std::shared_ptr<ui::Button> searchButton() const { return search_; }
    std::shared_ptr<ui::Button> zoomInButton() const { return zoomIn_; }
    std::shared_ptr<ui::Button> zoomOutButton() const { return zoomOut_; }
    const std::vector<mapkit::MBRegionNode>& citys() const { return citys_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidClose() override;

    // ---- Actions
    void Search(ui::Button& sender);
    // The city button: shows or hides the picker.
    void pv_Selected(ui::Button& sender);
    void ZoomIn(ui::Button& sender);
    void ZoomOut(ui::Button& sender);
    // The keyword field's return key: editing ends.
    void textFiledReturnEditing(ui::TextField& sender);

    // ---- The picker
    int numberOfRowsInPicker(ui::PickerView&) override;
    std::string titleForPickerRow(ui::PickerView&, int row) override;
    void pickerDidSelectRow(ui::PickerView&, int row) override;

    bool textFieldShouldReturn(ui::TextField& field) override;

    // ---- The place query's reports
    void onPoiSearchFailed(mapkit::MBPoiQuery& query) override;
    void onPoiSearchNoResult(mapkit::MBPoiQuery& query) override;
    void onPoiSearchResult(mapkit::MBPoiQuery& query, const std::vector<mapkit::MBPoiRecord>& page) override;

private:
    void buildScene();
    void takeQuery();
    void collectCitys();
    void showFavorite();
    // Whether a report answers a search of this page (and it is still open).
    bool takeAnswer();

    std::shared_ptr<mapkit::MBMapView> mapView_;
    std::shared_ptr<ui::Button> btn_city_, search_, zoomIn_, zoomOut_;
    std::shared_ptr<ui::PickerView> pv_citys_;
    std::shared_ptr<ui::TextField> lbl_keyWord_;
    std::vector<mapkit::MBRegionNode> citys_;
    bool searching_ = false;
};
