#pragma once

// A row of an advert list, 120 points high: the advert's picture on the
// left; on the right its title, its price, a call button titled with its
// number and an address button titled with its address; a separator line
// along the bottom. The row keeps its own copy of the advert, so its buttons
// act on the advert shown even after a reply has replaced the list.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class AdvertiseTableCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AdvertiseTableCell";
    static constexpr double kHeight = 120;
    // The tags of the row's views.
    static constexpr int kImageTag = 1, kTitleTag = 2, kPriceTag = 3, kTelTag = 4, kAddressTag = 5;

    AdvertiseTableCell();

    // Fills the row from the advert.
    void initCell(const foundation::Value& item);
    // "City" counts clicks at location "1", anything else at "2".
    void setQueryType(const std::string& type) { queryType_ = type; }
    const std::string& queryType() const { return queryType_; }
    const foundation::Value& data() const { return data_; }

    // The two buttons' actions, and the click count they send.
    void btTel_TouchUpInside(ui::Button& sender);
    void btAddress_TouchUpInside(ui::Button& sender);
    void updateAdvertiseClickNum();

    // The row's latest click-count request.
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }

    std::shared_ptr<ui::ImageView> ivImage;
    std::shared_ptr<ui::Label> lbTitle, lbPrice;
    std::shared_ptr<ui::Button> btTel, btAddress;

private:
    std::string location() const { return queryType_ == "City" ? "1" : "2"; }
    // Hooks the buttons up on first use (the row is shared by then).
    void connect();

    foundation::Value data_;
    std::string queryType_;
    std::shared_ptr<net::HttpRequest> formRequest_;
    bool connected_ = false;
};
