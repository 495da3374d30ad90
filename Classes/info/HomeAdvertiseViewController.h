#pragma once

// The start-up page: the start picture and logo, the title bar hidden, and
// the hand-over to the home page 2.0 seconds after its view has loaded. It
// also carries an advert refresh that fetches the start-up advert picture.

#include <memory>

#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

class HomeAdvertiseViewController : public BasePage {
public:
    ~HomeAdvertiseViewController() override;

    void setIsStartAD(bool flag) { isStartAD_ = flag; }
    bool isStartAD() const { return isStartAD_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidClose() override;

    // Hands over to the home page, once.
    void goMainWindow();
    void refresh();
    void getInfoList();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    void btBack_OnTouchUpInside(ui::Button& sender);

    std::shared_ptr<ui::ImageView> ivAdvertise;
    std::shared_ptr<ui::ImageView> ivLogo;
    std::shared_ptr<ui::Button> btBack;
    std::shared_ptr<net::HttpRequest> formRequest;
    foundation::Value aryData = foundation::Value::array();

private:
    // The adverts as made where the reply is read.
    struct Adverts {
        bool counts = false;  // the reply has a member "success"
        foundation::Value::Array records;
    };
    // A scheduled hand-over keeps the page alive until it has run.
    void scheduleGoMainWindow(double seconds);
    void cancelRequest();

    bool isStartAD_ = false;
};
