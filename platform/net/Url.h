#pragma once

// What the HTTP client accepts as a URL: an absolute http or https address
// made only of characters that may stand in a URL, with every "%" starting a
// two-digit escape. Text that a page forgot to escape (a blank, a Chinese
// character) makes the URL invalid, and its request fails.

#include <optional>
#include <string>
#include <string_view>

namespace net {

bool isValidUrl(const std::string& url);
// Every byte of the text except the ASCII letters, digits, "-", ".", "_" and
// "~" as "%" and two upper-case hexadecimal digits (query values, form fields).
std::string percentEncode(std::string_view text);
// The path of a valid URL ("/BusService/Query_ByRouteID/"), nothing otherwise.
std::optional<std::string> urlPath(const std::string& url);
// The last path component ("base.pvf"), percent escapes left as they are.
std::string urlLastPathComponent(const std::string& url);

// The address a link or picture names, made absolute against base: an
// address with a scheme of its own as it is, one without against base
// (nothing when base is empty or not absolute); white space at the ends
// dropped, spaces and non-ASCII bytes within percent-escaped.
std::string resolveWebAddress(const std::string& base, const std::string& reference);
// Whether an address is an absolute http or https one.
bool isWebAddress(const std::string& address);

}  // namespace net
