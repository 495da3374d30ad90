#pragma once

// The charter vehicle types "车辆类型": one row per type of
// "Query_GetContractBusType" (asynchronous, 20 s); a row opens the charter
// request form with its type. A failed request leaves the list empty and
// says nothing.

#include <memory>
#include <vector>

#include "info/CharterBusType.h"
#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "ui/TableView.h"

class CheLiangTypeViewController : public BasePage, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    ~CheLiangTypeViewController() override;

    std::shared_ptr<ui::TableView> aTableView;
    std::vector<CharterBusType> dataArr;
    std::shared_ptr<net::HttpRequest> formRequest;

    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidClose() override;

    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

private:
    void cancelRequest();
};
