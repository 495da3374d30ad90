/*
 * Turns a list reply into records, reads a kept reply back from the store, and swaps or extends
 * the rows a page shows. A list that is replaced is handed to the shared reply reader to let go
 * of, instead of being freed where it is swapped out.
 */
#include "info/ReplyRecords.h"

#include <iterator>
#include <utility>

#include "net/Json.h"
#include "net/ReplyReader.h"
#include "shell/PublicMethodStore.h"

namespace info {

using foundation::Value;

RecordPage recordPage(Value&& list) {
    RecordPage page;
    if (!list.isArray()) return page;
    page.listed = true;
    page.elements = list.count();
    page.records = net::records(std::move(list));
    return page;
}

std::optional<Value> storedReply(const std::string& key) {
    const Value stored = PublicMethod::getObjectForKey(key);
    if (!stored.isText()) return std::nullopt;
    return net::parseJson(stored.stringValue());
}

void replaceRows(Value& shown, Value::Array records) {
    // An empty or non-array shown list holds nothing worth handing off, so it is overwritten in
    // place.
    if (!shown.isArray() || shown.count() == 0) {
        shown = Value(std::move(records));
        return;
    }
    net::ReplyReader::shared().letGo(std::exchange(shown.mutableArray(), std::move(records)));
}

void appendRows(Value& shown, Value::Array records) {
    // With nothing shown, appending is the same as replacing, so that case goes through
    // replaceRows.
    if (!shown.isArray() || shown.count() == 0) {
        replaceRows(shown, std::move(records));
        return;
    }
    auto& rows = shown.mutableArray();
    rows.insert(rows.end(), std::make_move_iterator(records.begin()), std::make_move_iterator(records.end()));
}

}  // namespace info
