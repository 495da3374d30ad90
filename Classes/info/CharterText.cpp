/*
 * Percent-escapes a URL text byte by byte.
 */
#include "info/CharterText.h"

#include <cstring>

namespace charter {

std::string escapedURL(std::string_view url) {
    static const char* kKept = "-._~:/?#[]@!$&'()*+,;=%";
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           (c != 0 && std::strchr(kKept, c) != nullptr);
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            // High half of the byte first, then the low half: a blank, 0x20, becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace charter
