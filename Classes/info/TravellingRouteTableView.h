#pragma once

// The feedback page "意见反馈": the rider picks one of five message types,
// writes a message of about 100 characters and sends it to the operator;
// the page shows the customer-service hotline and, once the rider pulls the
// list down, the messages this phone sent with the operator's answers. A row
// opens the message in full.
//
// Opened from the home page it has no subject; the pages that open it from
// their "意见反馈" entry give it a subject prefix with setText, which fills
// the box (the keyboard up, the caret at its end), shows the back and home
// buttons and keeps the news bar off. The prefix is plain message text: it
// counts toward the length, is sent, and goes with the box after a send.
//
// Sending is asynchronous (5 s); listing is synchronous (5 s) and never
// touches a send still running: each has its own request.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "net/HttpRequest.h"
#include "net/ReplyOrder.h"
#include "shell/DemoListPage.h"
#include "shell/NewsBarPage.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextView.h"

class TravellingRouteTableView : public DemoListPage,
                                 public NewsBarPage,
                                 public ui::TextViewDelegate,
                                 public ui::ActionSheetDelegate {
public:
    static constexpr int kTypeButtonTag = 127;
    static constexpr int kTextBoxTag = 71;
    static constexpr int kPlaceholderTag = 1024;
    static constexpr int kSubmitTag = 1986;
    static constexpr const char* kPlaceholder = "请输入留言内容";
    static constexpr const char* kHotline = "公交客服热线：0000-12345678";
    static constexpr double kTimeout = 5;

    ~TravellingRouteTableView() override;

    // The subject prefix (nothing from the home page); set before the page is pushed.
    void setText(const std::optional<std::string>& value) { text_ = value; }
    std::string text() const { return text_.value_or(""); }

    // ---- Page operations
    void ActionSheetbuttonPressed(ui::Control& sender);
    void postBtnPressed(ui::Control& sender);
    void getInfoList();
    void addItemsOnTop();
    void addItemsOnBottom();
    void requestFinished(net::HttpRequest& request);
    void requestFailed(net::HttpRequest& request);
    void tableViewRequestFinished(net::HttpRequest& request);
    void tableViewRequestFailed(net::HttpRequest& request);

    // ---- State, read by the tests as the rider would see it
    foundation::Value SearchArray = foundation::Value::array();
    std::int64_t currentPage = 1;
    std::uint64_t numberArray = 0;
    std::vector<std::string> typeArray;
    std::uint64_t typeIndex = 0;
    std::shared_ptr<net::HttpRequest> formRequest;
    std::shared_ptr<net::HttpRequest> formRequest1;

    std::shared_ptr<ui::Button> typeButton, submitButton;
    std::shared_ptr<ui::TextView> textBox;
    std::shared_ptr<ui::Label> placeholderLabel, hotlineLabel;

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidClose() override;

    // ---- The list
    int numberOfRows(ui::TableView&, int section) override;
    double heightForRow(ui::TableView&, ui::IndexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath ip) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath ip) override;

    // ---- The box and the type sheet
    bool shouldChangeText(ui::TextView& box, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& box) override;
    void actionSheetDidDismiss(ui::ActionSheet& sheet, int index) override;

protected:
    void refresh() override;
    void loadMore() override;

private:
    bool hasSubject() const { return text_ && !text_->empty(); }
    void closeKeyboard();
    void showPlaceholder();
    void toast(const std::string& text);
    void cancelRequests();

    std::optional<std::string> text_;
    // The page number the list request in flight asked for.
    std::int64_t requestedPage_ = 0;
    // The list's requests: a new one replaces the one before.
    net::ReplyOrder listOrder_;
};
