/*
 * Runs the older feedback page. A message box grows with its text and pushes the button and the
 * list down. One request member serves both sending and listing: newRequest cancels the request in
 * flight before it makes the next one. The list lives in SearchArray and is shown through the
 * shared row and detail helpers. Every callback holds the page weakly and returns if the page has
 * gone.
 */
#include "info/GroupBooking.h"

#include <algorithm>

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/TextUtil.h"
#include "info/FeedbackItem.h"
#include "info/ReplyRecords.h"
#include "info/fankuiCell.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/ServerBase.h"
#include "shell/URLEncoding.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextMetrics.h"

using foundation::format;

namespace {
// The box as built: 40 high, for a text of up to 35 points.
constexpr double kBuiltTextHeight = 35;
}  // namespace

// Stops the request so its callbacks cannot reach a page that is being destroyed.
GroupBooking::~GroupBooking() { cancelRequest(); }

void GroupBooking::loadView() {
    // The base must run first so that tableView() exists before it is moved into the tap-catching
    // page view.
    RefreshTableController::loadView();
    std::weak_ptr<GroupBooking> weak = sharedAs<GroupBooking>();
    // The page is captured weakly, so the closure kept by the page's own view does not keep the
    // page alive.
    setView(FeedbackPageView::around(tableView(), [weak] {
        if (auto self = weak.lock(); self && self->textBox) self->textBox->resignFirstResponder();
    }));
}

void GroupBooking::viewDidLoad() {
    BasePage::viewDidLoad();
    auto page = view();
    auto self = sharedAs<GroupBooking>();
    PublicMethod::setBgImage(*page);
    PublicMethod::setNavTitleBar(*this, "意见反馈");
    SearchArray = foundation::Value::array();

    textBox = FeedbackItem::makeMessageBox({20, 15, 280, 40}, kTextBoxTag, std::weak_ptr<ui::TextViewDelegate>(self));
    page->addSubview(textBox);

    placeholderLabel = FeedbackItem::makePlaceholder({25, 10, 215, 50}, kPlaceholderTag);
    placeholderLabel->setText(kPlaceholder);
    page->addSubview(placeholderLabel);

    submitButton = std::make_shared<ui::Button>(ui::Rect{20, 65, 280, 36});
    submitButton->setTag(kSubmitTag);
    submitButton->setBackgroundImage("search_btn.png");
    submitButton->setTitle("提   交");
    submitButton->setFont(ui::Font::system(22));
    submitButton->addTarget(self, &GroupBooking::postBtnPressed, ui::ControlEvent::TouchUpInside);
    page->addSubview(submitButton);

    FeedbackItem::placeList(*this, 115);
    installHeaderAndFooter(true);

    currentPage = 0;
    ui::ProgressOverlay::showIn(page, "加载中...");
    // Deferred so that viewDidLoad returns before the synchronous request blocks.
    later(*this, &GroupBooking::getInfoList);
}

void GroupBooking::viewDidClose() {
    BasePage::viewDidClose();
    cancelRequest();
}

void GroupBooking::cancelRequest() {
    if (formRequest) {
        // Callbacks are cleared before cancel, so nothing the old request reports can reach the
        // page.
        formRequest->clearCallbacks();
        formRequest->cancel();
    }
}

std::weak_ptr<GroupBooking> GroupBooking::newRequest(const std::string& url) {
    foundation::logURL(url);
    cancelRequest();
    formRequest = net::HttpRequest::make(url);
    formRequest->setTimeout(kTimeout);
    return sharedAs<GroupBooking>();
}

void GroupBooking::goBackBtnPressed() { goBack(); }

void GroupBooking::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *view()); }

// ---- The box

bool GroupBooking::shouldChangeText(ui::TextView& box, ui::TextRange range, const std::string& replacement) {
    if (!FeedbackItem::boxShouldChange(box, range, replacement)) return false;
    // The text before the change, as it always was measured.
    fitBox(ui::TextMetrics::measure(box.text(), ui::Font::system(14), {280, 0}, ui::LineBreak::WordWrap).height);
    return true;
}

