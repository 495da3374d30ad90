#pragma once

// The advert list (city-wide adverts, or those near a station). Its own list
// comes with the advert pages; until then it is an empty list that keeps its
// query type, so that the pages that hold it frame, hide and show it.

#include <memory>
#include <string>

#include "ui/TableView.h"
#include "ui/ViewController.h"

class AdvertiseTableController : public ui::ViewController, public ui::TableViewDataSource {
public:
    void setQueryType(const std::string& v) { queryType_ = v; }
    const std::string& queryType() const { return queryType_; }

    void loadView() override {
        auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 400}, ui::TableStyle::Plain);
        table->setSeparatorStyle(ui::SeparatorStyle::None);
        table->setBackgroundColor(ui::Color::clear());
        setView(table);
    }
    void viewDidLoad() override {
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(view())) {
            table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedAs<AdvertiseTableController>()));
            table->reloadData();
        }
    }

    int numberOfRows(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override { return nullptr; }

private:
    std::string queryType_;
};
