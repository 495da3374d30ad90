#pragma once

// Documents the operator serves in GBK: the sample data holds them as UTF-8
// (JSON text) with a meta tag that declares GBK, and the server converts
// them on the way out.

#include <optional>
#include <string>

namespace demo {

// Whether an HTML text declares the GBK charset in a meta tag.
bool declaresGbk(const std::string& html);
// The UTF-8 text in GBK; nothing when a character has no GBK form.
std::optional<std::string> utf8ToGbk(const std::string& utf8);

}  // namespace demo
