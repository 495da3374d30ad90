#pragma once

// What the list pages of this folder share to take a reply of records: the
// records made where the reply is read (in a request's row maker, see
// net::HttpRequest::setRowMaker), handed to the page whole, and the list a
// page lets go of freed off the main thread. Nothing here walks the records
// on the main thread, apart from the moves that add a later page to the rows
// already shown.

#include <cstddef>
#include <optional>
#include <string>

#include "foundation/Value.h"

namespace info {

// A page of a list reply, as its row maker makes it.
struct RecordPage {
    // The reply held the list (an array, or the member the page reads).
    bool listed = false;
    // The list's elements, records or not (what a page's paging counts).
    std::size_t elements = 0;
    // Its elements that are records, in order.
    foundation::Value::Array records;
};

// The page of a list: its records moved out of it. Anything but an array
// lists nothing.
RecordPage recordPage(foundation::Value&& list);

// The reply text kept in the store under key, read as JSON; nothing when none
// is kept or it does not read. For a row maker or a reader's work: off the
// main thread (a kept reply may be megabytes).
std::optional<foundation::Value> storedReply(const std::string& key);

// The rows shown become records; the list they replace is freed on a reply
// reader.
void replaceRows(foundation::Value& shown, foundation::Value::Array records);
// The records are added below the rows shown, moved (the list whole when
// nothing is shown yet).
void appendRows(foundation::Value& shown, foundation::Value::Array records);

}  // namespace info
