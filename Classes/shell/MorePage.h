#pragma once

// The "更多" page: a grouped list of the information and service pages, the
// settings, the about and legal pages, and quitting the app. Nothing opens it
// but a scripted run.

#include <memory>
#include <string>
#include <vector>

#include "shell/BasePage.h"
#include "ui/AlertView.h"
#include "ui/TableView.h"

class MorePage : public BasePage,
                 public ui::TableViewDataSource,
                 public ui::TableViewDelegate,
                 public ui::AlertViewDelegate {
public:
    static constexpr int kExitAlertTag = 2;

    // Row titles and icon names, one list per section.
    const std::vector<std::vector<std::string>>& infoArray() const { return infoArray_; }
    const std::vector<std::vector<std::string>>& imageArray() const { return imageArray_; }
    std::shared_ptr<ui::TableView> tableview() const { return table_; }
    // 0 while the exit prompt shows, 1 while the download prompt shows.
    unsigned isEXit() const { return isEXit_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // What a tap on the row with this title does.
    void selectTitle(const std::string& title);

    int numberOfSections(ui::TableView&) override { return int(infoArray_.size()); }
    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;
    void alertViewDidDismiss(ui::AlertView& alert, int index) override;

private:
    void push(const std::shared_ptr<ui::ViewController>& page);

    std::vector<std::vector<std::string>> infoArray_, imageArray_;
    std::shared_ptr<ui::TableView> table_;
    unsigned isEXit_ = 0;
};
