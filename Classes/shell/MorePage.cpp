/*
 * Lists the nine entries of the More page in a grouped table of three sections of three, and opens
 * the page each entry names. Taps go from didSelectRow to selectTitle, which matches the row's
 * text, so each title in infoArray_ must equal its string there exactly. The exit and update
 * choices raise alerts with this page as delegate, and alertViewDidDismiss acts on their second
 * button according to the alert's tag.
 */
#include "shell/MorePage.h"

#include "foundation/Log.h"
#include "info/AbuoutUs.h"
#include "info/CustomDetailPage.h"
#include "info/Tips.h"
#include "info/ShiWuZhaoLingListPage.h"
#include "info/TravellingRouteTableView.h"
#include "info/ZiXunXinXi.h"
#include "lines/MyShouCangList.h"
#include "shell/LeftMenuBottomNarbarViewController.h"
#include "shell/PublicMethodChrome.h"
#include "shell/ServerBase.h"
#include "shell/settings.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

void MorePage::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    PublicMethod::setNavTitleBar(*this, "更多");
    // infoArray_ and imageArray_ are parallel grids: cellForRow reads both with the same section
    // and row, so they must keep the same shape.
    infoArray_ = {{"失物招领", "资讯消息", "意见反馈"}, {"我的收藏", "小贴士", "系统设置"}, {"关于我们", "法律声明", "退出系统"}};
    imageArray_ = {{"more_1.png", "more_2.png", "more_8.png"},
                   {"more_3.png", "tips_btn.png", "more_5.png"},
                   {"more_6.png", "more_7.png", "more_9.png"}};
    table_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableStyle::Grouped);
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table_->setBackgroundColor(ui::Color::clear());
    auto self = sharedAs<MorePage>();
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table_);
    table_->reloadData();
}

void MorePage::viewWillAppear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
}

int MorePage::numberOfRows(ui::TableView&, int section) {
    // A section outside the grid has no rows.
    return section >= 0 && std::size_t(section) < infoArray_.size() ? int(infoArray_[std::size_t(section)].size()) : 0;
}

std::shared_ptr<ui::TableViewCell> MorePage::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = table.dequeueReusableCell("MoreCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "MoreCell");
    const auto s = std::size_t(ip.section), r = std::size_t(ip.row);
    cell->setAccessoryType(ui::CellAccessory::DisclosureIndicator);
    // The indexes are not checked here; they rely on numberOfRows.
    cell->imageView().setImageNamed(imageArray_[s][r]);
    cell->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->textLabel().setFont(ui::Font::system(16));
    cell->textLabel().setText(infoArray_[s][r]);
    return cell;
}

void MorePage::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    selectTitle(infoArray_[std::size_t(ip.section)][std::size_t(ip.row)]);
}

void MorePage::push(const std::shared_ptr<ui::ViewController>& page) {
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MorePage::selectTitle(const std::string& title) {
    if (title == "失物招领") {
        push(std::make_shared<ShiWuZhaoLingListPage>());
    } else if (title == "资讯消息") {
        push(std::make_shared<ZiXunXinXi>());
    } else if (title == "意见反馈") {
        push(std::make_shared<TravellingRouteTableView>());
    } else if (title == "我的收藏") {
        push(std::make_shared<MyShouCangList>());
    } else if (title == "系统设置") {
        push(std::make_shared<settings>());
    } else if (title == "关于我们") {
        push(std::make_shared<AbuoutUs>());
    } else if (title == "小贴士") {
        push(std::make_shared<Tips>());
    } else if (title == "法律声明") {
        auto notice = std::make_shared<CustomDetailPage>();
        // The legal notice is a detail page loaded from the main API address.
        notice->setUrlStr(ServerBase::mainAPI() + "BusService/user_legalnotices");
        notice->setNavTitle("法律声明");
        push(notice);
    } else if (title == "退出系统") {
        isEXit_ = 0;
        auto alert = std::make_shared<ui::AlertView>(
            "温馨提示", "您确定退出此应用？", std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<MorePage>()),
            "取消", std::vector<std::string>{"确定"});
        alert->setTag(kExitAlertTag);
        alert->show();
    } else if (title == "版本更新") {
        isEXit_ = 1;
        std::weak_ptr<MorePage> weak = sharedAs<MorePage>();
        // Reuses the left menu's version prompt. When the current version is the newest, the
        // message is shown on this page's view, and the weak pointer keeps the callback from
        // holding the page.
        LeftMenuBottomNarbarViewController::versionPrompt(
            std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<MorePage>()), [weak](const std::string& message) {
                if (auto s = weak.lock()) PublicMethod::setAlertInfo(message, *s->view());
            });
    }
    // "IC卡充值点", "消息推送", "召车历史" and "流量统计" do nothing.
}

void MorePage::alertViewDidDismiss(ui::AlertView& alert, int index) {
    // Only the second button, "确定", does anything; the cancel button just closes the alert.
    if (index != 1) return;
    if (alert.tag() == kExitAlertTag) {
        // Ends the process with status 0.
        ui::Application::shared().exitProcess(0);
    } else if (alert.tag() == LeftMenuBottomNarbarViewController::kUpdateAlertTag) {
        // The update alert raised by versionPrompt carries this tag and opens the stored download
        // address.
        LeftMenuBottomNarbarViewController::openDownload();
    }
}
