#pragma once

// The map point picker (title "地图选点"): the rider taps the map, the tapped
// place is named and marked, and a click on that marker hands the marker
// back to the opener, which decides itself which end of the trip it fills.
// Its own page comes with the map pages; until then it keeps the delegate
// that the trip page sets before the push.

#include <memory>
#include <string>

#include "mapkit/MBAnnotation.h"
#include "shell/PlaceholderPage.h"

class ChoosePointPageDelegate {
public:
    virtual ~ChoosePointPageDelegate() = default;
    // The picked marker: its title, subtitle and position.
    virtual void setPoiToField(const mapkit::MBAnnotation& marker) = 0;
};

class ChoosePointPage : public PlaceholderPage {
public:
    std::string pageTitle() const override { return "地图选点"; }

    void setDelegate(std::weak_ptr<ChoosePointPageDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ChoosePointPageDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<ChoosePointPageDelegate> delegate_;
};
