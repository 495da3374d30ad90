#pragma once

// NewsItem: one news or notice record, a JSON object as the server sent it
// (held whole, so that fields the app does not read travel with it): "ID"
// (its identity, compared as text: the key of its read mark and of its
// favourite entry), "Title", "Content" (the body as plain text), "ContentHtml"
// (the body as HTML; missing, "" or "System.Byte[]" when there is none) and
// "RealeaseTime" (so spelled: when it was published, as text).

#include <string>

#include "foundation/Value.h"

namespace NewsItem {

// The "%@" text of a field; a missing or JSON-null field reads "".
std::string field(const foundation::Value& item, const char* key);
// The identity of the item.
inline std::string identity(const foundation::Value& item) { return field(item, "ID"); }
// Whether "ContentHtml" holds an HTML body to show.
bool hasHtmlBody(const foundation::Value& item);
// The plain body as an article shows it: Content trimmed of blanks and line
// breaks at both ends, led by six spaces.
std::string plainBody(const foundation::Value& item);
// The date a row shows: the first 10 characters of RealeaseTime (what there
// is of a shorter one).
std::string date(const foundation::Value& item);

}  // namespace NewsItem
