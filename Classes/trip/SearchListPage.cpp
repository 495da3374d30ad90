#include "trip/SearchListPage.h"

int SearchListPage::numberOfRows(ui::TableView&, int) { return int(poiList_.size()); }

std::shared_ptr<ui::TableViewCell> SearchListPage::cellForRow(ui::TableView&, ui::IndexPath) {
    return std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "Cell");
}
