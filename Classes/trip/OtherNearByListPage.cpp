#include "trip/OtherNearByListPage.h"

int OtherNearByListPage::numberOfRows(ui::TableView&, int) { return int(poiList_.count()); }

std::shared_ptr<ui::TableViewCell> OtherNearByListPage::cellForRow(ui::TableView&, ui::IndexPath) {
    return std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "Cell");
}
