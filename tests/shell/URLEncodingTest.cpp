/*
 * Checks URLEncodedString and URLDecodedString against fixed cases and round trips.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/URLEncoding.h"

namespace {

// Only letters, digits and - . _ ~ pass through. Every other byte becomes % and two upper-case hex
// digits, including each byte of multi-byte UTF-8 and the NUL byte.
TEST(URLEncodedString, EscapesEveryByteButTheUnreservedOnes) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"a b", "a%20b"},
        {"/", "%2F"},
        {"?", "%3F"},
        {"=", "%3D"},
        {"&", "%26"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"柯", "%E6%9F%AF"},
        {"柯岚市", "%E6%9F%AF%E5%B2%9A%E5%B8%82"},
        {"", ""},
        {"%E6", "%25E6"},  // escaping twice escapes the "%" of the first pass
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& c : cases) EXPECT_EQ(URLEncodedString(c.text), c.escaped) << c.text;
}

TEST(URLDecodedString, RoundTripsWhatWasEscaped) {
    for (const std::string text : {"", "柯岚市 1路/2路?x=y&z", "!*'();:@&=+$,/?%#[]", "😀 ~"}) {
        EXPECT_EQ(URLDecodedString(URLEncodedString(text)), text) << text;
    }
    // Decoding accepts lower-case hex and leaves + as it is.
    EXPECT_EQ(URLDecodedString("%e6%9f%af+x"), "柯+x");  // lower-case hex accepted, "+" is not a space
}

// Escapes that are cut short or have non-hex digits, and bytes that do not form valid UTF-8, make
// the result nullopt.
TEST(URLDecodedString, RejectsMalformedEscapesAndInvalidUtf8) {
    for (const char* text : {"%", "%4", "abc%", "%G1", "%4x", "%FF", "%E6%9F", "%C0%AF", "%ED%A0%80", "%F4%90%80%80",
                             "\xFF"}) {
        EXPECT_EQ(URLDecodedString(text), std::nullopt) << text;
    }
}

}  // namespace
