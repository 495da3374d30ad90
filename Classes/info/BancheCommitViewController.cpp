/*
 * Runs the charter request form as an eight-row table above a submit footer. viewDidLoad wires the
 * table, clears the typed values, dates the trip for tomorrow and fetches the vehicle types. Rows
 * 1 and 5 are button cells that open a date or type sheet. The other rows are text fields tagged
 * kFieldTagBase plus their row, and each copies its text into its member when editing ends. From
 * the first edit the table shrinks above the keyboard, and a tap, a sheet, leaving or submitting
 * grows it back. commitAction checks the members in order, sends them, and pops the form once the
 * reply is accepted.
 */
#include "info/BancheCommitViewController.h"

#include <algorithm>

#include "foundation/Clock.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "info/ButtonCell.h"
#include "info/FieldTextCell.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodHelpers.h"
#include "shell/PublicMethodRequests.h"
#include "shell/ServerBase.h"
#include "shell/URLEncoding.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using foundation::format;

namespace {

// Row indexes shared by titleArr, valueOfRow and textValueOfRow: rows 1 and 5 are button rows that
// open sheets, and row 4 takes digits.
constexpr int kDateRow = 1;
constexpr int kTypeRow = 5;
constexpr int kPeopleRow = 4;
// The same pattern formats the default date and any date picked in the sheet.
constexpr const char* kDateFormat = "yyyy-MM-dd";

}  // namespace

// Both requests lose their callbacks, so no late reply calls into a destroyed form; the type
// request is also cancelled.
BancheCommitViewController::~BancheCommitViewController() {
    cancelTypeRequest();
    if (formRequest) formRequest->clearCallbacks();
}

void BancheCommitViewController::loadView() {
    const ui::Rect screen = ui::Screen::main().bounds();
    // The page's view is the screen's height less the status bar and the navigation bar.
    const double top = ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight;
    auto v = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height() - top});
    // The table fits the page's view, which lies below the bar.
    aTableView = std::make_shared<ui::TableView>(v->bounds());
    aTableView->setBackgroundColor(ui::Color::clear());
    v->addSubview(aTableView);
    setView(v);
}

void BancheCommitViewController::viewDidLoad() {
    auto page = view();
    PublicMethod::setBgImage(*page);
    PublicMethod::setNavTitleBarWithLeftBTAndTitle(*this, "提交班车需求");
    auto self = sharedAs<BancheCommitViewController>();
    const double W = page->bounds().width();

    // The table gets weak pointers, so it owns no reference to the form.
    aTableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    aTableView->setTableDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    // The footer is kFooterHeight (60) tall, and the button fills its lower part: 20 + 40 = 60.
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, W, kFooterHeight});
    submitButton = std::make_shared<ui::Button>(ui::Rect{0, 20, W, 40});
    submitButton->setTag(kSubmitTag);
    submitButton->setBackgroundImage("bus_submit.png");
    // The picture is a plain band: the title says what it does.
    submitButton->setTitle("提    交");
    submitButton->setTitleColor(ui::Color::white());
    submitButton->setFont(ui::Font::system(18));
    submitButton->addTarget(self, &BancheCommitViewController::commitAction, ui::ControlEvent::TouchUpInside);
    footer->addSubview(submitButton);
    aTableView->setTableFooterView(footer);

    // A tap anywhere on the table puts the keyboard away.
    std::weak_ptr<BancheCommitViewController> weak = self;
    // The closure holds the form weakly, so the gesture owns no reference to it.
    aTableView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::TapGestureRecognizer&) {
        if (auto form = weak.lock()) {
            form->restoreTableFrame();
            form->endEditing();
        }
    }));

    // Eight titles, one for each of kRows; row 3's title is padded with spaces in place of a place
    // name.
    titleArr = {"用车单位", "用车时间", "起止地点 起：", "              止：", "人员数量", "车辆要求", "联系人", "联系方式"};
    // Busvoltype and Bustypeid are not cleared, so a type set by the opener survives.
    Applydept.clear();
    // Now plus 86400 seconds is the same time tomorrow, so the date row starts on tomorrow's date.
    Useingtime = PublicMethod::getDateString(foundation::wallNow() + 86400, kDateFormat);
    Startline.clear();
    Finishline.clear();
    People.clear();
    Contact.clear();
    Contphone.clear();
    aTableView->reloadData();

    // Either typeRequestFinished or typeRequestFailed hides this overlay.
    ui::ProgressOverlay::showIn(aTableView, "请稍后...");
    typeRequest = net::HttpRequest::make(CharterBusType::contractBusTypeURL());
    typeRequest->setTimeout(CharterBusType::kTimeout);
    // The types are made where the reply is read.
    typeRequest->setRowMaker(&CharterBusType::listOf);
    typeRequest->setOnFinish([weak](net::HttpRequest& r) {
        if (auto form = weak.lock()) form->typeRequestFinished(r);
    });
    typeRequest->setOnFailure([weak](net::HttpRequest& r) {
        if (auto form = weak.lock()) form->typeRequestFailed(r);
    });
    typeRequest->startAsynchronous();
}

