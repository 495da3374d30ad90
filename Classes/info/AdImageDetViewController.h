#pragma once

// The advert detail "广告详情": one advert's picture, name and price, its
// number on a call button and its address on a button that asks for the
// route ("%@ (点击查看导乘方案)"). Both buttons act as a list row's do; the
// click counts at location "1" when the advert's own "type" is "City", else
// "2", whatever list it came from. Given its advert before the view loads.

#include <memory>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class AdImageDetViewController : public BasePage {
public:
    static constexpr int kImageTag = 1, kNameTag = 2, kMoneyTag = 3, kPhoneTag = 4, kAddressTag = 5;

    void setDic(const foundation::Value& v) { dic_ = v; }
    const foundation::Value& dic() const { return dic_; }
    // The latest click-count request.
    std::shared_ptr<net::HttpRequest> formRequest() const { return formRequest_; }

    void viewDidLoad() override;

    void btPhone_TouchUpInside(ui::Button& sender);
    void btAddress_TouchUpInside(ui::Button& sender);

    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::ImageView> ivImage;
    std::shared_ptr<ui::Label> lbName, lbMoney;
    std::shared_ptr<ui::Button> btPhone, btAddress;

private:
    std::string location() const;

    foundation::Value dic_;
    std::shared_ptr<net::HttpRequest> formRequest_;
};
