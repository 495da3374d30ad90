#pragma once

// The version page "版本信息": the app's guide picture in a vertical scroll
// view, the height of the screen.

#include <memory>

#include "shell/BasePage.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"

class BanBenXinXiPage : public BasePage {
public:
    static constexpr const char* kPictureName = "01_引导界面.jpg";

    void viewDidLoad() override;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::ImageView> imageView;
};
