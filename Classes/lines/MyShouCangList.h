#pragma once

// The favourites page ("我的收藏"): in three tabs the saved transfer plans,
// the favourite lines (first) and stations, and the favourite news. A row
// opens what it stands for; a swipe deletes it from the store. The lists are
// read again each time the page comes on screen. The news bar runs along
// the bottom.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "shell/NewsBarPage.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"

class MyShouCangList : public NewsBarPage, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // 0 plans, 1 lines and stations, 2 news.
    int xianluOrGongjiao() const { return xianluOrGongjiao_; }
    const foundation::Value::Array& infoArray() const { return infoArray_; }
    std::shared_ptr<ui::TableView> tableview() const { return tableview_; }
    std::shared_ptr<ui::ImageView> underline() const { return underline_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void tabBtnPressed(ui::Button& sender);
    void loadFavoriteRouteAndStation();

    int numberOfRows(ui::TableView&, int) override { return int(infoArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 40; }
    bool canEditRow(ui::TableView&, ui::IndexPath) override { return true; }
    void commitDelete(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    // The row text of an entry of the current tab.
    std::string rowText(const foundation::Value& entry) const;

private:
    void loadCurrentTab();

    int xianluOrGongjiao_ = 0;
    foundation::Value::Array infoArray_;
    std::shared_ptr<ui::ImageView> underline_;
    std::shared_ptr<ui::TableView> tableview_;
};
