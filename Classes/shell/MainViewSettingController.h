#pragma once

// The start-page picker of the settings page: one wheel of eight page names.
// The choice is stored under "mainpage" as the row index; nothing applies it.

#include <memory>
#include <string>
#include <vector>

#include "ui/PickerView.h"
#include "ui/ViewController.h"

class MainViewSettingController : public ui::ViewController,
                                  public ui::PickerViewDataSource,
                                  public ui::PickerViewDelegate {
public:
    static constexpr double kPickerHeight = 216;

    void loadView() override;
    void viewDidLoad() override;

    // The wheel; the view holds it.
    std::weak_ptr<ui::PickerView> myPickerView;
    std::vector<std::string> myPickerData;

    int numberOfRowsInPicker(ui::PickerView&) override;
    std::string titleForPickerRow(ui::PickerView&, int row) override;
    std::shared_ptr<ui::View> viewForPickerRow(ui::PickerView&, int row, std::shared_ptr<ui::View> reusing) override;
    void pickerDidSelectRow(ui::PickerView&, int row) override;
};