void GroupBooking::fitBox(double measuredHeight) {
    // Never smaller than the box was built: an empty text would leave a sliver.
    const double h = std::max(measuredHeight, kBuiltTextHeight);
    // A height that has not changed returns here, so the layout as built (list starting at 115)
    // stays until the text first goes past 35 points.
    if (textBox->frame().height() == h + 5) return;
    const double viewHeight = view()->frame().height();
    auto box = textBox;
    auto button = submitButton;
    auto table = tableView();
    ui::Animation::animate(kGrowSeconds, [box, button, table, h, viewHeight] {
        // Example: a measured 52 gives a box 57 high, the button at y 82 and the list from y 127
        // down to the bottom of the view.
        box->setFrame({20, 15, 280, h + 5});
        button->setFrame({20, h + 30, 280, 36});
        table->setFrame({0, h + 75, 320, viewHeight - (h + 75)});
    });
}

// The placeholder is hidden by any text at all, even spaces alone.
void GroupBooking::textViewDidChange(ui::TextView& box) { placeholderLabel->setText(box.text().empty() ? kPlaceholder : ""); }

// ---- Sending

void GroupBooking::postBtnPressed(ui::Control&) {
    // The button stays disabled for the whole blocking send and is enabled again on every path
    // out.
    submitButton->setEnabled(false);
    const std::string message = textBox->text();
    if (foundation::trimWhitespace(message).empty()) {
        toast("请输入内容");
        submitButton->setEnabled(true);
        return;
    }
    // Only Content is filled in, URL-encoded; the other query fields are sent empty.
    const std::string url = format("%@BusService/FeedBackInfo/?ContactInfo=&Caption=&Content=%@&pName=&pType=&MailInfo=",
                                   ServerBase::mainAPI(), URLEncodedString(message));
    std::weak_ptr<GroupBooking> weak = newRequest(url);
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        foundation::log(r.responseForLog());
        self->toast(PublicMethod::repliedTrue(r) ? "提交成功" : "提交失败");
    });
    formRequest->setOnFailure([weak](net::HttpRequest& r) {
        // The server answered but took nothing: that is a refusal, not a lost line.
        if (auto self = weak.lock()) self->toast(r.failedWithStatus() ? "提交失败" : "网络连接不畅");
    });
    formRequest->startSynchronous();
    submitButton->setEnabled(true);
}

// ---- The list

void GroupBooking::getInfoList() {
    const std::string url = format("%@BusService/Query_FeedBackInfo/?Index=1", ServerBase::mainAPI());
    std::weak_ptr<GroupBooking> weak = newRequest(url);
    // The rows are made where the reply is read.
    formRequest->setRowMaker([](std::optional<foundation::Value> reply) {
        return reply ? info::recordPage(std::move(*reply)) : info::RecordPage{};
    });
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        // A reply that was missing or could not be read gives an empty page, which fails the test
        // below, so the current rows stay.
        info::RecordPage page = r.takeRows<info::RecordPage>().value_or(info::RecordPage{});
        if (page.listed && page.elements > 0) {
            info::replaceRows(self->SearchArray, std::move(page.records));
            // Only the first page (Index=1) is ever requested, so loading more stays off.
            self->setCanLoadMore(false);
            self->tableView()->reloadData();
        }
        // The overlay is hidden whether or not rows came back.
        ui::ProgressOverlay::hideIn(self->view());
    });
    formRequest->setOnFailure([weak](net::HttpRequest&) {
        auto self = weak.lock();
        if (!self) return;
        self->toast("网络连接不畅");
        ui::ProgressOverlay::hideIn(self->view());
    });
    formRequest->startSynchronous();
}

void GroupBooking::addItemsOnTop() {
    currentPage = 0;
    later(*this, &GroupBooking::getInfoList);
    // With currentPage at 0, loading more stays on only while pageCount is above 1.
    setCanLoadMore(currentPage < pageCount - 1);
    footer->infoLabel()->setHidden(true);
    // The pull is marked complete at once, before the deferred list request has run.
    refreshCompleted();
}

void GroupBooking::refresh() { later(*this, &GroupBooking::addItemsOnTop); }

// ---- Rows

int GroupBooking::numberOfRows(ui::TableView&, int) { return int(SearchArray.count()); }

double GroupBooking::heightForRow(ui::TableView&, ui::IndexPath) { return fankuiCell::kHeight; }

std::shared_ptr<ui::TableViewCell> GroupBooking::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    const foundation::Value& item = SearchArray[std::size_t(ip.row)];
    // The number is the row index with a "0" in front: row 3 shows "03", row 12 shows "012".
    return FeedbackItem::makeRow(table, format("0%d", ip.row), FeedbackItem::field(item, "Quescontent"),
                                 FeedbackItem::field(item, "Answcontent"));
}

void GroupBooking::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    FeedbackItem::openItem(*this, table, ip, SearchArray[std::size_t(ip.row)]);
}