void BancheCommitViewController::viewWillDisappear(bool) {
    // Leaving the screen takes the keyboard and any open sheet with it.
    if (auto field = currentTextView.lock(); field && field->isFirstResponder()) field->resignFirstResponder();
    closeSheets();
}

// The tokens go back to 0, so a later edit makes observe register again.
void BancheCommitViewController::viewDidClose() {
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (auto* token : {&showToken_, &hideToken_}) {
        if (*token) centre.removeObserver(*token);
        *token = 0;
    }
    cancelTypeRequest();
    closeSheets();
}

// Callbacks are cleared before cancel, so the cancel reaches neither handler.
void BancheCommitViewController::cancelTypeRequest() {
    if (!typeRequest) return;
    typeRequest->clearCallbacks();
    typeRequest->cancel();
}

// Either sheet may be null; both are dropped, so the next sheet starts fresh.
void BancheCommitViewController::closeSheets() {
    if (datePicker) datePicker->removeFromSuperview();
    if (typePicker) typePicker->removeFromSuperview();
    datePicker.reset();
    typePicker.reset();
}

// Messages show over the table, not over the whole window.
void BancheCommitViewController::toast(const std::string& text) { PublicMethod::setAlertInfo(text, *aTableView); }

// Undoes the shrink that keyboardDidShow makes.
void BancheCommitViewController::restoreTableFrame() {
    aTableView->setFrame(view()->bounds());
    // Grown back, the table shows no gap below its end.
    const double end = std::max(0.0, aTableView->contentSize().height - aTableView->bounds().height());
    if (aTableView->contentOffset().y > end) aTableView->setContentOffset({aTableView->contentOffset().x, end});
}

// Ending editing through the key window makes any field with the keyboard call
// textFieldDidEndEditing, which stores its text.
void BancheCommitViewController::endEditing() {
    if (auto* window = ui::Window::keyWindow()) window->endEditing();
}

// ---- The type list

void BancheCommitViewController::typeRequestFinished(net::HttpRequest& request) {
    // No rows from the reply leave an empty list, and the type sheet then lists nothing.
    typeArr = request.takeRows<std::vector<CharterBusType>>().value_or(std::vector<CharterBusType>{});
    // The first type becomes the default only when no opener set one. Openers set both the name
    // and the id, so testing the name is enough.
    if (Busvoltype.empty() && !typeArr.empty()) {
        Bustypeid = typeArr.front().Bustypeid;
        Busvoltype = typeArr.front().Busvoltype;
    }
    ui::ProgressOverlay::hideIn(aTableView);
    aTableView->reloadData();
}

