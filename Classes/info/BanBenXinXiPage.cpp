/*
 * Builds the version page: a white page with a title and back button, and a scroll view below the
 * bars that holds the guide picture at full screen height.
 */
#include "info/BanBenXinXiPage.h"

#include "info/InfoPageChrome.h"
#include "ui/Screen.h"

void BanBenXinXiPage::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
    setTitle("版本信息");
    setPageBackButton(*this);

    const double screenHeight = ui::Screen::main().bounds().height();
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 320, screenHeight - 20 - 44});
    scrollView->setBackgroundColor(ui::Color::clear());
    // The content is one screen tall but the scroll view is 20 + 44 points shorter, so the last 64
    // points of the picture scroll into view.
    scrollView->setContentSize({320, screenHeight});
    imageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, screenHeight});
    imageView->setImageNamed(kPictureName);
    scrollView->addSubview(imageView);
    view()->addSubview(scrollView);
}
