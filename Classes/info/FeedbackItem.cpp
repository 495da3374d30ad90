/*
 * Gives the feedback pages their common parts: reading a record's fields as text, the length rule
 * of the message box, a log form of request URLs, builders for the box, its placeholder, the list
 * and its rows, and the page view that turns stray taps into a callback. The builders only create
 * and style views; the calling page adds them to its view and keeps them. Choosing a row hands
 * that record to a new FanKuiXiangQing, which is pushed on the caller's navigation stack.
 */
#include "info/FeedbackItem.h"

#include "foundation/TextUtil.h"
#include "info/FanKuiXiangQing.h"
#include "info/fankuiCell.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"

namespace FeedbackItem {

std::string field(const foundation::Value& item, const char* key) {
    const foundation::Value& v = item[key];
    // A key that is absent reads as nil and a JSON null as null; both give "", and any other value
    // gives its description text.
    return v.isNil() || v.isNull() ? std::string() : v.description();
}

bool boxShouldChange(ui::TextView& box, ui::TextRange range, const std::string& replacement) {
    if (replacement == "\n") {
        box.resignFirstResponder();
        return false;
    }
    // Example: a trimmed text of 99 units lets any change through, even a long paste; at 100
    // typing one letter (range length 0) is refused, while deleting one selected character (range
    // length 1) is allowed.
    if (foundation::utf16Length(foundation::trimWhitespace(box.text())) < kMaxLength) return true;
    return range.length == 1;
}

std::string loggedUrl(const std::string& url) {
    static const std::string kKey = "UniqueCode=";
    std::string out = url;
    // After each replacement the search resumes from just after the key, so the inserted mark is
    // never searched again.
    for (std::size_t at = out.find(kKey); at != std::string::npos; at = out.find(kKey, at)) {
        // Only a whole query key: at the start of the query or after "&".
        const bool whole = at > 0 && (out[at - 1] == '?' || out[at - 1] == '&');
        const std::size_t from = at + kKey.size();
        if (!whole) {
            at = from;
            continue;
        }
        // find returns npos when nothing is found, and npos is the largest size, so min picks
        // whichever delimiter comes first, or npos when there is none.
        const std::size_t to = std::min(out.find('&', from), out.find('#', from));
        // Example: "a?UniqueCode=abc&x=1" becomes "a?UniqueCode=(hidden)&x=1"; with no following
        // "&" or "#", everything after the key up to the end is replaced.
        out.replace(from, (to == std::string::npos ? out.size() : to) - from, "(hidden)");
        at = from;
    }
    return out;
}

std::shared_ptr<ui::TextView> makeMessageBox(ui::Rect frame, int tag, std::weak_ptr<ui::TextViewDelegate> delegate) {
    auto box = std::make_shared<ui::TextView>(frame);
    box->setTag(tag);
    box->mutableLayer().borderColor = ui::Color::white();
    box->mutableLayer().borderWidth = 2;
    box->mutableLayer().cornerRadius = 6;
    box->mutableLayer().masksToBounds = true;
    box->setDelegate(std::move(delegate));
    box->setReturnKeyType(ui::ReturnKey::Done);
    box->setFont(ui::Font::system(14));
    return box;
}

std::shared_ptr<ui::Label> makePlaceholder(ui::Rect frame, int tag) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setFont(ui::Font::system(14));
    label->setTextColor(ui::Color::gray());
    label->setBackgroundColor(ui::Color::clear());
    label->setNumberOfLines(0);
    return label;
}

void placeList(ui::RefreshTableController& page, double top) {
    auto view = page.view();
    auto table = page.tableView();
    table->setAutoresizingMask(ui::AutoresizingNone);
    table->setFrame({0, top, 320, view->frame().height() - top});
    table->setBackgroundColor(ui::Color::clear());
    view->bringSubviewToFront(table);
}

std::shared_ptr<ui::TableViewCell> makeRow(ui::TableView& table, const std::string& number, const std::string& message,
                                           const std::string& answer) {
    // A reused cell that is not a fankuiCell casts to null and is replaced by a new one, just as
    // when there is nothing to reuse.
    auto cell = std::dynamic_pointer_cast<fankuiCell>(table.dequeueReusableCell(fankuiCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<fankuiCell>();
    cell->show(number, message, answer);
    return cell;
}

void openItem(ui::ViewController& from, ui::TableView& table, ui::IndexPath ip, const foundation::Value& item) {
    table.deselectRow(ip, true);
    auto detail = std::make_shared<FanKuiXiangQing>();
    detail->setContentDict(item);
    // With no navigation controller, the detail page is built and then dropped without being
    // shown.
    if (auto nav = from.navigationController()) nav->pushViewController(detail, true);
}

}  // namespace FeedbackItem

bool FeedbackPageView::tapEnded(ui::Point) {
    if (onTap) onTap();
    // Returning true takes the tap, whether or not onTap is set.
    return true;
}

std::shared_ptr<FeedbackPageView> FeedbackPageView::around(std::shared_ptr<ui::TableView> table,
                                                           std::function<void()> onTap) {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto own = std::make_shared<FeedbackPageView>(ui::Rect{0, 0, screen.width(), screen.height() - 64});
    own->setBackgroundColor(ui::Color::white());
    own->onTap = std::move(onTap);
    // The table is taken out of its current superview first, so it has only one parent once it is
    // added here.
    table->removeFromSuperview();
    own->addSubview(table);
    return own;
}
