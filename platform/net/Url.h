#pragma once

// What the HTTP client accepts as a URL: an absolute http or https address
// made only of characters that may stand in a URL, with every "%" starting a
// two-digit escape. Text that a page forgot to escape (a blank, a Chinese
// character) makes the URL invalid, and its request fails.

#include <optional>
#include <string>

namespace net {

bool isValidUrl(const std::string& url);
// The path of a valid URL ("/BusService/Query_ByRouteID/"), nothing otherwise.
std::optional<std::string> urlPath(const std::string& url);
// The last path component ("base.pvf"), percent escapes left as they are.
std::string urlLastPathComponent(const std::string& url);

}  // namespace net