// On failure typeArr stays as it was, and any preset type stays chosen.
void BancheCommitViewController::typeRequestFailed(net::HttpRequest&) { ui::ProgressOverlay::hideIn(aTableView); }

// ---- Rows

int BancheCommitViewController::numberOfRows(ui::TableView&, int) { return kRows; }

double BancheCommitViewController::heightForRow(ui::TableView&, ui::IndexPath ip) {
    // Rows 1 and 5 use button cells; every other row uses a text field cell, and each kind has its
    // own height.
    return ip.row == kDateRow || ip.row == kTypeRow ? ButtonCell::kHeight : FieldTextCell::kHeight;
}

// Row 5 shows the type's name, while commitAction sends Bustypeid. A row outside 0–7 shows
// nothing.
std::string BancheCommitViewController::valueOfRow(int row) const {
    switch (row) {
    case 0: return Applydept;
    case 1: return Useingtime;
    case 2: return Startline;
    case 3: return Finishline;
    case 4: return People;
    case 5: return Busvoltype;
    case 6: return Contact;
    case 7: return Contphone;
    default: return {};
    }
}

// Only the rows with a text field have a member here; rows 1 and 5 get nullptr because their
// sheets set the values.
std::string* BancheCommitViewController::textValueOfRow(int row) {
    switch (row) {
    case 0: return &Applydept;
    case 2: return &Startline;
    case 3: return &Finishline;
    case 4: return &People;
    case 6: return &Contact;
    case 7: return &Contphone;
    default: return nullptr;
    }
}

// A row outside titleArr gets an empty title. The cell's kind, not the row, decides how it is
// filled.
void BancheCommitViewController::fillCell(ui::TableViewCell& cell, int row) {
    const std::string title = row >= 0 && row < int(titleArr.size()) ? titleArr[std::size_t(row)] : std::string();
    if (auto* buttons = dynamic_cast<ButtonCell*>(&cell)) {
        // The date row gets a calendar icon and the type row a dropdown arrow.
        buttons->initWithTitle(title, row == kDateRow ? "bus_rili.png" : "bus_dropdown.png", valueOfRow(row));
    } else if (auto* field = dynamic_cast<FieldTextCell*>(&cell)) {
        // The tag encodes the row, for example row 6 gives 206. textFieldDidEndEditing and
        // keyboardDidShow subtract kFieldTagBase to get the row back.
        field->l2->setTag(kFieldTagBase + row);
        field->initWithTitle(title, valueOfRow(row));
    }
}

