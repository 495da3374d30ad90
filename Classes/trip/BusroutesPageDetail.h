#pragma once

// The plan detail (title "线路"): the plans one page each in a horizontal
// pager, each page the step list of one plan; with two or more plans a row of
// tabs "方案N" (tags 200 + i) above the pages picks a plan. The popup menu
// opens the plan map, shares the plan, keeps it among the favourite plans or
// drops it again ("收藏", red while the plan shown is kept) and opens the
// feedback page. The step list's buttons open the station board and the line
// detail. Every action works on the plan of the page shown.
//
// Openers: the plan list (all plans of a reply, shared with it, the tapped
// row first) and the lists of saved plans (one saved plan: its record as the
// item, its "walkArray", "lineArray" and "linePointArray" as the one entry
// of each list, its points and names). The opener sets the inputs before the
// push.
//
// A reply may hold thousands of plans: the pages are made only as the rider
// reaches them, and a tab is made only for plans whose tab has room on the
// row (a pixel or more: 320 tabs at most); past that no tab could be seen or
// tapped.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "shell/BasePage.h"
#include "trip/PlanReply.h"
#include "trip/subView.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/FanOutMenu.h"
#include "ui/PagingView.h"

class BusroutesPageDetail : public BasePage,
                            public subViewDelegate,
                            public ui::PagingViewDataSource,
                            public ui::PagingViewDelegate,
                            public ui::FanOutMenuDelegate,
                            public ui::AlertViewDelegate {
public:
    // The most tabs: one pixel of the row each.
    static constexpr int kMostTabs = 320;

    ~BusroutesPageDetail() override;

    // ---- Inputs
    // The plans of a reply, shared with the plan list.
    void setPlans(std::shared_ptr<const plans::PlanLists> lists);
    // Plans of the opener's own (a saved plan), one list at a time.
    void setItemDict(const foundation::Value::Array& v) { ownLists().itemDict = v; }
    void setBusDict(const foundation::Value& v) { ownLists().BusDict = v; }
    void setWalkArray(const foundation::Value::Array& v) { ownLists().walkArray = v; }
    void setLineArray(const foundation::Value::Array& v) { ownLists().lineArray = v; }
    void setLinePointArray(const foundation::Value::Array& v) { ownLists().linePointArray = v; }
    void setCurrentIndex(std::uint64_t v) { currentIndex_ = v; }
    void setBeginPoint(const std::string& v) { beginPoint_ = v; }
    void setOverPoint(const std::string& v) { overPoint_ = v; }
    void setBeginPointName(const std::string& v) { beginPointName_ = v; }
    void setOverPointName(const std::string& v) { overPointName_ = v; }

    const foundation::Value::Array& itemDict() const { return lists_->itemDict; }
    const foundation::Value& BusDict() const { return lists_->BusDict; }
    const foundation::Value::Array& walkArray() const { return lists_->walkArray; }
    const foundation::Value::Array& lineArray() const { return lists_->lineArray; }
    const foundation::Value::Array& linePointArray() const { return lists_->linePointArray; }
    std::uint64_t currentIndex() const { return currentIndex_; }
    const std::string& beginPoint() const { return beginPoint_; }
    const std::string& overPoint() const { return overPoint_; }
    const std::string& beginPointName() const { return beginPointName_; }
    const std::string& overPointName() const { return overPointName_; }

    // ---- State
    bool isFav() const { return isFav_; }
    std::shared_ptr<ui::PagingView> myPV() const { return myPV_; }
    std::shared_ptr<ui::FanOutMenu> menu() const { return menu_; }
    // The step list last made for page index, or nullptr.
    std::shared_ptr<subView> stepList(int index) const;
    // The plan on the page shown.
    std::size_t currentPlan() const;
    // The plan of the step list a button stands on: while the pages still
    // glide after a swipe, the rider can tap the page coming in.
    std::size_t planOf(const ui::View& button) const;
    // The saved-plan identity of the plan shown: "start -> end" and its detail text.
    std::string planName() const;
    // The saved-plan record of the plan shown.
    foundation::Value favouritePlan() const;
    // The text that 文字分享 shares.
    std::string shareText() const;

    // ---- Life cycle
    void viewDidLoad() override;

    // ---- Tabs and pages
    void fangan(ui::Button& sender);
    int numberOfPages(ui::PagingView&) override;
    std::shared_ptr<ui::View> viewForPage(ui::PagingView&, int index) override;
    void pagingViewDidChangePage(ui::PagingView&, int index) override;
    void currentPageDidChangeInPagingView(int index);

    // ---- Menu
    void menuWillAnimateOpen(ui::FanOutMenu& menu) override;
    void menuDidSelectItem(ui::FanOutMenu& menu, int index) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;
    void gotoMapDetail();
    void goShare();
    void goShare(bool text);
    void saveFavourite(ui::FanOutMenu& menu, int index);
    void goAdvice();

    // ---- The step list's buttons
    void btnStation_Pressed(ui::Button& sender);
    void btnRoute_Pressed(ui::Button& sender);
    void gotoZhanPaiDetail(const std::string& stationID, const std::string& stationName);
    void gotoBus(const std::string& routeID, const std::string& lineName);

private:
    // Colours the tab of page index and takes isFav for its plan.
    void showCurrent(int index);
    // The lists the setters fill: the page's own, copied from shared ones first.
    plans::PlanLists& ownLists();

    std::shared_ptr<const plans::PlanLists> lists_ = std::make_shared<const plans::PlanLists>();
    std::shared_ptr<plans::PlanLists> own_;
    std::vector<std::shared_ptr<ui::Button>> tabs_;
    std::uint64_t currentIndex_ = 0;
    std::string beginPoint_, overPoint_, beginPointName_, overPointName_;
    bool isFav_ = false;
    std::shared_ptr<ui::PagingView> myPV_;
    std::shared_ptr<ui::FanOutMenu> menu_;
    std::map<int, std::shared_ptr<subView>> stepLists_;
};
