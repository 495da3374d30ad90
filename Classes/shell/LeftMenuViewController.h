#pragma once

// The left-hand menu: eight rows, each opening one of the main pages as the
// root of a new navigation stack that becomes the container's content, and
// the bottom bar below them. The side-menu container never installs it, so
// only a scripted run opens this.

#include <memory>
#include <string>
#include <vector>

#include "shell/LeftMenuBottomNarbarViewController.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class LeftMenuViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    struct Row {
        std::string text, icon;
    };
    static const std::vector<Row>& rows();
    // The page that row opens, made with plain initialisation.
    static std::shared_ptr<ui::ViewController> pageForRow(int row);

    std::shared_ptr<ui::TableView> tableView() const { return table_; }
    std::shared_ptr<LeftMenuBottomNarbarViewController> lmbt() const { return lmbt_; }

    void viewDidLoad() override;

    int numberOfRows(ui::TableView&, int) override { return int(rows().size()); }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return 44; }
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

private:
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<LeftMenuBottomNarbarViewController> lmbt_;
};
