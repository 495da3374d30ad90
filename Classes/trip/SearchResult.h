#pragma once

// The search container (title "搜索结果") for one trip field: stations found
// by name and places found on the map for the field's text; a tap on a
// result hands it back with the field's number (1 start, 2 end) and closes
// the container. Its own page comes with the search pages; until then it
// keeps what the trip page sets before the push.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "lines/DemoPoiObject.h"
#include "shell/PlaceholderPage.h"

class SearchResultDelegate {
public:
    virtual ~SearchResultDelegate() = default;
    // A station record of the station search, with the container's number.
    virtual void setPoiToField(const foundation::Value& station, std::uint64_t number) = 0;
    // A place of the map's keyword search, with the container's number.
    virtual void setPoinOnMap(const MapPlace& place, std::uint64_t number) = 0;
};

class SearchResult : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "搜索结果"; }

    void setNumuber(std::uint64_t n) { numuber_ = n; }
    std::uint64_t numuber() const { return numuber_; }
    void setStationName(const std::string& text) { StationName_ = text; }
    const std::string& StationName() const { return StationName_; }
    void setDelegate(std::weak_ptr<SearchResultDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<SearchResultDelegate> delegate() const { return delegate_.lock(); }

private:
    std::uint64_t numuber_ = 0;
    std::string StationName_;
    std::weak_ptr<SearchResultDelegate> delegate_;
};
