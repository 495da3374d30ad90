/*
 * Offers the app's update and the start-up advert from two buttons. versionPrompt either reports
 * the current version through onNewest or raises an alert tagged kUpdateAlertTag, whose delegate
 * calls openDownload on the second button. MorePage reuses both static calls, with itself as the
 * delegate. startPagePressed pushes the advert page onto the side menu's content stack and closes
 * the menu.
 */
#include "shell/LeftMenuBottomNarbarViewController.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/HomeAdvertiseViewController.h"
#include "shell/AppConfig.h"
#include "shell/AppDelegate.h"
#include "shell/PublicMethodStore.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

void LeftMenuBottomNarbarViewController::versionPrompt(
    const std::shared_ptr<ui::AlertViewDelegate>& delegate,
    const std::function<void(const std::string& message)>& onNewest) {
    const std::string version = AppConfig::current().version;
    foundation::logf("version:%@", version);
    // Only the exact text "YES" counts as newest; any other stored value, or none at all, leads to
    // the download alert.
    if (PublicMethod::getObjectForKey("版本").stringValue() == "YES") {
        onNewest(foundation::format("当前版本为最新版，版本号为%@", version));
        return;
    }
    auto alert = std::make_shared<ui::AlertView>("温馨提示", "您确定要下载最新版本", delegate, "取消",
                                                 std::vector<std::string>{"确定"});
    // The tag lets alertViewDidDismiss, here or in MorePage, tell this alert apart from others.
    alert->setTag(kUpdateAlertTag);
    alert->show();
}

void LeftMenuBottomNarbarViewController::openDownload() {
    const foundation::Value info = PublicMethod::getObjectForKey("版本信息");
    const foundation::Value& url = info["UrlStr"];
    // Nothing opens when "UrlStr" is absent or null; any other value is formatted into text first.
    if (url.isNil() || url.isNull()) return;
    const std::string text = foundation::format("%@", url);
    foundation::log(foundation::replyForLog(text));
    ui::Application::shared().openURL(text);
}

void LeftMenuBottomNarbarViewController::viewDidLoad() {
    view()->setFrame({0, 0, 220, 40});
    view()->setBackgroundColor(ui::Color::clear());
    version_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 100, 40});
    version_->setTitle("V " + AppConfig::current().version);
    version_->setTitleColor(ui::Color::white());
    version_->setFont(ui::Font::system(15));
    auto self = sharedAs<LeftMenuBottomNarbarViewController>();
    version_->addTarget(self, &LeftMenuBottomNarbarViewController::versionPressed, ui::ControlEvent::TouchUpInside);
    view()->addSubview(version_);
    // btnVersion_ only observes the button; version_ and the view keep it alive.
    btnVersion_ = version_;

    startPage_ = std::make_shared<ui::Button>(ui::Rect{110, 0, 100, 40});
    startPage_->setTitle("启动画面");
    startPage_->setTitleColor(ui::Color::white());
    startPage_->setFont(ui::Font::system(15));
    startPage_->addTarget(self, &LeftMenuBottomNarbarViewController::startPagePressed,
                          ui::ControlEvent::TouchUpInside);
    view()->addSubview(startPage_);
}

void LeftMenuBottomNarbarViewController::versionPressed(ui::Button&) {
    versionPrompt(std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<LeftMenuBottomNarbarViewController>()),
                  [](const std::string& message) {
                      // This alert has no delegate, so closing it runs nothing.
                      auto alert = std::make_shared<ui::AlertView>("温馨提示", message,
                                                                   std::weak_ptr<ui::AlertViewDelegate>(), "关闭",
                                                                   std::vector<std::string>{});
                      alert->show();
                      if (auto app = AppDelegate::shared(); app && app->sideMenu) app->sideMenu->hideMenuViewController();
                  });
}

void LeftMenuBottomNarbarViewController::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // Index 1 is the first button after the cancel button, "确定".
    if (alert.tag() == kUpdateAlertTag && index == 1) openDownload();
}

void LeftMenuBottomNarbarViewController::startPagePressed(ui::Button&) {
    auto app = AppDelegate::shared();
    if (!app || !app->sideMenu) return;
    auto page = std::make_shared<HomeAdvertiseViewController>();
    page->setIsStartAD(false);
    // The push happens only when the content is a navigation controller, but the menu closes
    // either way.
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(app->sideMenu->contentViewController())) {
        nav->pushViewController(page, true);
    }
    app->sideMenu->hideMenuViewController();
}
