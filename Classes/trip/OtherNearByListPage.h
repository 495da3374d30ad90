#pragma once

// The nearby page's list of one server search: bus stations, card (IC)
// top-up outlets or hire-bike points near a point (the kinds 0, 1, 2). A
// row shows a number, the name and a memo; a tapped row goes back to the
// delegate and the list closes. Main thread only.

#include <cstdint>
#include <memory>

#include "foundation/Value.h"
#include "shell/BasePage.h"
#include "shell/DemoListPage.h"

class OtherNearByListPageDelegate {
public:
    virtual ~OtherNearByListPageDelegate() = default;
    // item: one object of the server's reply.
    virtual void setOtherPoinOnMap(const foundation::Value& item) = 0;
};

class OtherNearByListPage : public DemoListPage, public BasePage {
public:
    // ---- Inputs, set before the push
    // Held strongly: the opener stays while the list shows.
    void setDelegate(std::shared_ptr<OtherNearByListPageDelegate> delegate) { delegate_ = std::move(delegate); }
    // The reply's items (objects), in reply order.
    void setPoiList(foundation::Value list) { poiList_ = std::move(list); }
    const foundation::Value& poiList() const { return poiList_; }
    void setBusOrICOrCycle(std::int64_t kind) { busOrICOrCycle_ = kind; }
    std::int64_t busOrICOrCycle() const { return busOrICOrCycle_; }

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;

protected:
    std::shared_ptr<OtherNearByListPageDelegate> delegate_;
    foundation::Value poiList_ = foundation::Value::array();
    std::int64_t busOrICOrCycle_ = 0;
};
