#pragma once

// The search container (title "搜索结果") for one trip field: two tabs,
// "站点" (stations found by name, MoHuSouSuo) and "地图" (places the map kit
// finds, LuMapMoHu). Each tab's page is made, and searches, the first time
// it is shown and is kept from then on, so switching tabs searches nothing
// again. A tap on a result hands it back with the field's number (1 start,
// 2 end) to the trip page and closes the container. The popup menu shares
// the results of the tab on show and opens the feedback page.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "lines/DemoPoiObject.h"
#include "trip/LuMapMoHu.h"
#include "trip/MoHuSouSuo.h"
#include "trip/ResultSharePage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

class SearchResultDelegate {
public:
    virtual ~SearchResultDelegate() = default;
    // A station record of the station search, with the container's number.
    virtual void setPoiToField(const foundation::Value& station, std::uint64_t number) = 0;
    // A place of the map's keyword search, with the container's number.
    virtual void setPoinOnMap(const MapPlace& place, std::uint64_t number) = 0;
};

class SearchResult : public ResultSharePage, public MoHuSouSuoDelegate, public LuMapMoHuDelegate {
public:
    static constexpr int kStationTabTag = 2;
    static constexpr int kPlaceTabTag = 3;
    static constexpr int kStationPageTag = 11;
    static constexpr int kPlacePageTag = 12;

    // ---- Inputs, set before the push
    void setNumuber(std::uint64_t n) { numuber_ = n; }
    std::uint64_t numuber() const { return numuber_; }
    void setStationName(const std::string& text) { StationName_ = text; }
    const std::string& StationName() const { return StationName_; }
    void setDelegate(std::weak_ptr<SearchResultDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<SearchResultDelegate> delegate() const { return delegate_.lock(); }

    // ---- State
    std::shared_ptr<MoHuSouSuo> SouSuoView() const { return SouSuoView_; }
    std::shared_ptr<LuMapMoHu> LuMapView() const { return LuMapView_; }
    int SelectTab() const { return SelectTab_; }

    void viewDidLoad() override;
    // Highlights the station tab and shows its page (after the view loads).
    void StationS();
    void tabBtnPressed(ui::Button& sender);
    void initSouSuoView();
    void initLuMapView();

    // ---- Hand-backs of the tabs: forward to the trip page and close
    void setPoiToField(const foundation::Value& station, std::uint64_t number) override;
    void setPoinOnMap(const mapkit::MBPoiRecord& place, std::uint64_t number) override;

    // ---- Sharing
    // The text that 文字分享 shares: the results of the tab on show.
    std::string shareText() const override;

protected:
    std::vector<std::shared_ptr<ui::ViewController>> visibleChildren() const override;
    std::vector<std::shared_ptr<ui::ViewController>> allChildren() const override;

private:
    void addTab(int tag, double x, const std::string& title);
    void moveHighlight(double x);
    void popAfterPick();

    std::uint64_t numuber_ = 0;
    std::string StationName_;
    std::weak_ptr<SearchResultDelegate> delegate_;
    std::shared_ptr<MoHuSouSuo> SouSuoView_;
    std::shared_ptr<LuMapMoHu> LuMapView_;
    int SelectTab_ = 0;
    std::shared_ptr<ui::ImageView> highlight_;
};
