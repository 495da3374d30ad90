/*
 * Reads the text fields of a news record for display, each through field, so absent or null
 * members read as empty.
 */
#include "info/NewsItem.h"

#include "foundation/TextUtil.h"

namespace NewsItem {

std::string field(const foundation::Value& item, const char* key) {
    const foundation::Value& v = item[key];
    return v.isNil() || v.isNull() ? std::string() : v.description();
}

bool hasHtmlBody(const foundation::Value& item) {
    const std::string html = field(item, "ContentHtml");
    // An empty body, or the text "System.Byte[]", means there is no HTML body to show.
    return !html.empty() && html != "System.Byte[]";
}

std::string plainBody(const foundation::Value& item) {
    return "      " + foundation::trimWhitespaceAndNewlines(field(item, "Content"));
}

std::string date(const foundation::Value& item) {
    const std::string time = field(item, "RealeaseTime");
    // Ten characters, not ten bytes: a text of another script is not cut mid-character.
    std::size_t at = 0;
    // Each pass moves past one lead byte and then its continuation bytes (top bits 10). A time of
    // 19 ASCII characters stops at 10 bytes, while a 3-byte character advances 3.
    for (int n = 0; n < 10 && at < time.size(); ++n) {
        ++at;
        while (at < time.size() && (static_cast<unsigned char>(time[at]) & 0xC0) == 0x80) ++at;
    }
    return time.substr(0, at);
}

}  // namespace NewsItem
