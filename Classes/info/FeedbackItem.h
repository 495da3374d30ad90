#pragma once

// FeedbackItem: one message to the operator with its answer, a JSON object
// of texts: "Content" (the message as sent), "AnsContent" (the answer, empty
// while there is none), "QueTime" and "AnsTime" (when each was written, as
// the server writes times). The older list of answered feedback names the
// message "Quescontent" and the answer "Answcontent".
//
// Also what the feedback pages share: how a field reads, the length rule of
// their message boxes, the page view that closes the keyboard when tapped,
// the log form of their request URLs, and the parts both pages build alike
// (the box, its placeholder, the list with its rows).

#include <functional>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Label.h"
#include "ui/RefreshTableController.h"
#include "ui/TextView.h"
#include "ui/View.h"

namespace FeedbackItem {

// The "%@" text of a field, with a missing or JSON-null value as "".
std::string field(const foundation::Value& item, const char* key);

// The longest message, in UTF-16 units of the box's text trimmed of white
// space (line breaks count): from this length on only a one-character range
// may change.
constexpr std::size_t kMaxLength = 100;

// The message boxes' rule for a change of range to replacement in box: a
// line break inserts nothing and closes the keyboard; below the length any
// change goes (so one paste may go beyond it); from it on only a change of
// exactly one character (deleting one, say).
bool boxShouldChange(ui::TextView& box, ui::TextRange range, const std::string& replacement);

// The URL as the log shows it: the value of "UniqueCode" (this phone's only
// key to its messages and answers) replaced by a fixed mark.
std::string loggedUrl(const std::string& url);

// The message box at frame: a white rounded border, 14-point text, the
// "Done" return key, telling delegate of its changes.
std::shared_ptr<ui::TextView> makeMessageBox(ui::Rect frame, int tag, std::weak_ptr<ui::TextViewDelegate> delegate);

// The grey 14-point placeholder over the box, empty until the page sets it.
std::shared_ptr<ui::Label> makePlaceholder(ui::Rect frame, int tag);

// Places page's list from top to the bottom of its view, clear and in front
// of the other parts.
void placeList(ui::RefreshTableController& page, double top);

// A row of a feedback list: the number, the message and its answer.
std::shared_ptr<ui::TableViewCell> makeRow(ui::TableView& table, const std::string& number, const std::string& message,
                                           const std::string& answer);

// The tap on a row: deselects it and opens item in full on from's navigation stack.
void openItem(ui::ViewController& from, ui::TableView& table, ui::IndexPath ip, const foundation::Value& item);

}  // namespace FeedbackItem

// The view of a feedback page: a tap that lands on the page itself (not on
// a control, the message box or a row) calls onTap, which closes the keyboard.
class FeedbackPageView : public ui::View {
public:
    using ui::View::View;
    std::function<void()> onTap;
    bool tapEnded(ui::Point locationInSelf) override;

    // The white page view of the content area below the bar, with table
    // moved into it.
    static std::shared_ptr<FeedbackPageView> around(std::shared_ptr<ui::TableView> table, std::function<void()> onTap);
};
