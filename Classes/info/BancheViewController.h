#pragma once

// The charter-bus page "定制班车": a slideshow of the charter vehicle types'
// pictures ("Query_GetDefaultPic", asynchronous, 20 s) over five buttons:
// the vehicle types (10), the request form (11) and the three business
// documents (12 "业务简介", 13 "班车特点", 14 "联系方式"). A picture opens
// the request form with its type. A failed or empty picture reply shows no
// slideshow and says nothing.

#include <memory>
#include <string>
#include <vector>

#include "info/CharterBusType.h"
#include "net/HttpRequest.h"
#include "shell/ADView.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

class BancheViewController : public BasePage {
public:
    static constexpr double kContentHeight = 568;
    static constexpr double kSlideshowHeight = 125;
    static constexpr double kSecondsPerPicture = 2.0;

    ~BancheViewController() override;

    void btnAction(ui::Control& sender);
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    // The slideshow's tap: the form with the type of picture index.
    void openForm(long index);

    std::shared_ptr<ui::ScrollView> sc;
    std::vector<CharterBusType> dataArr;
    std::shared_ptr<net::HttpRequest> formRequest;
    std::shared_ptr<ADView> slideshow;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidClose() override;

private:
    // The types of the picture reply and their pictures, made where it is read.
    struct Slides {
        std::vector<CharterBusType> types;
        std::vector<std::string> pictures;
    };
    void cancelRequest();
};
