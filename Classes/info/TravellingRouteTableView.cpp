/*
 * Builds the feedback page on top of the list base: a type button that opens an action sheet, a
 * message box with a placeholder label, a submit button, and a list of the messages this device
 * sent earlier. postBtnPressed builds a GET address from the box text, the type and the device
 * code, and sends it asynchronously. The reply goes to requestFinished or requestFailed, and both
 * enable the button again. The list fills only when the rider pulls it: refresh and loadMore defer
 * addItemsOnTop or addItemsOnBottom, which set currentPage and defer getInfoList. Its reply goes
 * through listOrder_ to tableViewRequestFinished or tableViewRequestFailed, which use
 * requestedPage_ to step currentPage back when a page brings nothing.
 */
#include "info/TravellingRouteTableView.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/TextUtil.h"
#include "info/FeedbackItem.h"
#include "info/ReplyRecords.h"
#include "info/fankuiCell.h"
#include "services/DeviceIdentifier.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/ServerBase.h"
#include "shell/URLEncoding.h"

using foundation::format;

// Cancels any send or list request still running, so no reply outlives the page.
TravellingRouteTableView::~TravellingRouteTableView() { cancelRequests(); }

void TravellingRouteTableView::loadView() {
    RefreshTableController::loadView();
    // The page's view is the content area below the bar, and it hears its own
    // taps (they close the keyboard); the list base's table moves into it.
    std::weak_ptr<TravellingRouteTableView> weak = sharedAs<TravellingRouteTableView>();
    // The tap handler holds the page weakly because the page owns this view; a strong capture
    // would make the page keep itself alive through its own view.
    setView(FeedbackPageView::around(tableView(), [weak] {
        if (auto self = weak.lock()) self->closeKeyboard();
    }));
}

void TravellingRouteTableView::viewDidLoad() {
    // A page opened with a subject shows no news bar and runs no news timer.
    setShowsNewsBar(!hasSubject());
    NewsBarPage::viewDidLoad();
    auto page = view();
    // W and H are the size of the content area, so the hotline label at H - 150 sits 150 points
    // above its bottom edge; with H = 416 it spans y 266 to 310.
    const double W = page->frame().width(), H = page->frame().height();

    PublicMethod::setBgImage(*page);
    if (hasSubject()) {
        PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "意见反馈");
    } else {
        PublicMethod::setNavTitleBar(*this, "意见反馈");
    }
    SearchArray = foundation::Value::array();
    typeArray = {"投诉", "表扬", "建议", "资讯", "其他"};

    hotlineLabel = std::make_shared<ui::Label>(ui::Rect{0, H - 150, W, 44});
    hotlineLabel->setFont(ui::Font::system(14));
    hotlineLabel->setTextColor(ui::Color::redColor());
    hotlineLabel->setTextAlignment(ui::TextAlignment::Center);
    hotlineLabel->setText(kHotline);
    page->addSubview(hotlineLabel);

    // typeIndex is 1-based, and 0 or anything above 5 falls back to 3: the button then shows
    // typeArray[2], "建议"; typeIndex 5 shows typeArray[4].
    if (typeIndex == 0 || typeIndex > typeArray.size()) typeIndex = 3;
    auto self = sharedAs<TravellingRouteTableView>();

    typeButton = std::make_shared<ui::Button>(ui::Rect{20, 15, 280, 40});
    typeButton->setTag(kTypeButtonTag);
    typeButton->setBackgroundColor(ui::Color::white());
    typeButton->setTitle(typeArray[typeIndex - 1]);
    typeButton->setTitleColor(ui::Color::black());
    typeButton->setFont(ui::Font::system(14));
    typeButton->addTarget(self, &TravellingRouteTableView::ActionSheetbuttonPressed, ui::ControlEvent::TouchUpInside);
    page->addSubview(typeButton);

    textBox = FeedbackItem::makeMessageBox({20, 60, 280, 60}, kTextBoxTag, std::weak_ptr<ui::TextViewDelegate>(self));
    page->addSubview(textBox);
    // This runs whenever text_ holds a value, even an empty one, while hasSubject also needs it to
    // be non-empty. The caret goes to the UTF-16 length, so "线路" puts it at 2, not at its 6 UTF-8
    // bytes.
    if (text_) {
        textBox->setText(*text_);
        textBox->becomeFirstResponder();
        textBox->setSelectedRange({foundation::utf16Length(*text_), 0});
    }

    placeholderLabel = FeedbackItem::makePlaceholder({25, 60, 215, 30}, kPlaceholderTag);
    page->addSubview(placeholderLabel);
    // Called after the box may have been filled, so a box with a prefix starts without the
    // placeholder.
    showPlaceholder();

    submitButton = std::make_shared<ui::Button>(ui::Rect{20, 125, 280, 36});
    submitButton->setTag(kSubmitTag);
    submitButton->setBackgroundImage("btn_bg.png");
    submitButton->setTitle("提   交");
    submitButton->setTitleColor(ui::Color::white());
    submitButton->setFont(ui::Font::system(16));
    submitButton->addTarget(self, &TravellingRouteTableView::postBtnPressed, ui::ControlEvent::TouchUpInside);
    page->addSubview(submitButton);

    // The list ends at the view's bottom, so that its last rows can be reached.
    FeedbackItem::placeList(*this, 166);
    installHeaderAndFooter(true);
    tableView()->setSeparatorStyle(ui::SeparatorStyle::None);

    // Nothing is asked until the rider pulls the list down.
    currentPage = 1;
}

