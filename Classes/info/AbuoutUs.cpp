/*
 * Builds the About page and answers its menu. loadView makes a white root view 64 points shorter
 * than the screen. viewDidLoad adds the navigation title, the logo, a read-only text view holding
 * aboutText() and a popup menu. Sharing takes two steps: goShare() shows the mode alert with this
 * page as its delegate, and alertViewDidDismiss passes the chosen mode on to goShare(bool).
 * goClose removes the views tagged 3000 and 3001 when they are present.
 */
#include "info/AbuoutUs.h"

#include <algorithm>

#include "info/TravellingRouteTableView.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

const std::string& AbuoutUs::aboutText() {
    // The three closing lines each start with 37 blanks, which pushes them to the right under the
    // paragraph.
    static const std::string indent(37, ' ');
    // Built once, on the first call, and then returned by reference on every later call.
    static const std::string text =
        "    "
        "柯岚鸣途公交是柯岚公交面向公众出行而推出的实时信息互动掌上平台， 其主要致力于为移动用户提供实时交通信息， "
        "它有鸣途公交电子站牌、 公交车到离站提醒、 线路信息、 乘车方案指导、 周边地图服务、 资讯推送及意见反馈等功能， "
        "公众可查询到公交车距离任意站台有多远； 并且可为您提供更快捷、 少换乘、 少步行等多种交通方案， "
        "让您随时随地能获知柯岚公交各种静动态营运信息， 实现柯岚公交与您零距离！"
        "\n\n" +
        indent + "权威数据：\n" + indent + "柯岚市公共交通(集团)\n" + indent + "服务电话:0000-12345678\n";
    return text;
}

void AbuoutUs::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - 64});
    v->setBackgroundColor(ui::Color::white());
    setView(v);
}

void AbuoutUs::viewDidLoad() {
    auto page = view();
    page->setBackgroundColor(ui::Color::white());
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "关于我们");

    logo = std::make_shared<ui::ImageView>(ui::Rect{120, 15, 80, 80});
    logo->setImageNamed("57");
    page->addSubview(logo);

    // Down to the view's bottom, so that the text's last lines can be scrolled to.
    const double height = std::min(ui::Screen::main().bounds().height() - 146, page->frame().height() - 100);
    // On a 568-point screen the page is 504 high (loadView), so the height is min(422, 404) = 404
    // and the text spans y 100 to 504.
    textView = std::make_shared<ui::TextView>(ui::Rect{0, 100, 320, height});
    textView->setText(aboutText());
    textView->setFont(ui::Font::system(13));
    textView->setEditable(false);
    textView->setBackgroundColor(ui::Color::white());
    page->addSubview(textView);

    // Item 0 shares and item 1 opens feedback, in the order that menuDidSelectItem tests for.
    menu = PublicMethod::initPopupMenu(*this, {"分享", "意见反馈"}, {"share_btn.png", "advice_btn.png"}, true);
}

void AbuoutUs::menuDidSelectItem(ui::FanOutMenu&, int index) {
    if (index == 0) {
        goShare();
    } else if (index == 1) {
        goAdvice();
    }
}

void AbuoutUs::goShare() {
    // The chosen mode comes back through alertViewDidDismiss, not as a return value.
    PublicMethod::showShareChoice(std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<AbuoutUs>()));
}

void AbuoutUs::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // When shareChoiceOf yields no mode, nothing is shared.
    if (auto isText = PublicMethod::shareChoiceOf(alert, index)) goShare(*isText);
}

// In the non-text mode the text is empty, so only the flag tells share what to send.
void AbuoutUs::goShare(bool isText) { PublicMethod::share(isText ? aboutText() : std::string(), isText); }

void AbuoutUs::goAdvice() {
    auto page = std::make_shared<TravellingRouteTableView>();
    page->setText(std::string("#对关于我们的意见#:"));
    // With no navigation controller the feedback page is built but never shown.
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void AbuoutUs::goClose() {
    auto page = view();
    for (int tag : {3000, 3001}) {
        auto v = page->viewWithTag(tag);
        // The check v != page keeps the page itself from being removed if viewWithTag ever returns
        // it.
        if (v && v != page) v->removeFromSuperview();
    }
}
