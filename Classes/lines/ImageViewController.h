#pragma once

// "车况": the picture of a vehicle's condition that an arrival forecast
// names. The server answers "Query_GetPic" with the picture's address (with
// stray backslashes and quotes, which are dropped); the image loader shows
// it, with "nopic.png" until it arrives or when there is none.

#include <memory>
#include <string>

#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "ui/ImageView.h"

class ImageViewController : public BasePage {
public:
    ~ImageViewController() override;

    void setRouteID(const std::string& v) { RouteID_ = v; }
    void setSegmentid(const std::string& v) { Segmentid_ = v; }
    void setStaionId(const std::string& v) { StaionId_ = v; }
    void setBusid(const std::string& v) { Busid_ = v; }
    const std::string& RouteID() const { return RouteID_; }
    const std::string& Segmentid() const { return Segmentid_; }
    const std::string& StaionId() const { return StaionId_; }
    const std::string& Busid() const { return Busid_; }

    std::shared_ptr<ui::ImageView> img() const { return img_; }

    void viewDidLoad() override;
    void viewDidClose() override;
    void request();
    void zhaiDianRequestFinished(net::HttpRequest& request);
    void zhaiDianRequestFailed(net::HttpRequest& request);

private:
    // The address with backslashes and quotes dropped: its picture, or none.
    void showAddress(std::string address);
    std::string RouteID_, Segmentid_, StaionId_, Busid_;
    std::shared_ptr<ui::ImageView> img_;
    std::shared_ptr<net::HttpRequest> formRequest_;
};
