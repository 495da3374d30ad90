#pragma once

// The nearby page's list of one server search: bus stations, card (IC)
// top-up outlets or hire-bike points near a point (the kinds 0, 1, 2). A
// row shows a number, the name and a memo; a tapped row goes back to the
// delegate and the list closes. Main thread only.
//
// The list shows what it was handed and never reloads: it has no pull-down
// header and loads no further page. Entries of the list that are not
// objects are left out. The popup menu shares the rows as text or as a
// screenshot and opens the feedback page.

#include <cstdint>
#include <memory>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "shell/DemoListPage.h"
#include "trip/NearbyItem.h"
#include "trip/ResultSharePage.h"

class OtherNearByListPageDelegate {
public:
    virtual ~OtherNearByListPageDelegate() = default;
    // item: one object of the server's reply.
    virtual void setOtherPoinOnMap(const foundation::Value& item) = 0;
};

class OtherNearByListPage : public DemoListPage, public ResultSharePage {
public:
    // ---- Inputs, set before the push
    // Held strongly: the opener stays while the list shows.
    void setDelegate(std::shared_ptr<OtherNearByListPageDelegate> delegate) { delegate_ = std::move(delegate); }
    ~OtherNearByListPage() override;

    // The reply's items (objects), in reply order.
    void setPoiList(const foundation::Value& list);
    // The same, shared: a list of objects only (see NearbyItem::rowsOf).
    void sharePoiList(std::shared_ptr<const foundation::Value> items);
    const foundation::Value& poiList() const { return *poiList_; }
    void setBusOrICOrCycle(std::int64_t kind) { busOrICOrCycle_ = kind; }
    std::int64_t busOrICOrCycle() const { return busOrICOrCycle_; }

    // ---- Life cycle
    void viewDidLoad() override;

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    // ---- Menu and sharing
    // Adds the popup menu.
    void goSet();
    // "在附近找 <the kind>：" and the numbered items with their addresses.
    std::string shareText() const override;

protected:
    void refresh() override;
    void loadMore() override;

private:
    void refreshStep();
    void loadMoreStep();

protected:
    std::shared_ptr<OtherNearByListPageDelegate> delegate_;
    std::shared_ptr<const foundation::Value> poiList_ = std::make_shared<const foundation::Value>(foundation::Value::array());
    std::int64_t busOrICOrCycle_ = 0;
};