void TravellingRouteTableView::viewWillAppear(bool animated) { NewsBarPage::viewWillAppear(animated); }

void TravellingRouteTableView::viewDidDisappear(bool animated) { NewsBarPage::viewDidDisappear(animated); }

// Requests are cancelled here at close as well as in the destructor.
void TravellingRouteTableView::viewDidClose() {
    NewsBarPage::viewDidClose();
    cancelRequests();
}

void TravellingRouteTableView::cancelRequests() {
    // Callbacks are cleared before the cancel, so after this neither requestFinished nor
    // requestFailed runs for the send; the list requests are cancelled through listOrder_.
    if (formRequest) {
        formRequest->clearCallbacks();
        formRequest->cancel();
    }
    listOrder_.cancelAll();
}

void TravellingRouteTableView::closeKeyboard() {
    if (textBox) textBox->resignFirstResponder();
}

void TravellingRouteTableView::showPlaceholder() {
    // The placeholder is emptied rather than hidden; it shows only while the box holds no text.
    placeholderLabel->setText(textBox->text().empty() ? kPlaceholder : "");
}

void TravellingRouteTableView::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *view()); }

// ---- The type sheet

void TravellingRouteTableView::ActionSheetbuttonPressed(ui::Control&) {
    // The sheet has an empty title, no extra buttons and one button per entry of typeArray, and it
    // reports back weakly to this page.
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(
                                                           sharedAs<TravellingRouteTableView>()),
                                                   "", "", typeArray);
    sheet->showInView(view());
}

void TravellingRouteTableView::actionSheetDidDismiss(ui::ActionSheet&, int index) {
    // An index outside the five types, such as -1, leaves the type as it was. Otherwise the
    // 0-based sheet index becomes the 1-based typeIndex: picking "投诉" (0) stores 1.
    if (index < 0 || index >= int(typeArray.size())) return;
    typeButton->setTitle(typeArray[std::size_t(index)]);
    typeIndex = std::uint64_t(index) + 1;
}

// ---- The box

bool TravellingRouteTableView::shouldChangeText(ui::TextView& box, ui::TextRange range, const std::string& replacement) {
    // The rules for what may be typed live in FeedbackItem::boxShouldChange.
    return FeedbackItem::boxShouldChange(box, range, replacement);
}

void TravellingRouteTableView::textViewDidChange(ui::TextView&) { showPlaceholder(); }

// ---- Sending

void TravellingRouteTableView::postBtnPressed(ui::Control&) {
    // The button is disabled first, so a second tap cannot start another send; every exit path
    // enables it again (empty message, finish, failure).
    submitButton->setEnabled(false);
    const std::string message = textBox->text();
    // A message of only whitespace, such as "   ", is refused before any request.
    if (foundation::trimWhitespace(message).empty()) {
        toast("请输入内容");
        submitButton->setEnabled(true);
        return;
    }
    // pType is the 0-based position of the type, so "建议" (typeIndex 3) sends pType=2. Content is
    // the URL-encoded box text, prefix included; the other fields go empty.
    const std::string url =
        format("%@BusService/FeedBackInfoNP/?ContactInfo=&Caption=&Content=%@&pName=&pType=%d&MailInfo=&UniqueCode=%@"
               "&ParentID=",
               ServerBase::mainAPI(), URLEncodedString(message), std::int64_t(typeIndex) - 1,
               services::DeviceIdentifier::hexCode());
    foundation::logURL(FeedbackItem::loggedUrl(url));
    // A send still running (the button is disabled meanwhile) is never replaced.
    formRequest = net::HttpRequest::make(url);
    formRequest->setTimeout(kTimeout);
    std::weak_ptr<TravellingRouteTableView> weak = sharedAs<TravellingRouteTableView>();
    // Both callbacks hold the page weakly, so a reply that lands after the page is gone does
    // nothing.
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFinished(r);
    });
    formRequest->setOnFailure([weak](net::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestFailed(r);
    });
    formRequest->startAsynchronous();
}

void TravellingRouteTableView::requestFinished(net::HttpRequest& request) {
    foundation::log(request.responseForLog());
    // Only the service's own "true" means stored.
    if (PublicMethod::repliedTrue(request)) {
        // After a stored send the box is cleared, prefix included, and the placeholder comes back.
        textBox->setText("");
        showPlaceholder();
        toast("提交成功");
    } else {
        toast("提交失败");
    }
    submitButton->setEnabled(true);
}

