#pragma once

// Text formatting with the app's own placeholders, so that a literal such as
// "%@RouteID=%@&Segmentid=%@" or "%.0f%%" stands in the code exactly as the
// app defines it. Supported: flags "-+ #0", width and precision (digits or
// "*"), the length modifiers hh h l ll q z t j L, and the conversions
// @ d i u o x X f F e E g G c s %. Every argument is a Value: "%@" prints its
// "%@" form, the integer conversions its integer value, the real conversions
// its double value, "%s" its text. A missing argument prints as nil would.

#include <string>
#include <vector>

#include "Value.h"

namespace foundation {

std::string formatValues(const std::string& format, const std::vector<Value>& args);

template <class... Args>
std::string format(const std::string& fmt, const Args&... args) {
    return formatValues(fmt, std::vector<Value>{Value(args)...});
}

}  // namespace foundation
