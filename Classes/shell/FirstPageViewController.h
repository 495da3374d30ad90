#pragma once

// The home page: the title bar, a pager of four pictures and eleven function
// buttons (tags 100-110) that open the main pages of the app. The pager's
// timer is paused while a page covers the home page: back on screen, it
// shows the picture it showed and turns on every 2 seconds from then.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "shell/ADView.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

class FirstPageViewController : public BasePage {
public:
    ~FirstPageViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    // The picture pager turns its pages only while the page is on screen.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidClose() override;

    // The picture pager, once the view has loaded.
    std::shared_ptr<ADView> pager() const { return pager_; }

    void btnAction(ui::Button& sender);

    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::ImageView> bottomView;
    foundation::Value adArr = foundation::Value::array();

    // The remote carousel (nothing starts it).
    void getInfoList();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

private:
    // The advert pictures' addresses, as taken where the reply is read.
    struct Adverts {
        std::vector<std::string> urls;
        foundation::Value::Array texts;  // the same, for adArr
    };
    std::shared_ptr<ADView> pager_;
    std::shared_ptr<net::HttpRequest> request_;
};
