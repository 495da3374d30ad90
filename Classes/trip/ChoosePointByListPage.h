#pragma once

// The favourite-station picker (title "收藏选点"): the rider's favourite
// stations by name; a tap hands the stored entry back to the opener and
// closes the picker. It changes no stored list. The opener sets the
// delegate and the entries before the push; without entries the page reads
// the favourite stations itself when its view loads.

#include <memory>

#include "foundation/Value.h"
#include "shell/BasePage.h"
#include "ui/Button.h"
#include "ui/TableView.h"

class ChoosePointByListPageDelegate {
public:
    virtual ~ChoosePointByListPageDelegate() = default;
    // The chosen entry as stored, "name" included.
    virtual void setShouCangPoiToField(const foundation::Value& entry) = 0;
};

class ChoosePointByListPage : public BasePage, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    void setDelegate(std::weak_ptr<ChoosePointByListPageDelegate> d) { delegate_ = std::move(d); }
    void setInfoArray(const foundation::Value::Array& entries) { infoArray_ = entries; }
    const foundation::Value::Array& infoArray() const { return infoArray_; }
    std::shared_ptr<ui::TableView> tableview() const { return tableview_; }

    void viewDidLoad() override;
    void goBackBtnPressed(ui::Button& sender);

    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 40; }
    bool canEditRow(ui::TableView&, ui::IndexPath) override { return false; }
    void didSelectRow(ui::TableView&, ui::IndexPath ip) override;

private:
    std::weak_ptr<ChoosePointByListPageDelegate> delegate_;
    foundation::Value::Array infoArray_;
    std::shared_ptr<ui::TableView> tableview_;
};
