#pragma once

// The second, simpler feedback page "意见反馈" on the older operations: a
// message box without type choice that grows with its text, a submit button,
// and the first page of answered feedback of every rider (not tied to this
// phone). Both requests are synchronous (5 s). No page of the app opens it.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "shell/BasePage.h"
#include "shell/DemoListPage.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextView.h"

class GroupBooking : public DemoListPage, public BasePage, public ui::TextViewDelegate {
public:
    static constexpr int kTextBoxTag = 71;
    static constexpr int kPlaceholderTag = 1024;
    static constexpr int kSubmitTag = 1986;
    static constexpr const char* kPlaceholder = "请输入您的反馈信息!";
    static constexpr double kTimeout = 5;
    static constexpr double kGrowSeconds = 0.3;

    ~GroupBooking() override;

    void postBtnPressed(ui::Control& sender);
    void getInfoList();
    void goBackBtnPressed();

    foundation::Value SearchArray = foundation::Value::array();
    std::int64_t currentPage = 0;
    std::int64_t pageCount = 0;
    std::shared_ptr<net::HttpRequest> formRequest;

    std::shared_ptr<ui::TextView> textBox;
    std::shared_ptr<ui::Label> placeholderLabel;
    std::shared_ptr<ui::Button> submitButton;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidClose() override;

    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    bool shouldChangeText(ui::TextView& box, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& box) override;

protected:
    void refresh() override;

private:
    void addItemsOnTop();
    void toast(const std::string& text);
    void cancelRequest();
    // Replaces the list or send request in flight by a new one to url; the
    // page, weakly, for its callbacks.
    std::weak_ptr<GroupBooking> newRequest(const std::string& url);
    // Grows the box (and moves the button and the list) to a text of height h.
    void fitBox(double h);
};