std::shared_ptr<ui::TableViewCell> BancheCommitViewController::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto self = sharedAs<BancheCommitViewController>();
    if (ip.row == kDateRow || ip.row == kTypeRow) {
        // A recycled cell is used when one exists; otherwise a new one is made.
        auto cell = std::dynamic_pointer_cast<ButtonCell>(table.dequeueReusableCell(ButtonCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<ButtonCell>();
        // A reused cell may carry the other picker's action.
        cell->b1->removeAllActions();
        cell->b1->addTarget(self,
                            ip.row == kDateRow ? &BancheCommitViewController::selectDate
                                               : &BancheCommitViewController::selectType,
                            ui::ControlEvent::TouchUpInside);
        fillCell(*cell, ip.row);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<FieldTextCell>(table.dequeueReusableCell(FieldTextCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<FieldTextCell>();
    cell->l2->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    // Row 4 takes numbers only; every other field gets the default keyboard because cells are
    // reused.
    cell->l2->setKeyboardType(ip.row == kPeopleRow ? ui::KeyboardType::NumberPad : ui::KeyboardType::Default);
    fillCell(*cell, ip.row);
    return cell;
}

// ---- Editing and the keyboard

void BancheCommitViewController::observe(const char* name, foundation::NotificationCenter::Token& token,
                                         void (BancheCommitViewController::*handler)(const foundation::Notification&)) {
    // A nonzero token means the notification is already observed, so each notification is
    // registered at most once until viewDidClose zeroes the tokens.
    if (token) return;
    std::weak_ptr<BancheCommitViewController> weak = sharedAs<BancheCommitViewController>();
    token = foundation::NotificationCenter::defaultCenter().addObserver(
        name, std::weak_ptr<void>(shared_from_this()), [weak, handler](const foundation::Notification& note) {
            if (auto form = weak.lock()) ((*form).*handler)(note);
        });
}

bool BancheCommitViewController::textFieldShouldBeginEditing(ui::TextField& field) {
    // The people field gets the number pad again here, whichever cell it ended up in.
    if (field.tag() == kFieldTagBase + kPeopleRow) field.setKeyboardType(ui::KeyboardType::NumberPad);
    // Remembered weakly so keyboardDidShow can find the row to scroll to.
    currentTextView = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
    observe(ui::Window::keyboardDidShowNotification, showToken_, &BancheCommitViewController::keyboardDidShow);
    return true;
}

void BancheCommitViewController::textFieldDidEndEditing(ui::TextField& field) {
    // For a button row textValueOfRow returns nullptr, and the text is dropped.
    const int row = field.tag() - kFieldTagBase;
    if (std::string* value = textValueOfRow(row)) *value = field.text();
    // The row shows what it now holds.
    for (auto at = field.superview(); at; at = at->superview()) {
        if (auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(at)) {
            if (aTableView->indexPathForCell(*cell)) fillCell(*cell, row);
            break;
        }
    }
    // The hide observer starts only after the first edit ends.
    observe(ui::Window::keyboardWillHideNotification, hideToken_, &BancheCommitViewController::keyboardWillHide);
}

void BancheCommitViewController::keyboardDidShow(const foundation::Notification& note) {
    auto field = currentTextView.lock();
    if (!field) return;
    double height = note.userInfo[ui::Window::kKeyboardHeightKey].doubleValue();
    // A missing, zero or NaN height fails the test and falls back to kKeyboardHeight.
    if (!(height > 0)) height = ui::Window::kKeyboardHeight;
    const ui::Rect bounds = view()->bounds();
    // Example: a 504-point view with a 216-point keyboard leaves a table 504 − 216 − 10 = 278
    // tall.
    aTableView->setFrame({0, 0, bounds.width(), bounds.height() - height - kKeyboardGap});
    const int row = field->tag() - kFieldTagBase;
    // The edited row scrolls to the top of the shortened table, but only if its tag gives a row
    // from 0 to 7.
    if (row >= 0 && row < kRows) aTableView->scrollToRow({0, row}, ui::ScrollPosition::Top, true);
}

void BancheCommitViewController::keyboardWillHide(const foundation::Notification&) {
    // Without a remembered field there is nothing to undo.
    if (!currentTextView.lock()) return;
    restoreTableFrame();
}

// ---- The sheets

void BancheCommitViewController::selectDate(ui::Control& sender) {
    // The sheet takes the keyboard's place: editing ends (and stores its text) first.
    restoreTableFrame();
    endEditing();
    // Only one sheet is open at a time.
    closeSheets();
    // The sheet opens at the current time, not at the date already chosen.
    datePicker = std::make_shared<ui::DatePickerSheet>("用车时间", foundation::wallNow());
    std::weak_ptr<BancheCommitViewController> weak = sharedAs<BancheCommitViewController>();
    // The picked date replaces Useingtime, and the reload shows it in row 1.
    datePicker->setOnDone([weak](double date) {
        auto form = weak.lock();
        if (!form) return;
        form->Useingtime = PublicMethod::getDateString(date, kDateFormat);
        form->aTableView->reloadData();
    });
    datePicker->showFrom(sender.shared_from_this());
}

void BancheCommitViewController::selectType(ui::Control& sender) {
    restoreTableFrame();
    endEditing();
    closeSheets();
    std::vector<std::string> rows;
    // The sheet's rows follow typeArr's order, so a picked row index is also the index into
    // typeArr.
    for (const auto& type : typeArr) rows.push_back(type.Busvoltype);
    // The sheet starts at row 0, whatever type is chosen now.
    typePicker = std::make_shared<ui::ListPickerSheet>("请选择车辆要求", rows, 0);
    std::weak_ptr<BancheCommitViewController> weak = sharedAs<BancheCommitViewController>();
    typePicker->setOnDone([weak](int row) {
        auto form = weak.lock();
        // An index outside typeArr, for example any index when the list failed to load, changes
        // nothing.
        if (!form || row < 0 || row >= int(form->typeArr.size())) return;
        form->Busvoltype = form->typeArr[std::size_t(row)].Busvoltype;
        form->Bustypeid = form->typeArr[std::size_t(row)].Bustypeid;
        form->aTableView->reloadData();
    });
    // Cancelling keeps the chosen type.
    typePicker->setOnCancel([] { foundation::log("Block Picker Canceled"); });
    typePicker->showFrom(sender.shared_from_this());
}

// ---- Sending

void BancheCommitViewController::commitAction(ui::Control&) {
    restoreTableFrame();
    // The field being edited stores its text before the checks.
    endEditing();
    // Checked in this order; the first empty value shows its message and stops the send. Bustypeid
    // stands for the type row, and Useingtime has no check because viewDidLoad gives it a default.
    const std::pair<const std::string*, const char*> checks[] = {
        {&Applydept, "用车单位不能为空！"}, {&Startline, "起始地点不能为空！"}, {&Finishline, "终止地点不能为空！"},
        {&People, "人员数量不能为空！"},    {&Bustypeid, "车辆要求不能为空！"}, {&Contact, "联系人不能为空！"},
        {&Contphone, "联系方式不能为空！"},
    };
    for (const auto& [value, message] : checks) {
        if (value->empty()) {
            toast(message);
            return;
        }
    }
    // Each value escaped on its own: an "&" or "=" the rider typed stays in its field.
    const std::string url = format(
        "%@BusService/Submit_BusContracts/?Applydept=%@&Useingtime=%@&Startline=%@&Finishline=%@&People=%@&Bustype=%@"
        "&Contact=%@&Contphone=%@",
        ServerBase::mainAPI(), URLEncodedString(Applydept), URLEncodedString(Useingtime), URLEncodedString(Startline),
        URLEncodedString(Finishline), URLEncodedString(People), URLEncodedString(Bustypeid), URLEncodedString(Contact),
        URLEncodedString(Contphone));
    foundation::logURL(url);
    // Each submit makes a new request, which replaces the previous one.
    formRequest = net::HttpRequest::make(url);
    formRequest->setTimeout(kTimeout);
    std::weak_ptr<BancheCommitViewController> weak = sharedAs<BancheCommitViewController>();
    formRequest->setOnFinish([weak](net::HttpRequest& r) {
        if (auto form = weak.lock()) form->zhaiDianRequestFinished(r);
    });
    formRequest->setOnFailure([weak](net::HttpRequest& r) {
        if (auto form = weak.lock()) form->zhaiDianRequestFailed(r);
    });
    formRequest->startSynchronous();
}

void BancheCommitViewController::zhaiDianRequestFinished(net::HttpRequest& request) {
    foundation::log("response==" + request.responseForLog());
    // Only the service's own "true" means accepted.
    if (PublicMethod::repliedTrue(request)) {
        toast("提交成功！");
        // On success the form pops back to the page that opened it.
        if (auto nav = navigationController()) nav->popViewController(true);
    } else {
        toast("提交失败！");
    }
}

void BancheCommitViewController::zhaiDianRequestFailed(net::HttpRequest& request) {
    // The values stay for another try. A server that answered with an error
    // status refused the request; without an answer, the line is to blame.
    toast(request.failedWithStatus() ? "提交失败！" : "网络连接不畅");
}
