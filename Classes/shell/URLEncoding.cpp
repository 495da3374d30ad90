/*
 * Wraps the library's percent-encoding. Decoding is done by hand, and it rejects cut-off or
 * non-hex escapes as well as results that are not valid UTF-8.
 */
#include "shell/URLEncoding.h"

#include "foundation/Utf8.h"
#include "net/Url.h"

namespace {


int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}


}  // namespace

std::string URLEncodedString(std::string_view text) { return net::percentEncode(text); }

std::optional<std::string> URLDecodedString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than three characters left means the escape is cut short, as with text ending in
        // "%4".
        if (text.size() - i < 3) return std::nullopt;
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "%4A", high 4 and low 10 give byte 74, and i then skips the two digits.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // The check runs on the whole result because one multibyte character spans several escapes.
    if (!foundation::isValidUtf8(out)) return std::nullopt;
    return out;
}
