#pragma once

// The charter request form "提交班车需求": who needs a bus, on which day,
// from where to where, for how many people, which vehicle type, and whom to
// contact. It loads the vehicle types for its type sheet and its default
// type ("Query_GetContractBusType", asynchronous, 20 s, under the overlay
// "请稍后..."), checks that the fields are filled, sends
// "Submit_BusContracts" (synchronous, 60 s) and closes when the server
// accepts the request. Every value goes into the request escaped on its
// own, so that whatever the rider typed arrives as typed. The form keeps its
// values until it closes; nothing is stored.

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "info/CharterBusType.h"
#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "ui/PickerSheet.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

class BancheCommitViewController : public BasePage,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::TextFieldDelegate {
public:
    static constexpr int kFieldTagBase = 200;
    static constexpr int kSubmitTag = 300;
    static constexpr int kRows = 8;
    static constexpr double kTimeout = net::HttpRequest::kLongestMainThreadWait;
    static constexpr double kFooterHeight = 60;
    // Between the keyboard and the table while the keyboard is up.
    static constexpr double kKeyboardGap = 10;

    ~BancheCommitViewController() override;

    // The type chosen by the opener, set before the form's view loads.
    void setBustypeid(const std::string& id) { Bustypeid = id; }
    void setBusvoltype(const std::string& name) { Busvoltype = name; }
    // Set by openers that hide a bottom bar; there is none here.
    bool hidesBottomBarWhenPushed = false;

    void commitAction(ui::Control& sender);
    void selectDate(ui::Control& sender);
    void selectType(ui::Control& sender);
    void zhaiDianRequestFinished(net::HttpRequest& request);
    void zhaiDianRequestFailed(net::HttpRequest& request);
    void typeRequestFinished(net::HttpRequest& request);
    void typeRequestFailed(net::HttpRequest& request);

    // ---- The form's values, one per row
    std::string Applydept, Useingtime, Startline, Finishline, People, Busvoltype, Bustypeid, Contact, Contphone;
    std::vector<std::string> titleArr;
    std::vector<CharterBusType> typeArr;
    std::weak_ptr<ui::TextField> currentTextView;
    std::shared_ptr<ui::DatePickerSheet> datePicker;
    std::shared_ptr<ui::ListPickerSheet> typePicker;
    std::shared_ptr<ui::TableView> aTableView;
    std::shared_ptr<ui::Button> submitButton;
    std::shared_ptr<net::HttpRequest> formRequest;
    std::shared_ptr<net::HttpRequest> typeRequest;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidClose() override;

    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;

    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    void keyboardDidShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);

private:
    // The value a row shows, and where a text field's row stores its text.
    std::string valueOfRow(int row) const;
    std::string* textValueOfRow(int row);
    void fillCell(ui::TableViewCell& cell, int row);
    void restoreTableFrame();
    void endEditing();
    void toast(const std::string& text);
    void closeSheets();
    void cancelTypeRequest();
    void observe(const char* name, foundation::NotificationCenter::Token& token,
                 void (BancheCommitViewController::*handler)(const foundation::Notification&));

    foundation::NotificationCenter::Token showToken_ = 0, hideToken_ = 0;
};
