#pragma once

// The start-page picker of the settings page: one wheel of eight page names.
// The choice is stored under "mainpage" as the row index; nothing applies it.
// The platform has no picker wheel, so the wheel is a table whose selected
// row is the picked one, centred when the page opens.

#include <memory>
#include <string>
#include <vector>

#include "ui/TableView.h"
#include "ui/ViewController.h"

class MainViewSettingController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 36;
    static constexpr double kPickerHeight = 216;

    void loadView() override;
    void viewDidLoad() override;

    // The wheel; the view holds it.
    std::weak_ptr<ui::TableView> myPickerView;
    std::vector<std::string> myPickerData;

    int numberOfRows(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath ip) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
    void didSelectRow(ui::TableView&, ui::IndexPath ip) override;
};