void TravellingRouteTableView::requestFailed(net::HttpRequest& request) {
    // The server answered but took nothing: that is a refusal, not a lost line.
    toast(request.failedWithStatus() ? "提交失败" : "网络连接不畅");
    submitButton->setEnabled(true);
}

// ---- The list

void TravellingRouteTableView::getInfoList() {
    // The request asks for page currentPage of the messages stored under this device's code.
    const std::string url = format("%@BusService/Query_FeedBackInfoNP/?Index=%d&UniqueCode=%@", ServerBase::mainAPI(),
                                   currentPage, services::DeviceIdentifier::hexCode());
    foundation::logURL(FeedbackItem::loggedUrl(url));
    // Records the page this request asked for, so the handlers can tell whether currentPage has
    // moved since.
    requestedPage_ = currentPage;
    auto request = net::HttpRequest::make(url);
    formRequest1 = request;
    request->setTimeout(kTimeout);
    // The rows are made where the reply is read.
    request->setRowMaker([](std::optional<foundation::Value> reply) {
        // A missing reply becomes a default-built RecordPage rather than an error.
        return reply ? info::recordPage(std::move(*reply)) : info::RecordPage{};
    });
    std::weak_ptr<TravellingRouteTableView> weak = sharedAs<TravellingRouteTableView>();
    // listOrder_ routes the reply to the two handlers; a newer list request replaces this one.
    listOrder_.track(request, weak, &TravellingRouteTableView::tableViewRequestFinished, &TravellingRouteTableView::tableViewRequestFailed);
    // Synchronous: the main thread waits up to kTimeout (5 s) for the list.
    request->startSynchronous();
}

void TravellingRouteTableView::tableViewRequestFinished(net::HttpRequest& request) {
    info::RecordPage page = request.takeRows<info::RecordPage>().value_or(info::RecordPage{});
    if (!page.listed) {
        // Nothing usable came: the next pull-up asks the same page again.
        if (requestedPage_ > 1 && currentPage == requestedPage_) currentPage = requestedPage_ - 1;
        return;
    }
    // An empty page past page 1 ends loading more. An empty page 1 leaves the rows that were
    // already there.
    if (page.elements == 0) {
        // Past the last page: no more to load.
        if (requestedPage_ > 1) {
            setCanLoadMore(false);
            footer->showLoaded(false);
        }
        return;
    }
    // Page 1 replaces the rows and any later page appends to them.
    if (currentPage == 1) {
        info::replaceRows(SearchArray, std::move(page.records));
    } else {
        info::appendRows(SearchArray, std::move(page.records));
    }
    numberArray = page.elements;
    // numberArray holds the count of the latest page. A page of 10 or more items offers more, and
    // a page of 7 counts as the last.
    setCanLoadMore(numberArray > 9);
    // The footer's line goes with the last page rather than promising more.
    footer->infoLabel()->setHidden(!canLoadMore());
    tableView()->reloadData();
}

void TravellingRouteTableView::tableViewRequestFailed(net::HttpRequest&) {
    toast("网络连接不畅");
    // A failed load-more is asked again by the next pull-up, not skipped.
    if (requestedPage_ > 1 && currentPage == requestedPage_) currentPage = requestedPage_ - 1;
}

// Defers the fetch, then sets canLoadMore at once from the previous page's count and ends the
// refresh animation before the reply arrives; tableViewRequestFinished sets canLoadMore again.
void TravellingRouteTableView::addItemsOnTop() {
    currentPage = 1;
    later(*this, &TravellingRouteTableView::getInfoList);
    setCanLoadMore(numberArray > 9);
    footer->infoLabel()->setHidden(!canLoadMore());
    refreshCompleted();
}

void TravellingRouteTableView::addItemsOnBottom() {
    // The page is advanced before the fetch; the reply handlers step it back if nothing comes.
    currentPage += 1;
    later(*this, &TravellingRouteTableView::getInfoList);
    setCanLoadMore(numberArray > 9);
    loadMoreCompleted();
}

// Both pulls defer their work to a later turn rather than running it inside the list base's
// callback.
void TravellingRouteTableView::refresh() { later(*this, &TravellingRouteTableView::addItemsOnTop); }
void TravellingRouteTableView::loadMore() { later(*this, &TravellingRouteTableView::addItemsOnBottom); }

// ---- Rows

int TravellingRouteTableView::numberOfRows(ui::TableView&, int) { return int(SearchArray.count()); }

double TravellingRouteTableView::heightForRow(ui::TableView&, ui::IndexPath) { return fankuiCell::kHeight; }

std::shared_ptr<ui::TableViewCell> TravellingRouteTableView::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    // Rows are numbered from 1: row 0 shows "1.", and each row shows the message's Content with
    // the operator's AnsContent.
    const foundation::Value& item = SearchArray[std::size_t(ip.row)];
    return FeedbackItem::makeRow(table, format("%d.", ip.row + 1), FeedbackItem::field(item, "Content"),
                                 FeedbackItem::field(item, "AnsContent"));
}

void TravellingRouteTableView::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    FeedbackItem::openItem(*this, table, ip, SearchArray[std::size_t(ip.row)]);
}
