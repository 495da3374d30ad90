#pragma once

// Texts of the charter pages' requests.

#include <string>
#include <string_view>

namespace charter {

// A finished URL text made safe to send: every byte outside the URL's
// character set (Chinese text, blanks, control bytes) becomes a "%XX"
// escape; the characters the URL syntax uses, "%" included, stay as they are.
std::string escapedURL(std::string_view url);

}  // namespace charter
